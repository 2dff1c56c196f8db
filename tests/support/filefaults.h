#pragma once

#include <QList>

#include "textfiles/platformfile_p.h"

// Calls on files that fail as a test chooses, and a record of every call the
// file layer made, for as long as one of these lives. One at a time.
class InjectedFaults : public textfiles::FileFaults
{
public:
    using Call = textfiles::FileCall;
    using Kind = textfiles::FileError::Kind;

    InjectedFaults()
        : previous(textfiles::installFileFaults(this))
    { }
    InjectedFaults(const InjectedFaults &) = delete;
    InjectedFaults &operator=(const InjectedFaults &) = delete;
    ~InjectedFaults() override { textfiles::installFileFaults(previous); }

    // The call fails with kind from its time-th making on, counted from 1.
    void fail(Call call, Kind kind, int time = 1) { failures << Failure{call, kind, time}; }
    int count(Call call) const { return int(made.count(call)); }
    // Every call asked for, failed or not, in order.
    const QList<Call> &calls() const { return made; }

    textfiles::FileError before(Call call) override
    {
        made << call;
        for (const Failure &failure : std::as_const(failures))
            if (failure.call == call && count(call) >= failure.time)
                return {failure.kind, 0};
        return {};
    }

private:
    struct Failure {
        Call call;
        Kind kind;
        int time;
    };
    textfiles::FileFaults *previous;
    QList<Failure> failures;
    QList<Call> made;
};

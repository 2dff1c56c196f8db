#pragma once

#include <QString>
#include <QStringList>

#include <array>

#include "random.h"

// A race run apart from the window: the roster, the times drawn for it, and
// the lines and counts made from them.

namespace racetally {

inline constexpr int runnerCount = 10;
inline constexpr int passLimit = 80; // seconds; a time of exactly this passes

// Surnames of the fixed roster, in the order the runners are listed.
const std::array<QString, runnerCount> &roster();

// One runner's result: the time in whole seconds.
struct RunnerResult {
    QString surname;
    int seconds = 0;

    friend bool operator==(const RunnerResult &, const RunnerResult &) = default;
};

using RaceResults = std::array<RunnerResult, runnerCount>;

// A finishing time from a fraction in [0, 1): 60 to 100 whole seconds, each
// of the 41 values for an equal share of the fractions.
int drawTime(double fraction);

// The results of one run: a time for each runner of the roster, in roster
// order, from the next runnerCount fractions of the source.
RaceResults drawRace(const FractionSource &fractions);

bool passed(const RunnerResult &result);

// How many of the results pass.
int countPasses(const RaceResults &results);

// "Анфилатова -  73 с": the number text brings its own leading blank.
QString resultLine(const RunnerResult &result);

// Every line resultLine can give: each runner of the roster at each time.
QStringList everyResultLine();

} // namespace racetally

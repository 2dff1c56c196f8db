#pragma once

#include <QApplication>

#include <functional>

// The application object of both programs. A failure that escapes a click
// handler is not left to crash the process: it is shown to the user as the
// failure report, and the program then ends with status 1.
class FormsApplication : public QApplication
{
public:
    using FailureReport = std::function<void(const QString &text)>;

    FormsApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The report shown before the program ends; a message box unless replaced.
    void setFailureReport(FailureReport report) { failureReport = std::move(report); }

    static QString failureText(const QString &detail);

private:
    void fail(const QString &detail);

    FailureReport failureReport;
    bool failing = false;
};

// Tells the user of a problem the program goes on after: a modal message box
// over the window. Windows take it as a parameter, so tests can answer it.
using ProblemReport = std::function<void(QWidget *window, const QString &text)>;
void showProblemBox(QWidget *window, const QString &text);

// Ends the program at once: every window closes and the event loop returns 0.
void endProgram();

#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "application.h"

namespace desktop {

// Makes the application object and answers the command line: --help and
// --version (also -h, -v, -hv ...) alone before the application object exists,
// so that nothing connects to a display or looks for a runtime folder; the
// rest after it has taken Qt's own options (-platform, -style ...) out.
// Returns the status to end with at once (0 after the help or the version, 2
// on an unknown option or a stray argument, 1 when the window has nowhere to
// open), or nothing when the window is to open.
std::optional<int> startApplication(
    int argc, char **argv, const QString &description, std::unique_ptr<Application> &app);

// The whole of a program's main(): answers the command line, makes the
// application object and the window, shows it and runs the event loop.
// Returns the program's exit status.
template <typename Window>
int runProgram(int argc, char **argv, const QString &description, const QString &desktopFileName)
{
    std::unique_ptr<Application> app;
    if (const auto status = startApplication(argc, argv, description, app))
        return *status;
    QGuiApplication::setDesktopFileName(desktopFileName);
    Window window;
    window.show();
    return QApplication::exec();
}

} // namespace desktop

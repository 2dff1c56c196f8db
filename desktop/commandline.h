#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include "application.h"

// The command line the application object is made with: the program's own,
// and, when there is no display to connect to (no DISPLAY, WAYLAND_DISPLAY or
// WAYLAND_SOCKET, no platform or -display chosen), Qt's offscreen platform asked for in
// front of it. Qt would otherwise abort on the missing display before the
// program could answer a wrong option or say that the window has nowhere to
// go. The application object keeps references to both counts and strings, so
// this outlives it.
class ApplicationArguments
{
public:
    ApplicationArguments(int argc, char **argv);
    ApplicationArguments(const ApplicationArguments &) = delete;
    ApplicationArguments &operator=(const ApplicationArguments &) = delete;

    int &count() { return argumentCount; }
    char **values() { return pointers.data(); }
    QByteArray program() const { return strings.empty() ? QByteArray() : strings.front(); }
    bool withoutDisplay() const { return noDisplay; }
    // The X display named on the command line (-display), null when none is.
    const QByteArray &displayOption() const { return displayValue; }

private:
    std::vector<QByteArray> strings;
    std::vector<char *> pointers;
    int argumentCount = 0;
    bool noDisplay = false;
    QByteArray displayValue;
};

// Holds back Qt's messages while it exists: the application object says
// things while it is made (a missing runtime folder, each platform plug-in
// that failed) that only bury the program's own message when the command line
// is wrong or the window has nowhere to go. When no platform plug-in could
// start, Qt's fatal message becomes the program's own saying which display
// could not be reached, and the program ends with status 1 instead of an
// abort. release() passes what was held on, for a window that is to open;
// otherwise it is dropped with this object.
class HeldQtMessages
{
public:
    explicit HeldQtMessages(const ApplicationArguments &arguments);
    HeldQtMessages(const HeldQtMessages &) = delete;
    HeldQtMessages &operator=(const HeldQtMessages &) = delete;
    ~HeldQtMessages();

    void release();
};

// Handles --help and --version of a program, after its application object has
// taken Qt's own options (-platform, -style ...) out of the command line.
// Returns the status to end with at once (0 after the help or the version, 2 on
// an unknown option or a stray argument, 1 when there is no display for the
// window), or nothing when the window is to open.
std::optional<int> handleCommandLine(const QString &description, bool withoutDisplay);

// Answers --help and --version (also -h, -v, -hv ...) when the command line
// holds nothing else but Qt's own options, before any application object
// exists: nothing then connects to a display or looks for a runtime folder, so
// nothing but the answer is printed, wherever it runs. Returns 0 after the
// answer, or nothing when the application object is to see the command line.
std::optional<int> answerBeforeApplication(int argc, char **argv, const QString &description);

// The whole of a program's main(): answers the command line, makes the
// application object and the window, shows it and runs the event loop.
// Returns the program's exit status.
template <typename Window>
int runProgram(int argc, char **argv, const QString &description, const QString &desktopFileName)
{
    if (const auto status = answerBeforeApplication(argc, argv, description))
        return *status;
    ApplicationArguments arguments(argc, argv);
    HeldQtMessages held(arguments);
    desktop::Application app(arguments.count(), arguments.values());
    if (const auto status = handleCommandLine(description, arguments.withoutDisplay()))
        return *status;
    held.release();
    QGuiApplication::setDesktopFileName(desktopFileName);
    Window window;
    window.show();
    return QApplication::exec();
}

#pragma once

#include <QString>

#include <optional>

// Handles --help and --version of a program, after its application object has
// taken Qt's own options (-platform, -style ...) out of the command line.
// Returns the status to end with at once (0 after the help or the version, 2 on
// an unknown option or a stray argument, 1 when there is no display for the
// window), or nothing when the window is to open.
std::optional<int> handleCommandLine(const QString &description);

// Answers --help and --version (also -h, -v, -hv ...) when the command line
// holds nothing else but Qt's own options, before any application object
// exists: nothing then connects to a display or looks for a runtime folder, so
// nothing but the answer is printed, wherever it runs. Returns 0 after the
// answer, or nothing when the application object is to see the command line.
std::optional<int> answerBeforeApplication(int argc, char **argv, const QString &description);

// Called before the application object is made. When there is no display to connect
// to (no DISPLAY, WAYLAND_DISPLAY or WAYLAND_SOCKET, no platform chosen), Qt is
// told to use its offscreen platform, so that the help, the version and the
// message on a wrong option work on a text console too; with no display,
// handleCommandLine() then ends with status 1 and a message instead of opening
// the window where nobody could see it. Returns argc, for the application object.
int &answerWithoutDisplay(int &argc, char **argv);

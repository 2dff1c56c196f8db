#pragma once

#include <QString>

#include <optional>

// Handles --help and --version of a program, after its application object has
// taken Qt's own options (-platform, -style ...) out of the command line.
// Returns the status to end with at once (0 after the help or the version, 2 on
// an unknown option or a stray argument), or nothing when the window is to open.
std::optional<int> handleCommandLine(const QString &description);

// Called before the application object is made: when the command line asks
// for the help or the version, which print and end before any window exists,
// Qt is told to use its offscreen platform, so that they work on a text
// console without a display too. Returns argc, for the application object.
int &answerWithoutDisplay(int &argc, char **argv);

#pragma once

#include <QString>

#include <optional>

// Handles --help and --version of a program, after its application object has
// taken Qt's own options (-platform, -style ...) out of the command line.
// Returns the status to end with at once (0 after the help or the version, 2 on
// an unknown option or a stray argument), or nothing when the window is to open.
std::optional<int> handleCommandLine(const QString &description);

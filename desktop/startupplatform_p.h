#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

// What start-up asks of the system it runs on, one source file per system.

namespace desktop {

// The program's name as its messages give it: the file name it was started
// by, as on Linux and in the manual pages.
QString programName(const char *argv0);

// Writes the program's own answer or message to stdout or stderr.
void print(std::FILE *stream, const QString &text);

// Why the window would have nowhere to open, asked of the display servers
// before the application object exists, in Russian; empty when it has a
// place. platform and display are what the command line or the environment
// chose (empty and null when nothing was chosen).
QString whyNoWindow(QByteArray platform, const QByteArray &display, const QString &pluginPath);

// Gives up what whyNoWindow kept open for the application object, once that
// has its own connection.
void releaseDisplayCheck();

} // namespace desktop

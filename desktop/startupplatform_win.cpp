#include "startupplatform_p.h"

#include <QFileInfo>

#include <windows.h>

namespace desktop {

namespace {

// A Windows program of the GUI subsystem has no console of its own. Started
// from one, it writes to that console, in UTF-16 whatever the console's code
// page; with its output redirected to a file or a pipe, it writes UTF-8 there
// as on Linux. False when the output is no console.
bool printToConsole(std::FILE *stream, const QString &text)
{
    const DWORD which = stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    HANDLE output = ::GetStdHandle(which);
    DWORD mode = 0;
    if (output != nullptr && output != INVALID_HANDLE_VALUE && ::GetFileType(output) != FILE_TYPE_UNKNOWN)
        return ::GetConsoleMode(output, &mode)
            && ::WriteConsoleW(output, text.utf16(), DWORD(text.size()), nullptr, nullptr);
    // Attached already (as Wine attaches a GUI program to the console it was
    // started from, without handing it the handles) is as good: the call
    // refuses that with ERROR_ACCESS_DENIED, and CONOUT$ is the console's.
    static HANDLE console = [] {
        if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED)
            return INVALID_HANDLE_VALUE;
        return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
            OPEN_EXISTING, 0, nullptr);
    }();
    return console != INVALID_HANDLE_VALUE
        && ::WriteConsoleW(console, text.utf16(), DWORD(text.size()), nullptr, nullptr);
}

} // namespace

QString programName(const char *argv0)
{
    QString name = QFileInfo(QString::fromLocal8Bit(argv0)).fileName();
    if (name.endsWith(u".exe", Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

void print(std::FILE *stream, const QString &text)
{
    if (printToConsole(stream, text))
        return;
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

// A Windows program always has its desktop.
QString whyNoWindow(QByteArray, const QByteArray &, const QString &)
{
    return QString();
}

void releaseDisplayCheck() { }

} // namespace desktop

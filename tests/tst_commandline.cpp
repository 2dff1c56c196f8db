#include <QDir>
#include <QLibraryInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// Where the window would open is a question on Linux alone: an X display,
// Wayland, a text console, su. A Windows program always has its desktop, so
// there the test runs the rows about the options themselves.
#ifndef Q_OS_WIN
#define DISPLAY_CHECKS 1
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

// Runs the real programs: what --help, --version and a wrong option do must
// happen before any window opens, so each run has to end on its own.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void options_data();
    void options();
#ifdef DISPLAY_CHECKS
    void qtMessagesWhenTheWindowOpens_data();
    void qtMessagesWhenTheWindowOpens();
    void waylandSocketIsLeftToQt_data();
    void waylandSocketIsLeftToQt();
#else
    void answersOnTheConsole_data();
    void answersOnTheConsole();
#endif
};

void TestCommandLine::options_data()
{
    QTest::addColumn<QString>("binary");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // Offscreen; no display at all ("none"); a DISPLAY that is not there
    // (":4711"); a WAYLAND_DISPLAY that is not there and no DISPLAY
    // ("wayland:nosuch"); or "bare": no display, no runtime folder and no
    // locale, as under su, in a chroot or on a build machine.
    QTest::addColumn<QString>("display");

    const QString version = QStringLiteral(PROGRAM_VERSION);
    const QString offscreen;
#ifdef DISPLAY_CHECKS
    const QString console = QStringLiteral("none"), gone = QStringLiteral(":4711"), bare = QStringLiteral("bare");
#endif
    struct Program {
        const char *name;
        QString binary, help;
    };
    const Program programs[] = {
        {"racetally", QStringLiteral(RACETALLY_BINARY),
            QStringLiteral("Использование: racetally [параметры Qt]\n"
                           "Результаты кросса: время бегунов, зачёт и незачёт.\n"
                           "\n"
                           "Параметры:\n"
                           "  -h, --help     показать эту справку и выйти\n"
                           "  -v, --version  показать версию и выйти\n"
                           "\n"
                           "Принимаются и параметры Qt, например -platform wayland или -style fusion.\n"
                           "Подробнее: man racetally\n")},
        {"vowelsort", QStringLiteral(VOWELSORT_BINARY),
            QStringLiteral("Использование: vowelsort [параметры Qt]\n"
                           "Гласные в словах из slova.txt: подсчёт и сортировка.\n"
                           "\n"
                           "Параметры:\n"
                           "  -h, --help     показать эту справку и выйти\n"
                           "  -v, --version  показать версию и выйти\n"
                           "\n"
                           "Принимаются и параметры Qt, например -platform wayland или -style fusion.\n"
                           "Подробнее: man vowelsort\n")},
    };
    for (const auto &[name, binary, usage] : programs) {
        const QString program = QString::fromLatin1(name);
        const QString toHelp = QStringLiteral("Справка: %1 --help\n").arg(program);
        QTest::addRow("%s --version", name) << binary << QStringList{"--version"} << 0 << program + ' ' + version + '\n'
                                            << QString() << offscreen;
        QTest::addRow("%s -v", name) << binary << QStringList{"-v"} << 0 << program + ' ' + version + '\n'
                                     << QString() << offscreen;
        QTest::addRow("%s --help", name) << binary << QStringList{"--help"} << 0 << usage << QString() << offscreen;
        QTest::addRow("%s -h", name) << binary << QStringList{"-h"} << 0 << usage << QString() << offscreen;
        // Qt takes its own options out before the program looks.
        QTest::addRow("%s Qt options", name)
            << binary << QStringList{"-platform", "offscreen", "-style", "fusion", "--version"} << 0
            << program + ' ' + version + '\n'
            << QString() << offscreen;
        // The help wins over the version, however the two are given.
        QTest::addRow("%s -h -v", name) << binary << QStringList{"-h", "-v"} << 0 << usage << QString() << offscreen;
        QTest::addRow("%s -hv", name) << binary << QStringList{"-hv"} << 0 << usage << QString() << offscreen;
        QTest::addRow("%s -h -v after a Qt option", name)
            << binary << QStringList{"-style", "fusion", "-h", "-v"} << 0 << usage << QString() << offscreen;
        // A lone dash names no option: an argument, as for a file read from stdin.
        QTest::addRow("%s -", name) << binary << QStringList{"-"} << 2 << QString()
                                    << QStringLiteral("%1: лишний аргумент «-»\n").arg(program) + toHelp << offscreen;
        QTest::addRow("%s unknown long", name)
            << binary << QStringList{"--bogus"} << 2 << QString()
            << QStringLiteral("%1: неизвестный параметр «--bogus»\n").arg(program) + toHelp << offscreen;
        QTest::addRow("%s unknown short", name)
            << binary << QStringList{"-x", "--help"} << 2 << QString()
            << QStringLiteral("%1: неизвестный параметр «-x»\n").arg(program) + toHelp << offscreen;
        // Named as typed, not by the letter or the name the parser stopped at.
        QTest::addRow("%s unknown long with a value", name)
            << binary << QStringList{"--bogus=3"} << 2 << QString()
            << QStringLiteral("%1: неизвестный параметр «--bogus»\n").arg(program) + toHelp << offscreen;
        QTest::addRow("%s Qt option without its value", name)
            << binary << QStringList{"-style"} << 2 << QString()
            << QStringLiteral("%1: неизвестный параметр «-style»\n").arg(program) + toHelp << offscreen;
        QTest::addRow("%s -display without its value", name)
            << binary << QStringList{"-display"} << 2 << QString()
            << QStringLiteral("%1: неизвестный параметр «-display»\n").arg(program) + toHelp << offscreen;
        QTest::addRow("%s --version with a value", name)
            << binary << QStringList{"--version=1"} << 2 << QString()
            << QStringLiteral("%1: у параметра «--version» не бывает значения\n").arg(program) + toHelp << offscreen;
        QTest::addRow("%s stray argument", name)
            << binary << QStringList{"slova.txt"} << 2 << QString()
            << QStringLiteral("%1: лишний аргумент «slova.txt»\n").arg(program) + toHelp << offscreen;
#ifdef DISPLAY_CHECKS
        // Help and version need no window, so they work on a text console too.
        QTest::addRow("%s --help on a console", name)
            << binary << QStringList{"--help"} << 0 << usage << QString() << console;
        QTest::addRow("%s --version on a console", name)
            << binary << QStringList{"--version"} << 0 << program + ' ' + version + '\n'
            << QString() << console;
        QTest::addRow("%s --version with a display that is not there", name)
            << binary << QStringList{"--version"} << 0 << program + ' ' + version + '\n'
            << QString() << gone;
        QTest::addRow("%s -hv on a console", name)
            << binary << QStringList{"-hv"} << 0 << usage << QString() << console;
        QTest::addRow("%s -vh on a console", name)
            << binary << QStringList{"-vh"} << 0 << usage << QString() << console;
        // Nothing but the answer on stderr, wherever the program runs.
        QTest::addRow("%s --help bare", name) << binary << QStringList{"--help"} << 0 << usage << QString() << bare;
        QTest::addRow("%s -hv bare", name) << binary << QStringList{"-hv"} << 0 << usage << QString() << bare;
        QTest::addRow("%s --version bare", name)
            << binary << QStringList{"--version"} << 0 << program + ' ' + version + '\n'
            << QString() << bare;
        QTest::addRow("%s Qt options bare", name)
            << binary << QStringList{"-style", "fusion", "--platform", "xcb", "-v"} << 0
            << program + ' ' + version + '\n'
            << QString() << bare;
        QTest::addRow("%s unknown option on a console", name)
            << binary << QStringList{"--bogus"} << 2 << QString()
            << QStringLiteral("%1: неизвестный параметр «--bogus»\n").arg(program) + toHelp << console;
        // The window itself has nowhere to go: a message, not a window nobody sees.
        const QString noDisplay
            = QStringLiteral("%1: окну негде открыться: нет ни дисплея X (DISPLAY), ни Wayland (WAYLAND_DISPLAY)\n")
                  .arg(program);
        QTest::addRow("%s window on a console", name)
            << binary << QStringList{} << 1 << QString() << noDisplay << console;
        // A display that is named but cannot be reached: the program says which,
        // where Qt would abort.
        const QString unreachable = QStringLiteral("%1: окну негде открыться: не удалось подключиться ").arg(program);
        QTest::addRow("%s window with a display that is not there", name)
            << binary << QStringList{} << 1 << QString()
            << unreachable + QStringLiteral("к дисплею X «:4711» (DISPLAY)\n") << gone;
        // Qt tries Wayland first, then X.
        QTest::addRow("%s window with a Wayland display that is not there", name)
            << binary << QStringList{} << 1 << QString()
            << unreachable
                + QStringLiteral("ни к Wayland «nosuch» (WAYLAND_DISPLAY), ни к дисплею X (DISPLAY не задан)\n")
            << QStringLiteral("wayland:nosuch");
        QTest::addRow("%s -platform xcb on a console", name)
            << binary << QStringList{"-platform", "xcb"} << 1 << QString()
            << unreachable + QStringLiteral("к дисплею X (DISPLAY не задан)\n") << console;
        QTest::addRow("%s -display on a console", name)
            << binary << QStringList{"-display", ":4711"} << 1 << QString()
            << unreachable + QStringLiteral("к дисплею X «:4711»\n") << console;
        // The -display named, not the DISPLAY it stands in for.
        QTest::addRow("%s -display that is not there over DISPLAY", name)
            << binary << QStringList{"-display", ":4712"} << 1 << QString()
            << unreachable + QStringLiteral("к дисплею X «:4712»\n") << gone;
        // Each display once, however often the list of platforms names it.
        QTest::addRow("%s platforms that name a display twice", name)
            << binary << QStringList{"-platform", "wayland;xcb;wayland-egl;xcb:nograb"} << 1 << QString()
            << unreachable
                + QStringLiteral("ни к Wayland «nosuch» (WAYLAND_DISPLAY), ни к дисплею X (DISPLAY не задан)\n")
            << QStringLiteral("wayland:nosuch");
        QTest::addRow("%s -platform wayland on a console", name)
            << binary << QStringList{"-platform", "wayland"} << 1 << QString()
            << unreachable + QStringLiteral("к Wayland (WAYLAND_DISPLAY не задан)\n") << console;
        QTest::addRow("%s unknown platform", name)
            << binary << QStringList{"-platform", "nosuch"} << 1 << QString()
            << QStringLiteral("%1: окну негде открыться: платформа Qt «nosuch» не запустилась\n").arg(program)
            << console;
        // Only the program's message, with nothing of Qt's about the runtime folder.
        QTest::addRow("%s unknown option bare", name)
            << binary << QStringList{"--bogus"} << 2 << QString()
            << QStringLiteral("%1: неизвестный параметр «--bogus»\n").arg(program) + toHelp << bare;
        QTest::addRow("%s stray argument bare", name)
            << binary << QStringList{"slova.txt"} << 2 << QString()
            << QStringLiteral("%1: лишний аргумент «slova.txt»\n").arg(program) + toHelp << bare;
        QTest::addRow("%s window bare", name) << binary << QStringList{} << 1 << QString() << noDisplay << bare;
        // "-v" here is the title Qt's option takes, not the version.
        QTest::addRow("%s Qt option's value on a console", name)
            << binary << QStringList{"-qwindowtitle", "-v"} << 1 << QString() << noDisplay << console;
#endif
    }
}

void TestCommandLine::options()
{
    QFETCH(QString, binary);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, display);
#ifdef Q_OS_WIN
    // Into a pipe the text goes through the C runtime's text mode, which ends
    // lines as Windows does; the words are the same UTF-8 as on Linux.
    out.replace(u'\n', QStringLiteral("\r\n"));
    err.replace(u'\n', QStringLiteral("\r\n"));
#endif

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
#ifdef DISPLAY_CHECKS
    // A runtime folder of its own, so Qt has nothing to say on stderr about it.
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
#endif
    if (display == QStringLiteral("bare")) {
        for (const QString &name : environment.keys()) {
            if (name.startsWith(QStringLiteral("LC_")) || name == QStringLiteral("LANG")
                || name == QStringLiteral("LANGUAGE") || name == QStringLiteral("XDG_RUNTIME_DIR"))
                environment.remove(name);
        }
    }
    if (display.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        // A desktop session's type makes Qt try Wayland first, whatever the rows want.
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE",
                 "XDG_CURRENT_DESKTOP"})
            environment.remove(QString::fromLatin1(name));
        if (display.startsWith(QLatin1Char(':')))
            environment.insert(QStringLiteral("DISPLAY"), display);
        else if (display.startsWith(QStringLiteral("wayland:")))
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"), display.mid(8));
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(binary, arguments);
    QVERIFY(process.waitForStarted());
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        QFAIL("the program did not end by itself: its window opened");
    }
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString stdOut = QString::fromUtf8(process.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), status);
    QCOMPARE(stdOut, out);
    QCOMPARE(stdErr, err);
}

#ifdef DISPLAY_CHECKS
void TestCommandLine::qtMessagesWhenTheWindowOpens_data()
{
    QTest::addColumn<QString>("binary");
    QTest::newRow("racetally") << QStringLiteral(RACETALLY_BINARY);
    QTest::newRow("vowelsort") << QStringLiteral(VOWELSORT_BINARY);
}

// When the window is to open, what Qt says while it starts reaches stderr as
// Qt wrote it.
void TestCommandLine::qtMessagesWhenTheWindowOpens()
{
    QFETCH(QString, binary);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setReadChannel(QProcess::StandardError);
    process.start(binary, QStringList());
    QVERIFY(process.waitForStarted());
    const QByteArray warning = "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to ";
    QByteArray stdErr;
    while (!stdErr.contains(warning) && process.waitForReadyRead(20000))
        stdErr += process.readAllStandardError();
    const bool running = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished();
    QVERIFY2(stdErr.startsWith(warning), stdErr.constData());
    QVERIFY2(running, "the program ended instead of opening its window");
}

void TestCommandLine::waylandSocketIsLeftToQt_data()
{
    qtMessagesWhenTheWindowOpens_data();
}

// A compositor that starts its client hands it a connected socket
// (WAYLAND_SOCKET). The program must leave it for Qt to talk through: the
// first Wayland requests arrive at the compositor's end.
void TestCommandLine::waylandSocketIsLeftToQt()
{
    QFETCH(QString, binary);
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    if (platforms.entryList({QStringLiteral("*qwayland*")}, QDir::Files).isEmpty())
        QSKIP("Qt's Wayland platform plug-in is not installed (qt6-wayland)");
    int ends[2];
    QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    const auto closeOurEnd = qScopeGuard([&] { close(ends[0]); });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("WAYLAND_SOCKET"), QString::number(ends[1]));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(binary, QStringList());
    close(ends[1]); // the program's end is the program's alone now
    QVERIFY(process.waitForStarted());
    const auto stop = qScopeGuard([&] {
        process.kill();
        process.waitForFinished();
    });
    pollfd compositor{ends[0], POLLIN, 0};
    QCOMPARE(poll(&compositor, 1, 20000), 1);
    char request[64];
    QVERIFY2(read(ends[0], request, sizeof request) > 0, "the socket was closed before Qt could use it");
}
#else
namespace {

// What a program started from a console of the test's own left there: its
// exit status and the lines above the cursor, without the blanks that fill
// them out. With handOver the system gives the program the console's handles
// as its standard ones, as Wine does; without, it has none, as Windows starts
// a GUI program from a console, and must find the console itself.
// Under Wine a console has a screen to read only on a display: without one,
// noScreen is set and nothing run.
void runOnConsole(
    const QString &binary, const QStringList &arguments, bool handOver, int &status, QString &shown, bool &noScreen)
{
    ::FreeConsole();
    QVERIFY(::AllocConsole());
    const auto freeConsole = qScopeGuard([] { ::FreeConsole(); });
    const HANDLE screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(screen != INVALID_HANDLE_VALUE);
    const auto closeScreen = qScopeGuard([&] { ::CloseHandle(screen); });
    CONSOLE_SCREEN_BUFFER_INFO info{};
    noScreen = !::GetConsoleScreenBufferInfo(screen, &info) || info.dwSize.X == 0;
    if (noScreen)
        return;
    // Wide enough that no line of the answers wraps.
    constexpr SHORT width = 200;
    QVERIFY(::SetConsoleScreenBufferSize(screen, COORD{width, info.dwSize.Y}));

    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto restorePlatform = qScopeGuard([&] { qputenv("QT_QPA_PLATFORM", platform); });
    std::wstring commandLine = L'"' + QDir::toNativeSeparators(binary).toStdWString() + L'"';
    for (const QString &argument : arguments)
        commandLine += L' ' + argument.toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!handOver)
        startup.dwFlags = STARTF_USESTDHANDLES; // and every one of them null
    PROCESS_INFORMATION started{};
    QVERIFY2(
        ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started),
        qPrintable(QStringLiteral("CreateProcessW: error %1").arg(::GetLastError())));
    ::CloseHandle(started.hThread);
    const auto closeProcess = qScopeGuard([&] { ::CloseHandle(started.hProcess); });
    if (::WaitForSingleObject(started.hProcess, 20000) != WAIT_OBJECT_0) {
        ::TerminateProcess(started.hProcess, 255);
        QFAIL("the program did not end by itself: its window opened");
    }
    DWORD exitCode = 0;
    QVERIFY(::GetExitCodeProcess(started.hProcess, &exitCode));
    status = int(exitCode);

    QVERIFY(::GetConsoleScreenBufferInfo(screen, &info));
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        wchar_t line[width];
        DWORD got = 0;
        QVERIFY(::ReadConsoleOutputCharacterW(screen, line, width, COORD{0, y}, &got));
        QString text = QString::fromWCharArray(line, int(got));
        while (text.endsWith(u' '))
            text.chop(1);
        shown += y < info.dwCursorPosition.Y ? text + u'\n' : text; // the cursor's own line has no end yet
    }
}

} // namespace

void TestCommandLine::answersOnTheConsole_data()
{
    options_data();
}

// Started from a console window, a program of the GUI subsystem writes its
// answers there, in UTF-16, whether the console's handles were handed to it
// or it has no standard handles at all. The test makes a console of its own
// for each run and reads back what the console shows.
void TestCommandLine::answersOnTheConsole()
{
    QFETCH(QString, binary);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    for (const bool handOver : {true, false}) {
        int ended = -1;
        QString shown;
        bool noScreen = false;
        runOnConsole(binary, arguments, handOver, ended, shown, noScreen);
        if (QTest::currentTestFailed())
            return;
        if (noScreen)
            QSKIP("the console has no screen to read back (Wine draws one only on a display: tests/wine-console.sh)");
        const char *how = handOver ? "with the console's handles" : "with no standard handles";
        QVERIFY2(ended == status, qPrintable(QStringLiteral("%1: ended with %2").arg(how).arg(ended)));
        QVERIFY2(shown == out + err, qPrintable(QStringLiteral("%1, the console shows:\n%2").arg(how, shown)));
    }
}
#endif

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"

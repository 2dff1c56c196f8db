#include "commandline.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QPluginLoader>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <wayland-client.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#endif

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace desktop {

namespace {

#ifdef Q_OS_WIN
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
    static HANDLE console = [] {
        if (!::AttachConsole(ATTACH_PARENT_PROCESS))
            return INVALID_HANDLE_VALUE;
        return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
            OPEN_EXISTING, 0, nullptr);
    }();
    return console != INVALID_HANDLE_VALUE
        && ::WriteConsoleW(console, text.utf16(), DWORD(text.size()), nullptr, nullptr);
}
#endif

void print(std::FILE *stream, const QString &text)
{
#ifdef Q_OS_WIN
    if (printToConsole(stream, text))
        return;
#endif
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

QString helpOrVersionText(const QString &program, const QString &description, bool help)
{
    if (!help)
        return QStringLiteral("%1 %2\n").arg(program, QStringLiteral(PROGRAM_VERSION));
    return QStringLiteral("Использование: %1 [параметры Qt]\n"
                          "%2\n"
                          "\n"
                          "Параметры:\n"
                          "  -h, --help     показать эту справку и выйти\n"
                          "  -v, --version  показать версию и выйти\n"
                          "\n"
                          "Принимаются и параметры Qt, например -platform wayland или -style fusion.\n"
                          "Подробнее: man %1\n")
        .arg(program, description);
}

// --help, --version, -h, -v and their compacted forms such as -hv.
bool isHelpOrVersion(const QString &argument)
{
    return argument == u"--help" || argument == u"--version"
        || (argument.size() > 1 && argument.startsWith(u'-')
            && std::all_of(argument.begin() + 1, argument.end(), [](QChar c) { return c == u'h' || c == u'v'; }));
}

// The argument the parser stumbled on, as it was typed: the parser itself
// names only a letter of "-style" or says nothing of whose the value in
// "--version=1" is. Empty when it finds none.
QString wrongArgument(const QStringList &arguments)
{
    for (const QString &argument : arguments.mid(1)) {
        if (argument == u"--")
            break; // only positional arguments follow
        if (argument.size() < 2 || !argument.startsWith(u'-') || isHelpOrVersion(argument))
            continue;
        const QString name = argument.section(u'=', 0, 0);
        if (name == u"--help" || name == u"--version")
            return QStringLiteral("у параметра «%1» не бывает значения").arg(name);
        return QStringLiteral("неизвестный параметр «%1»")
            .arg(argument.startsWith(u"--") && name.size() > 2 ? name : argument);
    }
    return QString();
}

#ifndef Q_OS_WIN
// A display as the environment names it: "Wayland «w» (WAYLAND_DISPLAY)".
QString displayDescription(const QString &display, const char *variable)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QStringLiteral("%1 (%2 не задан)").arg(display, QLatin1String(variable))
                           : QStringLiteral("%1 «%2» (%3)").arg(display, value, QLatin1String(variable));
}

// The X server that answered, kept until Qt has its own connection: a server
// whose last client leaves starts over, and takes none while it does.
xcb_connection_t *xAnswered = nullptr;

bool xAnswers(const QByteArray &display)
{
    xcb_connection_t *connection = xcb_connect(display.isNull() ? nullptr : display.constData(), nullptr);
    if (xcb_connection_has_error(connection) == 0) {
        xAnswered = connection;
        return true;
    }
    xcb_disconnect(connection);
    return false;
}

bool waylandAnswers()
{
    // A socket handed down (WAYLAND_SOCKET) serves one connection: libwayland
    // takes it and unsets the variable, so it is Qt's to connect through. It
    // is there when the descriptor is open.
    if (const QByteArray socket = qgetenv("WAYLAND_SOCKET"); !socket.isEmpty()) {
        bool number = false;
        const int fd = socket.toInt(&number);
        return number && fcntl(fd, F_GETFD) != -1;
    }
    wl_display *display = wl_display_connect(nullptr); // WAYLAND_DISPLAY, as for Qt
    if (display != nullptr)
        wl_display_disconnect(display);
    return display != nullptr;
}

// Whether a platform plug-in that answers to the name is where Qt looks for one.
bool platformInstalled(const QString &name, const QString &pluginPath)
{
    QStringList folders = qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    for (QString &folder : folders)
        folder += QStringLiteral("/platforms");
    if (!pluginPath.isEmpty())
        folders.prepend(pluginPath);
    for (const QString &path : std::as_const(folders)) {
        const QDir folder(path);
        for (const QString &file : folder.entryList(QDir::Files)) {
            const QJsonArray keys = QPluginLoader(folder.filePath(file)).metaData()[u"MetaData"][u"Keys"].toArray();
            if (std::any_of(keys.begin(), keys.end(),
                    [&](const QJsonValue &key) { return key.toString().compare(name, Qt::CaseInsensitive) == 0; }))
                return true;
        }
    }
    return false;
}

// Why none of the platforms, tried in the order of the ';' list as Qt does,
// would start: each display or plug-in that fails named once. Empty when one
// would start.
QString unreachable(const QString &platforms, const QByteArray &display, const QString &pluginPath)
{
    QStringList displays, others;
    for (const QString &platform : platforms.split(u';', Qt::SkipEmptyParts)) {
        const QString name = platform.section(u':', 0, 0); // the plug-in's own arguments follow ':'
        const bool x = name.compare(u"xcb", Qt::CaseInsensitive) == 0;
        const bool wayland = name.startsWith(u"wayland", Qt::CaseInsensitive);
        const QString failure = x
            ? (display.isNull() ? displayDescription(QStringLiteral("дисплею X"), "DISPLAY")
                                : QStringLiteral("дисплею X «%1»").arg(QString::fromLocal8Bit(display)))
            : wayland ? displayDescription(QStringLiteral("Wayland"), "WAYLAND_DISPLAY")
                      : QStringLiteral("платформа Qt «%1» не запустилась").arg(name);
        QStringList &failures = x || wayland ? displays : others;
        if (failures.contains(failure))
            continue; // asked already
        if (x ? xAnswers(display) : wayland ? waylandAnswers() : platformInstalled(name, pluginPath))
            return QString();
        failures.append(failure);
    }
    if (!displays.isEmpty())
        others.prepend(
            QStringLiteral("не удалось подключиться %1к ").arg(displays.size() > 1 ? QStringLiteral("ни ") : QString())
            + displays.join(QStringLiteral(", ни к ")));
    return others.join(QStringLiteral("; "));
}

bool isSet(const char *name)
{
    return !qEnvironmentVariableIsEmpty(name);
}
#endif

} // namespace

std::optional<int> startApplication(
    int argc, char **argv, const QString &description, std::unique_ptr<Application> &app)
{
    QString program = QFileInfo(QString::fromLocal8Bit(argc > 0 ? argv[0] : "")).fileName();
#ifdef Q_OS_WIN
    if (program.endsWith(u".exe", Qt::CaseInsensitive))
        program.chop(4); // named as on Linux and in the manual pages
#endif
    bool help = false;
    int answers = 1;
    for (; answers < argc; ++answers) {
        const QString argument = QString::fromLocal8Bit(argv[answers]);
        if (!isHelpOrVersion(argument))
            break; // Qt's options and every mistake are the application object's to see
        help = help || argument == u"--help" || (!argument.startsWith(u"--") && argument.contains(u'h'));
    }
    if (argc > 1 && answers == argc) {
        print(stdout, helpOrVersionText(program, description, help));
        return 0;
    }

    // Qt's options the window depends on, the last of each, with one dash or two.
    QByteArray platform = qgetenv("QT_QPA_PLATFORM"), display;
    QString pluginPath = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    std::vector<bool> platformOrDisplay(argc);
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray option = QByteArray(argv[i]).startsWith("--") ? QByteArray(argv[i] + 1) : QByteArray(argv[i]);
        if (option == "-platform" || option == "-display") {
            (option == "-platform" ? platform : display) = argv[i + 1];
            platformOrDisplay[i] = platformOrDisplay[i + 1] = true;
            ++i;
        } else if (option == "-platformpluginpath") {
            pluginPath = QString::fromLocal8Bit(argv[++i]);
        }
    }
#ifdef Q_OS_WIN
    const QString noWindow; // Windows always has its desktop
#else
    QString noWindow = QStringLiteral("нет ни дисплея X (DISPLAY), ни Wayland (WAYLAND_DISPLAY)");
    if (!platform.isEmpty() || !display.isNull() || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY")
        || isSet("WAYLAND_SOCKET")) {
        if (platform.isEmpty()) // what this Qt tries then: Wayland first even with WAYLAND_DISPLAY empty
            platform = qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland"
                ? "wayland;xcb"
                : "xcb";
        noWindow = unreachable(QString::fromLocal8Bit(platform), display, pluginPath);
    }
#endif

    // With nowhere for the window, the application object is made on the
    // offscreen platform only to answer the options, and what Qt says while it
    // starts (a missing runtime folder ...) would bury the answer. The object
    // keeps references to the count and the strings.
    static std::vector<QByteArray> strings;
    static std::vector<char *> pointers;
    static int count = 0;
    for (int i = 0; i < argc; ++i) {
        if (!noWindow.isEmpty() && platformOrDisplay[i])
            continue;
        strings.emplace_back(argv[i]);
        // Right after the program's name, so that an option of Qt's at the end
        // that lacks its value cannot take "-platform" for it.
        if (i == 0 && !noWindow.isEmpty())
            strings.insert(strings.end(), {QByteArrayLiteral("-platform"), QByteArrayLiteral("offscreen")});
    }
    pointers.reserve(strings.size() + 1);
    for (QByteArray &string : strings)
        pointers.push_back(string.data());
    pointers.push_back(nullptr); // argv[argc] is a null pointer, as in main()
    count = int(strings.size());
    if (!noWindow.isEmpty())
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    app = std::make_unique<Application>(count, pointers.data());
#ifndef Q_OS_WIN
    if (xAnswered != nullptr)
        xcb_disconnect(std::exchange(xAnswered, nullptr));
#endif

    QCommandLineParser parser;
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOption(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({helpOption, versionOption});
    const QStringList arguments = QCoreApplication::arguments();
    QString problem;
    if (!parser.parse(arguments)) {
        problem = wrongArgument(arguments);
        if (problem.isEmpty())
            problem = parser.errorText();
    } else if (!parser.positionalArguments().isEmpty())
        problem = QStringLiteral("лишний аргумент «%1»").arg(parser.positionalArguments().first());
    if (!problem.isEmpty()) {
        print(stderr, QStringLiteral("%1: %2\nСправка: %1 --help\n").arg(program, problem));
        return 2;
    }
    if (parser.isSet(helpOption) || parser.isSet(versionOption)) {
        print(stdout, helpOrVersionText(program, description, parser.isSet(helpOption)));
        return 0;
    }
    if (!noWindow.isEmpty()) {
        print(stderr, QStringLiteral("%1: окну негде открыться: %2\n").arg(program, noWindow));
        return 1;
    }
    return std::nullopt;
}

} // namespace desktop

#include "commandline.h"

#include <QCommandLineParser>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "startupplatform_p.h"

namespace desktop {

namespace {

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

} // namespace

std::optional<int> startApplication(
    int argc, char **argv, const QString &description, std::unique_ptr<Application> &app)
{
    const QString program = programName(argc > 0 ? argv[0] : "");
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
    const QString noWindow = whyNoWindow(platform, display, pluginPath);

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
    releaseDisplayCheck();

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

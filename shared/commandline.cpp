/*
 * Answers requests for help and version, reports wrong arguments and builds the argument list that
 * lets Qt start without a display. answerBeforeApplication and ApplicationArguments work on the
 * raw arguments, while handleCommandLine needs the application object and parses what Qt has left
 * over. In both answering functions an empty result means carry on and a number is the exit
 * status.
 */
#include "commandline.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

// Written as UTF-8 whatever the locale, and flushed at once so that the text does not wait in a
// buffer.
void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

QString helpText(const QString &program, const QString &description)
{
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

// A variable that is set but empty counts as not set.
bool isSet(const char *name)
{
    return !qEnvironmentVariableIsEmpty(name);
}

// A lone "-" is too short to count, and one foreign letter spoils the group: "-hv" is an answer,
// "-hx" is not.
bool isAnswer(const QByteArray &argument)
{
    // -h, -v and their compacted forms such as -hv.
    const bool shortAnswers = argument.size() > 1 && argument.startsWith('-') && !argument.startsWith("--")
        && std::all_of(argument.begin() + 1, argument.end(), [](char c) { return c == 'h' || c == 'v'; });
    return shortAnswers || argument == "--help" || argument == "--version";
}

// The options QGuiApplication and QApplication take out of the command line
// together with the argument after them, with one dash or two.
bool isQtOptionWithValue(QByteArray argument)
{
    if (argument.startsWith("--"))
        argument.remove(0, 1);
    static const char *const names[] = {"-platform", "-platformpluginpath", "-platformtheme", "-plugin",
        "-qmljsdebugger", "-qwindowgeometry", "-geometry", "-qwindowicon", "-icon", "-qwindowtitle", "-title",
        "-display", "-name", "-style", "-stylesheet", "-session"};
    return std::any_of(std::begin(names), std::end(names), [&](const char *name) { return argument == name; });
}

} // namespace

std::optional<int> answerBeforeApplication(int argc, char **argv, const QString &description)
{
    bool help = false, any = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // The value is skipped unread, so in "-title --help" the second word is a title and no
        // request. If the value is missing, the index passes argc and the loop simply ends.
        if (isQtOptionWithValue(argument)) {
            ++i;
            continue;
        }
        if (!isAnswer(argument))
            return std::nullopt; // Qt's own flags and every mistake are the application's to see.
        any = true;
        // Help wins over version in any order: "-vh" and "--version -h" both print the help. The
        // letter is looked for only behind a single dash.
        help = help || argument.startsWith("--h") || (!argument.startsWith("--") && argument.contains('h'));
    }
    if (!any)
        return std::nullopt;
    // A program can be started with argc 0, and argv[0] is then a null pointer.
    const QString program = QFileInfo(QString::fromLocal8Bit(argc > 0 ? argv[0] : "")).fileName();
    print(stdout,
        help ? helpText(program, description)
             : QStringLiteral("%1 %2\n").arg(program, QStringLiteral(PROGRAM_VERSION)));
    return 0;
}

ApplicationArguments::ApplicationArguments(int argc, char **argv)
{
    bool platformChosen = isSet("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        platformChosen = platformChosen || argument == "-platform" || argument == "--platform";
    }
    noDisplay = !platformChosen && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("WAYLAND_SOCKET");
    for (int i = 0; i < argc; ++i) {
        strings.emplace_back(argv[i]);
        // Right after the program's name, so that an option of Qt's at the end
        // that lacks its value cannot take "-platform" for it.
        if (i == 0 && noDisplay)
            strings.insert(strings.end(), {QByteArrayLiteral("-platform"), QByteArrayLiteral("offscreen")});
    }
    // Calling data() on a non-const QByteArray detaches it, so each pointer leads to a writable
    // buffer owned by its string. The strings must stay alive and unchanged as long as the
    // pointers are in use.
    for (QByteArray &string : strings)
        pointers.push_back(string.data());
    // Counted from the strings, so the closing null pointer is left out: a name and "--help"
    // without a display make 4 arguments and 5 pointers.
    argumentCount = int(strings.size());
    pointers.push_back(nullptr); // argv[argc] is a null pointer, as in main()
}

std::optional<int> handleCommandLine(const QString &description, bool withoutDisplay)
{
    QCoreApplication::setApplicationVersion(QStringLiteral(PROGRAM_VERSION));
    const QStringList arguments = QCoreApplication::arguments();
    const QString program = QFileInfo(arguments.value(0)).fileName();

    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOption(help);
    parser.addOption(version);

    QString problem;
    // parse() only reports a failure, where process() would print its own message and end the
    // program. Mistakes are dealt with before help, so "--help --foo" ends with 2.
    if (!parser.parse(arguments)) {
        // The list is empty when a known option is misused, as in "--help=1"; the parser's own
        // text is then shown.
        const QStringList unknown = parser.unknownOptionNames();
        problem = unknown.isEmpty() ? parser.errorText()
                                    : QStringLiteral("неизвестный параметр «%1%2»")
                                          .arg(unknown.first().size() == 1 ? "-" : "--", unknown.first());
    } else if (!parser.positionalArguments().isEmpty()) {
        problem = QStringLiteral("лишний аргумент «%1»").arg(parser.positionalArguments().first());
    }
    if (!problem.isEmpty()) {
        // Both values go in with one call, so a "%1" typed by the user and quoted in the problem
        // is not replaced.
        print(stderr, QStringLiteral("%1: %2\nСправка: %1 --help\n").arg(program, problem));
        return 2;
    }
    if (parser.isSet(help)) {
        print(stdout, helpText(program, description));
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("%1 %2\n").arg(program, QCoreApplication::applicationVersion()));
        return 0;
    }
    // Checked last, so that help, version and errors are still answered without a display.
    if (withoutDisplay) {
        // The window would open where nobody can see or close it.
        print(stderr,
            QStringLiteral("%1: окну негде открыться: нет ни дисплея X (DISPLAY), "
                           "ни Wayland (WAYLAND_DISPLAY)\n")
                .arg(program));
        return 1;
    }
    return std::nullopt;
}

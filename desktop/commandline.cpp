#include "commandline.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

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

QString versionText(const QString &program)
{
    return QStringLiteral("%1 %2\n").arg(program, QStringLiteral(PROGRAM_VERSION));
}

bool isSet(const char *name)
{
    return !qEnvironmentVariableIsEmpty(name);
}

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

QString programName(const QByteArray &path)
{
    return QFileInfo(QString::fromLocal8Bit(path)).fileName();
}

// The argument the parser stumbled on, as it was typed: the parser itself
// names only a letter of "-style" or says nothing of whose the value in
// "--version=1" is. Empty when it finds none.
QString wrongOption(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QStringLiteral("--"))
            break; // only positional arguments follow
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() == 1)
            continue;
        if (argument.startsWith(QStringLiteral("--"))) {
            const QString name = argument.section(QLatin1Char('='), 0, 0);
            if (name != QStringLiteral("--help") && name != QStringLiteral("--version"))
                return QStringLiteral("неизвестный параметр «%1»").arg(name.size() > 2 ? name : argument);
            if (name.size() < argument.size())
                return QStringLiteral("у параметра «%1» не бывает значения").arg(name);
        } else if (!isAnswer(argument.toLatin1())) {
            return QStringLiteral("неизвестный параметр «%1»").arg(argument);
        }
    }
    return QString();
}

struct HeldMessage {
    QtMsgType type;
    QByteArray category, file, function;
    int line;
    QString text;
};

// What HeldQtMessages holds; its handler is a plain function, and Qt may call
// it from threads of its own.
struct Holding {
    std::mutex mutex;
    QtMessageHandler previous = nullptr;
    bool holding = false; // false again once released or dropped
    std::vector<HeldMessage> messages;
    QString program;
    QByteArray displayOption;
};

Holding &holding()
{
    static Holding state;
    return state;
}

// Null where Qt gave none: the message pattern tells a missing category from an empty one.
const char *orNull(const QByteArray &bytes)
{
    return bytes.isNull() ? nullptr : bytes.constData();
}

void passOn(Holding &state)
{
    for (const HeldMessage &message : state.messages) {
        const QMessageLogContext context(
            orNull(message.file), message.line, orNull(message.function), orNull(message.category));
        state.previous(message.type, context, message.text);
    }
    state.messages.clear();
}

// The platform plug-ins Qt reported it could not start, by the name its
// message quotes, in the order it tried them.
QStringList failedPlatforms(const std::vector<HeldMessage> &messages)
{
    QStringList names;
    for (const HeldMessage &message : messages) {
        if (message.category != "qt.qpa.plugin")
            continue;
        const qsizetype open = message.text.indexOf(QLatin1Char('"'));
        const qsizetype close = open < 0 ? -1 : message.text.indexOf(QLatin1Char('"'), open + 1);
        if (close > open + 1 && !names.contains(message.text.mid(open + 1, close - open - 1)))
            names.append(message.text.mid(open + 1, close - open - 1));
    }
    return names;
}

QString unreachable(const QStringList &platforms, const Holding &state)
{
    QStringList displays, others;
    for (const QString &name : platforms) {
        if (name == QStringLiteral("xcb")) {
            const QString display = qEnvironmentVariable("DISPLAY");
            displays.append(!state.displayOption.isNull()
                    ? QStringLiteral("дисплею X «%1»").arg(QString::fromLocal8Bit(state.displayOption))
                    : display.isEmpty() ? QStringLiteral("дисплею X (DISPLAY не задан)")
                                        : QStringLiteral("дисплею X «%1» (DISPLAY)").arg(display));
        } else if (name.startsWith(QStringLiteral("wayland"))) {
            const QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
            displays.append(display.isEmpty() ? QStringLiteral("Wayland (WAYLAND_DISPLAY не задан)")
                                              : QStringLiteral("Wayland «%1» (WAYLAND_DISPLAY)").arg(display));
        } else {
            others.append(QStringLiteral("платформа Qt «%1» не запустилась").arg(name));
        }
    }
    displays.removeDuplicates();
    QStringList parts;
    if (displays.size() == 1)
        parts.append(QStringLiteral("не удалось подключиться к ") + displays.first());
    else if (displays.size() > 1)
        parts.append(QStringLiteral("не удалось подключиться ни к ") + displays.join(QStringLiteral(", ни к ")));
    parts.append(others);
    return parts.join(QStringLiteral("; "));
}

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    Holding &state = holding();
    const std::lock_guard lock(state.mutex);
    if (!state.holding) {
        // A thread of Qt's that came in while the holding ended.
        state.previous(type, context, text);
        return;
    }
    if (type == QtFatalMsg) {
        const QStringList platforms = failedPlatforms(state.messages);
        if (!platforms.isEmpty()) {
            print(stderr,
                QStringLiteral("%1: окну негде открыться: %2\n").arg(state.program, unreachable(platforms, state)));
            // Qt is half made and would abort once this returns: end here,
            // running nothing of the half-made objects' clean-up.
            std::_Exit(1);
        }
        // Not the platform: Qt's own report, and its own end.
        passOn(state);
        state.previous(type, context, text);
        return;
    }
    state.messages.push_back({type, context.category, context.file, context.function, context.line, text});
}

// Puts the handler from before back; the messages held go on to it, or are
// dropped with the program's own answer.
void stopHolding(bool passMessagesOn)
{
    Holding &state = holding();
    const std::lock_guard lock(state.mutex);
    if (!state.holding)
        return;
    qInstallMessageHandler(state.previous);
    state.holding = false;
    if (passMessagesOn)
        passOn(state);
    else
        state.messages.clear();
}

} // namespace

HeldQtMessages::HeldQtMessages(const ApplicationArguments &arguments)
{
    Holding &state = holding();
    const std::lock_guard lock(state.mutex);
    state.program = programName(arguments.program());
    state.displayOption = arguments.displayOption();
    state.messages.clear();
    state.previous = qInstallMessageHandler(holdMessage);
    state.holding = true;
}

HeldQtMessages::~HeldQtMessages()
{
    stopHolding(false);
}

void HeldQtMessages::release()
{
    stopHolding(true);
}

std::optional<int> answerBeforeApplication(int argc, char **argv, const QString &description)
{
    bool help = false, any = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (isQtOptionWithValue(argument)) {
            ++i;
            continue;
        }
        if (!isAnswer(argument))
            return std::nullopt; // Qt's own flags and every mistake are the application's to see.
        any = true;
        help = help || argument.startsWith("--h") || (!argument.startsWith("--") && argument.contains('h'));
    }
    if (!any)
        return std::nullopt;
    const QString program = programName(argc > 0 ? argv[0] : "");
    print(stdout, help ? helpText(program, description) : versionText(program));
    return 0;
}

ApplicationArguments::ApplicationArguments(int argc, char **argv)
{
    bool platformChosen = isSet("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        platformChosen = platformChosen || argument == "-platform" || argument == "--platform";
        if ((argument == "-display" || argument == "--display") && i + 1 < argc)
            displayValue = argv[i + 1];
    }
    noDisplay = !platformChosen && displayValue.isNull() && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")
        && !isSet("WAYLAND_SOCKET");
    for (int i = 0; i < argc; ++i) {
        strings.emplace_back(argv[i]);
        // Right after the program's name, so that an option of Qt's at the end
        // that lacks its value cannot take "-platform" for it.
        if (i == 0 && noDisplay)
            strings.insert(strings.end(), {QByteArrayLiteral("-platform"), QByteArrayLiteral("offscreen")});
    }
    for (QByteArray &string : strings)
        pointers.push_back(string.data());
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
    if (!parser.parse(arguments)) {
        problem = wrongOption(arguments);
        if (problem.isEmpty())
            problem = parser.errorText();
    } else if (!parser.positionalArguments().isEmpty()) {
        problem = QStringLiteral("лишний аргумент «%1»").arg(parser.positionalArguments().first());
    }
    if (!problem.isEmpty()) {
        print(stderr, QStringLiteral("%1: %2\nСправка: %1 --help\n").arg(program, problem));
        return 2;
    }
    if (parser.isSet(help)) {
        print(stdout, helpText(program, description));
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, versionText(program));
        return 0;
    }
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

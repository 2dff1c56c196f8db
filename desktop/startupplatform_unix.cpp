#include "startupplatform_p.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLibraryInfo>
#include <QPluginLoader>

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <fcntl.h>

#include <algorithm>
#include <utility>

namespace desktop {

namespace {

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

} // namespace

QString programName(const char *argv0)
{
    return QFileInfo(QString::fromLocal8Bit(argv0)).fileName();
}

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

QString whyNoWindow(QByteArray platform, const QByteArray &display, const QString &pluginPath)
{
    if (platform.isEmpty() && display.isNull() && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")
        && !isSet("WAYLAND_SOCKET"))
        return QStringLiteral("нет ни дисплея X (DISPLAY), ни Wayland (WAYLAND_DISPLAY)");
    if (platform.isEmpty()) // what this Qt tries then: Wayland first even with WAYLAND_DISPLAY empty
        platform = qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland"
            ? "wayland;xcb"
            : "xcb";
    return unreachable(QString::fromLocal8Bit(platform), display, pluginPath);
}

void releaseDisplayCheck()
{
    if (xAnswered != nullptr)
        xcb_disconnect(std::exchange(xAnswered, nullptr));
}

} // namespace desktop

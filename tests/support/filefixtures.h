#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// File fixtures written byte for byte, so no test file comes from the
// converters under test.

inline void writeBytes(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray readBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// UTF-16 by hand, without a byte order mark (characters of the BMP only).
inline QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    for (QChar ch : text) {
        const char high = char(ch.unicode() >> 8), low = char(ch.unicode() & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// What a test puts under a file's name instead of a plain file.
enum class Place {
    Nothing,
    Folder,
    Pipe, // a named pipe, with neither reader nor writer
    Socket, // a Unix socket's name, with nothing listening
    Link, // a symbolic link to the target given
    RemovedWorkingFolder, // the name in a working folder that was removed
};

inline bool makePlace(Place place, const QString &name, const QString &target = {})
{
    switch (place) {
    case Place::Nothing:
        return true;
    case Place::Folder:
        return QDir().mkdir(name);
    case Place::Pipe:
        return ::mkfifo(QFile::encodeName(name).constData(), 0600) == 0;
    case Place::Socket: {
        const QByteArray path = QFile::encodeName(name);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(path.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The name stays once the socket is closed.
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return bound;
    }
    case Place::Link:
        return QFile::link(target, name);
    case Place::RemovedWorkingFolder:
        return QDir().mkdir("gone") && QDir::setCurrent("gone") && ::rmdir("../gone") == 0;
    }
    return false;
}

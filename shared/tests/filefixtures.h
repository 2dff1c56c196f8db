#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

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

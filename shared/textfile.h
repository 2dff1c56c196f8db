#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

// Sequential text files in the Windows-1251 code page, read item by item and
// appended to line by line. Names are relative to the working directory.
// Failures are not thrown: each call says whether it worked, and problem()
// says why not, in Russian, ready to show the user.

// Reads one item per line. A line ends in CR LF, LF or a lone CR, or at the
// end of the file; no line end reaches an item. Blanks and tabs around an
// item are dropped; everything else in the line is kept as it stands. Reads
// only as far as the items asked for.
class TextFileReader
{
public:
    bool open(const QString &name);
    // The next item, or nothing at the end of the file or on a read error
    // (then problem() is set).
    std::optional<QString> readItem();
    void close();
    QString problem() const { return lastProblem; }

private:
    QFile file;
    QStringDecoder decoder;
    QString lastProblem;
};

// Collects the lines of one append and writes them when closed, in one go:
// the file gets either all of them or, on any failure, nothing at all.
class TextFileAppender
{
public:
    TextFileAppender();
    bool open(const QString &name); // created if missing
    void writeLine(const QString &value);
    bool close();
    QString problem() const { return lastProblem; }

private:
    QStringEncoder encoder;
    QString fileName;
    QByteArray buffer;
    bool opened = false;
    QString lastProblem;
};

// Windows-1251 bytes for text; a character the code page lacks becomes 0x1A.
QByteArray toCodePage(const QString &text);

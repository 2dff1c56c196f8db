#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

// Sequential text files, read item by item and appended to line by line.
// Names are relative to the working directory. Failures are not thrown: each
// call says whether it worked, and problem() says why not, in Russian, ready
// to show the user. Only regular files are read, and nothing ever waits on a
// pipe or a device.

enum class TextEncoding { Windows1251, Utf8, Utf16LE, Utf16BE };

struct TextFormat {
    TextEncoding encoding = TextEncoding::Windows1251;
    bool bom = false; // the file starts with a byte order mark
    bool operator==(const TextFormat &) const = default;
};

// The longest item, in characters (code points); a longer line is refused,
// so no line is ever held beyond a few kilobytes.
inline constexpr int maxItemLength = 1000;

// Reads one item per line. A BOM names the encoding (UTF-8, UTF-16LE or
// UTF-16BE); without one the lines looked at decide: valid UTF-8 holding a
// byte from 0x80 up is UTF-8, anything else Windows-1251. A line ends in
// CR LF, LF or a lone CR (in UTF-16, 16-bit units of them), or at the end of
// the file; no line end reaches an item. Blanks and tabs around an item are
// dropped; everything else in the line is kept as it stands.
class TextFileReader
{
public:
    TextFileReader() = default;
    TextFileReader(const TextFileReader &) = delete;
    TextFileReader &operator=(const TextFileReader &) = delete;
    ~TextFileReader() { close(); }

    // lookAhead is how many items the caller means to read: their lines (and
    // no more of the file) decide the encoding.
    bool open(const QString &name, int lookAhead);
    // The next item, or nothing at the end of the file, on a read error or
    // at a line longer than maxItemLength (then problem() is set).
    std::optional<QString> readItem();
    TextFormat format() const { return textFormat; }
    void close();
    QString problem() const { return lastProblem; }

private:
    struct Line {
        QByteArray bytes;
        int number = 0;
        QString problem; // set when the line could not be read
    };
    bool ensure(qsizetype count);
    std::optional<Line> readLine();
    std::optional<QString> decodeLine(const Line &line);

    int fd = -1;
    QByteArray buffer;
    qsizetype position = 0;
    bool atEnd = false;
    int readError = 0;
    int unitSize = 1;
    bool bigEndian = false;
    int lineNumber = 0;
    TextFormat textFormat;
    QStringDecoder decoder;
    QList<Line> ahead;
    QString lastProblem;
};

// Collects the lines of one append and writes them when closed, in one go:
// the file gets either all of them or, on any failure, nothing at all (and a
// file the append created is removed again). A file that already holds text
// keeps its encoding; a new or empty one gets the format given to open(),
// with its BOM only at the very start; an all-ASCII one gets that format too,
// save that UTF-16 becomes UTF-8 there. Lines end in CR LF in every
// encoding. A line the encoding cannot hold is never written with a
// substitute: the append fails as a whole.
class TextFileAppender
{
public:
    bool open(const QString &name, TextFormat newFile = {}); // created on close() if missing
    void writeLine(const QString &value);
    bool close();
    QString problem() const { return lastProblem; }

private:
    QString fileName;
    TextFormat newFormat;
    QStringList pending;
    bool opened = false;
    QString lastProblem;
};

// What a system error code means, in Russian, for the user.
QString errorReason(int error);

#include "reader.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringDecoder>

#include <algorithm>

#include "encoding_p.h"
#include "platformfile_p.h"
#include "reader_p.h"
#include "reasons_p.h"

namespace textfiles {

namespace {

// Read a little more than the lines asked for, never the whole file.
constexpr qsizetype readChunk = qsizetype(16) * 1024;

QString trimmedBlanks(const QString &text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.sliced(start, end - start);
}

} // namespace

struct TextFileReader::State {
    struct Line {
        QByteArray bytes;
        int number = 0;
        QString problem; // set when the line could not be read
    };
    bool fail(const QString &reason);
    bool open(const QByteArray &path, int lookAhead);
    bool openRegular(const QByteArray &path);
    bool learnEncoding(int lookAhead);
    bool ensure(qsizetype count);
    std::optional<Line> readLine();
    std::optional<QString> decodeLine(const Line &line);
    std::optional<QString> readItem();

    PlatformFile file;
    QByteArray buffer;
    qsizetype position = 0;
    bool atEnd = false;
    FileError readError;
    int unitSize = 1;
    bool bigEndian = false;
    int lineNumber = 0;
    TextFormat textFormat;
    QStringDecoder decoder;
    QList<Line> ahead;
    QString lastProblem;
};

TextFileReader::TextFileReader() = default;

TextFileReader::~TextFileReader() = default;

bool TextFileReader::State::fail(const QString &reason)
{
    lastProblem = reason;
    return false;
}

// A file that could not be opened leaves nothing of itself but the reason.
bool TextFileReader::open(const QString &name, int lookAhead)
{
    d = std::make_unique<State>();
    if (d->open(platformName(name), lookAhead))
        return true;
    const QString problem = d->lastProblem;
    d = std::make_unique<State>();
    d->lastProblem = problem;
    return false;
}

bool TextFileReader::State::open(const QByteArray &path, int lookAhead)
{
    if (!openRegular(path))
        return false;
    if (!learnEncoding(lookAhead))
        return false;
    decoder = decoderFor(textFormat.encoding);
    if (!decoder.isValid())
        return fail(missingCodePage(textFormat.encoding));
    return true;
}

// Looked at before opening, so a pipe is never opened at all; the open file
// is looked at again in case the name changed in between.
bool TextFileReader::State::openRegular(const QByteArray &path)
{
    FileInfo info;
    if (const FileError named = PlatformFile::inspect(path, info))
        return fail(errorReason(named));
    if (info.type == NodeType::Folder)
        return fail(errorReason({FileError::Kind::IsAFolder}));
    if (info.type != NodeType::Regular)
        return fail(notRegularFile());
    FileError error = file.openForReading(path);
    if (!error)
        error = file.inspect(info);
    if (error)
        return fail(errorReason(error));
    if (info.type != NodeType::Regular)
        return fail(notRegularFile());
    return true;
}

bool TextFileReader::State::learnEncoding(int lookAhead)
{
    // A BOM, UTF-16 or UTF-32 is told before any line is split, from the
    // start of the file (ten words take a few hundred bytes).
    constexpr qsizetype unicodeSample = 4096;
    ensure(unicodeSample);
    const QByteArrayView head = QByteArrayView(buffer).first(std::min(buffer.size(), unicodeSample));
    const bool more = !atEnd || buffer.size() > unicodeSample;
    Detection found = detectEncoding(head, {false, more});
    if (found.verdict != Detection::Verdict::Ascii && isUnicode(found.format.encoding)
        && (found.format.bom || textfiles::unitSize(found.format.encoding) > 1)) {
        if (found.verdict == Detection::Verdict::Refused)
            return fail(refusalReason(found));
        textFormat = found.format;
        position = found.format.bom ? bomFor(found.format.encoding).size() : 0;
        unitSize = textfiles::unitSize(found.format.encoding);
        bigEndian = found.format.encoding == TextEncoding::Utf16BE || found.format.encoding == TextEncoding::Utf32BE;
        return true;
    }
    // Otherwise the lines to be read decide, and only they: the count stays
    // as cheap as the lines it reads.
    QByteArray looked;
    while (ahead.size() < lookAhead) {
        std::optional<Line> line = readLine();
        if (!line)
            break;
        ahead << *line;
        if (!line->problem.isEmpty())
            break;
        looked += line->bytes + '\n';
    }
    found = detectEncoding(looked, {false, false, true});
    switch (found.verdict) {
    case Detection::Verdict::Ascii:
        textFormat = {}; // reads alike in any 8-bit encoding
        return true;
    case Detection::Verdict::Known:
        textFormat = found.format;
        return true;
    case Detection::Verdict::Refused:
        break;
    }
    return fail(refusalReason(found));
}

// At least count bytes from position in the buffer, unless the file ends
// first; reads on in chunks.
bool TextFileReader::State::ensure(qsizetype count)
{
    while (buffer.size() - position < count && !atEnd) {
        buffer.remove(0, position);
        position = 0;
        const qsizetype old = buffer.size();
        buffer.resize(old + readChunk);
        qsizetype got = 0;
        readError = file.read(buffer.data() + old, readChunk, got);
        buffer.resize(old + got);
        atEnd = got == 0;
    }
    return buffer.size() - position >= count;
}

std::optional<TextFileReader::State::Line> TextFileReader::State::readLine()
{
    const auto unitAt = [this](qsizetype at) {
        char32_t unit = 0;
        for (int i = 0; i < unitSize; ++i)
            unit |= char32_t(uchar(buffer[at + i])) << (8 * (bigEndian ? unitSize - 1 - i : i));
        return unit;
    };
    if (!ensure(1) && !readError)
        return std::nullopt;
    Line line;
    line.number = ++lineNumber;
    for (;;) {
        if (!ensure(unitSize)) {
            if (position < buffer.size()) { // part of a unit at the end
                line.bytes += QByteArrayView(buffer).sliced(position);
                line.problem = damagedLine(line.number, textFormat.encoding, Refusal::OddByte);
            }
            position = buffer.size();
            break;
        }
        const char32_t unit = unitAt(position);
        if (unit == U'\n' || unit == U'\r') {
            position += unitSize;
            if (unit == U'\r' && ensure(unitSize) && unitAt(position) == U'\n')
                position += unitSize; // CR LF is one line end
            break;
        }
        if (line.bytes.size() >= maxLineBytes) {
            line.problem = lineTooLong(line.number, maxItemLength);
            return line; // read no further: the rest of the line could be any size
        }
        line.bytes.append(buffer.constData() + position, unitSize);
        position += unitSize;
    }
    if (readError)
        line.problem = readFailure(readError);
    else if (line.problem.isEmpty() && isUnicode(textFormat.encoding))
        if (const Refusal damage = unicodeDamage(line.bytes, textFormat.encoding); damage != Refusal::None)
            line.problem = damagedLine(line.number, textFormat.encoding, damage);
    return line;
}

std::optional<QString> TextFileReader::State::decodeLine(const Line &line)
{
    if (!line.problem.isEmpty()) {
        lastProblem = line.problem;
        return std::nullopt;
    }
    const QString item = trimmedBlanks(decoder.decode(line.bytes));
    if (item.toUcs4().size() > maxItemLength) {
        lastProblem = lineTooLong(line.number, maxItemLength);
        return std::nullopt;
    }
    return item;
}

std::optional<QString> TextFileReader::readItem()
{
    return d ? d->readItem() : std::nullopt;
}

std::optional<QString> TextFileReader::State::readItem()
{
    if (!file.isOpen() || !lastProblem.isEmpty())
        return std::nullopt;
    std::optional<Line> line;
    if (!ahead.isEmpty())
        line = ahead.takeFirst();
    else
        line = readLine();
    if (!line)
        return std::nullopt;
    return decodeLine(*line);
}

TextFormat TextFileReader::format() const
{
    return d ? d->textFormat : TextFormat{};
}

QString TextFileReader::problem() const
{
    return d ? d->lastProblem : QString();
}

void TextFileReader::close()
{
    d.reset();
}

} // namespace textfiles

#include "reader.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "encoding_p.h"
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

bool TextFileReader::fail(const QString &reason)
{
    close();
    lastProblem = reason;
    return false;
}

bool TextFileReader::open(const QString &name, int lookAhead)
{
    close();
    if (!openRegular(QFile::encodeName(name)))
        return false;
    if (!learnEncoding(lookAhead))
        return false;
    decoder = decoderFor(textFormat.encoding);
    if (!decoder.isValid())
        return fail(missingCodePage(textFormat.encoding));
    return true;
}

// Looked at before opening, so a pipe is never opened at all; the
// descriptor is checked again in case the name changed in between.
bool TextFileReader::openRegular(const QByteArray &path)
{
    struct stat info {
    };
    if (::stat(path.constData(), &info) != 0)
        return fail(errorReason(errno, FileAccess::Read, path));
    if (S_ISDIR(info.st_mode))
        return fail(errorReason(EISDIR));
    if (!S_ISREG(info.st_mode))
        return fail(notRegularFile());
    fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return fail(errorReason(errno, FileAccess::Read, path));
    if (!S_ISREG(info.st_mode))
        return fail(notRegularFile());
    return true;
}

bool TextFileReader::learnEncoding(int lookAhead)
{
    ensure(3);
    if (const auto bom = formatOfBom(QByteArrayView(buffer))) {
        textFormat = *bom;
        position = bomFor(bom->encoding).size();
        unitSize = textfiles::unitSize(bom->encoding);
        bigEndian = bom->encoding == TextEncoding::Utf16BE;
        return true;
    }
    // UTF-16 lines end in 16-bit units: it is told before any line is
    // split, from the start of the file (ten words take a few hundred bytes).
    constexpr qsizetype utf16Sample = 4096;
    ensure(utf16Sample);
    if (const auto utf16 = utf16WithoutBom(QByteArrayView(buffer).first(std::min(buffer.size(), utf16Sample)))) {
        textFormat = {*utf16, false};
        unitSize = 2;
        bigEndian = *utf16 == TextEncoding::Utf16BE;
        return true;
    }
    // The lines to be read decide, and only they: the count stays as cheap
    // as the lines it reads.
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
    const EncodingGuess guess = guess8BitEncoding(looked);
    switch (guess.verdict) {
    case EncodingGuess::Verdict::Ascii:
        textFormat = {}; // reads alike in any 8-bit encoding
        return true;
    case EncodingGuess::Verdict::Known:
        textFormat = {guess.encoding, false};
        return true;
    default:
        return fail(encodingNotTold(guess));
    }
}

// At least count bytes from position in the buffer, unless the file ends
// first; reads on in chunks.
bool TextFileReader::ensure(qsizetype count)
{
    while (buffer.size() - position < count && !atEnd) {
        buffer.remove(0, position);
        position = 0;
        const qsizetype old = buffer.size();
        buffer.resize(old + readChunk);
        ssize_t n = 0;
        do
            n = ::read(fd, buffer.data() + old, size_t(readChunk));
        while (n < 0 && errno == EINTR);
        buffer.resize(old + std::max<ssize_t>(n, 0));
        if (n <= 0) {
            atEnd = true;
            readError = n < 0 ? errno : 0;
        }
    }
    return buffer.size() - position >= count;
}

std::optional<TextFileReader::Line> TextFileReader::readLine()
{
    const auto unitAt = [this](qsizetype at) {
        if (unitSize == 1)
            return char16_t(uchar(buffer[at]));
        const uchar first = uchar(buffer[at]), second = uchar(buffer[at + 1]);
        return char16_t(bigEndian ? first << 8 | second : second << 8 | first);
    };
    if (!ensure(1) && readError == 0)
        return std::nullopt;
    Line line;
    line.number = ++lineNumber;
    for (;;) {
        if (!ensure(unitSize)) {
            line.bytes += QByteArrayView(buffer).sliced(position); // half a unit at the end
            position = buffer.size();
            break;
        }
        const char16_t unit = unitAt(position);
        if (unit == u'\n' || unit == u'\r') {
            position += unitSize;
            if (unit == u'\r' && ensure(unitSize) && unitAt(position) == u'\n')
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
    if (readError != 0)
        line.problem = readFailure(readError);
    return line;
}

std::optional<QString> TextFileReader::decodeLine(const Line &line)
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
    if (fd < 0 || !lastProblem.isEmpty())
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

void TextFileReader::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    buffer.clear();
    position = 0;
    atEnd = false;
    readError = 0;
    unitSize = 1;
    bigEndian = false;
    lineNumber = 0;
    textFormat = {};
    ahead.clear();
    lastProblem.clear();
}

} // namespace textfiles

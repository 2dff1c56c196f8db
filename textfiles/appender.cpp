#include "appender.h"

#include <QFile>
#include <QStringList>

#include "encoding_p.h"
#include "platformfile_p.h"
#include "reasons_p.h"

namespace textfiles {

namespace {

// The encoding of an existing file is learnt from its first and its last
// 64 KiB (the whole file when it is no larger than both): an append costs
// the same however large the file has grown.
constexpr qsizetype encodingSample = qsizetype(64) * 1024;

// Whether every sampled byte decodes, in both encodings, to the same text.
bool readsAlike(const QByteArray &head, const QByteArray &tail, TextEncoding found, TextEncoding other)
{
    if (found == other)
        return true;
    for (const QByteArray &bytes : {head, tail}) {
        QStringDecoder one = decoderFor(found), two = decoderFor(other);
        const QString a = one.decode(bytes), b = two.decode(bytes);
        if (one.hasError() || two.hasError() || a != b)
            return false;
    }
    return true;
}

} // namespace

struct TextFileAppender::State {
    bool appendAll();
    bool openOrCreate();
    bool learnEncoding();
    bool learnLastLineEnd(qsizetype textStart);
    bool encodeAll(QByteArray &bytes);
    bool writeAll(const QByteArray &bytes);
    FileError rollBack();
    bool fail(const QString &reason);
    bool failWriting(FileError error);

    QByteArray path;
    TextFormat format;
    QStringList pending;
    PlatformFile file;
    FileInfo info;
    bool readable = true; // opened for reading as well
    bool created = false; // this append made the file
    bool writing = false; // bytes may have gone in
    bool lastLineOpen = false; // the file's last line has no line end yet
    QString lastProblem;
};

TextFileAppender::TextFileAppender(const QString &name, TextFormat newFile)
    : d(std::make_unique<State>())
{
    d->path = platformName(name);
    d->format = newFile;
}

TextFileAppender::~TextFileAppender() = default;

void TextFileAppender::addLine(const QString &line)
{
    d->pending << line;
}

bool TextFileAppender::appendAll()
{
    return d->appendAll();
}

QString TextFileAppender::problem() const
{
    return d->lastProblem;
}

bool TextFileAppender::State::fail(const QString &reason)
{
    lastProblem = reason;
    if (const FileError error = rollBack())
        lastProblem = rollBackFailed(reason, error);
    file.close();
    return false;
}

bool TextFileAppender::State::failWriting(FileError error)
{
    return fail(errorReason(error, FileAccess::Write));
}

bool TextFileAppender::State::appendAll()
{
    lastProblem.clear();
    if (!encoderFor(TextEncoding::Windows1251).isValid())
        return fail(missingCodePage());
    QByteArray bytes;
    return openOrCreate() && learnEncoding() && encodeAll(bytes) && writeAll(bytes);
}

// Read access as well, to learn the encoding of what the file holds. A
// pipe or a socket is refused before it is opened, so nothing waits for a
// reader.
bool TextFileAppender::State::openOrCreate()
{
    if (!PlatformFile::inspect(path, info) && info.type == NodeType::PipeOrSocket)
        return fail(notRegularFile());
    PlatformFile::AppendOpened opened;
    if (const FileError error = file.openForAppend(path, opened))
        return fail(errorReason(error, opened.nameTaken ? FileAccess::Write : FileAccess::Create));
    readable = opened.readable;
    created = opened.created;
    if (const FileError error = file.inspect(info)) {
        created = false; // nothing to tell it by
        return fail(errorReason(error));
    }
    if (info.type == NodeType::PipeOrSocket)
        return fail(notRegularFile());
    return true;
}

bool TextFileAppender::State::learnEncoding()
{
    const bool regular = info.type == NodeType::Regular;
    format.bom = format.bom && regular && info.size == 0;
    if (!regular || info.size == 0)
        return true;
    if (!readable)
        return fail(encodingUnreadable());
    const qsizetype size = info.size;
    const bool whole = size <= 2 * encodingSample;
    QByteArray head, tail;
    if (const FileError error = file.readAt(0, whole ? size : encodingSample, head))
        return fail(readFailure(error));
    // The start decides; the end, when it was not read with the start,
    // must be whole in the same encoding.
    const Detection start = detectEncoding(head, {false, !whole});
    if (start.verdict == Detection::Verdict::Refused)
        return fail(refusalReason(start));
    std::optional<TextEncoding> found;
    if (start.verdict == Detection::Verdict::Known)
        found = start.format.encoding;
    if (!whole) {
        const qint64 from = (size - encodingSample) & ~qint64(3); // whole units of UTF-16 and UTF-32
        if (const FileError error = file.readAt(from, size - from, tail))
            return fail(readFailure(error));
        Detection end;
        if (found && unitSize(*found) > 1)
            end = {Detection::Verdict::Known, {*found, false}, unicodeDamage(tail, *found, {true, false})};
        else
            end = detectEncoding(tail, {true, false});
        if (end.refusal != Refusal::None)
            return fail(refusalReason({Detection::Verdict::Refused, end.format, end.refusal}));
        if (end.verdict == Detection::Verdict::Known) {
            if (found && *found != end.format.encoding)
                return fail(encodingsDiffer(*found, end.format.encoding));
            found = end.format.encoding;
        }
    }
    if (start.format.bom) {
        format = {*found, false};
        return learnLastLineEnd(bomFor(*found).size());
    }
    if (found) {
        // Bytes that read as the same text in the encoding of the lines to
        // append cannot tell the two apart: the lines' own encoding is kept,
        // so the words read from a file go on in that file's encoding.
        if (!readsAlike(head, tail, *found, format.encoding))
            format = {*found, false};
    } else if (unitSize(format.encoding) > 1)
        // UTF-16 or UTF-32 after 8-bit lines could be read by nothing; UTF-8 keeps
        // the file whole, since its ASCII is UTF-8 already.
        format = TextFormat{TextEncoding::Utf8, false};
    return learnLastLineEnd(0);
}

// Whether the file's last line is ended, so no word is glued onto it.
bool TextFileAppender::State::learnLastLineEnd(qsizetype textStart)
{
    const int unit = unitSize(format.encoding);
    lastLineOpen = false;
    if (info.size - textStart < unit)
        return true; // a BOM alone: no line yet
    QByteArray last;
    if (const FileError error = file.readAt(info.size - unit, unit, last))
        return fail(readFailure(error));
    QStringDecoder decoder = decoderFor(format.encoding);
    const QString end = decoder.decode(last);
    lastLineOpen = end != u"\n" && end != u"\r";
    return true;
}

bool TextFileAppender::State::encodeAll(QByteArray &bytes)
{
    QStringEncoder encoder = encoderFor(format.encoding);
    if (!encoder.isValid())
        return fail(missingCodePage(format.encoding));
    const QByteArray lineEnd = encoder.encode(u"\r\n");
    bytes = format.bom ? bomFor(format.encoding) : lastLineOpen ? lineEnd : QByteArray();
    for (const QString &line : std::as_const(pending)) {
        const QByteArray encoded = encoder.encode(line);
        if (encoder.hasError())
            return fail(unmappableWord(line, format.encoding));
        bytes += encoded + lineEnd;
    }
    return true;
}

// All the bytes, on the disk before success is told, or the file as it
// was: a partial append is rolled back.
bool TextFileAppender::State::writeAll(const QByteArray &bytes)
{
    writing = true;
    FileError failure = file.write(bytes);
    if (!failure)
        failure = file.flush();
    if (!failure)
        failure = file.close();
    return !failure || failWriting(failure);
}

// Leaves the file as the append found it: removed again when the append
// made it, else cut back to its old size (through the name, once the file
// is closed, as long as the name still means the same file). Returns why
// the bytes written are still in the file, or nothing.
FileError TextFileAppender::State::rollBack()
{
    // Through a link that led nowhere the file made is the link's target:
    // that goes, and the link stays as it was.
    if (created && PlatformFile::leadsTo(path, info.identity) && !PlatformFile::remove(path))
        return {};
    if (!writing || info.type != NodeType::Regular)
        return {};
    if (file.isOpen())
        return file.truncate(info.size);
    return PlatformFile::truncate(path, info.identity, info.size);
}

} // namespace textfiles

#include "appender.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "encoding_p.h"
#include "reasons_p.h"

namespace textfiles {

namespace {

// The encoding of an existing file is learnt from its first and its last
// 64 KiB (the whole file when it is no larger than both): an append costs
// the same however large the file has grown.
constexpr qsizetype encodingSample = qsizetype(64) * 1024;

bool pipeOrSocket(const struct stat &info)
{
    return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

// length bytes from offset, or fewer where the file ends; the error, or 0.
int readAt(int fd, off_t offset, qsizetype length, QByteArray &bytes)
{
    bytes.resize(length);
    qsizetype done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(length - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        done += n;
    }
    bytes.resize(done);
    return 0;
}

} // namespace

TextFileAppender::TextFileAppender(QString name, TextFormat newFile)
    : fileName(std::move(name))
    , path(QFile::encodeName(fileName))
    , format(newFile)
{ }

TextFileAppender::~TextFileAppender()
{
    if (fd >= 0)
        ::close(fd);
}

bool TextFileAppender::fail(const QString &reason)
{
    lastProblem = reason;
    if (const int error = rollBack())
        lastProblem = rollBackFailed(reason, error);
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    return false;
}

bool TextFileAppender::failWriting(int error)
{
    return fail(errorReason(error, FileAccess::Write, path));
}

bool TextFileAppender::appendAll()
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
bool TextFileAppender::openOrCreate()
{
    if (::stat(path.constData(), &info) == 0 && pipeOrSocket(info))
        return fail(notRegularFile());
    const auto openWith = [this](int extra) {
        constexpr int flags = O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        readable = true;
        int opened = ::open(path.constData(), O_RDWR | flags | extra, 0666);
        if (opened < 0 && errno == EACCES) {
            readable = false;
            opened = ::open(path.constData(), O_WRONLY | flags | extra, 0666);
        }
        return opened;
    };
    fd = openWith(0);
    if (fd < 0 && errno == ENOENT) {
        fd = openWith(O_CREAT);
        created = fd >= 0;
    }
    if (fd < 0) {
        const int error = errno;
        struct stat named {
        };
        const bool exists = ::lstat(path.constData(), &named) == 0;
        return fail(errorReason(error, exists ? FileAccess::Write : FileAccess::Create, path));
    }
    if (::fstat(fd, &info) != 0) {
        created = false; // nothing to tell it by
        return fail(errorReason(errno));
    }
    if (pipeOrSocket(info))
        return fail(notRegularFile());
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); // a device may block while it writes
    return true;
}

bool TextFileAppender::learnEncoding()
{
    format.bom = format.bom && S_ISREG(info.st_mode) && info.st_size == 0;
    if (!S_ISREG(info.st_mode) || info.st_size == 0)
        return true;
    if (!readable)
        return fail(encodingUnreadable());
    const qsizetype size = info.st_size;
    const bool whole = size <= 2 * encodingSample;
    QByteArray head, tail;
    if (const int error = readAt(fd, 0, whole ? size : encodingSample, head))
        return fail(readFailure(error));
    if (const auto bom = formatOfBom(head)) {
        format = {bom->encoding, false};
        return learnLastLineEnd(bomFor(bom->encoding).size());
    }
    std::optional<TextEncoding> found;
    const auto take = [&](const EncodingGuess &guess) {
        if (guess.verdict == EncodingGuess::Verdict::Ascii)
            return true;
        if (guess.verdict != EncodingGuess::Verdict::Known)
            return fail(encodingNotTold(guess));
        if (found && *found != guess.encoding)
            return fail(encodingsDiffer(*found, guess.encoding));
        found = guess.encoding;
        return true;
    };
    if (!take(guessEncoding(head, {false, !whole})))
        return false;
    if (!whole) {
        const off_t start = (size - encodingSample) & ~off_t(1); // whole units of UTF-16
        if (const int error = readAt(fd, start, size - start, tail))
            return fail(readFailure(error));
        if (!take(guessEncoding(tail, {true, false})))
            return false;
    }
    if (found)
        format = {*found, false};
    else if (unitSize(format.encoding) == 2)
        // UTF-16 after 8-bit lines could be read by nothing; UTF-8 keeps
        // the file whole, since its ASCII is UTF-8 already.
        format = TextFormat{TextEncoding::Utf8, false};
    return learnLastLineEnd(0);
}

// Whether the file's last line is ended, so no word is glued onto it.
bool TextFileAppender::learnLastLineEnd(qsizetype textStart)
{
    const int unit = unitSize(format.encoding);
    lastLineOpen = false;
    if (info.st_size - textStart < unit)
        return true; // a BOM alone: no line yet
    QByteArray last;
    if (const int error = readAt(fd, info.st_size - unit, unit, last))
        return fail(readFailure(error));
    QStringDecoder decoder = decoderFor(format.encoding);
    const QString end = decoder.decode(last);
    lastLineOpen = end != u"\n" && end != u"\r";
    return true;
}

bool TextFileAppender::encodeAll(QByteArray &bytes)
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

// All the bytes, or the file as it was: a partial append is rolled back.
bool TextFileAppender::writeAll(const QByteArray &bytes)
{
    writing = true;
    int failure = 0;
    for (qsizetype done = 0; done < bytes.size() && !failure;) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0)
            failure = EIO; // nothing written and no reason given: do not spin on it
        else if (errno != EINTR)
            failure = errno;
    }
    // A device such as /dev/null cannot be synced, nor can a read-only one
    // that took no bytes.
    if (!failure && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        failure = errno;
    if (failure)
        return failWriting(failure);
    const int closed = ::close(fd);
    const int error = errno;
    fd = -1;
    return closed == 0 || failWriting(error);
}

// Leaves the file as the append found it: removed again when the append
// made it, else cut back to its old size (through the name, once the
// descriptor is closed, as long as the name still means the same file).
// Returns why the bytes written are still in the file, or 0.
int TextFileAppender::rollBack()
{
    struct stat named {
    };
    const bool same
        = ::stat(path.constData(), &named) == 0 && named.st_dev == info.st_dev && named.st_ino == info.st_ino;
    if (created && same) {
        // Through a link that led nowhere the file made is the link's
        // target: that goes, and the link stays as it was.
        QByteArray made = path;
        if (char *real = ::realpath(path.constData(), nullptr)) {
            made = real;
            ::free(real); // NOLINT(cppcoreguidelines-no-malloc): realpath's own allocation
        }
        if (::unlink(made.constData()) == 0)
            return 0;
    }
    if (!writing || !S_ISREG(info.st_mode))
        return 0;
    if (fd >= 0)
        return ::ftruncate(fd, info.st_size) == 0 ? 0 : errno;
    if (!same)
        return ENOENT;
    return ::truncate(path.constData(), info.st_size) == 0 ? 0 : errno;
}

} // namespace textfiles

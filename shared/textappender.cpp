#include "textappender.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "filereasons.h"

namespace {

// An existing file is looked through for its encoding this much at a time.
constexpr qsizetype scanChunk = qsizetype(64) * 1024;

bool pipeOrSocket(const struct stat &info)
{
    return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

// The encoding of the text a file already holds, read through fd from its
// start. Nothing for all-ASCII text.
std::optional<TextFormat> formatOfContent(int fd, int &error)
{
    QByteArray chunk(scanChunk, Qt::Uninitialized);
    EncodingScan scan;
    for (off_t offset = 0; !scan.settled();) {
        const ssize_t n = ::pread(fd, chunk.data(), size_t(scanChunk), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            return std::nullopt;
        }
        if (n == 0)
            break;
        const QByteArrayView read(chunk.constData(), n);
        if (offset == 0)
            if (const auto bom = formatOfBom(read))
                return TextFormat{bom->encoding, false};
        offset += n;
        scan.add(read);
    }
    if (const auto encoding = scan.encoding())
        return TextFormat{*encoding, false};
    return std::nullopt;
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
    if (!openOrCreate() || !learnEncoding() || !encodeAll(bytes) || !writeAll(bytes))
        return false;
    return true;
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
    int error = 0;
    const std::optional<TextFormat> existing = formatOfContent(fd, error);
    if (error != 0)
        return fail(readFailure(error));
    if (existing)
        format = *existing;
    else if (unitSize(format.encoding) == 2)
        // UTF-16 after 8-bit lines could be read by nothing; UTF-8 keeps
        // the file whole, since its ASCII is UTF-8 already.
        format = TextFormat{TextEncoding::Utf8, false};
    return true;
}

bool TextFileAppender::encodeAll(QByteArray &bytes)
{
    QStringEncoder encoder = encoderFor(format.encoding);
    bytes = format.bom ? bomFor(format.encoding) : QByteArray();
    const QByteArray lineEnd = encoder.encode(u"\r\n");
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
        = ::lstat(path.constData(), &named) == 0 && named.st_dev == info.st_dev && named.st_ino == info.st_ino;
    if (created && same && ::unlink(path.constData()) == 0)
        return 0;
    if (!writing || !S_ISREG(info.st_mode))
        return 0;
    if (fd >= 0)
        return ::ftruncate(fd, info.st_size) == 0 ? 0 : errno;
    if (!same)
        return ENOENT;
    return ::truncate(path.constData(), info.st_size) == 0 ? 0 : errno;
}

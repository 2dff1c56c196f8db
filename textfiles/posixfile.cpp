// PlatformFile on a POSIX system (Linux): the one source of the library that
// calls the system.

#include "platformfile_p.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace textfiles {

namespace {

// Shared by every PlatformFile in the process and not owned here: nothing in this file deletes it,
// so the object must outlive its installation.
FileFaults *installedFaults = nullptr;

// Gives an empty error when nothing is installed, so the callers' tests fall through to the system
// call.
FileError injected(FileCall call)
{
    return installedFaults ? installedFaults->before(call) : FileError{};
}

// The folder the program works in was removed while it ran: names in it can
// no longer be found, and its path means nothing any more.
bool workingFolderRemoved()
{
    struct stat info {
    };
    // The process still holds its removed folder, so "." can be looked up, but no name links to it
    // and the count is 0.
    return ::stat(".", &info) == 0 && info.st_nlink == 0;
}

bool danglingLink(const QByteArray &path)
{
    struct stat link {
    };
    // lstat looks at the link itself, so this only tells that the name is a link. That it leads
    // nowhere follows from the ENOENT errorOf has already seen.
    return ::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode);
}

// Depends on the number alone; errorOf narrows NotFound further, as that takes more calls to the
// system.
FileError::Kind kindOf(int error)
{
    using Kind = FileError::Kind;
    switch (error) {
    case ENOENT:
        return Kind::NotFound;
    case ENOTDIR:
        return Kind::NotAFolder;
    case EISDIR:
        return Kind::IsAFolder;
    case EACCES:
    case EPERM:
        return Kind::NoAccess;
    case EROFS:
        return Kind::ReadOnlyDisk;
    case ENOSPC:
    case EDQUOT:
        return Kind::DiskFull;
    case EFBIG:
        return Kind::FileTooLarge;
    case EIO:
        return Kind::InputOutput;
    case ENAMETOOLONG:
        return Kind::NameTooLong;
    case ELOOP:
        return Kind::LinkLoop;
    case EMFILE:
    case ENFILE:
        return Kind::TooManyOpen;
    case ENXIO:
    case ENODEV:
        return Kind::NoDevice;
    case EBUSY:
    case ETXTBSY:
        return Kind::Busy;
    case ENOMEM:
        return Kind::OutOfMemory;
    default:
        return Kind::Unknown;
    }
}

// What errno says, looked at before anything else can change it: a name not
// found may be a link that leads nowhere (when the call was on a name), or in
// a working folder that is gone.
FileError errorOf(int error, const QByteArray *path = nullptr)
{
    FileError::Kind kind = kindOf(error);
    if (kind == FileError::Kind::NotFound) {
        if (path && danglingLink(*path))
            kind = FileError::Kind::DanglingLink;
        else if (workingFolderRemoved())
            kind = FileError::Kind::WorkingFolderGone;
    }
    // The code stays the system's number even where the kind was narrowed: a dangling link gives
    // DanglingLink with ENOENT.
    return {kind, error};
}

FileInfo infoOf(const struct stat &info)
{
    NodeType type = NodeType::Device;
    if (S_ISREG(info.st_mode))
        type = NodeType::Regular;
    else if (S_ISDIR(info.st_mode))
        type = NodeType::Folder;
    else if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))
        type = NodeType::PipeOrSocket;
    // An inode number is unique only within one file system, so the device number goes with it.
    return {type, qint64(info.st_size), {quint64(info.st_dev), quint64(info.st_ino)}};
}

} // namespace

QByteArray platformName(const QString &name)
{
    return QFile::encodeName(name);
}

FileFaults *installFileFaults(FileFaults *faults)
{
    FileFaults *const old = installedFaults;
    installedFaults = faults;
    // Handing back the old pointer lets a caller put it back afterwards, so installations can
    // nest.
    return old;
}

FileError PlatformFile::inspect(const QByteArray &path, FileInfo &info)
{
    if (const FileError fault = injected(FileCall::Inspect))
        return fault;
    struct stat named {
    };
    if (::stat(path.constData(), &named) != 0)
        return errorOf(errno, &path);
    info = infoOf(named);
    return {};
}

bool PlatformFile::leadsTo(const QByteArray &path, FileIdentity identity)
{
    FileInfo named;
    // A failed look counts as no, an injected Inspect error included.
    return !inspect(path, named) && named.identity == identity;
}

FileError PlatformFile::truncate(const QByteArray &path, FileIdentity identity, qint64 size)
{
    if (const FileError fault = injected(FileCall::Truncate))
        return fault;
    // No path is passed, so this is never reported as a dangling link, though it can still become
    // WorkingFolderGone.
    if (!leadsTo(path, identity))
        return errorOf(ENOENT);
    return ::truncate(path.constData(), off_t(size)) == 0 ? FileError{} : errorOf(errno, &path);
}

FileError PlatformFile::remove(const QByteArray &path)
{
    if (const FileError fault = injected(FileCall::Remove))
        return fault;
    QByteArray target = path;
    // unlink on a symbolic link would take away the link, so the name is resolved first. Where
    // that fails, target stays the name as given.
    if (char *real = ::realpath(path.constData(), nullptr)) {
        target = real;
        ::free(real); // NOLINT(cppcoreguidelines-no-malloc): realpath's own allocation
    }
    return ::unlink(target.constData()) == 0 ? FileError{} : errorOf(errno, &path);
}

FileError PlatformFile::openForReading(const QByteArray &path)
{
    // A file opened earlier is let go first, so after a failed open isOpen() is false rather than
    // true for the old file.
    close();
    if (const FileError fault = injected(FileCall::Open))
        return fault;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errorOf(errno, &path);
    handle = fd;
    return {};
}

FileError PlatformFile::openForAppend(const QByteArray &path, AppendOpened &opened)
{
    close();
    opened = {};
    if (const FileError fault = injected(FileCall::Open))
        return fault;
    // Tries reading and writing, then writing alone if access is denied, as for a file with mode
    // 0200. On failure errno is that of the last open, which the code below relies on.
    const auto openWith = [&](int extra) {
        constexpr int flags = O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        opened.readable = true;
        int fd = ::open(path.constData(), O_RDWR | flags | extra, 0666);
        if (fd < 0 && errno == EACCES) {
            opened.readable = false;
            fd = ::open(path.constData(), O_WRONLY | flags | extra, 0666);
        }
        return fd;
    };
    // The first try goes without O_CREAT, so that creation can be told apart: for a missing file
    // it fails with ENOENT, the second try makes the file, and created becomes true.
    int fd = openWith(0);
    if (fd < 0 && errno == ENOENT) {
        fd = openWith(O_CREAT);
        opened.created = fd >= 0;
    }
    if (fd < 0) {
        // Kept before lstat, which may overwrite errno.
        const int error = errno;
        struct stat named {
        };
        // lstat rather than stat, so a link whose target is missing still counts as a name that is
        // there.
        opened.nameTaken = ::lstat(path.constData(), &named) == 0;
        return errorOf(error, &path);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); // a device may block while it writes
    handle = fd;
    return {};
}

FileError PlatformFile::inspect(FileInfo &info) const
{
    if (const FileError fault = injected(FileCall::Inspect))
        return fault;
    struct stat open {
    };
    if (::fstat(int(handle), &open) != 0)
        return errorOf(errno);
    info = infoOf(open);
    return {};
}

FileError PlatformFile::read(char *into, qsizetype most, qsizetype &got)
{
    // Zero on failure too: the reader sizes its buffer by got and takes 0 as the end, so an error
    // also stops its loop.
    got = 0;
    if (const FileError fault = injected(FileCall::Read))
        return fault;
    ssize_t n = 0;
    // A signal may interrupt the call before any byte arrives; that is no failure, so it is made
    // again. Fewer bytes than most may come back before the end of the file.
    do
        n = ::read(int(handle), into, size_t(most));
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return errorOf(errno);
    got = n;
    return {};
}

FileError PlatformFile::readAt(qint64 offset, qsizetype length, QByteArray &bytes) const
{
    bytes.clear();
    if (const FileError fault = injected(FileCall::Read))
        return fault;
    bytes.resize(length);
    qsizetype done = 0;
    while (done < length) {
        // pread leaves the file's own position alone, so read() goes on where it was. It may
        // return less than asked: for 100 bytes from offset 50, if 60 come first, the next call
        // asks for 40 from 110.
        const ssize_t n = ::pread(int(handle), bytes.data() + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            // A failure part way hands back no bytes, so a short result without an error means the
            // file ended.
            bytes.clear();
            return errorOf(error);
        }
        if (n == 0)
            break;
        done += n;
    }
    bytes.resize(done);
    return {};
}

FileError PlatformFile::write(QByteArrayView bytes)
{
    if (const FileError fault = injected(FileCall::Write))
        return fault;
    // The system may take only part: if 4 of 10 bytes go, the next call passes the remaining 6. On
    // an error, bytes from earlier rounds are already in the file. Empty input makes no system
    // call.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(int(handle), bytes.data() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0)
            return errorOf(EIO); // nothing written and no reason given: do not spin on it
        else if (errno != EINTR)
            return errorOf(errno);
    }
    return {};
}

FileError PlatformFile::flush()
{
    if (const FileError fault = injected(FileCall::Flush))
        return fault;
    // A device such as /dev/null cannot be synced, nor can a read-only one
    // that took no bytes.
    if (::fsync(int(handle)) != 0 && errno != EINVAL && errno != EROFS)
        return errorOf(errno);
    return {};
}

FileError PlatformFile::truncate(qint64 size)
{
    if (const FileError fault = injected(FileCall::Truncate))
        return fault;
    // After openForAppend, the next write lands at the new end, because O_APPEND ignores the file
    // position.
    return ::ftruncate(int(handle), off_t(size)) == 0 ? FileError{} : errorOf(errno);
}

FileError PlatformFile::close()
{
    // Closing twice, or with nothing open, succeeds without asking the installed faults, so the
    // destructor and both opens can call this freely.
    if (handle < 0)
        return {};
    const int fd = int(handle);
    // Cleared before the descriptor is released, whatever the outcome: its number may soon belong
    // to another file, which a second close would hit.
    handle = -1;
    // Unlike the other calls, an injected error does not leave the work undone: the descriptor is
    // still released, or each such test would leak one.
    if (const FileError fault = injected(FileCall::Close)) {
        ::close(fd);
        return fault;
    }
    return ::close(fd) == 0 ? FileError{} : errorOf(errno);
}

} // namespace textfiles

// PlatformFile on Windows: the one source of the library that calls the
// system there. Names are turned into UTF-16 and opened with the wide calls,
// so folders with Cyrillic names work whatever the ANSI code page.

#include "platformfile_p.h"

#include <QFile>
#include <QString>

#include <windows.h>

#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L // the user's quota used up; not in mingw's winerror.h
#endif

namespace textfiles {

namespace {

FileFaults *installedFaults = nullptr;

FileError injected(FileCall call)
{
    return installedFaults ? installedFaults->before(call) : FileError{};
}

// The name as the wide calls take it, from what platformName made of it.
std::wstring wide(const QByteArray &path)
{
    return QString::fromUtf8(path).replace(u'/', u'\\').toStdWString();
}

HANDLE handleOf(qintptr handle)
{
    return reinterpret_cast<HANDLE>(handle); // NOLINT(performance-no-int-to-ptr): the system's handle, kept as a number
}

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The name is a symbolic link or a junction: another reparse point, such as
// a file kept in the cloud, is a file like any other.
bool isLink(const std::wstring &name)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(name.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    ::FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
        && (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

bool isFolder(const std::wstring &name)
{
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FileError::Kind kindOf(DWORD error)
{
    using Kind = FileError::Kind;
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
        return Kind::NotFound;
    case ERROR_DIRECTORY:
        return Kind::NotAFolder;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return Kind::NoAccess;
    case ERROR_WRITE_PROTECT:
        return Kind::ReadOnlyDisk;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_QUOTA_EXCEEDED:
        return Kind::DiskFull;
    case ERROR_FILE_TOO_LARGE:
        return Kind::FileTooLarge;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_SECTOR_NOT_FOUND:
        return Kind::InputOutput;
    case ERROR_FILENAME_EXCED_RANGE:
        return Kind::NameTooLong;
    case ERROR_CANT_RESOLVE_FILENAME:
    case ERROR_CANT_ACCESS_FILE:
        return Kind::LinkLoop;
    case ERROR_TOO_MANY_OPEN_FILES:
        return Kind::TooManyOpen;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_UNIT:
    case ERROR_BAD_NETPATH:
    case ERROR_NETNAME_DELETED:
        return Kind::NoDevice;
    // Another program has the file open and shares it with nobody, or
    // holds a lock on the part asked for.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
    case ERROR_PIPE_BUSY:
        return Kind::Busy;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
        return Kind::OutOfMemory;
    default:
        return Kind::Unknown;
    }
}

// What GetLastError says, looked at before anything else can change it. On
// a name: a name not found may be a link that leads nowhere, and opening a
// folder as a file is refused as access denied.
FileError errorOf(DWORD error, const std::wstring *name = nullptr)
{
    FileError::Kind kind = kindOf(error);
    if (name && kind == FileError::Kind::NotFound && isLink(*name))
        kind = FileError::Kind::DanglingLink;
    else if (name && kind == FileError::Kind::NoAccess && isFolder(*name))
        kind = FileError::Kind::IsAFolder;
    return {kind, int(error)};
}

FileError lastError(const std::wstring *name = nullptr)
{
    return errorOf(::GetLastError(), name);
}

FileError infoOf(HANDLE file, FileInfo &info)
{
    switch (::GetFileType(file)) {
    case FILE_TYPE_DISK:
        break;
    case FILE_TYPE_PIPE:
        info = {NodeType::PipeOrSocket, 0, {}};
        return {};
    case FILE_TYPE_UNKNOWN:
        if (::GetLastError() != NO_ERROR)
            return lastError();
        [[fallthrough]];
    default: // a console, NUL, a serial port
        info = {NodeType::Device, 0, {}};
        return {};
    }
    BY_HANDLE_FILE_INFORMATION about{};
    if (!::GetFileInformationByHandle(file, &about))
        return lastError();
    const bool folder = (about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.type = folder ? NodeType::Folder : NodeType::Regular;
    info.size = qint64((quint64(about.nFileSizeHigh) << 32) | about.nFileSizeLow);
    info.identity = {about.dwVolumeSerialNumber, (quint64(about.nFileIndexHigh) << 32) | about.nFileIndexLow};
    return {};
}

// The file or folder a name leads to, through links, opened only to be
// looked at (or with access, to be changed).
HANDLE openNamed(const std::wstring &name, DWORD access = 0)
{
    return ::CreateFileW(name.c_str(), access, shareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

FileError cut(HANDLE file, qint64 size)
{
    LARGE_INTEGER at{};
    at.QuadPart = size;
    if (!::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) || !::SetEndOfFile(file))
        return lastError();
    return {};
}

} // namespace

QByteArray platformName(const QString &name)
{
    return name.toUtf8();
}

FileFaults *installFileFaults(FileFaults *faults)
{
    FileFaults *const old = installedFaults;
    installedFaults = faults;
    return old;
}

FileError PlatformFile::inspect(const QByteArray &path, FileInfo &info)
{
    if (const FileError fault = injected(FileCall::Inspect))
        return fault;
    const std::wstring name = wide(path);
    const HANDLE file = openNamed(name);
    if (file == INVALID_HANDLE_VALUE)
        return lastError(&name);
    const FileError error = infoOf(file, info);
    ::CloseHandle(file);
    return error;
}

bool PlatformFile::leadsTo(const QByteArray &path, FileIdentity identity)
{
    FileInfo named;
    return !inspect(path, named) && named.identity == identity;
}

FileError PlatformFile::truncate(const QByteArray &path, FileIdentity identity, qint64 size)
{
    if (const FileError fault = injected(FileCall::Truncate))
        return fault;
    // Opened first and then compared, so the file cut is the one compared.
    const std::wstring name = wide(path);
    const HANDLE file = openNamed(name, GENERIC_WRITE);
    if (file == INVALID_HANDLE_VALUE)
        return lastError(&name);
    FileInfo info;
    FileError error = infoOf(file, info);
    if (!error && info.identity != identity)
        error = errorOf(ERROR_FILE_NOT_FOUND);
    if (!error)
        error = cut(file, size);
    ::CloseHandle(file);
    return error;
}

FileError PlatformFile::remove(const QByteArray &path)
{
    if (const FileError fault = injected(FileCall::Remove))
        return fault;
    std::wstring target = wide(path);
    const std::wstring name = target;
    // Through a link, the file it leads to: the name that file has.
    const HANDLE file = openNamed(name);
    if (file != INVALID_HANDLE_VALUE) {
        std::wstring final(MAX_PATH, L'\0');
        DWORD length = ::GetFinalPathNameByHandleW(file, final.data(), DWORD(final.size()), FILE_NAME_NORMALIZED);
        if (length >= final.size()) {
            final.resize(length);
            length = ::GetFinalPathNameByHandleW(file, final.data(), DWORD(final.size()), FILE_NAME_NORMALIZED);
        }
        ::CloseHandle(file);
        if (length > 0 && length < final.size()) {
            final.resize(length);
            target = final;
        }
    }
    return ::DeleteFileW(target.c_str()) ? FileError{} : lastError(&name);
}

FileError PlatformFile::openForReading(const QByteArray &path)
{
    close();
    if (const FileError fault = injected(FileCall::Open))
        return fault;
    // A named pipe with no free instance is refused at once, not waited for;
    // the handle is not inherited by programs started later.
    const std::wstring name = wide(path);
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return lastError(&name);
    handle = reinterpret_cast<qintptr>(file);
    return {};
}

FileError PlatformFile::openForAppend(const QByteArray &path, AppendOpened &opened)
{
    close();
    opened = {};
    if (const FileError fault = injected(FileCall::Open))
        return fault;
    const std::wstring name = wide(path);
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end
    // of the file, wherever another writer left it.
    const auto openWith = [&](DWORD disposition) {
        constexpr DWORD access = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
        opened.readable = true;
        HANDLE file = ::CreateFileW(
            name.c_str(), access | GENERIC_READ, shareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED && !isFolder(name)) {
            opened.readable = false;
            file = ::CreateFileW(name.c_str(), access, shareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        }
        return file;
    };
    HANDLE file = openWith(OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND && !isLink(name)) {
        file = openWith(OPEN_ALWAYS);
        opened.created = file != INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_ALREADY_EXISTS;
    }
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        opened.nameTaken = ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES || isLink(name);
        return errorOf(error, &name);
    }
    handle = reinterpret_cast<qintptr>(file);
    return {};
}

FileError PlatformFile::inspect(FileInfo &info) const
{
    if (const FileError fault = injected(FileCall::Inspect))
        return fault;
    return infoOf(handleOf(handle), info);
}

FileError PlatformFile::read(char *into, qsizetype most, qsizetype &got)
{
    got = 0;
    if (const FileError fault = injected(FileCall::Read))
        return fault;
    DWORD n = 0;
    const DWORD asked = DWORD(qMin<qsizetype>(most, MAXDWORD));
    if (!::ReadFile(handleOf(handle), into, asked, &n, nullptr)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
            return {}; // the writer is gone: the end
        return errorOf(error);
    }
    got = n;
    return {};
}

FileError PlatformFile::readAt(qint64 offset, qsizetype length, QByteArray &bytes) const
{
    bytes.clear();
    if (const FileError fault = injected(FileCall::Read))
        return fault;
    // A read at an offset moves the handle's position too: it is put back,
    // so reads from where the last ended go on from there.
    const HANDLE file = handleOf(handle);
    LARGE_INTEGER position{};
    const LARGE_INTEGER none{};
    const bool placed = ::SetFilePointerEx(file, none, &position, FILE_CURRENT);
    bytes.resize(length);
    qsizetype done = 0;
    FileError error;
    while (done < length) {
        OVERLAPPED at{};
        const quint64 from = quint64(offset + done);
        at.Offset = DWORD(from);
        at.OffsetHigh = DWORD(from >> 32);
        DWORD n = 0;
        if (!::ReadFile(file, bytes.data() + done, DWORD(qMin<qsizetype>(length - done, MAXDWORD)), &n, &at)) {
            const DWORD code = ::GetLastError();
            if (code != ERROR_HANDLE_EOF)
                error = errorOf(code);
            break;
        }
        if (n == 0)
            break;
        done += n;
    }
    if (placed)
        ::SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
    if (error) {
        bytes.clear();
        return error;
    }
    bytes.resize(done);
    return {};
}

FileError PlatformFile::write(QByteArrayView bytes)
{
    if (const FileError fault = injected(FileCall::Write))
        return fault;
    for (qsizetype done = 0; done < bytes.size();) {
        DWORD n = 0;
        const DWORD asked = DWORD(qMin<qsizetype>(bytes.size() - done, MAXDWORD));
        if (!::WriteFile(handleOf(handle), bytes.data() + done, asked, &n, nullptr))
            return lastError();
        if (n == 0)
            return errorOf(ERROR_WRITE_FAULT); // nothing written and no reason given: do not spin on it
        done += n;
    }
    return {};
}

FileError PlatformFile::flush()
{
    if (const FileError fault = injected(FileCall::Flush))
        return fault;
    // NUL and a console cannot be flushed; that is no failure.
    if (!::FlushFileBuffers(handleOf(handle))) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_INVALID_HANDLE && error != ERROR_INVALID_FUNCTION && error != ERROR_NOT_SUPPORTED)
            return errorOf(error);
    }
    return {};
}

FileError PlatformFile::truncate(qint64 size)
{
    if (const FileError fault = injected(FileCall::Truncate))
        return fault;
    // The handle may only append; cutting takes a second one to the same
    // file, with the right to write anywhere in it.
    const HANDLE writer = ::ReOpenFile(handleOf(handle), GENERIC_WRITE, shareAll, 0);
    if (writer == INVALID_HANDLE_VALUE)
        return lastError();
    const FileError error = cut(writer, size);
    ::CloseHandle(writer);
    return error;
}

FileError PlatformFile::close()
{
    if (handle < 0)
        return {};
    const HANDLE file = handleOf(handle);
    handle = -1;
    if (const FileError fault = injected(FileCall::Close)) {
        ::CloseHandle(file);
        return fault;
    }
    return ::CloseHandle(file) ? FileError{} : lastError();
}

} // namespace textfiles

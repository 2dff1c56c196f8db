#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace textfiles {

// The file layer's one way to the operating system: the reader and the
// appender say what they need done to a file, and one source file per system
// (posixfile.cpp) does it. Nothing else in the library calls the system.

// Why a call on a file failed, told apart as far as the user is told
// (reasons_p.h words each kind).
struct FileError {
    enum class Kind : quint8 {
        None,
        NotFound,
        DanglingLink, // the name is a symbolic link that leads nowhere
        WorkingFolderGone, // the folder the program works in was removed
        NotAFolder, // a part of the path is no folder
        IsAFolder,
        NoAccess,
        ReadOnlyDisk,
        DiskFull, // or the user's quota used up
        FileTooLarge,
        InputOutput,
        NameTooLong,
        LinkLoop,
        TooManyOpen,
        NoDevice,
        Busy,
        OutOfMemory,
        Unknown, // code says what the system said
    };
    Kind kind = Kind::None;
    int code = 0; // the system's own number for it

    explicit operator bool() const { return kind != Kind::None; }
};

// What a name leads to, or an open file is.
enum class NodeType : quint8 {
    Regular,
    Folder,
    PipeOrSocket, // opened for writing, it may wait for a reader
    Device, // or anything else that is no regular file
};

// The same identity for two names means the same file.
struct FileIdentity {
    quint64 device = 0;
    quint64 node = 0;
    bool operator==(const FileIdentity &) const = default;
};

struct FileInfo {
    NodeType type = NodeType::Regular;
    qint64 size = 0;
    FileIdentity identity;
};

// A file name as the calls below take it: on Linux the bytes of
// QFile::encodeName; on Windows UTF-8, turned into the UTF-16 of the wide
// calls, where the ANSI code page would lose what it cannot hold.
QByteArray platformName(const QString &name);

// One open file. Every call that can fail returns why, or an empty error.
// Names are bytes as platformName makes them.
class PlatformFile
{
public:
    PlatformFile() = default;
    PlatformFile(const PlatformFile &) = delete;
    PlatformFile &operator=(const PlatformFile &) = delete;
    ~PlatformFile() { close(); }

    // What the name leads to, through symbolic links.
    static FileError inspect(const QByteArray &path, FileInfo &info);
    // Whether the name still leads to the file of that identity.
    static bool leadsTo(const QByteArray &path, FileIdentity identity);
    // Cuts the file the name leads to back to size, as long as it is still
    // the file of that identity (else NotFound).
    static FileError truncate(const QByteArray &path, FileIdentity identity, qint64 size);
    // Removes the file; through a symbolic link, the file it leads to, and
    // the link stays.
    static FileError remove(const QByteArray &path);

    // For reading alone. Opening never waits (on a pipe, say), and a
    // terminal opened never becomes the program's.
    FileError openForReading(const QByteArray &path);
    struct AppendOpened {
        bool created = false; // the file was not there and now is
        bool readable = false; // opened for reading as well
        bool nameTaken = false; // on failure: the name was there, so it was no creation that failed
    };
    // For appending, and for reading as well where that is allowed; made
    // when it is not there. Opening never waits, writing may.
    FileError openForAppend(const QByteArray &path, AppendOpened &opened);
    bool isOpen() const { return handle >= 0; }

    FileError inspect(FileInfo &info) const;
    // Up to most bytes from where the last read ended; got is 0 at the end.
    FileError read(char *into, qsizetype most, qsizetype &got);
    // length bytes from offset, or fewer where the file ends.
    FileError readAt(qint64 offset, qsizetype length, QByteArray &bytes) const;
    // All of the bytes, at the end of the file.
    FileError write(QByteArrayView bytes);
    // What was written, onto the disk. A device that cannot be flushed
    // (/dev/null) is no failure.
    FileError flush();
    FileError truncate(qint64 size);
    FileError close();

private:
    qintptr handle = -1;
};

// The calls a test may make fail, one for each kind of call above (reads
// from where the last ended and at an offset are both Read).
enum class FileCall : quint8 { Inspect, Open, Read, Write, Flush, Truncate, Remove, Close };

// Asked before each call on a file is made. Tests install one to make chosen
// calls fail, or to count them; with none installed, every call goes to the
// system.
class FileFaults
{
public:
    virtual ~FileFaults() = default;
    // An error makes the call fail with it, untried.
    virtual FileError before(FileCall call) = 0;

protected:
    FileFaults() = default;
    FileFaults(const FileFaults &) = default;
    FileFaults &operator=(const FileFaults &) = default;
};

// Installs faults (nullptr: none) and returns the ones installed before.
FileFaults *installFileFaults(FileFaults *faults);

} // namespace textfiles

#include "textfile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *codePage = "windows-1251";
constexpr qsizetype readChunk = qsizetype(16) * 1024; // slova.txt: a little more than the lines asked for
constexpr qsizetype scanChunk = qsizetype(64) * 1024; // sort.txt, looked through for its encoding
// A code point takes at most four bytes in UTF-8 and in UTF-16: a line with
// more bytes than this is too long in any encoding.
constexpr qsizetype maxLineBytes = qsizetype(maxItemLength) * 4;

QString missingCodePage()
{
    return QStringLiteral("в этой системе нет кодировки windows-1251");
}

QString notRegular()
{
    return QStringLiteral("это не обычный файл, а канал, сокет или устройство");
}

QString encodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::Utf16LE:
        return QStringLiteral("UTF-16LE");
    case TextEncoding::Utf16BE:
        return QStringLiteral("UTF-16BE");
    case TextEncoding::Windows1251:
        break;
    }
    return QStringLiteral("Windows-1251");
}

QStringConverter::Encoding unicodeEncoding(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return QStringConverter::Utf16LE;
    case TextEncoding::Utf16BE:
        return QStringConverter::Utf16BE;
    default:
        return QStringConverter::Utf8;
    }
}

// Each line is decoded on its own, and a BOM inside the file is a character
// like any other: only the reader skips the one at the start.
QStringDecoder decoderFor(TextEncoding encoding)
{
    const auto flags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    if (encoding == TextEncoding::Windows1251)
        return QStringDecoder(codePage, flags);
    return QStringDecoder(unicodeEncoding(encoding), flags);
}

QStringEncoder encoderFor(TextEncoding encoding)
{
    if (encoding == TextEncoding::Windows1251)
        return QStringEncoder(codePage, QStringConverter::Flag::Stateless);
    return QStringEncoder(unicodeEncoding(encoding), QStringConverter::Flag::Stateless);
}

QByteArray bomFor(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QByteArrayLiteral("\xEF\xBB\xBF");
    case TextEncoding::Utf16LE:
        return QByteArrayLiteral("\xFF\xFE");
    case TextEncoding::Utf16BE:
        return QByteArrayLiteral("\xFE\xFF");
    case TextEncoding::Windows1251:
        break;
    }
    return {};
}

std::optional<TextFormat> formatOfBom(QByteArrayView head)
{
    for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE})
        if (head.startsWith(bomFor(encoding)))
            return TextFormat{encoding, true};
    return std::nullopt;
}

bool hasHighByte(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return (uchar(c) & 0x80) != 0; });
}

QString trimmedBlanks(const QString &text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.sliced(start, end - start);
}

QString tooLong(int line)
{
    return QStringLiteral("строка %1 длиннее %2 знаков").arg(line).arg(maxItemLength);
}

// The encoding of the text a file already holds, read through fd from its
// start: a BOM names it; else valid UTF-8 with a byte from 0x80 up is UTF-8,
// and any other byte from 0x80 up Windows-1251. Nothing for all-ASCII text.
std::optional<TextFormat> formatOfContent(int fd, int &error)
{
    // Each chunk is read in after the last sequence of the one before, which
    // may go on in it: that carry is at most four bytes of valid UTF-8.
    constexpr qsizetype maxCarry = 4;
    QByteArray chunk(maxCarry + scanChunk, Qt::Uninitialized);
    qsizetype carry = 0;
    bool high = false, valid = true;
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd, chunk.data() + carry, size_t(scanChunk), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            return std::nullopt;
        }
        if (n == 0)
            break;
        const QByteArrayView read(chunk.constData() + carry, n);
        if (offset == 0)
            if (const auto bom = formatOfBom(read))
                return TextFormat{bom->encoding, false};
        offset += n;
        high = high || hasHighByte(read);
        if (valid) {
            const QByteArrayView data(chunk.constData(), carry + n);
            // UTF-8 sequences start at a byte that is not 10xxxxxx.
            qsizetype last = data.size() - 1;
            while (last >= 0 && (uchar(data[last]) & 0xC0) == 0x80)
                --last;
            valid = last >= 0 && data.size() - last <= maxCarry && data.first(last).isValidUtf8();
            if (valid) {
                carry = data.size() - last;
                std::memmove(chunk.data(), chunk.constData() + last, size_t(carry));
            }
        }
        if (high && !valid)
            break; // Windows-1251 already: the rest cannot change that
    }
    if (!high)
        return std::nullopt;
    valid = valid && QByteArrayView(chunk.constData(), carry).isValidUtf8();
    return TextFormat{valid ? TextEncoding::Utf8 : TextEncoding::Windows1251, false};
}

// Says which character of word the encoding cannot hold. A long word is
// cut around that character, which stays in view: whole, a word of a
// thousand letters would make the message wider than the screen.
QString unmappable(const QString &word, TextEncoding encoding)
{
    qsizetype at = 0, length = 1;
    for (; at < word.size(); at += length) {
        length = word[at].isHighSurrogate() && at + 1 < word.size() && word[at + 1].isLowSurrogate() ? 2 : 1;
        QStringEncoder one = encoderFor(encoding);
        (void)QByteArray(one.encode(QStringView(word).sliced(at, length)));
        if (one.hasError())
            break;
    }
    at = std::min(at, std::max(word.size() - 1, qsizetype(0)));
    constexpr qsizetype most = 30;
    QString shown = word;
    if (word.size() > most) {
        qsizetype from = std::clamp(at - most / 2, qsizetype(0), word.size() - most);
        qsizetype to = from + most;
        if (from > 0 && word[from].isLowSurrogate())
            ++from; // never half a character at either end
        if (to < word.size() && word[to].isLowSurrogate())
            ++to;
        shown = (from > 0 ? QStringLiteral("…") : QString()) + word.sliced(from, to - from)
            + (to < word.size() ? QStringLiteral("…") : QString());
    }
    return QStringLiteral("в слове «%1» есть знак «%2», которого нет в кодировке %3, в которой записан файл")
        .arg(shown, word.sliced(at, std::min(length, word.size() - at)), encodingName(encoding));
}

// The folder the program works in was removed while it ran: names in it can
// no longer be found, and its path means nothing any more.
bool workingFolderRemoved()
{
    struct stat info {
    };
    return ::stat(".", &info) == 0 && info.st_nlink == 0;
}

// Why a name was not found: it may be a link that leads nowhere.
QString notFound(const QByteArray &path)
{
    struct stat link {
    };
    if (::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode))
        return QStringLiteral("это ссылка, которая никуда не ведёт");
    return errorReason(ENOENT);
}

} // namespace

QString errorReason(int error)
{
    switch (error) {
    case ENOENT:
        if (workingFolderRemoved())
            return QStringLiteral("папки, в которой работает программа, больше нет");
        return QStringLiteral("файл не найден в папке\n%1").arg(QDir::currentPath());
    case ENOTDIR:
        return QStringLiteral("в пути к файлу стоит не папка");
    case EISDIR:
        return QStringLiteral("это папка, а не файл");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на доступ к файлу");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("на диске нет места");
    case EFBIG:
        return QStringLiteral("файл стал бы больше, чем разрешено");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода на диске");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case ELOOP:
        return QStringLiteral("символические ссылки в пути замкнуты в круг");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("открыто слишком много файлов");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("устройство недоступно");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("файл занят");
    case ENOMEM:
        return QStringLiteral("не хватает памяти");
    default:
        return QStringLiteral("система сообщила об ошибке с кодом %1, неизвестным программе").arg(error);
    }
}

bool TextFileReader::open(const QString &name, int lookAhead)
{
    close();
    const QByteArray path = QFile::encodeName(name);
    const auto fail = [this](const QString &reason) {
        close();
        lastProblem = reason;
        return false;
    };
    const auto failFor = [&](int error) {
        if (error == ENOENT)
            return fail(notFound(path));
        return fail(
            error == EACCES || error == EPERM ? QStringLiteral("нет прав на чтение файла") : errorReason(error));
    };
    // Looked at before opening, so a pipe is never opened at all; the
    // descriptor is checked again in case the name changed in between.
    struct stat info {
    };
    if (::stat(path.constData(), &info) != 0)
        return failFor(errno);
    if (S_ISDIR(info.st_mode))
        return fail(errorReason(EISDIR));
    if (!S_ISREG(info.st_mode))
        return fail(notRegular());
    fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failFor(errno);
    if (::fstat(fd, &info) != 0)
        return failFor(errno);
    if (!S_ISREG(info.st_mode))
        return fail(notRegular());

    ensure(3);
    if (const auto bom = formatOfBom(QByteArrayView(buffer))) {
        textFormat = *bom;
        position = bomFor(bom->encoding).size();
        unitSize = bom->encoding == TextEncoding::Utf8 ? 1 : 2;
        bigEndian = bom->encoding == TextEncoding::Utf16BE;
    } else {
        // The lines to be read decide, and only they: the count stays as
        // cheap as the lines it reads.
        bool valid = true, high = false;
        while (ahead.size() < lookAhead) {
            std::optional<Line> line = readLine();
            if (!line)
                break;
            ahead << *line;
            if (!line->problem.isEmpty())
                break;
            valid = valid && line->bytes.isValidUtf8();
            high = high || hasHighByte(line->bytes);
        }
        textFormat.encoding = valid && high ? TextEncoding::Utf8 : TextEncoding::Windows1251;
    }
    decoder = decoderFor(textFormat.encoding);
    if (!decoder.isValid())
        return fail(missingCodePage());
    return true;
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
            line.problem = tooLong(line.number);
            return line; // read no further: the rest of the line could be any size
        }
        line.bytes.append(buffer.constData() + position, unitSize);
        position += unitSize;
    }
    if (readError != 0)
        line.problem = QStringLiteral("ошибка чтения: %1").arg(errorReason(readError));
    return line;
}

std::optional<QString> TextFileReader::decodeLine(const Line &line)
{
    if (!line.problem.isEmpty()) {
        lastProblem = line.problem;
        return std::nullopt;
    }
    const QString text = decoder.decode(line.bytes);
    if (text.toUcs4().size() > maxItemLength) {
        lastProblem = tooLong(line.number);
        return std::nullopt;
    }
    return trimmedBlanks(text);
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

bool TextFileAppender::open(const QString &name, TextFormat newFile)
{
    fileName = name;
    newFormat = newFile;
    pending.clear();
    lastProblem.clear();
    opened = encoderFor(TextEncoding::Windows1251).isValid();
    if (!opened)
        lastProblem = missingCodePage();
    return opened;
}

void TextFileAppender::writeLine(const QString &value)
{
    pending << value;
}

bool TextFileAppender::close()
{
    if (!opened)
        return false;
    opened = false;
    const QByteArray path = QFile::encodeName(fileName);
    const auto failFor = [&](int error) {
        struct stat link {
        };
        const bool exists = ::lstat(path.constData(), &link) == 0;
        if (error == ENOENT)
            lastProblem = notFound(path);
        else if ((error == EACCES || error == EPERM) && !exists)
            lastProblem = QStringLiteral("нет прав на создание файла в папке\n%1").arg(QDir::currentPath());
        else if (error == EACCES || error == EPERM)
            lastProblem = QStringLiteral("нет прав на запись в файл");
        else
            lastProblem = errorReason(error);
        return false;
    };
    struct stat info {
    };
    if (::stat(path.constData(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
        lastProblem = notRegular();
        return false;
    }
    // Read access as well, to learn the encoding of what the file holds.
    bool readable = true;
    const auto openWith = [&](int extra) {
        constexpr int flags = O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        readable = true;
        int opened = ::open(path.constData(), O_RDWR | flags | extra, 0666);
        if (opened < 0 && errno == EACCES) {
            readable = false;
            opened = ::open(path.constData(), O_WRONLY | flags | extra, 0666);
        }
        return opened;
    };
    // A file made here is removed again when the append fails: a sort.txt
    // that was not there stays not there.
    bool created = false;
    int fd = openWith(0);
    if (fd < 0 && errno == ENOENT) {
        fd = openWith(O_CREAT);
        created = fd >= 0;
    }
    if (fd < 0)
        return failFor(errno);
    const auto removeCreated = [&] {
        struct stat named {
        };
        if (created && ::lstat(path.constData(), &named) == 0 && named.st_dev == info.st_dev
            && named.st_ino == info.st_ino)
            ::unlink(path.constData());
    };
    const auto closeFailing = [&](const QString &reason) {
        removeCreated();
        ::close(fd);
        lastProblem = reason;
        return false;
    };
    if (::fstat(fd, &info) != 0) {
        created = false; // nothing to tell it by
        return closeFailing(errorReason(errno));
    }
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))
        return closeFailing(notRegular());
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); // a device may block while it writes

    TextFormat format = newFormat;
    format.bom = format.bom && S_ISREG(info.st_mode) && info.st_size == 0;
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        if (!readable)
            return closeFailing(QStringLiteral("нет прав на чтение файла, а без них не узнать его кодировку"));
        int error = 0;
        const std::optional<TextFormat> existing = formatOfContent(fd, error);
        if (error != 0)
            return closeFailing(QStringLiteral("ошибка чтения: %1").arg(errorReason(error)));
        if (existing)
            format = *existing;
        else if (format.encoding == TextEncoding::Utf16LE || format.encoding == TextEncoding::Utf16BE)
            // UTF-16 after 8-bit lines could be read by nothing; UTF-8 keeps
            // the file whole, since its ASCII is UTF-8 already.
            format = TextFormat{TextEncoding::Utf8, false};
    }

    QStringEncoder encoder = encoderFor(format.encoding);
    QByteArray buffer = format.bom ? bomFor(format.encoding) : QByteArray();
    const QByteArray lineEnd = encoder.encode(u"\r\n");
    for (const QString &line : std::as_const(pending)) {
        const QByteArray bytes = encoder.encode(line);
        if (encoder.hasError())
            return closeFailing(unmappable(line, format.encoding));
        buffer += bytes + lineEnd;
    }

    int failure = 0;
    for (qsizetype done = 0; done < buffer.size() && !failure;) {
        const ssize_t n = ::write(fd, buffer.constData() + done, size_t(buffer.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0)
            failure = EIO; // nothing written and no reason given: do not spin on it
        else if (errno != EINTR)
            failure = errno;
    }
    if (!failure && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        failure = errno;
    // A partial append is taken back, so the file holds what it held before.
    if (failure && S_ISREG(info.st_mode))
        (void)::ftruncate(fd, info.st_size);
    if (::close(fd) != 0 && !failure)
        failure = errno;
    if (failure) {
        removeCreated();
        return failFor(failure);
    }
    return true;
}

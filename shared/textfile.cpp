#include "textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *codePage = "windows-1251";

QString missingCodePage()
{
    return QStringLiteral("в этой системе нет кодировки windows-1251");
}

QString reasonFor(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("файл не найден в папке %1").arg(QDir::currentPath());
    case EISDIR:
        return QStringLiteral("это папка, а не файл");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("нет прав на доступ к файлу");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("на диске нет места");
    default:
        return QStringLiteral("ошибка ввода-вывода (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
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

} // namespace

QByteArray toCodePage(const QString &text)
{
    QStringEncoder encoder(codePage);
    return encoder.isValid() ? QByteArray(encoder.encode(text)) : QByteArray();
}

TextFileAppender::TextFileAppender()
    : encoder(codePage)
{ }

bool TextFileReader::open(const QString &name)
{
    close();
    decoder = QStringDecoder(codePage);
    if (!decoder.isValid()) {
        lastProblem = missingCodePage();
        return false;
    }
    const QFileInfo info(name);
    file.setFileName(name);
    if (info.isDir()) {
        lastProblem = reasonFor(EISDIR);
        return false;
    }
    if (!info.exists()) {
        lastProblem = reasonFor(ENOENT);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // QFile does not promise errno after a failed open: take its own word.
        lastProblem = file.error() == QFileDevice::PermissionsError
            ? QStringLiteral("нет прав на чтение файла")
            : QStringLiteral("ошибка ввода-вывода (%1)").arg(file.errorString());
        return false;
    }
    return true;
}

std::optional<QString> TextFileReader::readItem()
{
    if (!file.isOpen() || file.atEnd())
        return std::nullopt;
    // Byte by byte from QFile's buffer, so a file of lone CRs is not read
    // ahead past the items asked for.
    QByteArray line;
    char c = 0;
    while (file.getChar(&c)) {
        if (c == '\n')
            break;
        if (c == '\r') {
            char next = 0;
            if (file.peek(&next, 1) == 1 && next == '\n')
                file.getChar(&next); // CR LF is one line end
            break;
        }
        line += c;
    }
    if (file.error() != QFileDevice::NoError) {
        lastProblem = QStringLiteral("ошибка чтения (%1)").arg(file.errorString());
        return std::nullopt;
    }
    return trimmedBlanks(decoder.decode(line));
}

void TextFileReader::close()
{
    file.close();
    lastProblem.clear();
}

bool TextFileAppender::open(const QString &name)
{
    fileName = name;
    buffer.clear();
    lastProblem.clear();
    opened = encoder.isValid();
    if (!opened)
        lastProblem = missingCodePage();
    return opened;
}

void TextFileAppender::writeLine(const QString &value)
{
    buffer += encoder.encode(value);
    buffer += "\r\n";
}

bool TextFileAppender::close()
{
    if (!opened)
        return false;
    opened = false;
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        lastProblem = reasonFor(errno);
        return false;
    }
    struct stat before {
    };
    const bool sized = ::fstat(fd, &before) == 0;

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
    if (failure && sized && S_ISREG(before.st_mode))
        (void)::ftruncate(fd, before.st_size);
    if (::close(fd) != 0 && !failure)
        failure = errno;
    if (failure) {
        lastProblem = reasonFor(failure);
        return false;
    }
    return true;
}

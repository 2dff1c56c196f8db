#include "reasons_p.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace textfiles {

namespace {

// The folder the program works in was removed while it ran: names in it can
// no longer be found, and its path means nothing any more.
bool workingFolderRemoved()
{
    struct stat info {
    };
    return ::stat(".", &info) == 0 && info.st_nlink == 0;
}

bool danglingLink(const QByteArray &path)
{
    struct stat link {
    };
    return ::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode);
}

QString noAccess(FileAccess access)
{
    switch (access) {
    case FileAccess::Write:
        return QStringLiteral("нет прав на запись в файл");
    case FileAccess::Create:
        return QStringLiteral("нет прав на создание файла в папке\n%1").arg(QDir::currentPath());
    case FileAccess::Read:
        break;
    }
    return QStringLiteral("нет прав на чтение файла");
}

} // namespace

QString errorReason(int error, FileAccess access)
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
        return noAccess(access);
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

QString errorReason(int error, FileAccess access, const QByteArray &path)
{
    if (error == ENOENT && danglingLink(path))
        return QStringLiteral("это ссылка, которая никуда не ведёт");
    return errorReason(error, access);
}

QString readFailure(int error)
{
    return QStringLiteral("ошибка чтения: %1").arg(errorReason(error));
}

QString notRegularFile()
{
    return QStringLiteral("это не обычный файл, а канал, сокет или устройство");
}

QString missingCodePage(TextEncoding encoding)
{
    return QStringLiteral("в этой системе нет кодировки %1")
        .arg(encoding == TextEncoding::Windows1251 ? QStringLiteral("windows-1251") : encodingName(encoding));
}

QString lineTooLong(int line, int limit)
{
    return QStringLiteral("строка %1 длиннее %2 знаков").arg(line).arg(limit);
}

QString encodingUnreadable()
{
    return QStringLiteral("нет прав на чтение файла, а без них не узнать его кодировку");
}

QString encodingNotTold(const EncodingGuess &guess)
{
    const QString unsure = QStringLiteral("не узнать наверняка, в какой кодировке файл: ");
    if (guess.verdict == EncodingGuess::Verdict::DamagedUtf8)
        return unsure + QStringLiteral("в нём текст в UTF-8, но с байтами, которых в UTF-8 не бывает");
    if (guess.littleText)
        return unsure
            + QStringLiteral(
                "в нём слишком мало русских букв, чтобы это решить (%1); файл в UTF-8 программа узнаёт всегда")
                  .arg(guess.detected.isEmpty()
                          ? QStringLiteral("определитель кодировок не узнал никакой")
                          : QStringLiteral("определитель кодировок назвал %1").arg(guess.detected));
    return unsure
        + QStringLiteral("текст не похож ни на Windows-1251, ни на UTF-8, UTF-16, KOI8-R, CP866 или ISO-8859-5 (%1)")
              .arg(guess.detected.isEmpty() ? QStringLiteral("определитель кодировок не узнал никакой")
                                            : QStringLiteral("определитель кодировок назвал %1").arg(guess.detected));
}

QString encodingsDiffer(TextEncoding start, TextEncoding end)
{
    return QStringLiteral("не узнать наверняка, в какой кодировке файл: его начало в %1, а конец в %2")
        .arg(encodingName(start), encodingName(end));
}

QString rollBackFailed(const QString &reason, int error)
{
    return QStringLiteral("%1, а начало дописанного убрать из файла не удалось: %2")
        .arg(reason, errorReason(error, FileAccess::Write));
}

// A long word is cut around that character, which stays in view: whole, a
// word of a thousand letters would make the message wider than the screen.
QString unmappableWord(const QString &word, TextEncoding encoding)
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

} // namespace textfiles

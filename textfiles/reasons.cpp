/*
 * Turns error kinds from the system and refusals from encoding detection into Russian sentences
 * for the user. errorReason holds the basic wordings, and readFailure and rollBackFailed build
 * longer sentences around its text. refusalReason and damagedLine share damage() for text that is
 * not whole in its encoding. Nothing is stored between calls, but two wordings ask for the working
 * folder when they are built, so they must be built before that folder changes.
 */
#include "reasons_p.h"

#include <QDir>

#include <algorithm>

namespace textfiles {

namespace {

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

// access matters for NoAccess alone; the other kinds read the same whatever was being done.
QString errorReason(FileError error, FileAccess access)
{
    using Kind = FileError::Kind;
    switch (error.kind) {
    case Kind::NotFound:
        return QStringLiteral("файл не найден в папке\n%1").arg(QDir::currentPath());
    case Kind::DanglingLink:
        return QStringLiteral("это ссылка, которая никуда не ведёт");
    case Kind::WorkingFolderGone:
        return QStringLiteral("папки, в которой работает программа, больше нет");
    case Kind::NotAFolder:
        return QStringLiteral("в пути к файлу стоит не папка");
    case Kind::IsAFolder:
        return QStringLiteral("это папка, а не файл");
    case Kind::NoAccess:
        return noAccess(access);
    case Kind::ReadOnlyDisk:
        return QStringLiteral("диск доступен только для чтения");
    case Kind::DiskFull:
        return QStringLiteral("на диске нет места");
    case Kind::FileTooLarge:
        return QStringLiteral("файл стал бы больше, чем разрешено");
    case Kind::InputOutput:
        return QStringLiteral("ошибка ввода-вывода на диске");
    case Kind::NameTooLong:
        return QStringLiteral("слишком длинное имя файла");
    case Kind::LinkLoop:
        return QStringLiteral("символические ссылки в пути замкнуты в круг");
    case Kind::TooManyOpen:
        return QStringLiteral("открыто слишком много файлов");
    case Kind::NoDevice:
        return QStringLiteral("устройство недоступно");
    case Kind::Busy:
        return QStringLiteral("файл занят");
    case Kind::OutOfMemory:
        return QStringLiteral("не хватает памяти");
    // None has no wording of its own: like Unknown it ends in the sentence with the numeric code.
    case Kind::None:
    case Kind::Unknown:
        break;
    }
    return QStringLiteral("система сообщила об ошибке с кодом %1, неизвестным программе").arg(error.code);
}

QString readFailure(FileError error)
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

namespace {

// Empty for a refusal that is not damage. refusalReason words Utf8With8BitWords itself, so that
// case serves damagedLine.
QString damage(Refusal why, TextEncoding encoding)
{
    const QString name = encodingName(encoding);
    switch (why) {
    case Refusal::Utf8With8BitWords:
        return QStringLiteral("в нём текст в UTF-8, но с байтами, которых в UTF-8 не бывает");
    case Refusal::OddByte:
        // Two-byte units can leave one byte over; otherwise the wording is for UTF-32, where one
        // to three bytes of the last character are there.
        return unitSize(encoding) == 2
            ? QStringLiteral("в нём текст в %1, но в конце лишний байт: знаки в нём по два байта").arg(name)
            : QStringLiteral("в нём текст в %1, но последний знак обрезан: знаки в нём по четыре байта").arg(name);
    case Refusal::LoneSurrogate:
        return QStringLiteral("в нём текст в %1, но с половиной знака без второй половины (одиночный суррогат)")
            .arg(name);
    case Refusal::NotUnicode:
        return QStringLiteral("в нём текст в %1, но с числами, которые не знаки Юникода").arg(name);
    default:
        break;
    }
    return {};
}

} // namespace

// Three refusals leave the encoding in doubt and begin with unsure; the rest of them name a known
// encoding whose text is damaged. Refusal::None gives an empty string.
QString refusalReason(const Detection &detection)
{
    const QString unsure = QStringLiteral("не узнать наверняка, в какой кодировке файл: ");
    switch (detection.refusal) {
    case Refusal::Utf8With8BitWords:
        return unsure + QStringLiteral("в нём текст в UTF-8, но с байтами, которых в UTF-8 не бывает");
    case Refusal::EightBitWithUtf8Words:
        return unsure
            + QStringLiteral("в нём текст в %1 вперемешку со словами в UTF-8")
                  .arg(encodingName(detection.format.encoding));
    case Refusal::NotText:
        return unsure
            + QStringLiteral("ни в одной из кодировок, которые знает программа (Windows-1251, UTF-8, UTF-16, "
                             "UTF-32, KOI8-R, KOI8-U, CP866, ISO-8859-5, MacCyrillic), он не читается как текст");
    case Refusal::None:
        break;
    default:
        return QStringLiteral("файл повреждён: ") + damage(detection.refusal, detection.format.encoding);
    }
    return {};
}

QString damagedLine(int line, TextEncoding encoding, Refusal why)
{
    // The number goes in first, so the text put in last is not searched for place markers again.
    return QStringLiteral("файл повреждён в строке %1: %2").arg(line).arg(damage(why, encoding));
}

QString encodingsDiffer(TextEncoding start, TextEncoding end)
{
    return QStringLiteral("не узнать наверняка, в какой кодировке файл: его начало в %1, а конец в %2")
        .arg(encodingName(start), encodingName(end));
}

QString rollBackFailed(const QString &reason, FileError error)
{
    // One arg() call with both texts fills both places in one pass: a percent sign with a digit
    // inside reason stays as it is.
    return QStringLiteral("%1, а начало дописанного убрать из файла не удалось: %2")
        .arg(reason, errorReason(error, FileAccess::Write));
}

// A long word is cut around that character, which stays in view: whole, a
// word of a thousand letters would make the message wider than the screen.
QString unmappableWord(const QString &word, TextEncoding encoding)
{
    // Walks the word character by character until the encoder refuses one; at and length then mark
    // it in UTF-16 units.
    qsizetype at = 0, length = 1;
    for (; at < word.size(); at += length) {
        length = word[at].isHighSurrogate() && at + 1 < word.size() && word[at + 1].isLowSurrogate() ? 2 : 1;
        // A new encoder for each character, so hasError() speaks of this one alone. encode() does
        // its work only when its result is turned into a QByteArray, hence the cast.
        QStringEncoder one = encoderFor(encoding);
        (void)QByteArray(one.encode(QStringView(word).sliced(at, length)));
        if (one.hasError())
            break;
    }
    // If no character was refused, at stands past the end and is moved back to the last unit; for
    // an empty word it stays 0.
    at = std::min(at, std::max(word.size() - 1, qsizetype(0)));
    constexpr qsizetype most = 30;
    QString shown = word;
    if (word.size() > most) {
        // The window of 30 units is centred on the character and pushed back inside the word. With
        // 62 units and the character at 30 it runs from 15 up to 45.
        qsizetype from = std::clamp(at - most / 2, qsizetype(0), word.size() - most);
        qsizetype to = from + most;
        if (from > 0 && word[from].isLowSurrogate())
            ++from; // never half a character at either end
        if (to < word.size() && word[to].isLowSurrogate())
            ++to;
        shown = (from > 0 ? QStringLiteral("…") : QString()) + word.sliced(from, to - from)
            + (to < word.size() ? QStringLiteral("…") : QString());
    }
    // After the step back above, length may still be 2 with one unit left, and sliced() must not
    // run past the end. All three texts go in with one arg() call, as the word may hold percent
    // signs.
    return QStringLiteral("в слове «%1» есть знак «%2», которого нет в кодировке %3, в которой записан файл")
        .arg(shown, word.sliced(at, std::min(length, word.size() - at)), encodingName(encoding));
}

} // namespace textfiles

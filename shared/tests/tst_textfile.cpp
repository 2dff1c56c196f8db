/*
 * Feeds exact bytes to TextFileReader and TextFileAppender and compares the items, the bytes on
 * disk and the Russian problem texts with what is expected. Each test row starts in a new
 * temporary folder that is also the working folder, so the short relative names never meet files
 * of another row. Failures are real ones made with Linux means: permissions, links, pipes, size
 * limits and a system call filter. Changes the test process could not take back are made in a
 * forked child, which sends its result home as text through a pipe.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstddef>
#include <functional>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "filefixtures.h"
#include "textappender.h"
#include "textfile.h"

// A type has to be known to QVariant before it can be a column of a test table, as TextFormat is
// in the addColumn and QFETCH calls below.
Q_DECLARE_METATYPE(TextFormat)

namespace {

// Runs what in a child process, after prepare (which says whether it
// worked); returns what it returned. What the child changes about itself
// (limits, privileges, a system call filter) ends with it.
QString inChild(const std::function<bool()> &prepare, const std::function<QString()> &what)
{
    // The child works on a copy of the memory, so nothing it assigns is seen here; its answer has
    // to travel through this pipe as UTF-8 bytes.
    int channel[2];
    if (::pipe(channel) != 0)
        return "<no pipe>";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // The child leaves through _exit below, so it neither returns into the test run nor runs
        // the exit handlers and static destructors it inherited from the parent.
        const QByteArray answer = prepare() ? what().toUtf8() : QByteArray("<could not prepare the child>");
        const bool sent = ::write(channel[1], answer.constData(), size_t(answer.size())) == answer.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    // Reading ends when no write end is open any more, which is why the parent has just closed its
    // own. It reads before it waits, since a child with an answer larger than the pipe's buffer
    // could not finish while nobody reads.
    QByteArray answer;
    char chunk[512];
    for (ssize_t n; (n = ::read(channel[0], chunk, sizeof chunk)) > 0;)
        answer.append(chunk, n);
    ::close(channel[0]);
    // A failed fork also arrives here: with the write end closed and no child, the loop above ends
    // at once. The answer counts only if the child exited normally with 0, so a crash or a short
    // write is not taken for a result.
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<child failed>";
    return QString::fromUtf8(answer);
}

// Runs what as nobody when the test runs as root, so permissions hold for it.
QString unprivileged(const std::function<QString()> &what)
{
    return inChild(
        [] {
            // The order matters: once setuid has given up root, the process may no longer change
            // its groups. A run that is not root has nothing to give up and passes on the first
            // condition.
            return ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0);
        },
        what);
}

// Lets a file grow by at most bytes more than size before writes fail.
bool limitFileSize(qint64 size)
{
    // The default action of SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG,
    // which the appender can then report.
    std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit is lowered too, and a process without privileges cannot raise it again, so
    // this belongs in a child.
    const rlimit tight{rlim_t(size), rlim_t(size)};
    return ::setrlimit(RLIMIT_FSIZE, &tight) == 0;
}

// Makes every ftruncate of this process fail with EIO, as a disk that
// fails while a partial append is being cut off.
bool failTruncation()
{
    // The filter loads the number of the system call and compares it with ftruncate. On a match it
    // goes on to the next line, which returns EIO without running the call; otherwise it skips
    // that line and allows the call.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ftruncate, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{sizeof filter / sizeof filter[0], filter};
    // Without PR_SET_NO_NEW_PRIVS the kernel refuses a filter from an unprivileged process. An
    // installed filter cannot be removed, so the caller has to be a child.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Makes a folder, works in it and removes it, as a user may remove the
// folder a running program was started in.
bool enterRemovedFolder()
{
    // The folder is removed while it is the working folder, which Linux permits as long as it is
    // empty. init leads the next row out again by entering a new folder.
    return QDir().mkdir("gone") && QDir::setCurrent("gone") && ::rmdir("../gone") == 0;
}

// The second value says whether the file starts with a byte order mark.
const TextFormat cp1251{TextEncoding::Windows1251, false};
const TextFormat utf8{TextEncoding::Utf8, false};
const TextFormat utf8Bom{TextEncoding::Utf8, true};
const TextFormat utf16LeBom{TextEncoding::Utf16LE, true};
const TextFormat utf16BeBom{TextEncoding::Utf16BE, true};

} // namespace

class TestTextFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readItems_data();
    void readItems();
    void itemLengthLimit_data();
    void itemLengthLimit();
    void hugeFileIsReadOnlyAsFarAsAsked();
    void readProblems_data();
    void readProblems();
    void appendFormats_data();
    void appendFormats();
    void appendProblemsLeaveFileAsItWas_data();
    void appendProblemsLeaveFileAsItWas();
    void failedAppendIsTakenBack_data();
    void failedAppendIsTakenBack();
    void failedRollBackIsReported();
    void unknownErrorHasItsCode();

private:
    std::unique_ptr<QTemporaryDir> dir; // a fresh working folder for each test
};

// Qt Test calls this before each row of a data table too, not just once for each test function.
void TestTextFile::init()
{
    // The assignment destroys the previous QTemporaryDir, which removes its folder with whatever
    // the last row left there. Until setCurrent below succeeds, the working folder may be one that
    // is gone.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QVERIFY(QDir::setCurrent(dir->path()));
}

void TestTextFile::readItems_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<TextFormat>("format");
    // Windows-1251: молоко EC EE EB EE EA EE, ёж B8 E6, Арбуз C0 F0 E1 F3 E7.
    const QByteArray moloko("\xEC\xEE\xEB\xEE\xEA\xEE");
    const QByteArray yozh("\xB8\xE6");
    const QStringList both{"молоко", "ёж"};
    QTest::newRow("CR LF") << moloko + "\r\n" + yozh + "\r\n" << both << cp1251;
    QTest::newRow("LF alone") << moloko + "\n" + yozh + "\n" << both << cp1251;
    QTest::newRow("no final line end") << moloko + "\r\n" + yozh << both << cp1251;
    QTest::newRow("lone CR ends a line") << moloko + "\r" + yozh + "\r" << both << cp1251;
    // A line end closes an item and does not open another: these three line ends give "", "" and
    // "x", with no empty item after the last.
    QTest::newRow("empty lines are items") << QByteArray("\r\n\r\nx\r\n") << QStringList{"", "", "x"} << cp1251;
    QTest::newRow("blanks around trimmed") << "  \t" + yozh + " \r\n" << QStringList{"ёж"} << cp1251;
    // Trimming takes blanks and tabs only. A general trim such as QString::trimmed would also eat
    // these three characters.
    QTest::newRow("no-break space, form feed, vertical tab kept")
        << "\xA0" + yozh + "\x0C\r\n\x0B" + yozh << QStringList{"\u00A0ёж\f", "\vёж"} << cp1251;
    QTest::newRow("inner blanks, commas, quotes kept")
        << QByteArray("a b, \"c\"\r\n") << QStringList{"a b, \"c\""} << cp1251;
    QTest::newRow("capital and Latin") << QByteArray("\xC0\xF0\xE1\xF3\xE7 ok1\r\n") << QStringList{"Арбуз ok1"}
                                       << cp1251;
    // Byte 98 has no character in Windows-1251. It becomes U+0098 and reading goes on, so one odd
    // byte does not cost the user the rest of the file.
    QTest::newRow("undefined byte read on") << QByteArray("a\x98z\r\nb\r\n") << QStringList{"a\u0098z", "b"} << cp1251;
    QTest::newRow("empty file") << QByteArray() << QStringList{} << cp1251;
    // Taken alone, D1 91 is the UTF-8 letter ё. FF can never occur in UTF-8, so the whole file
    // counts as Windows-1251, where D1 is С, 91 is an opening quote and FF is я.
    QTest::newRow("invalid UTF-8 in a later line: all Windows-1251")
        << QByteArray("\xD1\x91\r\n\xFF\r\n") << QStringList{"\u0421\u2018", "я"} << cp1251;

    // UTF-8: ёж D1 91 D0 B6.
    QTest::newRow("UTF-8, every line end")
        << QByteArray("\xD0\xBC\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE\r\xD1\x91\xD0\xB6\nx\r\n")
        << QStringList{"молоко", "ёж", "x"} << utf8;
    // Trimming from the end stops at the vertical tab, so the tab before it stays; at the start it
    // stops at the no-break space.
    QTest::newRow("UTF-8, blanks trimmed, no-break space kept")
        << QByteArray(" \t\xC2\xA0\xD1\x91\xD0\xB6\t\x0B\r\n") << QStringList{"\u00A0ёж\t\v"} << utf8;
    QTest::newRow("UTF-8 BOM, not part of the first item")
        << QByteArray("\xEF\xBB\xBF\xD1\x91\xD0\xB6\r\nb\r\n") << QStringList{"ёж", "b"} << utf8Bom;
    // The literal is split because a and b are hex digits: written in one piece, they would be
    // read as part of the \xBF escape.
    QTest::newRow("UTF-8 BOM, ASCII only") << QByteArray("\xEF\xBB\xBF"
                                                         "ab")
                                           << QStringList{"ab"} << utf8Bom;
    // Eleven lines, while readItems opens the file with 10. The FF in the eleventh comes too late
    // to change the choice of UTF-8, so it is decoded as the replacement character U+FFFD.
    QStringList eleven(9, "x");
    eleven.prepend("ёж");
    eleven.append("\uFFFD");
    QTest::newRow("only the lines looked at decide") << "\xD1\x91\xD0\xB6\r\n" + QByteArray("x\r\n").repeated(9)
            + "\xFF\r\n" << eleven << utf8;

    // In UTF-16 line ends are 16-bit units: U+0D0A is the bytes 0A 0D.
    const QString units = QStringLiteral("\u0D0A\r ёж\t\nx\r\n\u00A0y");
    const QStringList unitItems{"\u0D0A", "ёж", "x", "\u00A0y"};
    QTest::newRow("UTF-16LE BOM") << "\xFF\xFE" + utf16(units, false) << unitItems << utf16LeBom;
    QTest::newRow("UTF-16BE BOM") << "\xFE\xFF" + utf16(units, true) << unitItems << utf16BeBom;
}

void TestTextFile::readItems()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, items);
    QFETCH(TextFormat, format);
    writeBytes("in.txt", bytes);

    TextFileReader file;
    QVERIFY(file.open("in.txt", 10));
    QStringList read;
    // readItem returns nothing both at the end of the file and on a problem, so the loop alone
    // cannot tell them apart; the check of problem() below does.
    while (const auto item = file.readItem())
        read << *item;
    QCOMPARE(read, items);
    QCOMPARE(file.problem(), QString());
    QCOMPARE(file.format(), format);
}

void TestTextFile::itemLengthLimit_data()
{
    // The limit of 1000 counts characters, not bytes or UTF-16 units: 1000 emoji take 4000 bytes
    // in UTF-8 and 2000 units once decoded, and still fit.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("fits");
    const QByteArray emoji("\xF0\x9F\x98\x80"); // U+1F600, four bytes, two UTF-16 units
    QTest::newRow("1000 Windows-1251 letters") << QByteArray(1000, '\xE0') << true;
    QTest::newRow("1001 Windows-1251 letters") << QByteArray(1001, '\xE0') << false;
    QTest::newRow("1000 UTF-8 letters of two bytes") << QByteArray("\xD0\xB0").repeated(1000) << true;
    QTest::newRow("1001 UTF-8 letters of two bytes") << QByteArray("\xD0\xB0").repeated(1001) << false;
    QTest::newRow("1000 UTF-8 characters of four bytes") << emoji.repeated(1000) << true;
    QTest::newRow("1001 UTF-8 characters of four bytes") << emoji.repeated(1001) << false;
    // These four bytes are the surrogate pair D83D DE00 in little-endian order, the same U+1F600
    // as above.
    QTest::newRow("1000 UTF-16 characters of two units")
        << "\xFF\xFE" + QByteArray("\x3D\xD8\x00\xDE").repeated(1000) << true;
    // The length 2 is given because QByteArray would otherwise stop at the NUL and lose the high
    // byte of the letter.
    QTest::newRow("1001 UTF-16 units") << "\xFF\xFE" + QByteArray("a\0", 2).repeated(1001) << false;
}

void TestTextFile::itemLengthLimit()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, fits);
    // The long line is the third; a BOM goes at the start of the file.
    const bool bom = line.startsWith("\xFF\xFE");
    // A row that starts with a BOM is a UTF-16 row. Its mark is cut from the long line with
    // sliced(2) and put before the two short lines, which then have to be UTF-16 as well.
    const QByteArray before = bom ? utf16("a\r\nb\r\n", false) : QByteArray("a\r\nb\r\n");
    writeBytes(
        "in.txt", (bom ? "\xFF\xFE" + before + line.sliced(2) : before + line) + (bom ? utf16("\r\n", false) : "\r\n"));

    TextFileReader file;
    QVERIFY(file.open("in.txt", 10));
    QCOMPARE(file.readItem(), QString("a"));
    QCOMPARE(file.readItem(), QString("b"));
    const std::optional<QString> item = file.readItem();
    QCOMPARE(item.has_value(), fits);
    // Lines are counted from 1 in the message, and the two short lines before the long one stay
    // readable.
    QCOMPARE(file.problem(), fits ? QString() : QString("строка 3 длиннее 1000 знаков"));
    // toUcs4 counts a surrogate pair as one, so a line of 2000 units also gives 1000 here.
    if (fits)
        QCOMPARE(item->toUcs4().size(), 1000);
}

void TestTextFile::hugeFileIsReadOnlyAsFarAsAsked()
{
    // 16 GiB of NUL bytes, sparse: a reader that held a line or the file in
    // memory would run out of it, and one that read it through would time out.
    const qint64 huge = qint64(1) << 34;
    {
        // Growing a file with resize leaves a hole that reads as zeros and takes up almost no disk
        // space.
        QFile file("in.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a\r\n");
        QVERIFY(file.resize(huge));
    }
    TextFileReader file;
    // The second line has no end within reach, yet open has to succeed: the problem belongs to
    // that line and is reported when it is asked for, after "a" has been delivered.
    QVERIFY(file.open("in.txt", 10));
    QCOMPARE(file.readItem(), QString("a"));
    QCOMPARE(file.readItem(), std::nullopt);
    QCOMPARE(file.problem(), QString("строка 2 длиннее 1000 знаков"));

    {
        QFile words("in.txt");
        QVERIFY(words.open(QIODevice::WriteOnly | QIODevice::Truncate));
        words.write(QByteArray("word\r\n").repeated(10));
        QVERIFY(words.resize(huge));
    }
    // The same reader is opened again after a failure, so the old problem and position must not
    // carry over. All ten lines asked for are short; the endless line begins right after them.
    QVERIFY(file.open("in.txt", 10));
    for (int i = 0; i < 10; ++i)
        QCOMPARE(file.readItem(), QString("word"));
}

void TestTextFile::readProblems_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    const QString notRegular = "это не обычный файл, а канал, сокет или устройство";
    // The folder goes on a line of its own, so that a wrap at one of its
    // slashes cannot pass for the end of it.
    QTest::newRow("missing") << "missing"
                             << "файл не найден в папке\n%1";
    QTest::newRow("a link to nothing") << "dangling"
                                       << "это ссылка, которая никуда не ведёт";
    QTest::newRow("working folder removed") << "gone"
                                            << "папки, в которой работает программа, больше нет";
    QTest::newRow("folder") << "folder"
                            << "это папка, а не файл";
    // An ordinary open of a pipe for reading waits until somebody opens it for writing, so a
    // reader that did not look at the kind of file first would hang here.
    QTest::newRow("pipe without writer") << "pipe" << notRegular;
    // /dev/zero can be opened and read but never ends, so only its kind can give it away.
    QTest::newRow("link to a device") << "device" << notRegular;
    QTest::newRow("no read permission") << "locked"
                                        << "нет прав на чтение файла";
}

void TestTextFile::readProblems()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    if (kind == "folder")
        QVERIFY(QDir().mkdir("in.txt"));
    else if (kind == "pipe")
        QCOMPARE(::mkfifo("in.txt", 0600), 0);
    else if (kind == "device")
        QVERIFY(QFile::link("/dev/zero", "in.txt"));
    else if (kind == "dangling")
        QVERIFY(QFile::link("nowhere.txt", "in.txt"));
    else if (kind == "gone")
        QVERIFY(enterRemovedFolder());
    else if (kind == "locked") {
        // Root may read a file whatever its mode, so for root this row means something only in the
        // unprivileged child.
        writeBytes("in.txt", "a\r\n");
        QCOMPARE(::chmod("in.txt", 0200), 0);
        QCOMPARE(::chmod(".", 0755), 0); // let the unprivileged child in
    }
    // The result is a string in both outcomes, so that it can come back through the pipe of
    // inChild and be compared in one place.
    const auto open = [] {
        TextFileReader file;
        return file.open("in.txt", 10) ? QString("<opened>") : file.problem();
    };
    // The folder has a new name in each row, so the table holds %1 and the path is filled in here.
    QCOMPARE(kind == "locked" ? unprivileged(open) : open(),
        reason.contains("%1") ? reason.arg(QDir::currentPath()) : reason);
}

void TestTextFile::appendFormats_data()
{
    QTest::addColumn<QByteArray>("earlier"); // "<none>": no file yet
    QTest::addColumn<TextFormat>("newFile");
    QTest::addColumn<QByteArray>("appended"); // «ёж» and an empty line
    const QByteArray none("<none>");
    const QByteArray in1251("\xB8\xE6\r\n\r\n"), inUtf8("\xD1\x91\xD0\xB6\r\n\r\n");
    // The length 28 is spelled out so that the NUL at the end counts. The FF rules out UTF-8 and
    // makes this a Windows-1251 file.
    const QByteArray earlierKept("earlier\nno final line end \xFF\x00", 28);
    QTest::newRow("new, Windows-1251") << none << cp1251 << in1251;
    QTest::newRow("new, UTF-8") << none << utf8 << inUtf8;
    QTest::newRow("new, UTF-8 BOM") << none << utf8Bom << "\xEF\xBB\xBF" + inUtf8;
    QTest::newRow("new, UTF-16LE BOM") << none << utf16LeBom << "\xFF\xFE" + utf16("ёж\r\n\r\n", false);
    QTest::newRow("new, UTF-16BE BOM") << none << utf16BeBom << "\xFE\xFF" + utf16("ёж\r\n\r\n", true);
    // A file of no bytes is treated like a new one, so the mark still lands at the very start.
    QTest::newRow("empty file gets the BOM") << QByteArray() << utf8Bom << "\xEF\xBB\xBF" + inUtf8;
    // ASCII fits both 8-bit encodings, so the format for new files decides. The mark is left out
    // because it has its meaning only at the start of a file.
    QTest::newRow("ASCII file counts as new, no BOM inside") << QByteArray("x\n") << utf8Bom << inUtf8;
    // UTF-16 after 8-bit lines could be read by nothing: such a file takes
    // UTF-8, which its ASCII already is.
    QTest::newRow("ASCII file never takes UTF-16") << QByteArray("\r\n\r\n") << utf16LeBom << inUtf8;
    QTest::newRow("Windows-1251 file, earlier bytes kept") << earlierKept << utf8Bom << in1251;
    QTest::newRow("UTF-8 file") << QByteArray("\xD1\x91\r\n") << cp1251 << inUtf8;
    // D1 is byte 65535, the last of the first 64 KiB, and 91 is the first of the next. A check
    // that judged such pieces separately would take the split letter for invalid UTF-8.
    QTest::newRow("UTF-8 file, a letter across 64 KiB") << QByteArray(65535, 'a') + "\xD1\x91\r\n" << cp1251 << inUtf8;
    // The file ends in the middle of a letter and so is not valid UTF-8. The new lines come in
    // Windows-1251 although UTF-8 was asked for.
    QTest::newRow("UTF-8 file cut in a letter") << QByteArray("ok\xD1") << utf8 << in1251;
    // The mark outweighs the contents: FF is not valid UTF-8, but the file is still continued as
    // UTF-8.
    QTest::newRow("UTF-8 BOM names it") << QByteArray("\xEF\xBB\xBF\xFF") << cp1251 << inUtf8;
    QTest::newRow("UTF-16BE BOM names it") << QByteArray("\xFE\xFF\x00x") << cp1251 << utf16("ёж\r\n\r\n", true);
}

void TestTextFile::appendFormats()
{
    QFETCH(QByteArray, earlier);
    QFETCH(TextFormat, newFile);
    QFETCH(QByteArray, appended);
    const bool existed = earlier != "<none>";
    if (existed)
        writeBytes("out.txt", earlier);

    TextFileAppender file("out.txt", newFile);
    file.addLine("ёж");
    file.addLine("");
    QVERIFY2(file.appendAll(), qPrintable(file.problem()));
    // The whole file is compared, so a changed earlier byte or an added line break before the new
    // lines would show as well. After "no final line end" the first new line goes on where the old
    // text stopped.
    QCOMPARE(readBytes("out.txt"), (existed ? earlier : QByteArray()) + appended);
}

void TestTextFile::appendProblemsLeaveFileAsItWas_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder") << "sort.txt"
                              << "folder"
                              << "это папка, а не файл";
    // On Linux every write to /dev/full fails with ENOSPC, which gives a full disk without filling
    // one.
    QTest::newRow("a full device") << "/dev/full"
                                   << "device"
                                   << "на диске нет места";
    // Opening a pipe only for writing waits for a reader, so the kind has to be found out before
    // an ordinary open.
    QTest::newRow("a pipe without reader") << "sort.txt"
                                           << "pipe"
                                           << "это не обычный файл, а канал, сокет или устройство";
    QTest::newRow("no write permission") << "sort.txt"
                                         << "read-only"
                                         << "нет прав на запись в файл";
    QTest::newRow("write only: encoding unknown") << "sort.txt"
                                                  << "write-only"
                                                  << "нет прав на чтение файла, а без них не узнать его кодировку";
    QTest::newRow("no file, folder not writable") << "sort.txt"
                                                  << "closed-folder"
                                                  << "нет прав на создание файла в папке\n%1";
    QTest::newRow("a link into a missing folder") << "sort.txt"
                                                  << "dangling"
                                                  << "это ссылка, которая никуда не ведёт";
    QTest::newRow("working folder removed") << "sort.txt"
                                            << "gone"
                                            << "папки, в которой работает программа, больше нет";
}

void TestTextFile::appendProblemsLeaveFileAsItWas()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QByteArray earlier("\xB8\xE6\r\n");
    // These kinds rest on permission bits, which do not hold root back, so they run through
    // unprivileged. "closed-folder" is among them but has its own branch below, ahead of the one
    // for locked, since it must have no file.
    const bool locked = kind == "read-only" || kind == "write-only" || kind == "closed-folder";
    if (kind == "folder")
        QVERIFY(QDir().mkdir(name));
    else if (kind == "pipe")
        QCOMPARE(::mkfifo("sort.txt", 0600), 0);
    else if (kind == "dangling")
        QVERIFY(QFile::link("no-such-folder/sort.txt", "sort.txt"));
    else if (kind == "gone")
        QVERIFY(enterRemovedFolder());
    else if (kind == "closed-folder")
        QCOMPARE(::chmod(".", 0555), 0); // the unprivileged child may look, not create
    else if (locked) {
        writeBytes(name, earlier);
        // The bits are the same for owner, group and others, so they hold whether the child is the
        // file's owner or nobody.
        QCOMPARE(::chmod("sort.txt", kind == "read-only" ? 0444 : 0222), 0);
        QCOMPARE(::chmod(".", 0777), 0); // let the unprivileged child in
    }
    const auto append = [&] {
        TextFileAppender file(name);
        file.addLine("слово");
        return file.appendAll() ? QString("<written>") : file.problem();
    };
    QCOMPARE(
        locked ? unprivileged(append) : append(), reason.contains("%1") ? reason.arg(QDir::currentPath()) : reason);
    if (kind == "read-only" || kind == "write-only") {
        QCOMPARE(::chmod("sort.txt", 0644), 0); // only root could read a write-only file back
        QCOMPARE(readBytes(name), earlier);
    }
    if (kind == "closed-folder")
        QVERIFY(!QFileInfo::exists(name));
}

void TestTextFile::failedAppendIsTakenBack_data()
{
    QTest::addColumn<QByteArray>("earlier"); // "<none>": no file yet
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("problem");
    const QByteArray none("<none>"), lines(100, 'e');
    // A file size limit lets the first bytes of the append through and
    // refuses the rest: what did get through must be taken back.
    const QString tooBig("файл стал бы больше, чем разрешено");
    QTest::newRow("file held lines, size limit") << lines << "слово" << tooBig;
    QTest::newRow("no file before, size limit") << none << "слово" << tooBig;
    // A line the encoding cannot hold stops the append before any write.
    const QString noSuchSign(
        "в слове «中文» есть знак «中», которого нет в кодировке Windows-1251, в которой записан файл");
    QTest::newRow("file held lines, unmappable") << lines << "中文" << noSuchSign;
    QTest::newRow("no file before, unmappable") << none << "中文" << noSuchSign;
}

void TestTextFile::failedAppendIsTakenBack()
{
    QFETCH(QByteArray, earlier);
    QFETCH(QString, line);
    QFETCH(QString, problem);
    const bool existed = earlier != "<none>";
    if (existed)
        writeBytes("sort.txt", earlier);
    rlimit old{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    // The limit is for the whole file: 100 earlier bytes give 110, no file gives 10. Ten lines of
    // "слово" take 70 bytes in Windows-1251, so the append breaks off after 10. Only the soft
    // limit is lowered, so that this process can raise it again.
    tight.rlim_cur = (existed ? earlier.size() : 0) + 10;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &tight) == 0);

    TextFileAppender file("sort.txt", cp1251);
    for (int i = 0; i < 10; ++i)
        file.addLine(line);
    // The result is kept and checked later: a failing QVERIFY returns from the function at once,
    // and the limit and the ignored signal would then stay in force for the tests that follow.
    const bool written = file.appendAll();

    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!written);
    QCOMPARE(file.problem(), problem);
    if (existed)
        QCOMPARE(readBytes("sort.txt"), earlier);
    else
        QVERIFY2(!QFileInfo::exists("sort.txt"), "a sort.txt that was not there is left behind");
}

void TestTextFile::failedRollBackIsReported()
{
    const QByteArray earlier(100, 'e');
    writeBytes("sort.txt", earlier);
    // Both steps are final for the process that takes them, hence the child. The limit passed is
    // 110, of which 100 bytes are already used.
    const QString problem = inChild([&] { return limitFileSize(earlier.size() + 10) && failTruncation(); },
        [] {
            TextFileAppender file("sort.txt", cp1251);
            // The line takes 19 bytes with its CR LF, so 10 of them get in before the limit stops
            // the write.
            file.addLine("слово слово слово");
            return file.appendAll() ? QString("<written>") : file.problem();
        });
    // Two failures are told in one sentence: first why the append stopped, then why its beginning
    // is still in the file.
    QCOMPARE(problem,
        QString("файл стал бы больше, чем разрешено, а начало дописанного убрать из файла не удалось: ошибка "
                "ввода-вывода на диске"));
    QCOMPARE(readBytes("sort.txt").size(), earlier.size() + 10); // what the message says is so
}

void TestTextFile::unknownErrorHasItsCode()
{
    // A code without a text of its own still has to reach the user, so the fallback sentence
    // carries the number.
    QCOMPARE(errorReason(4095), QString("система сообщила об ошибке с кодом 4095, неизвестным программе"));
}

// These tests use no widgets, so a plain QCoreApplication is enough and they run without a
// display.
QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"

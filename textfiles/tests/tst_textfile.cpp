/*
 * Runs the reader and the appender on real files and compares items, bytes on disk and whole
 * Russian messages with what is expected. init() gives each run a fresh working folder, so the
 * relative file names of one run never meet those of another. Tables filled by the _data functions
 * feed the test functions of the same name, row by row. Failures that are hard to get from a disk
 * come from InjectedFaults, from a file size limit or from file modes; where such a change could
 * not be undone, the code runs in a forked child that sends its answer back as text.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "encodingtable.h"
#include "filefaults.h"
#include "filefixtures.h"
#include "textfiles/appender.h"
#include "textfiles/reader.h"
#include "textfiles/reasons_p.h"

using namespace textfiles;

// The data tables hold their values by metatype, so these types have to be known to Qt before they
// can be columns. The macro belongs outside any namespace.
Q_DECLARE_METATYPE(TextFormat)
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Detection::Verdict)
Q_DECLARE_METATYPE(TextEncoding)
Q_DECLARE_METATYPE(FileCall)
Q_DECLARE_METATYPE(FileError::Kind)

namespace {

// Runs what in a child process, after prepare (which says whether it
// worked); returns what it returned. What the child changes about itself
// (limits, privileges, a system call filter) ends with it.
QString inChild(const std::function<bool()> &prepare, const std::function<QString()> &what)
{
    // The answer travels through this pipe. What goes wrong in here is returned as text in angle
    // brackets, so the caller's comparison fails and shows the cause.
    int channel[2];
    if (::pipe(channel) != 0)
        return "<no pipe>";
    const pid_t child = ::fork();
    // From here the child works on its own copy of the test program; nothing it changes in memory
    // is seen by the parent, and only the pipe and the files it touches carry results.
    if (child == 0) {
        ::close(channel[0]);
        // QTest macros would record a failure in the child's copy of the test state, where the
        // parent never sees it. That is why what returns a string for the parent to compare.
        const QByteArray answer = prepare() ? what().toUtf8() : QByteArray("<could not prepare the child>");
        // A short or failed write becomes a non-zero exit status, which the parent turns into
        // "<child failed>". _exit leaves at once: exit handlers, static destructors and unflushed
        // output inherited from the parent are not run a second time.
        const bool sent = ::write(channel[1], answer.constData(), size_t(answer.size())) == answer.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    // The parent has closed its own write end by now. While it held one, read() would wait for
    // more and never report the end, even after the child is gone.
    QByteArray answer;
    char chunk[512];
    // The pipe is emptied before waitpid(): a child whose answer does not fit the pipe's buffer
    // blocks in write() until someone reads, and waiting for it first would block both.
    for (ssize_t n; (n = ::read(channel[0], chunk, sizeof chunk)) > 0;)
        answer.append(chunk, n);
    ::close(channel[0]);
    int status = 0;
    // The order counts: with a failed fork child is -1, and waitpid(-1) would wait for some other
    // child. A child ended by a signal fails at WIFEXITED.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<child failed>";
    // Decoded only when whole, since a Russian letter takes two bytes and may be split between two
    // chunks.
    return QString::fromUtf8(answer);
}

// Runs what as nobody when the test runs as root, so permissions hold for it.
QString unprivileged(const std::function<QString()> &what)
{
    // Permission bits do not stop root, so a test of them as root would see the file opened.
    return inChild(
        [] {
            // Groups first, then the group id, then the user id: once the user id is given up, the
            // process may no longer change the other two. A user who is not root has nothing to
            // give up.
            return ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0);
        },
        what);
}

// Whether unprivileged() can run as nobody: not in a user namespace that maps
// no uid or gid 65534, or that denies setgroups (unshare -r maps root alone).
bool canBecomeNobody()
{
    // Without root unprivileged() changes no ids, so there is nothing that could be denied.
    if (::geteuid() != 0)
        return true;
    // Each line of a map holds the first id inside the namespace, the first id outside and a
    // count. The line "0 1000 1" covers id 0 alone, so nobody is missing; "0 100000 65536" covers
    // 0 to 65535, and nobody is there.
    const auto maps = [](const char *name) {
        QFile map(name);
        if (!map.open(QIODevice::ReadOnly))
            return true; // no user namespaces: every id exists
        // The columns are padded with blanks, which simplified() folds into one each. The empty
        // piece after the last line end gives a single field and is passed over.
        for (const QByteArray &line : map.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // The end of a range is exclusive: from 0 a count of 65535 is the least that takes in
            // 65534. The sums are made in 64 bits, so a range up to the largest 32-bit id does not
            // wrap.
            if (fields.size() == 3 && fields[0].toLongLong() <= 65534
                && 65534 < fields[0].toLongLong() + fields[2].toLongLong())
                return true;
        }
        return false;
    };
    // Where this file cannot be opened, setgroups is taken as allowed. Where it says deny, the
    // first step of unprivileged() would fail even for root.
    QFile setgroups("/proc/self/setgroups");
    const bool groupsDenied = setgroups.open(QIODevice::ReadOnly) && setgroups.readAll().trimmed() == "deny";
    return !groupsDenied && maps("/proc/self/uid_map") && maps("/proc/self/gid_map");
}

// Lets a file grow by at most bytes more than size before writes fail.
bool limitFileSize(qint64 size)
{
    // size is the full length a file may reach, so a caller adds the room it wants to the length
    // the file already has. Beyond it the system sends SIGXFSZ, which ends the process unless it
    // is ignored; ignored, the write fails with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // Both the soft and the hard limit are lowered, and a process without privileges cannot raise
    // the hard one again. Call this in a child, not in the test process itself.
    const rlimit tight{rlim_t(size), rlim_t(size)};
    return ::setrlimit(RLIMIT_FSIZE, &tight) == 0;
}

// The second value says whether the file begins with a BOM.
const TextFormat cp1251{TextEncoding::Windows1251, false};
const TextFormat utf8{TextEncoding::Utf8, false};
const TextFormat utf8Bom{TextEncoding::Utf8, true};
const TextFormat utf16LeBom{TextEncoding::Utf16LE, true};
const TextFormat utf16BeBom{TextEncoding::Utf16BE, true};

// The words in encodedSamples, in the same order: encodings() compares what it reads from each
// sample with this list, so the two must change together.
const QStringList sampleWords{"молоко", "ёлка", "Арбуз", "брр", "мама", "папа", "кот", "черепаха", "йогурт", "радуга"};
// Samples are taken by index in this file: 0 is Windows-1251, 1 is UTF-8, 3 is UTF-16BE without a
// BOM and 4 is KOI8-R. Putting a new row among them in the table would shift these.
const QByteArray sample1251 = encodedSamples[0].bytes;
// The messages are written out here instead of being fetched from the functions in reasons_p.h, so
// a changed wording shows up as a failed test.
const QString notSure = "не узнать наверняка, в какой кодировке файл: ";
const QString damagedUtf8 = notSure + "в нём текст в UTF-8, но с байтами, которых в UTF-8 не бывает";
const QString notText = notSure
    + "ни в одной из кодировок, которые знает программа (Windows-1251, UTF-8, UTF-16, UTF-32, KOI8-R, KOI8-U, "
      "CP866, ISO-8859-5, MacCyrillic), он не читается как текст";

// The bytes this process has read so far, by the kernel's count, which
// includes the few hundred bytes of each look at the count itself.
qint64 bytesRead()
{
    // rchar counts the bytes handed over by read calls, whether they came from the disk or from
    // the cache, so a file written a moment ago is counted in full. Unbuffered, QFile adds no
    // reading ahead of its own to the count.
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    // The text after "rchar: " starts at the eighth character, hence mid(7). The result is -1 if
    // the file cannot be opened or has no such line, and the caller checks for that.
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    return -1;
}

} // namespace

// QTest finds the private slots by name and runs them in the order they are declared. A slot whose
// name ends in _data fills the table for the slot without that ending, which then runs once per
// row.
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
    void encodings_data();
    void encodings();
    void trueCauses_data();
    void trueCauses();
    void encodingsInAppends_data();
    void encodingsInAppends();
    void workIsBoundedOnHugeFiles();
    void newFileModeFollowsUmask_data();
    void newFileModeFollowsUmask();
    void failedAppendThroughALinkLeavesNoFile();
    void readProblems_data();
    void readProblems();
    void appendFormats_data();
    void appendFormats();
    void appendProblemsLeaveFileAsItWas_data();
    void appendProblemsLeaveFileAsItWas();
    void failedAppendIsTakenBack_data();
    void failedAppendIsTakenBack();
    void failedRollBackIsReported();
    void appendIsOnDiskBeforeSuccess_data();
    void appendIsOnDiskBeforeSuccess();
    void failedCallLeavesFileAsItWas_data();
    void failedCallLeavesFileAsItWas();
    void readErrorIsNoEndOfFile_data();
    void readErrorIsNoEndOfFile();
    void unmappableCharacterIsNamedWhole_data();
    void unmappableCharacterIsNamedWhole();
    void unknownErrorHasItsCode();

private:
    // Replacing the object removes the folder before it with all it holds, so what a test leaves
    // behind needs no clean-up of its own.
    std::unique_ptr<QTemporaryDir> dir; // a fresh working folder for each test
};

void TestTextFile::init()
{
    // Runs before each row of a table, not only before each test function. The new folder is made
    // before the old one goes, and under the system's temporary path, so it does not matter that a
    // test may have removed its own working folder.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // The tests use bare names such as in.txt, and the messages name the current folder; both rest
    // on this step.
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
    // The last CR LF ends the third line and does not start a fourth, so three items come out, not
    // four. Text in plain ASCII is reported as Windows-1251 without a BOM.
    QTest::newRow("empty lines are items") << QByteArray("\r\n\r\nx\r\n") << QStringList{"", "", "x"} << cp1251;
    // One short word does not tell its encoding: the sample's words follow.
    QTest::newRow("blanks around trimmed")
        << "  \t" + yozh + " \r\n" + sample1251 << QStringList{"ёж"} + sampleWords << cp1251;
    // Only blanks and tabs are dropped at the edges. QString::trimmed() would take the no-break
    // space, the form feed and the vertical tab as well, and this row would fail.
    QTest::newRow("no-break space, form feed, vertical tab kept")
        << "\xA0" + yozh + "\x0C\r\n\x0B" + yozh + "\r\n" + sample1251
        << QStringList{"\u00A0ёж\f", "\vёж"} + sampleWords << cp1251;
    QTest::newRow("inner blanks, commas, quotes kept")
        << QByteArray("a b, \"c\"\r\n") << QStringList{"a b, \"c\""} << cp1251;
    QTest::newRow("capital and Latin") << QByteArray("\xC0\xF0\xE1\xF3\xE7 ok1\r\n") << QStringList{"Арбуз ok1"}
                                       << cp1251;
    // Windows-1251 has no character for the byte 98; it comes through as U+0098 and reading goes
    // on, with no problem set.
    QTest::newRow("undefined byte read on")
        << "a\x98z\r\n" + sample1251 << QStringList{"a\u0098z"} + sampleWords << cp1251;
    // An empty file opens, yields no item and is no failure.
    QTest::newRow("empty file") << QByteArray() << QStringList{} << cp1251;

    // UTF-8: ёж D1 91 D0 B6.
    QTest::newRow("UTF-8, every line end")
        << QByteArray("\xD0\xBC\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE\r\xD1\x91\xD0\xB6\nx\r\n")
        << QStringList{"молоко", "ёж", "x"} << utf8;
    // The second tab stands before a vertical tab, so it is not at the edge of the line and stays
    // in the item.
    QTest::newRow("UTF-8, blanks trimmed, no-break space kept")
        << QByteArray(" \t\xC2\xA0\xD1\x91\xD0\xB6\t\x0B\r\n") << QStringList{"\u00A0ёж\t\v"} << utf8;
    QTest::newRow("UTF-8 BOM, not part of the first item")
        << QByteArray("\xEF\xBB\xBF\xD1\x91\xD0\xB6\r\nb\r\n") << QStringList{"ёж", "b"} << utf8Bom;
    // The literal is in two parts because a hex escape takes every hex digit that follows: written
    // in one piece, the letters a and b would become part of the last byte.
    QTest::newRow("UTF-8 BOM, ASCII only") << QByteArray("\xEF\xBB\xBF"
                                                         "ab")
                                           << QStringList{"ab"} << utf8Bom;
    // The eleventh line is «ёж» in UTF-8, which Windows-1251 reads as «С‘Р¶».
    QStringList eleven(9, "x");
    eleven.prepend("молоко");
    eleven.append("С‘Р¶");
    QTest::newRow("a first word in Latin letters, then UTF-8")
        << QByteArray("word\r\n\xD1\x91\xD0\xB6\r\n") << QStringList{"word", "ёж"} << utf8;
    // One word and nine lines of x make the ten lines that open() is told of. They settle on
    // Windows-1251, and the eleventh is read in it whatever its bytes would mean elsewhere.
    QTest::newRow("only the lines looked at decide") << moloko + "\r\n" + QByteArray("x\r\n").repeated(9)
            + "\xD1\x91\xD0\xB6\r\n" << eleven << cp1251;

    // In UTF-16 line ends are 16-bit units: U+0D0A is the bytes 0A 0D.
    const QString units = QStringLiteral("\u0D0A\r ёж\t\nx\r\n\u00A0y");
    // One string brings together a lone CR, an LF, a CR LF and an end of file without a line end.
    // A search for line ends byte by byte would also cut the first character, U+0D0A, in half.
    const QStringList unitItems{"\u0D0A", "ёж", "x", "\u00A0y"};
    QTest::newRow("UTF-16LE BOM") << "\xFF\xFE" + utf16(units, false) << unitItems << utf16LeBom;
    QTest::newRow("UTF-16BE BOM") << "\xFE\xFF" + utf16(units, true) << unitItems << utf16BeBom;
    QTest::newRow("UTF-16LE without BOM")
        << utf16(units, false) << unitItems << TextFormat{TextEncoding::Utf16LE, false};
    QTest::newRow("UTF-16BE without BOM")
        << utf16(units, true) << unitItems << TextFormat{TextEncoding::Utf16BE, false};
}

void TestTextFile::readItems()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, items);
    QFETCH(TextFormat, format);
    writeBytes("in.txt", bytes);

    TextFileReader file;
    // Ten is the look-ahead that the rows above are built around.
    QVERIFY(file.open("in.txt", 10));
    QStringList read;
    // readItem() returns nothing both at the end and on a failure, so the loop alone proves
    // little: the empty problem() below shows that the end was reached.
    while (const auto item = file.readItem())
        read << *item;
    QCOMPARE(read, items);
    QCOMPARE(file.problem(), QString());
    QCOMPARE(file.format(), format);
}

void TestTextFile::itemLengthLimit_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("fits");
    const QByteArray emoji("\xF0\x9F\x98\x80"); // U+1F600, four bytes, two UTF-16 units
    // A word of Russian letters, so that the detector can tell the code page.
    const QByteArray moloko("\xEC\xEE\xEB\xEE\xEA\xEE"), letters1000 = moloko.repeated(166) + "\xEC\xE0\xEC\xE0";
    // letters1000 is 166 times six letters and four more, which makes 1000; one byte is one
    // character here, so the next row with a single byte added is the first to be refused.
    QTest::newRow("1000 Windows-1251 letters") << letters1000 << true;
    QTest::newRow("1001 Windows-1251 letters") << letters1000 + "\xEB" << false;
    // The limit is on the word: the blanks and tabs around it are dropped first.
    QTest::newRow("1000 letters between blanks and tabs") << "  \t" + letters1000 + " \t " << true;
    QTest::newRow("1001 letters between blanks") << " " + letters1000 + "\xEB " << false;
    // The line takes 4000 bytes and four more for the blanks and tabs, within the 4256 of
    // maxLineBytes, so the limit on bytes must not refuse what the limit on characters allows.
    QTest::newRow("1000 UTF-8 characters of four bytes between blanks")
        << "  " + QByteArray("\xF0\x9F\x98\x80").repeated(1000) + "\t\t" << true;
    QTest::newRow("1000 UTF-8 letters of two bytes") << QByteArray("\xD0\xB0").repeated(1000) << true;
    QTest::newRow("1001 UTF-8 letters of two bytes") << QByteArray("\xD0\xB0").repeated(1001) << false;
    QTest::newRow("1000 UTF-8 characters of four bytes") << emoji.repeated(1000) << true;
    QTest::newRow("1001 UTF-8 characters of four bytes") << emoji.repeated(1001) << false;
    // The four bytes are the two halves of U+1F600 in UTF-16LE. The length is given because the
    // third byte is NUL, which would otherwise end the literal. 2000 units count as 1000
    // characters.
    QTest::newRow("1000 UTF-16 characters of two units")
        << "\xFF\xFE" + QByteArray("\x3D\xD8\x00\xDE", 4).repeated(1000) << true;
    QTest::newRow("1001 UTF-16 units") << "\xFF\xFE" + QByteArray("a\0", 2).repeated(1001) << false;
}

void TestTextFile::itemLengthLimit()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, fits);
    // The long line is the third; a BOM goes at the start of the file.
    const bool bom = line.startsWith("\xFF\xFE");
    // The two lines in front must be in the encoding of the long one; a row asks for UTF-16LE by
    // starting with its BOM.
    const QByteArray before = bom ? utf16("a\r\nb\r\n", false) : QByteArray("a\r\nb\r\n");
    // In a UTF-16 row the BOM is cut off the long line with sliced(2) and put before the first
    // line, since in the middle of a file it would be a character of the item.
    writeBytes(
        "in.txt", (bom ? "\xFF\xFE" + before + line.sliced(2) : before + line) + (bom ? utf16("\r\n", false) : "\r\n"));

    TextFileReader file;
    QVERIFY(file.open("in.txt", 10));
    QCOMPARE(file.readItem(), QString("a"));
    QCOMPARE(file.readItem(), QString("b"));
    const std::optional<QString> item = file.readItem();
    QCOMPARE(item.has_value(), fits);
    QCOMPARE(file.problem(), fits ? QString() : QString("строка 3 длиннее 1000 знаков"));
    // toUcs4() counts characters, as the limit does. size() of the string would give 2000 for the
    // rows with characters of two UTF-16 units.
    if (fits)
        QCOMPARE(item->toUcs4().size(), 1000);
}

void TestTextFile::hugeFileIsReadOnlyAsFarAsAsked()
{
    // 16 GiB of NUL bytes, sparse: a reader that held a line or the file in
    // memory would run out of it, and one that read it through would time out.
    const qint64 huge = qint64(1) << 34;
    {
        QFile file("in.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a\r\n");
        // Growing the file this way writes no data, so the 16 GiB take up next to no room on a
        // file system with sparse files.
        QVERIFY(file.resize(huge));
    }
    TextFileReader file;
    QVERIFY(file.open("in.txt", 10));
    QCOMPARE(file.readItem(), QString("a"));
    // The second line is an endless run of NUL bytes with no line end. It has to be given up after
    // a few kilobytes, as too long, instead of being searched to its end.
    QCOMPARE(file.readItem(), std::nullopt);
    QCOMPARE(file.problem(), QString("строка 2 длиннее 1000 знаков"));

    {
        QFile words("in.txt");
        QVERIFY(words.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The ten lines take 60 bytes and the NUL bytes follow at once, so the part that is read
        // holds both; the words asked for must still come out.
        words.write(QByteArray("word\r\n").repeated(10));
        QVERIFY(words.resize(huge));
    }
    // The same reader opens a file again after its refusal above, without close() in between; the
    // old problem and position must not stop it.
    QVERIFY(file.open("in.txt", 10));
    for (int i = 0; i < 10; ++i)
        QCOMPARE(file.readItem(), QString("word"));
}

void TestTextFile::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Detection::Verdict>("verdict");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<bool>("capitals");
    for (const EncodedSample &sample : encodedSamples)
        QTest::newRow(sample.name) << sample.bytes << sample.verdict << sample.encoding
                                   << (sample.variant == Variant::Capitals);
    // For a refused row the encoding only picks the message that encodings() expects: anything but
    // UTF-8 means "not readable as text". The literals are split so that a letter from a to f
    // after a hex escape is not read as part of it.
    QTest::newRow("Western European, not told") << QByteArray("caf\xE9\nna\xEFve\nsouffl\xE9\ncr\xE8me\nfa\xE7"
                                                              "ade\nr\xE9sum\xE9\nd\xE9j\xE0\nentr\xE9"
                                                              "e\nfianc\xE9"
                                                              "e\nbr\xFBl\xE9"
                                                              "e\n")
                                                << Detection::Verdict::Refused << TextEncoding::Windows1251 << false;
}

void TestTextFile::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Detection::Verdict, verdict);
    QFETCH(TextEncoding, encoding);
    QFETCH(bool, capitals);
    writeBytes("in.txt", bytes);
    TextFileReader file;
    const bool opened = file.open("in.txt", 10);
    // A refused file has to fail in open() already, not at its first item.
    QCOMPARE(opened, verdict == Detection::Verdict::Known);
    if (!opened) {
        // Said, with what was found; and no item comes out.
        QCOMPARE(file.problem(), encoding == TextEncoding::Utf8 ? damagedUtf8 : notText);
        QCOMPARE(file.readItem(), std::nullopt);
        return;
    }
    // The samples have no BOM, so the encoding was told from the bytes alone.
    QCOMPARE(file.format(), (TextFormat{encoding, false}));
    QStringList read;
    while (const auto item = file.readItem())
        read << *item;
    // A sample in capitals holds the same ten words in upper case. They are joined to change the
    // case of all in one call and split again.
    QCOMPARE(read, capitals ? sampleWords.join(u'\n').toUpper().split(u'\n') : sampleWords);
}

// Files as editors save them, each read right or refused for its true
// cause, and appended to in their own encoding or left byte for byte. The
// row names say what the reader made of them before.
void TestTextFile::trueCauses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("items"); // the ten words read
    QTest::addColumn<TextFormat>("format");
    QTest::addColumn<QString>("problem"); // reading and appending refused for it
    QTest::addColumn<QByteArray>("appended"); // «ёж» in the file's encoding
    // Only a marker for the reader of the table: where a problem is expected, trueCauses() checks
    // that nothing was added and does not look at this value.
    const QByteArray refusedBytes("<refused>");
    // The lengths are given with the bytes because a literal ends at its first NUL; the UTF-32 and
    // UTF-16 rows below would be cut short without them. In this row «я» is DF and «ё» is DE,
    // where Windows-1251 has FF and B8.
    QTest::newRow("MacCyrillic, read as Windows-1251 before")
        << QByteArray("\x88\xED\xE0\xF7\xE5\x0D\x0A\xE8\xE7\xEC\xE5\xED\xE5\xED\xE8\xDF\x0D\x0A\xDD\xEB\xEA\xE0\x0D\x0A"
                      "\xEC\xEE\xDF\x0D\x0A\x9F\xE7\xFB\xEA\x0D\x0A\xE5\xF9\xDE\x0D\x0A\xEE\xE1\xFA\xDE\xEC\x0D\x0A\x82"
                      "\xF1\xDE\x0D\x0A\xEF\xF3\xF1\xF2\xFC\x0D\x0A\xE4\xE0\xE6\xE5\x0D\x0A",
               65)
        << QStringList{"Иначе", "изменения", "Ёлка", "моя", "Язык", "ещё", "объём", "Всё", "пусть", "даже"}
        << TextFormat{TextEncoding::MacCyrillic, false} << QString() << QByteArray("\xDE\xE6\x0D\x0A", 4);
    // The two code pages have their cases crossed: where Windows-1251 keeps its small letters,
    // KOI8-R keeps its capitals. ED E5 is «не» in the one and «МЕ» in the other, and both are
    // plausible letters, so the choice cannot rest on the letters alone being Russian.
    QTest::newRow("Windows-1251 words of two small letters, read as KOI8-R capitals before")
        << QByteArray("\xED\xE5\x0A\xED\xE5\x0A\xED\xE5\x0A\xED\xE5\x0A\xED\xE5\x0A\xED\xE5\x0A\xEC\xF1\x0A\xEC\xF1\x0A"
                      "\xEC\xF1\x0A\xEC\xF1\x0A",
               30)
        << QStringList{"не", "не", "не", "не", "не", "не", "мс", "мс", "мс", "мс"}
        << TextFormat{TextEncoding::Windows1251, false} << QString() << QByteArray("\xB8\xE6\x0D\x0A", 4);
    // The mirror of the row above, with the same words: CE C5 is «не» in KOI8-R and «ОЕ» in
    // Windows-1251. The two rows together keep a change from favouring one of the code pages.
    QTest::newRow("KOI8-R words of two small letters, read as Windows-1251 capitals before")
        << QByteArray("\xCE\xC5\x0A\xCE\xC5\x0A\xCE\xC5\x0A\xCE\xC5\x0A\xCE\xC5\x0A\xCE\xC5\x0A\xCD\xD3\x0A\xCD\xD3\x0A"
                      "\xCD\xD3\x0A\xCD\xD3\x0A",
               30)
        << QStringList{"не", "не", "не", "не", "не", "не", "мс", "мс", "мс", "мс"}
        << TextFormat{TextEncoding::Koi8R, false} << QString() << QByteArray("\xA3\xD6\x0D\x0A", 4);
    // The opening guillemet is the byte 8B, which is the capital «Л» in MacCyrillic, and it stands
    // right where a capital would, before a word in small letters.
    QTest::newRow("Windows-1251 with single guillemets, read as MacCyrillic before")
        << QByteArray("\x50\x6F\x65\x64\x69\x74\x0A\x31\x2E\x35\x2E\x34\x0A\x2C\x0A\x8B\xE8\xEC\xFF\x0A\xED\xE5\x0A\xF3"
                      "\xF1\xF2\xE0\xED\xEE\xE2\xEB\xE5\xED\xEE\x9B\x0A\x8B\xEC\xE5\xED\xE5\xE4\xE6\xE5\xF0\x0A\xEE\xEA"
                      "\xEE\xED\x0A\xED\xE5\x0A\xF1\xEE\xEE\xF2\xE2\xE5\xF2\xF1\xF2\xE2\xF3\xE5\xF2\x0A",
               68)
        << QStringList{"Poedit", "1.5.4", ",", "‹имя", "не", "установлено›", "‹менеджер", "окон", "не", "соответствует"}
        << TextFormat{TextEncoding::Windows1251, false} << QString() << QByteArray("\xB8\xE6\x0D\x0A", 4);
    // The letters from «а» to «ю» have the same bytes in both code pages, and there is no «я» or
    // «ё» here, so the byte 80 before a word is all that tells them apart.
    QTest::newRow("MacCyrillic with a capital А, read as Windows-1251 «Ђ» before")
        << QByteArray(
               "\xEF\xEE\xEB\xF3\xF7\xE8\xF2\xFC\x0A\x53\x49\x44\x0A\xE3\xF0\xF3\xEF\xEF\xFB\x0A\x80\xE4\xEC\xE8"
               "\xED\xE8\xF1\xF2\xF0\xE0\xF2\xEE\xF0\xFB\x0A\x28\xEA\xEE\xE4\x0A\xEE\xF8\xE8\xE1\xEA\xE8\x3A\x0A"
               "\xED\xE5\x0A\xF3\xE4\xE0\xEB\xEE\xF1\xFC\x0A\xEF\xEE\xEB\xF3\xF7\xE8\xF2\xFC\x0A\x53\x49\x44\x0A",
               72)
        << QStringList{"получить", "SID", "группы", "Администраторы", "(код", "ошибки:", "не", "удалось", "получить",
               "SID"}
        << TextFormat{TextEncoding::MacCyrillic, false} << QString() << QByteArray("\xDE\xE6\x0D\x0A", 4);
    QTest::newRow("MacCyrillic with a word «У», read as Windows-1251 «“» before")
        << QByteArray("\xE8\x0A\xE2\x0A\xED\xE5\x0A\xED\xE5\x0A\xEA\xE0\xEA\x0A\xE8\xEB\xE8\x0A\xED\xE5\x0A\x93\x0A\xE2"
                      "\xE0\xF1\x0A\xED\xE5\x0A",
               30)
        << QStringList{"и", "в", "не", "не", "как", "или", "не", "У", "вас", "не"}
        << TextFormat{TextEncoding::MacCyrillic, false} << QString() << QByteArray("\xDE\xE6\x0D\x0A", 4);
    // Taken in twos, these 20 bytes make UTF-16BE units such as DA0A, a first half of a surrogate
    // pair with no second half after it. That must count against UTF-16, not make the file a
    // damaged one.
    QTest::newRow("ISO-8859-5 one-letter words, refused as UTF-16BE before")
        << QByteArray("\xDA\x0A\xDA\x0A\xD8\x0A\xDA\x0A\xDA\x0A\xD8\x0A\xDA\x0A\xDA\x0A\xD8\x0A\xD2\x0A", 20)
        << QStringList{"к", "к", "и", "к", "к", "и", "к", "к", "и", "в"} << TextFormat{TextEncoding::Iso88595, false}
        << QString() << QByteArray("\xF1\xD6\x0D\x0A", 4);
    // The BOM of UTF-32LE, FF FE 00 00, begins with that of UTF-16LE, FF FE, so the longer one has
    // to be looked for first. The line end appended takes eight bytes, four for each of CR and LF.
    QTest::newRow("UTF-32LE with BOM, read as UTF-16LE before")
        << QByteArray(
               "\xFF\xFE\x00\x00\x18\x04\x00\x00\x3D\x04\x00\x00\x30\x04\x00\x00\x47\x04\x00\x00\x35\x04\x00\x00\x0D"
               "\x00\x00\x00\x0A\x00\x00\x00\x38\x04\x00\x00\x37\x04\x00\x00\x3C\x04\x00\x00\x35\x04\x00\x00\x3D\x04"
               "\x00\x00\x35\x04\x00\x00\x3D\x04\x00\x00\x38\x04\x00\x00\x4F\x04\x00\x00\x0D\x00\x00\x00\x0A\x00\x00"
               "\x00\x01\x04\x00\x00\x3B\x04\x00\x00\x3A\x04\x00\x00\x30\x04\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x00"
               "\x3C\x04\x00\x00\x3E\x04\x00\x00\x4F\x04\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x00\x2F\x04\x00\x00\x37"
               "\x04\x00\x00\x4B\x04\x00\x00\x3A\x04\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x00\x35\x04\x00\x00\x49\x04"
               "\x00\x00\x51\x04\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x00\x3E\x04\x00\x00\x31\x04\x00\x00\x4A\x04\x00"
               "\x00\x51\x04\x00\x00\x3C\x04\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x00\x12\x04\x00\x00\x41\x04\x00\x00"
               "\x51\x04\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x00\x3F\x04\x00\x00\x43\x04\x00\x00\x41\x04\x00\x00\x42"
               "\x04\x00\x00\x4C\x04\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x00\x34\x04\x00\x00\x30\x04\x00\x00\x36\x04"
               "\x00\x00\x35\x04\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x00",
               264)
        << QStringList{"Иначе", "изменения", "Ёлка", "моя", "Язык", "ещё", "объём", "Всё", "пусть", "даже"}
        << TextFormat{TextEncoding::Utf32LE, true} << QString()
        << QByteArray("\x51\x04\x00\x00\x36\x04\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x00", 16);
    QTest::newRow("UTF-32BE with BOM, refused before")
        << QByteArray(
               "\x00\x00\xFE\xFF\x00\x00\x04\x18\x00\x00\x04\x3D\x00\x00\x04\x30\x00\x00\x04\x47\x00\x00\x04\x35\x00"
               "\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x04\x38\x00\x00\x04\x37\x00\x00\x04\x3C\x00\x00\x04\x35\x00\x00"
               "\x04\x3D\x00\x00\x04\x35\x00\x00\x04\x3D\x00\x00\x04\x38\x00\x00\x04\x4F\x00\x00\x00\x0D\x00\x00\x00"
               "\x0A\x00\x00\x04\x01\x00\x00\x04\x3B\x00\x00\x04\x3A\x00\x00\x04\x30\x00\x00\x00\x0D\x00\x00\x00\x0A"
               "\x00\x00\x04\x3C\x00\x00\x04\x3E\x00\x00\x04\x4F\x00\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x04\x2F\x00"
               "\x00\x04\x37\x00\x00\x04\x4B\x00\x00\x04\x3A\x00\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x04\x35\x00\x00"
               "\x04\x49\x00\x00\x04\x51\x00\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x04\x3E\x00\x00\x04\x31\x00\x00\x04"
               "\x4A\x00\x00\x04\x51\x00\x00\x04\x3C\x00\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x04\x12\x00\x00\x04\x41"
               "\x00\x00\x04\x51\x00\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x04\x3F\x00\x00\x04\x43\x00\x00\x04\x41\x00"
               "\x00\x04\x42\x00\x00\x04\x4C\x00\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x04\x34\x00\x00\x04\x30\x00\x00"
               "\x04\x36\x00\x00\x04\x35\x00\x00\x00\x0D\x00\x00\x00\x0A",
               264)
        << QStringList{"Иначе", "изменения", "Ёлка", "моя", "Язык", "ещё", "объём", "Всё", "пусть", "даже"}
        << TextFormat{TextEncoding::Utf32BE, true} << QString()
        << QByteArray("\x00\x00\x04\x51\x00\x00\x04\x36\x00\x00\x00\x0D\x00\x00\x00\x0A", 16);
    // Each of these words is also a well-formed UTF-8 sequence of three bytes: E2 A8 AF is «тип»
    // in CP866 and a single character, U+2A2F, in UTF-8. Being valid UTF-8 is therefore not enough
    // to be taken as UTF-8.
    QTest::newRow("CP866 that is valid UTF-8, read as UTF-8 before") << QByteArray(
        "\xE2\xA8\xAF\x0D\x0A\xE1\xAE\xAD\x0D\x0A\xE0\xA0\xA4\x0D\x0A\xE2\xAE\xAA\x0D\x0A\xE2\xA8\xE0\x0D\x0A\xE0\xAE"
        "\xE2\x0D\x0A\xE1\xAE\xE0\x0D\x0A\xE2\xAE\xE0\x0D\x0A\xE1\xAE\xAA\x0D\x0A\xE0\xAE\xAC\x0D\x0A",
        50) << QStringList{"тип", "сон", "рад", "ток", "тир", "рот", "сор", "тор", "сок", "ром"}
                                                                     << TextFormat{TextEncoding::Cp866, false}
                                                                     << QString() << QByteArray("\xF1\xA6\x0D\x0A", 4);
    QTest::newRow("CP866 words of 1-2 letters, refused before")
        << QByteArray("\xA2\x0D\x0A\xAD\xA0\x0D\x0A\xA8\x0D\x0A\xAE\xE2\x0D\x0A\xA4\xAE\x0D\x0A\xAD\xA5\x0D\x0A\xA8\xA7"
                      "\x0D\x0A\xAF\xAE\x0D\x0A\xA7\xA0\x0D\x0A\xE1\x0D\x0A",
               37)
        << QStringList{"в", "на", "и", "от", "до", "не", "из", "по", "за", "с"}
        << TextFormat{TextEncoding::Cp866, false} << QString() << QByteArray("\xF1\xA6\x0D\x0A", 4);
    // CP866 and MacCyrillic have the capitals from «А» to «Я» at the same bytes, 80 to 9F. Here F0
    // alone decides: it is «Ё» in CP866 and a small «р» in MacCyrillic.
    QTest::newRow("CP866 capitals with «ЕЁ», read as MacCyrillic «Ер» before")
        << QByteArray("\x97\x92\x8E\x81\x9B\x0A\x8E\x92\x82\x9F\x87\x80\x92\x9C\x0A\x85\xF0\x0A\x8E\x92\x0A\x91\x8B\x8E"
                      "\x92\x80\x2E\x0A\x82\x9B\x8F\x8E\x8B\x8D\x88\x92\x85\x0A\x97\x92\x8E\x81\x9B\x0A\x82\x8A\x8B\x9E"
                      "\x97\x88\x92\x9C\x0A\x8F\x8E\x84\x8F\x88\x91\x8A\x93\x2C\x0A\x85\x91\x8B\x88\x0A",
               68)
        << QStringList{"ЧТОБЫ", "ОТВЯЗАТЬ", "ЕЁ", "ОТ", "СЛОТА.", "ВЫПОЛНИТЕ", "ЧТОБЫ", "ВКЛЮЧИТЬ", "ПОДПИСКУ,", "ЕСЛИ"}
        << TextFormat{TextEncoding::Cp866, false} << QString() << QByteArray("\xF1\xA6\x0D\x0A", 4);
    // The ten words are those of the CP866 row of short words, so the same thin evidence has to
    // lead to two different code pages.
    QTest::newRow("KOI8-R words of 1-2 letters")
        << QByteArray("\xD7\x0D\x0A\xCE\xC1\x0D\x0A\xC9\x0D\x0A\xCF\xD4\x0D\x0A\xC4\xCF\x0D\x0A\xCE\xC5\x0D\x0A\xC9\xDA"
                      "\x0D\x0A\xD0\xCF\x0D\x0A\xDA\xC1\x0D\x0A\xD3\x0D\x0A",
               37)
        << QStringList{"в", "на", "и", "от", "до", "не", "из", "по", "за", "с"}
        << TextFormat{TextEncoding::Koi8R, false} << QString() << QByteArray("\xA3\xD6\x0D\x0A", 4);
    QTest::newRow("Windows-1251, ten one-letter words, refused before")
        << QByteArray("\xE0\x0D\x0A\xE8\x0D\x0A\xE2\x0D\x0A\xF1\x0D\x0A\xEE\x0D\x0A\xF3\x0D\x0A\xEA\x0D\x0A\xFF\x0D\x0A"
                      "\xE6\x0D\x0A\xE1\x0D\x0A",
               30)
        << QStringList{"а", "и", "в", "с", "о", "у", "к", "я", "ж", "б"} << cp1251 << QString()
        << QByteArray("\xB8\xE6\x0D\x0A", 4);
    // A single capital per line gives no mix of cases and no neighbouring letters to judge by.
    QTest::newRow("Windows-1251, ten capital letters, refused before")
        << QByteArray("\xC0\x0D\x0A\xC1\x0D\x0A\xC2\x0D\x0A\xC3\x0D\x0A\xC4\x0D\x0A\xC5\x0D\x0A\xC6\x0D\x0A\xC7\x0D\x0A"
                      "\xC8\x0D\x0A\xCA\x0D\x0A",
               30)
        << QStringList{"А", "Б", "В", "Г", "Д", "Е", "Ж", "З", "И", "К"} << cp1251 << QString()
        << QByteArray("\xB8\xE6\x0D\x0A", 4);
    QTest::newRow("Windows-1251, digits and Latin, refused before")
        << QByteArray("\x78\x38\x36\x2C\x0D\x0A\x32\x2D\xE9\x2C\x0D\x0A\x31\x30\x2D\xE3\xEE\x2C\x0D\x0A\x4D\x50\x33\x2C"
                      "\x0D\x0A\x31\xD1\x2C\x0D\x0A\xD2\x2D\x33\x34\x2C\x0D\x0A\xB9\x35\x2C\x0D\x0A\xC3\xCE\xD1\xD2\x2D"
                      "\x32\x2C\x0D\x0A\xC8\xCB\x2D\x32\x2C\x0D\x0A\x35\x0D\x0A",
               62)
        << QStringList{"x86,", "2-й,", "10-го,", "MP3,", "1С,", "Т-34,", "№5,", "ГОСТ-2,", "ИЛ-2,", "5"} << cp1251
        << QString() << QByteArray("\xB8\xE6\x0D\x0A", 4);
    // The first line is exactly maxItemLength characters long, so it must be looked at in full to
    // tell the encoding and then come out as a whole item, not be refused as too long.
    QTest::newRow("Windows-1251, a first line of 1000 letters, refused before")
        << QByteArray(
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0"
               "\x0D\x0A\xED\xE0\x0D\x0A\xE8\x0D\x0A\xEE\xF2\x0D\x0A\xE4\xEE\x0D\x0A\xED\xE5\x0D\x0A\xE8\xE7\x0D\x0A"
               "\xEF\xEE\x0D\x0A\xE7\xE0\x0D\x0A\xF1\x0D\x0A",
               1036)
        << QStringList{"ааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааа"
                       "ааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааа"
                       "ааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааа"
                       "ааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааа"
                       "ааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааа"
                       "ааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааа"
                       "ааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааа"
                       "ааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааа"
                       "ааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааа"
                       "ааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааааа"
                       "аааааааааааааааааааааааааааааааааааааааааааааааааа",
               "на", "и", "от", "до", "не", "из", "по", "за", "с"}
        << cp1251 << QString() << QByteArray("\xB8\xE6\x0D\x0A", 4);
    // Read as Windows-1251 alone, the UTF-8 word would come out as pairs of wrong letters with no
    // error, since these bytes all have a meaning there. Such a file is refused, and the append
    // leaves it alone.
    QTest::newRow("Windows-1251 with a UTF-8 word, read as garbage before")
        << QByteArray("\xE2\x0D\x0A\xED\xE0\x0D\x0A\xE8\x0D\x0A\xEE\xF2\x0D\x0A\xD1\x81\xD0\xBE\xD0\xB1\xD0\xB0\xD0\xBA"
                      "\xD0\xB0\x0D\x0A\xED\xE5\x0D\x0A\xE8\xE7\x0D\x0A\xEF\xEE\x0D\x0A\xE7\xE0\x0D\x0A\xF1\x0D\x0A",
               47)
        << QStringList() << cp1251 << notSure + "в нём текст в Windows-1251 вперемешку со словами в UTF-8"
        << refusedBytes;
    QTest::newRow("Windows-1251 with «up» in UTF-8, read as «В«upВ»» before")
        << QByteArray("\xE2\xEB\xE5\xE2\xEE\x3B\x0A\xAB\x72\x69\x67\x68\x74\xBB\x0A\x97\x0A\xE2\xEF\xF0\xE0\xE2\xEE\x3B"
                      "\x0A\xC2\xAB\x75\x70\xC2\xBB\x0A\x97\x0A\xE2\xE2\xE5\xF0\xF5\x3B\x0A\xAB\x64\x6F\x77\x6E\xBB\x0A"
                      "\x97\x0A\xE2\xED\xE8\xE7\x29\x2E\x0A",
               57)
        << QStringList() << cp1251 << notSure + "в нём текст в Windows-1251 вперемешку со словами в UTF-8"
        << refusedBytes;
    // C2 BB here is the letter «В» and a closing guillemet, yet the same two bytes are one
    // guillemet in the UTF-8 of the row above. Such a pair by itself must not make the file a
    // mixed one.
    QTest::newRow("Windows-1251 with «В», which is » in UTF-8")
        << QByteArray("\xAB\xC2\xE8\xF2\xE0\xEC\xE8\xED\x0A\xC2\xBB\x2C\x0A\xE0\x0A\xF2\xE0\xEA\xE6\xE5\x0A\xAB\xE3\xF0"
                      "\xF3\xEF\xEF\xE0\x0A\xC2\xBB\x0A\xE8\x0A\xEA\xEB\xE0\xF1\xF1\x0A\xC2\xBB\x2C\x0A\xED\xE0\xEF\xF0"
                      "\xE8\xEC\xE5\xF0\x2E\x0A",
               54)
        << QStringList{"«Витамин", "В»,", "а", "также", "«группа", "В»", "и", "класс", "В»,", "например."} << cp1251
        << QString() << QByteArray("\xB8\xE6\x0D\x0A", 4);
    // In a refused row the format is not compared; only the message and the untouched bytes are.
    QTest::newRow("UTF-8 with a Windows-1251 word") << QByteArray(
        "\xD0\x98\xD0\xBD\xD0\xB0\xD1\x87\xD0\xB5\x0D\x0A\xD0\xB8\xD0\xB7\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB5\xD0\xBD\xD0"
        "\xB8\xD1\x8F\x0D\x0A\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0\x0D\x0A\xD0\xBC\xD0\xBE\xD1\x8F\x0D\x0A\xF1\xEE\xE1\xE0"
        "\xEA\xE0\x0D\x0A\xD0\xB5\xD1\x89\xD1\x91\x0D\x0A\xD0\xBE\xD0\xB1\xD1\x8A\xD1\x91\xD0\xBC\x0D\x0A\xD0\x92\xD1"
        "\x81\xD1\x91\x0D\x0A\xD0\xBF\xD1\x83\xD1\x81\xD1\x82\xD1\x8C\x0D\x0A\xD0\xB4\xD0\xB0\xD0\xB6\xD0\xB5\x0D\x0A",
        108) << QStringList() << utf8 << damagedUtf8 << refusedBytes;
    // The unit D83D at the start of the second line is the first half of a pair, and 043E, an
    // ordinary letter, comes after it. The BOM settles the encoding, so the message speaks of
    // damage and not of doubt.
    QTest::newRow("UTF-16LE BOM, a lone surrogate, no message before")
        << QByteArray("\xFF\xFE\x30\x04\x0D\x00\x0A\x00\x3D\xD8\x3E\x04\x42\x04\x0D\x00\x0A\x00\x38\x04\x0D\x00\x0A\x00"
                      "\x3E\x04\x42\x04\x0D\x00\x0A\x00\x34\x04\x3E\x04\x0D\x00\x0A\x00\x3D\x04\x35\x04\x0D\x00\x0A\x00"
                      "\x38\x04\x37\x04\x0D\x00\x0A\x00\x3F\x04\x3E\x04\x0D\x00\x0A\x00\x37\x04\x30\x04\x0D\x00\x0A\x00"
                      "\x41\x04\x0D\x00\x0A\x00",
               78)
        << QStringList() << utf16LeBom
        << "файл повреждён: в нём текст в UTF-16LE, но с половиной знака без второй половины (одиночный суррогат)"
        << refusedBytes;
    // After the BOM and whole units one byte, 78, is left over. Anything appended behind it would
    // begin in the middle of a unit, and the new lines would be read one byte off.
    QTest::newRow("UTF-16LE BOM, an odd trailing byte, appended out of step before")
        << QByteArray("\xFF\xFE\x32\x04\x0D\x00\x0A\x00\x3D\x04\x30\x04\x0D\x00\x0A\x00\x38\x04\x0D\x00\x0A\x00\x3E\x04"
                      "\x42\x04\x0D\x00\x0A\x00\x34\x04\x3E\x04\x0D\x00\x0A\x00\x3D\x04\x35\x04\x0D\x00\x0A\x00\x38\x04"
                      "\x37\x04\x0D\x00\x0A\x00\x3F\x04\x3E\x04\x0D\x00\x0A\x00\x37\x04\x30\x04\x0D\x00\x0A\x00\x41\x04"
                      "\x0D\x00\x0A\x00\x78",
               77)
        << QStringList() << utf16LeBom
        << "файл повреждён: в нём текст в UTF-16LE, но в конце лишний байт: знаки в нём по два байта" << refusedBytes;
    // 151 bytes are 37 whole units of four and three bytes more: the last line feed has lost its
    // final byte.
    QTest::newRow("UTF-32BE BOM, the last character cut")
        << QByteArray("\x00\x00\xFE\xFF\x00\x00\x04\x32\x00\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x04\x3D\x00\x00\x04\x30"
                      "\x00\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x04\x38\x00\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x04\x3E"
                      "\x00\x00\x04\x42\x00\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x04\x34\x00\x00\x04\x3E\x00\x00\x00\x0D"
                      "\x00\x00\x00\x0A\x00\x00\x04\x3D\x00\x00\x04\x35\x00\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x04\x38"
                      "\x00\x00\x04\x37\x00\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x04\x3F\x00\x00\x04\x3E\x00\x00\x00\x0D"
                      "\x00\x00\x00\x0A\x00\x00\x04\x37\x00\x00\x04\x30\x00\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x04\x41"
                      "\x00\x00\x00\x0D\x00\x00\x00",
               151)
        << QStringList() << TextFormat{TextEncoding::Utf32BE, true}
        << "файл повреждён: в нём текст в UTF-32BE, но последний знак обрезан: знаки в нём по четыре байта"
        << refusedBytes;
}

void TestTextFile::trueCauses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, items);
    QFETCH(TextFormat, format);
    QFETCH(QString, problem);
    QFETCH(QByteArray, appended);
    writeBytes("in.txt", bytes);
    TextFileReader reader;
    // The expected result of open() follows from the problem column: an empty text means the file
    // is read.
    QCOMPARE(reader.open("in.txt", 10), problem.isEmpty());
    QCOMPARE(reader.problem(), problem);
    if (problem.isEmpty()) {
        QCOMPARE(reader.format(), format);
        QStringList read;
        while (const auto item = reader.readItem())
            read << *item;
        QCOMPARE(read, items);
    }

    // The same bytes under a second name go to the appender. Reader and appender have to agree on
    // each row, with the same encoding or the same message.
    writeBytes("sort.txt", bytes);
    // UTF-8 is the format for a file that does not say what it is in; in these rows the encoding
    // found in the file has to win over it.
    TextFileAppender file("sort.txt", utf8);
    file.addLine("ёж");
    QCOMPARE(file.appendAll(), problem.isEmpty());
    QCOMPARE(file.problem(), problem);
    QCOMPARE(readBytes("sort.txt"), bytes + (problem.isEmpty() ? appended : QByteArray()));
}

void TestTextFile::encodingsInAppends_data()
{
    QTest::addColumn<QByteArray>("earlier");
    QTest::addColumn<QByteArray>("appended"); // «ёж» and an empty line; "<refused>": nothing
    QTest::addColumn<QString>("problem");
    const QByteArray refused("<refused>"), inUtf8("\xD1\x91\xD0\xB6\r\n\r\n");
    // The expected bytes for each encoding a known sample may be in. An encoding without an entry
    // gives an empty value, which would then be expected as the addition, so a new encoding in
    // encodedSamples needs one here too.
    const QHash<TextEncoding, QByteArray> yozh{{TextEncoding::Windows1251, "\xB8\xE6\r\n\r\n"},
        {TextEncoding::Utf8, inUtf8}, {TextEncoding::Utf16LE, utf16("ёж\r\n\r\n", false)},
        {TextEncoding::Utf16BE, utf16("ёж\r\n\r\n", true)}, {TextEncoding::Koi8R, "\xA3\xD6\r\n\r\n"},
        {TextEncoding::Cp866, "\xF1\xA6\r\n\r\n"}, {TextEncoding::Iso88595, "\xF1\xD6\r\n\r\n"}};
    // A refused sample is expected to be UTF-8 with foreign bytes, and the file to stay as it was.
    for (const EncodedSample &sample : encodedSamples)
        QTest::newRow(sample.name) << sample.bytes
                                   << (sample.verdict == Detection::Verdict::Known ? yozh[sample.encoding] : refused)
                                   << (sample.verdict == Detection::Verdict::Known ? QString() : damagedUtf8);
    // Files larger than two samples of 64 KiB: their first and last 64 KiB
    // are looked at, and a UTF-8 sequence cut at either edge is no fault.
    const QByteArray emoji("\xF0\x9F\x98\x80");
    // 65532 letters and the four bytes of the character make 65536, so the first sample ends just
    // behind it.
    QTest::newRow("4-byte character ending at 64 KiB") << QByteArray(65532, 'a') + emoji + QByteArray(70000, 'b')
            + "\r\n" << inUtf8 << QString();
    // With one letter more, three bytes of the character fall into the first 64 KiB and the fourth
    // lies behind them. The file is longer than both samples together, so the middle is not looked
    // at.
    QTest::newRow("4-byte character across 64 KiB") << QByteArray(65533, 'a') + emoji + QByteArray(70000, 'b') + "\r\n"
                                                    << inUtf8 << QString();
    // The file has 165536 bytes, so its last 64 KiB start at offset 100000, one byte into the
    // character that starts at 99999. The two bytes left of it at the edge must not count as
    // damage.
    QTest::newRow("a character across the start of the last 64 KiB") << QByteArray(99999, 'a') + "\xE2\x80\xA6"
            + QByteArray(65532, 'b') + "\r\n" << inUtf8 << QString();
    // The first sample is plain ASCII and says nothing; only the end shows that the file is in
    // UTF-8.
    QTest::newRow("ASCII start, UTF-8 end") << QByteArray(200000, 'a') + "\r\n\xD1\x91\r\n" << inUtf8 << QString();
    // A word or two in capitals, or a short one: Windows-1251, which no other
    // encoding reads clearly better.
    QTest::newRow("a short Windows-1251 word")
        << QByteArray("\xFE\xEB\xE0\r\n") << yozh[TextEncoding::Windows1251] << QString();
    QTest::newRow("two Windows-1251 words in capitals")
        << QByteArray("\xC4\xCE\xCC\r\n\xCA\xCE\xD2\r\n") << yozh[TextEncoding::Windows1251] << QString();
    // A BOM names UTF-8, and the bytes after it must be UTF-8 as well.
    QTest::newRow("UTF-8 BOM, then a byte UTF-8 never has") << QByteArray("\xEF\xBB\xBF\xFF") << refused << damagedUtf8;
    // The file ends inside a character, and its last 64 KiB start inside one.
    QTest::newRow("large UTF-8 file whose last character is cut off")
        << QByteArray("\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE\n").repeated(90910).first(1000000) << refused
        << damagedUtf8;
    // The 70000 letters between the two parts are more than 64 KiB, so the last sample holds
    // nothing of the Windows-1251 text: each end is clear by itself, and only comparing them shows
    // the mixture.
    QTest::newRow("Windows-1251 start, UTF-8 end") << sample1251.repeated(1000) + QByteArray(70000, 'a') + "\r\n"
            + encodedSamples[1].bytes << refused << notSure + "его начало в Windows-1251, а конец в UTF-8";
}

void TestTextFile::encodingsInAppends()
{
    QFETCH(QByteArray, earlier);
    QFETCH(QByteArray, appended);
    QFETCH(QString, problem);
    writeBytes("sort.txt", earlier);
    // UTF-16LE with a BOM is the format for a new file. If it were used for one of these earlier
    // files, the added bytes would differ from the expected ones in every row that is not
    // UTF-16LE.
    TextFileAppender file("sort.txt", {TextEncoding::Utf16LE, true});
    file.addLine("ёж");
    // An empty line must be written as well, as a line end of its own.
    file.addLine("");
    QCOMPARE(file.appendAll(), problem.isEmpty());
    QCOMPARE(file.problem(), problem);
    QCOMPARE(readBytes("sort.txt"), earlier + (problem.isEmpty() ? appended : QByteArray()));
}

void TestTextFile::workIsBoundedOnHugeFiles()
{
    // Ten lines to read, then 10 MB: the reader reads one chunk.
    QByteArray huge = sample1251 + QByteArray(98, 'x').append("\r\n").repeated(100'000);
    writeBytes("in.txt", huge);
    // The count is taken after the file is written and just before the reader starts, so only the
    // reader's work lies between the two looks.
    qint64 before = bytesRead();
    QVERIFY(before >= 0);
    {
        // The reader has a scope of its own, so whatever it does up to its destruction is part of
        // the count.
        TextFileReader file;
        QVERIFY(file.open("in.txt", 10));
        for (int i = 0; i < 10; ++i)
            QCOMPARE(file.readItem(), sampleWords[i]);
    }
    // One chunk of 16 KiB, with 1 KiB to spare for reading the count itself.
    QCOMPARE_LE(bytesRead() - before, 16 * 1024 + 1024);

    // 10 MB of UTF-8 words to append to: the first and last 64 KiB are read,
    // and the last byte once more to see whether the last line is ended.
    huge = encodedSamples[1].bytes.repeated(90'000);
    writeBytes("sort.txt", huge);
    before = bytesRead();
    TextFileAppender file("sort.txt");
    file.addLine("ёж");
    QVERIFY2(file.appendAll(), qPrintable(file.problem()));
    // Twice 64 KiB, one byte for the last line end, and again 1 KiB for the count. A search
    // through the whole file would read 10 MB and fail here.
    QCOMPARE_LE(bytesRead() - before, 2 * 64 * 1024 + 1 + 1024);
    // This reads the whole file, so it has to come after the count is checked.
    QCOMPARE(readBytes("sort.txt"), huge + "\xD1\x91\xD0\xB6\r\n");
}

void TestTextFile::newFileModeFollowsUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    // The expected modes are 0666 without the bits of the mask: 0666 without 022 is 0644, and
    // without 077 it is 0600.
    QTest::newRow("022") << 022 << 0644;
    QTest::newRow("002") << 002 << 0664;
    QTest::newRow("077") << 077 << 0600;
}

void TestTextFile::newFileModeFollowsUmask()
{
    QFETCH(int, mask);
    QFETCH(int, mode);
    // The mask belongs to the whole process, so it is set only around the append and put back
    // before the first check: a failed QVERIFY leaves the function at once and would pass the mask
    // on to later tests.
    const mode_t old = ::umask(mode_t(mask));
    TextFileAppender file("sort.txt");
    file.addLine("ёж");
    const bool written = file.appendAll();
    ::umask(old);
    QVERIFY(written);
    struct stat info {
    };
    QCOMPARE(::stat("sort.txt", &info), 0);
    // st_mode also holds the type of the file; the mask 07777 leaves the permission bits and the
    // three special ones.
    QCOMPARE(int(info.st_mode & 07777), mode);
}

void TestTextFile::failedAppendThroughALinkLeavesNoFile()
{
    // sort.txt links to a file not made yet: the append makes it, then
    // fails on a word Windows-1251 cannot hold, and takes the file back.
    QVERIFY(QFile::link("target.txt", "sort.txt"));
    TextFileAppender file("sort.txt");
    file.addLine("中文");
    QVERIFY(!file.appendAll());
    // The file made through the link has to go, while the link, which was there before, has to
    // stay.
    QVERIFY(!QFileInfo::exists("target.txt"));
    QVERIFY(QFileInfo("sort.txt").isSymLink());
    QVERIFY(QFile::remove("sort.txt"));
}

void TestTextFile::readProblems_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("target"); // of a link
    QTest::addColumn<int>("mode"); // a file of this mode, read by an ordinary user; 0: none
    QTest::addColumn<QString>("reason");
    const QString notRegular = "это не обычный файл, а канал, сокет или устройство";
    // The folder goes on a line of its own, so that a wrap at one of its
    // slashes cannot pass for the end of it.
    QTest::newRow("missing") << Place::Nothing << QString() << 0 << "файл не найден в папке\n%1";
    QTest::newRow("a link to nothing") << Place::Link << "nowhere.txt" << 0 << "это ссылка, которая никуда не ведёт";
    QTest::newRow("working folder removed")
        << Place::RemovedWorkingFolder << QString() << 0 << "папки, в которой работает программа, больше нет";
    QTest::newRow("folder") << Place::Folder << QString() << 0 << "это папка, а не файл";
    // Opening a pipe for reading normally waits until someone opens it for writing. No one does
    // here, so a reader that waited would hang the test.
    QTest::newRow("pipe without writer") << Place::Pipe << QString() << 0 << notRegular;
    QTest::newRow("socket") << Place::Socket << QString() << 0 << notRegular;
    // /dev/zero never ends, so the kind of the file behind the link has to be found out before any
    // item is read.
    QTest::newRow("link to a device") << Place::Link << "/dev/zero" << 0 << notRegular;
    // Mode 0200 allows the owner to write and no one to read.
    QTest::newRow("no read permission") << Place::Nothing << QString() << 0200 << "нет прав на чтение файла";
}

void TestTextFile::readProblems()
{
    QFETCH(Place, place);
    QFETCH(QString, target);
    QFETCH(int, mode);
    QFETCH(QString, reason);
    // Rows with a mode need permissions to hold. Where root cannot become nobody they are skipped,
    // as root would open the file and the row would fail for the wrong reason.
    if (mode != 0 && !canBecomeNobody())
        QSKIP("no unprivileged user to read as in this user namespace");
    QVERIFY(makePlace(place, "in.txt", target));
    if (mode != 0) {
        writeBytes("in.txt", "a\r\n");
        QCOMPARE(::chmod("in.txt", mode_t(mode)), 0);
        QCOMPARE(::chmod(".", 0755), 0); // let the unprivileged child in
    }
    // The result is returned as text so that the same function serves in this process and in a
    // child, where only text comes back.
    const auto open = [] {
        TextFileReader file;
        return file.open("in.txt", 10) ? QString("<opened>") : file.problem();
    };
    // arg() is used only where there is a place for it, since Qt prints a warning for a text
    // without one.
    QCOMPARE(mode != 0 ? unprivileged(open) : open(), reason.contains("%1") ? reason.arg(QDir::currentPath()) : reason);
}

void TestTextFile::appendFormats_data()
{
    QTest::addColumn<QByteArray>("earlier"); // "<none>": no file yet
    QTest::addColumn<TextFormat>("newFile");
    QTest::addColumn<QByteArray>("appended"); // «ёж» and an empty line
    const QByteArray none("<none>");
    const QByteArray in1251("\xB8\xE6\r\n\r\n"), inUtf8("\xD1\x91\xD0\xB6\r\n\r\n");
    // The length of 28 keeps the final NUL in the array. These bytes are no text in Russian and do
    // not end in a line end: they must stay as they are, and a line end goes in before the new
    // lines.
    const QByteArray earlierKept("earlier\nno final line end \xFF\x00", 28);
    QTest::newRow("new, Windows-1251") << none << cp1251 << in1251;
    QTest::newRow("new, UTF-8") << none << utf8 << inUtf8;
    QTest::newRow("new, UTF-8 BOM") << none << utf8Bom << "\xEF\xBB\xBF" + inUtf8;
    QTest::newRow("new, UTF-16LE BOM") << none << utf16LeBom << "\xFF\xFE" + utf16("ёж\r\n\r\n", false);
    QTest::newRow("new, UTF-16BE BOM") << none << utf16BeBom << "\xFE\xFF" + utf16("ёж\r\n\r\n", true);
    // An empty file is written like one that does not exist yet, BOM included.
    QTest::newRow("empty file gets the BOM") << QByteArray() << utf8Bom << "\xEF\xBB\xBF" + inUtf8;
    // ASCII says nothing of the encoding, so the format for new files is used; its BOM is left out
    // because it would land in the middle of the file.
    QTest::newRow("ASCII file counts as new, no BOM inside") << QByteArray("x\n") << utf8Bom << inUtf8;
    // UTF-16 after 8-bit lines could be read by nothing: such a file takes
    // UTF-8, which its ASCII already is.
    QTest::newRow("ASCII file never takes UTF-16") << QByteArray("\r\n\r\n") << utf16LeBom << inUtf8;
    QTest::newRow("ASCII file never takes UTF-16BE") << QByteArray("x\r\n") << utf16BeBom << inUtf8;
    QTest::newRow("Windows-1251 file, earlier bytes kept") << sample1251 + earlierKept << utf8Bom << "\r\n" + in1251;
    // A last line without a line end is ended first, in the file's encoding.
    QTest::newRow("no final line end, Windows-1251") << sample1251.chopped(2) << utf8 << "\r\n" + in1251;
    QTest::newRow("no final line end, UTF-8") << QByteArray("\xD1\x91") << cp1251 << "\r\n" + inUtf8;
    // A lone CR ends a line for the appender as it does for the reader, so no second line end is
    // added.
    QTest::newRow("no final line end, lone CR is an end") << QByteArray("\xD1\x91\r") << cp1251 << inUtf8;
    QTest::newRow("no final line end, UTF-16LE BOM")
        << "\xFF\xFE" + utf16("ёж", false) << cp1251 << utf16("\r\nёж\r\n\r\n", false);
    // In UTF-16 the CR LF at the end of the sample takes four bytes, so four are chopped off to
    // leave the last line open; the 8-bit samples lose two.
    QTest::newRow("no final line end, UTF-16BE without BOM")
        << encodedSamples[3].bytes.chopped(4) << cp1251 << utf16("\r\nёж\r\n\r\n", true);
    QTest::newRow("no final line end, KOI8-R")
        << encodedSamples[4].bytes.chopped(2) << cp1251 << QByteArray("\r\n\xA3\xD6\r\n\r\n");
    // Plain ASCII takes the format for new files, Windows-1251 here, and its open last line is
    // still ended first.
    QTest::newRow("no final line end, ASCII") << QByteArray("old") << cp1251 << "\r\n" + in1251;
    QTest::newRow("UTF-8 file") << QByteArray("\xD1\x91\r\n") << cp1251 << inUtf8;
    // The letter takes the bytes at 65535 and 65536, one on each side of the 64 KiB mark, and must
    // be seen whole.
    QTest::newRow("UTF-8 file, a letter across 64 KiB") << QByteArray(65535, 'a') + "\xD1\x91\r\n" << cp1251 << inUtf8;
    QTest::newRow("UTF-8 BOM names it") << QByteArray("\xEF\xBB\xBFx") << cp1251 << "\r\n" + inUtf8;
    // With the BOM alone there is no line yet, so nothing needs ending and no empty line appears
    // at the start.
    QTest::newRow("UTF-8 BOM alone") << QByteArray("\xEF\xBB\xBF") << cp1251 << inUtf8;
    // The file ends in a line feed of two bytes, 00 0A. It has to be recognised as a line end in
    // UTF-16BE, or an extra CR LF would be added.
    QTest::newRow("UTF-16BE BOM names it")
        << QByteArray("\xFE\xFF\x00x\x00\n", 6) << cp1251 << utf16("ёж\r\n\r\n", true);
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
    // On a failure the message of the appender goes to the test log.
    QVERIFY2(file.appendAll(), qPrintable(file.problem()));
    QCOMPARE(readBytes("out.txt"), (existed ? earlier : QByteArray()) + appended);
}

void TestTextFile::appendProblemsLeaveFileAsItWas_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("target"); // of a link
    QTest::addColumn<int>("fileMode"); // a file of this mode; 0: none
    QTest::addColumn<int>("folderMode"); // the working folder's; 0: as it is
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder") << "sort.txt" << Place::Folder << QString() << 0 << 0 << "это папка, а не файл";
    // /dev/full accepts being opened but refuses each write as if the disk were full. Its path is
    // absolute, so the working folder plays no part.
    QTest::newRow("a full device") << "/dev/full" << Place::Nothing << QString() << 0 << 0 << "на диске нет места";
    // fsync says EINVAL on such a device: that is no failure.
    QTest::newRow("a link to a device that takes writes")
        << "sort.txt" << Place::Link << "/dev/null" << 0 << 0 << "<written>";
    // Opening a pipe to write normally waits for a reader. The append has to say what is wrong
    // instead of waiting.
    QTest::newRow("a pipe without reader")
        << "sort.txt" << Place::Pipe << QString() << 0 << 0 << "это не обычный файл, а канал, сокет или устройство";
    QTest::newRow("a socket") << "sort.txt" << Place::Socket << QString() << 0 << 0
                              << "это не обычный файл, а канал, сокет или устройство";
    // A folder mode other than 0 also makes the append run without privileges. The folder itself
    // is open to all here, so only the mode of the file can be the cause.
    QTest::newRow("no write permission") << "sort.txt" << Place::Nothing << QString() << 0444 << 0777
                                         << "нет прав на запись в файл";
    // Writing would be allowed, but appending without knowing the encoding could mix two in one
    // file, so this is refused with a reason of its own.
    QTest::newRow("write only: encoding unknown") << "sort.txt" << Place::Nothing << QString() << 0222 << 0777
                                                  << "нет прав на чтение файла, а без них не узнать его кодировку";
    // The unprivileged child may look into the folder, not create in it.
    QTest::newRow("no file, folder not writable")
        << "sort.txt" << Place::Nothing << QString() << 0 << 0555 << "нет прав на создание файла в папке\n%1";
    // What is missing is the folder the link leads to. The user is told of the link, since the
    // name given does exist.
    QTest::newRow("a link into a missing folder")
        << "sort.txt" << Place::Link << "no-such-folder/sort.txt" << 0 << 0 << "это ссылка, которая никуда не ведёт";
    QTest::newRow("working folder removed") << "sort.txt" << Place::RemovedWorkingFolder << QString() << 0 << 0
                                            << "папки, в которой работает программа, больше нет";
}

void TestTextFile::appendProblemsLeaveFileAsItWas()
{
    QFETCH(QString, name);
    QFETCH(Place, place);
    QFETCH(QString, target);
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    QFETCH(QString, reason);
    const QByteArray earlier("\xB8\xE6\r\n");
    if (folderMode != 0 && !canBecomeNobody())
        QSKIP("no unprivileged user to append as in this user namespace");
    QVERIFY(makePlace(place, name, target));
    if (fileMode != 0) {
        writeBytes(name, earlier);
        // chmod() takes bytes, so the name goes through the encoding Qt uses for file names.
        QCOMPARE(::chmod(QFile::encodeName(name).constData(), mode_t(fileMode)), 0);
    }
    if (folderMode != 0)
        QCOMPARE(::chmod(".", mode_t(folderMode)), 0); // and let the unprivileged child in
    // The lambda refers to local variables; that works in the child too, since fork() copies the
    // memory they are in.
    const auto append = [&] {
        TextFileAppender file(name);
        file.addLine("слово");
        return file.appendAll() ? QString("<written>") : file.problem();
    };
    QCOMPARE(folderMode != 0 ? unprivileged(append) : append(),
        reason.contains("%1") ? reason.arg(QDir::currentPath()) : reason);
    // Two things can be checked afterwards: a file that was there still has its bytes, and where
    // there was none in a closed folder, none has appeared.
    if (fileMode != 0) {
        QCOMPARE(::chmod(QFile::encodeName(name).constData(), 0644), 0); // only root could read 0222 back
        QCOMPARE(readBytes(name), earlier);
    } else if (folderMode != 0) {
        QVERIFY(!QFileInfo::exists(name));
    }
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
    // Ten lines of «слово» take 70 bytes with their line ends, far more than the ten bytes the
    // limit leaves, so part of the append gets through and the rest is refused.
    QTest::newRow("file held lines, size limit") << lines << "слово" << tooBig;
    QTest::newRow("no file before, size limit") << none << "слово" << tooBig;
    // A line the encoding cannot hold stops the append before any write.
    const QString noSuchSign(
        "в слове «中文» есть знак «中», которого нет в кодировке Windows-1251, в которой записан файл");
    QTest::newRow("file held lines, unmappable") << lines << "中文" << noSuchSign;
    QTest::newRow("no file before, unmappable") << none << "中文" << noSuchSign;
    // Beyond U+FFFF a character takes two UTF-16 units: it is named whole.
    QTest::newRow("file held lines, unmappable beyond U+FFFF")
        << lines << "кот\U0001F600"
        << "в слове «кот\U0001F600» есть знак «\U0001F600», которого нет в кодировке Windows-1251, в которой "
           "записан файл";
}

void TestTextFile::failedAppendIsTakenBack()
{
    QFETCH(QByteArray, earlier);
    QFETCH(QString, line);
    QFETCH(QString, problem);
    const bool existed = earlier != "<none>";
    if (existed)
        writeBytes("sort.txt", earlier);
    // The limit holds for the whole test process, so the old one is kept to be put back.
    rlimit old{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    // Without this the signal sent at the limit would end the test program; ignored, it lets the
    // write fail with an error.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    // Only the soft limit is lowered here, and a process may raise that again up to the hard one.
    // Unlike limitFileSize(), this can therefore be done without a child.
    tight.rlim_cur = (existed ? earlier.size() : 0) + 10;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &tight) == 0);

    TextFileAppender file("sort.txt", cp1251);
    for (int i = 0; i < 10; ++i)
        file.addLine(line);
    // The result is kept and checked only after limit and handler are back in place: a failed
    // check leaves the function at once, and the later tests would run with the limit still on.
    const bool written = file.appendAll();

    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!written);
    QCOMPARE(file.problem(), problem);
    // Taking back means two things: a file that was there is cut to its old length, and one made
    // by the append is removed.
    if (existed)
        QCOMPARE(readBytes("sort.txt"), earlier);
    else
        QVERIFY2(!QFileInfo::exists("sort.txt"), "a sort.txt that was not there is left behind");
}

void TestTextFile::failedRollBackIsReported()
{
    const QByteArray earlier(100, 'e');
    writeBytes("sort.txt", earlier);
    // The disk fails while the part written is being cut off.
    const QString problem = inChild([&] { return limitFileSize(earlier.size() + 10); },
        [] {
            InjectedFaults faults;
            faults.fail(InjectedFaults::Call::Truncate, InjectedFaults::Kind::InputOutput);
            TextFileAppender file("sort.txt", cp1251);
            // In Windows-1251 the line is 17 bytes, and line ends come on top, so it is sure to
            // run into the limit after ten.
            file.addLine("слово слово слово");
            return file.appendAll() ? QString("<written>") : file.problem();
        });
    // The message names both failures: first why the append failed, then why its beginning is
    // still in the file.
    QCOMPARE(problem,
        QString("файл стал бы больше, чем разрешено, а начало дописанного убрать из файла не удалось: ошибка "
                "ввода-вывода на диске"));
    // The 100 earlier bytes and the ten that got through are there, as the truncation failed.
    QCOMPARE(readBytes("sort.txt").size(), earlier.size() + 10); // what the message says is so
}

void TestTextFile::appendIsOnDiskBeforeSuccess_data()
{
    QTest::addColumn<QByteArray>("earlier"); // "<none>": no file yet
    QTest::newRow("new file") << QByteArray("<none>");
    QTest::newRow("file held lines") << sample1251;
}

void TestTextFile::appendIsOnDiskBeforeSuccess()
{
    QFETCH(QByteArray, earlier);
    if (earlier != "<none>")
        writeBytes("sort.txt", earlier);
    // No failure is asked for here; the object is used for its record of the calls made.
    InjectedFaults faults;
    TextFileAppender file("sort.txt", cp1251);
    file.addLine("ёж");
    QVERIFY2(file.appendAll(), qPrintable(file.problem()));
    // Flushed once, after the last write and before the file is let go.
    const QList<FileCall> &calls = faults.calls();
    // This comes first because indexOf() gives -1 when there is no flush at all, and the checks of
    // the order below need a real position.
    QCOMPARE(faults.count(FileCall::Flush), 1);
    QCOMPARE_GT(calls.indexOf(FileCall::Flush), calls.lastIndexOf(FileCall::Write));
    // The last close is compared, as there may be more than one. If nothing were closed,
    // lastIndexOf() would give -1 and the check would fail.
    QCOMPARE_LT(calls.indexOf(FileCall::Flush), calls.lastIndexOf(FileCall::Close));
}

void TestTextFile::failedCallLeavesFileAsItWas_data()
{
    QTest::addColumn<QByteArray>("earlier"); // "<none>": no file yet
    QTest::addColumn<FileCall>("call");
    QTest::addColumn<FileError::Kind>("kind");
    QTest::addColumn<QString>("problem");
    const QByteArray none("<none>");
    const QString io("ошибка ввода-вывода на диске");
    // The bytes are written, then the disk cannot keep them.
    QTest::newRow("flush fails, file held lines")
        << sample1251 << FileCall::Flush << FileError::Kind::InputOutput << io;
    // With no file before, the one just made has to be removed, although all its bytes were
    // written.
    QTest::newRow("flush fails, no file before") << none << FileCall::Flush << FileError::Kind::InputOutput << io;
    QTest::newRow("flush finds the disk full")
        << sample1251 << FileCall::Flush << FileError::Kind::DiskFull << "на диске нет места";
    // Closed already: cut back through the name.
    QTest::newRow("close fails") << sample1251 << FileCall::Close << FileError::Kind::InputOutput << io;
    // The earlier bytes must be read before the encoding is known, so this fails before anything
    // is written, and the message says that reading went wrong.
    QTest::newRow("reading the file's encoding fails")
        << sample1251 << FileCall::Read << FileError::Kind::InputOutput << "ошибка чтения: " + io;
}

void TestTextFile::failedCallLeavesFileAsItWas()
{
    QFETCH(QByteArray, earlier);
    QFETCH(FileCall, call);
    QFETCH(FileError::Kind, kind);
    QFETCH(QString, problem);
    const bool existed = earlier != "<none>";
    if (existed)
        writeBytes("sort.txt", earlier);
    // Set up only after the earlier file is written, so the failure meets the appender and not the
    // preparation.
    InjectedFaults faults;
    faults.fail(call, kind);
    TextFileAppender file("sort.txt", cp1251);
    for (int i = 0; i < 10; ++i)
        file.addLine("слово");
    // Even if all bytes had reached the file, a failed flush or close has to make the whole append
    // a failure.
    QVERIFY(!file.appendAll());
    QCOMPARE(file.problem(), problem);
    if (existed)
        QCOMPARE(readBytes("sort.txt"), earlier);
    else
        QVERIFY2(!QFileInfo::exists("sort.txt"), "a sort.txt that was not there is left behind");
}

void TestTextFile::readErrorIsNoEndOfFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("failingRead"); // the first read that fails, counted from 1
    QTest::addColumn<int>("lines");
    // The sample has ten lines, and not one of them can be read.
    QTest::newRow("the first read") << sample1251 << 1 << 10;
    // Five words came in the first read; the second would have said the file ends.
    QTest::newRow("the read after five words") << QByteArray("word\r\n").repeated(5) << 2 << 5;
    // Far beyond the lines that told the encoding.
    QTest::newRow("a read in the middle") << QByteArray("word\r\n").repeated(10'000) << 2 << 10'000;
}

void TestTextFile::readErrorIsNoEndOfFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, failingRead);
    QFETCH(int, lines);
    writeBytes("in.txt", bytes);
    InjectedFaults faults;
    // The third value says which read is the first to fail: with 2, the first chunk comes through
    // and its lines can be handed out.
    faults.fail(FileCall::Read, FileError::Kind::InputOutput, failingRead);
    TextFileReader file;
    // open() has to succeed even in the row where the very first read fails; the error is then
    // reported by readItem().
    QVERIFY2(file.open("in.txt", 10), qPrintable(file.problem()));
    int items = 0;
    while (file.readItem())
        ++items;
    // How many items come before the error depends on the size of a chunk, so the test asks only
    // that some are missing. The message below then tells this from an ordinary end.
    QCOMPARE_LT(items, lines);
    QCOMPARE(file.problem(), QString("ошибка чтения: ошибка ввода-вывода на диске"));
}

void TestTextFile::unmappableCharacterIsNamedWhole_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("shown"); // the word as the message shows it
    QTest::addColumn<QString>("sign");
    // Seven times four letters and two more make 30, the number of UTF-16 units the message shows
    // of a long word.
    const QString emoji("\U0001F600"), letters30 = QString("мама").repeated(7) + "ма";
    QTest::newRow("after letters") << "кот" + emoji << TextEncoding::Windows1251 << "кот" + emoji << emoji;
    QTest::newRow("first") << emoji + "кот" << TextEncoding::Koi8R << emoji + "кот" << emoji;
    QTest::newRow("alone") << emoji << TextEncoding::Cp866 << emoji << emoji;
    // Half a surrogate pair is a sign on its own, not with the letter after it.
    const QString lone = QString(QChar(0xD800)) + "ab";
    QTest::newRow("lone surrogate") << lone << TextEncoding::Windows1251 << lone << QString(QChar(0xD800));
    // Neither character fits the encoding; the message names the first one.
    QTest::newRow("after a character of the BMP it cannot hold")
        << "中" + emoji << TextEncoding::Iso88595 << "中" + emoji << "中";
    // A long word is cut around the character; the cut leaves it whole, and
    // every other character at the edges too.
    QTest::newRow("in a long word") << letters30 + emoji + letters30 << TextEncoding::Windows1251
                                    << "…" + letters30.right(15) + emoji + letters30.left(13) + "…" << emoji;
    // The word has 62 units and the sign starts at 60. The window cannot run past the end, so it
    // starts at 32 and shows 28 letters and the sign, with no dots behind it.
    QTest::newRow("at the end of a long word")
        << letters30 + letters30 + emoji << TextEncoding::Windows1251 << "…" + letters30.right(28) + emoji << emoji;
    // The first sign is the one named, so the window starts at 0, and its 30 units hold 15 whole
    // signs of two units each.
    QTest::newRow("a long word of such characters")
        << emoji.repeated(40) << TextEncoding::Windows1251 << emoji.repeated(15) + "…" << emoji;
    // The letter shifts the signs by one unit, so unit 30 is the second half of one. The window
    // grows to 31 units to keep that sign whole: the letter and 15 signs.
    QTest::newRow("a long word of such characters after a letter")
        << "ж" + emoji.repeated(40) << TextEncoding::Windows1251 << "ж" + emoji.repeated(15) + "…" << emoji;
}

void TestTextFile::unmappableCharacterIsNamedWhole()
{
    QFETCH(QString, word);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, shown);
    QFETCH(QString, sign);
    // The function is called directly, without a file, so that the encoding and the word can be
    // chosen freely.
    QCOMPARE(unmappableWord(word, encoding),
        QString("в слове «%1» есть знак «%2», которого нет в кодировке %3, в которой записан файл")
            .arg(shown, sign, encodingName(encoding)));
}

void TestTextFile::unknownErrorHasItsCode()
{
    // The number has to reach the user, since it is all that is known about such an error.
    QCOMPARE(errorReason({FileError::Kind::Unknown, 4095}),
        QString("система сообщила об ошибке с кодом 4095, неизвестным программе"));
}

// Makes a main() with a core application and no GUI, so the tests run without a display. The moc
// output is included below it because the class with Q_OBJECT is declared in a source file, not in
// a header.
QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"

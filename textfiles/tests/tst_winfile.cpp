#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "textfiles/appender.h"
#include "textfiles/platformfile_p.h"
#include "textfiles/reader.h"
#include "textfiles/reasons_p.h"

#include <windows.h>

#include <memory>

using namespace textfiles;

// The Windows side of the file layer, on the faults Windows itself makes: a
// read-only file, one another program keeps open, a folder where the file
// should be; and Cyrillic names all through.
class TestWinFile : public QObject
{
    Q_OBJECT

public:
    enum class Place { Nothing, ReadOnly, OpenElsewhere, Folder };
    Q_ENUM(Place)

private slots:
    void init();
    void cyrillicFolderRoundTrip();
    void appendProblemsLeaveFileAsItWas_data();
    void appendProblemsLeaveFileAsItWas();
    void readProblems_data();
    void readProblems();
    void readAtLeavesTheReadPosition();
    void identityFollowsTheFile();
    void appendHandleCutsBack();
    void appendsFillASmallDrive();

private:
    std::unique_ptr<QTemporaryDir> folder; // a fresh one for each test
};

namespace {

QByteArray readBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

std::wstring wide(const QString &name)
{
    return QDir::toNativeSeparators(name).toStdWString();
}

} // namespace

void TestWinFile::init()
{
    // Windows removes no folder a program works in.
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    QVERIFY(QDir::setCurrent(folder->path()));
}

// The names reach the system as UTF-16: a folder and a file named in
// Cyrillic are made, appended to and read back.
void TestWinFile::cyrillicFolderRoundTrip()
{
    const QString name = QStringLiteral("Ученики 5 «Б»/слова ёж.txt");
    QVERIFY(QDir().mkdir(QStringLiteral("Ученики 5 «Б»")));
    {
        TextFileAppender file(name);
        file.addLine(QStringLiteral("ёжик"));
        file.addLine(QStringLiteral("щука"));
        QVERIFY2(file.appendAll(), qPrintable(file.problem()));
    }
    QVERIFY(QFile::exists(name));
    TextFileReader reader;
    QVERIFY2(reader.open(name, 10), qPrintable(reader.problem()));
    QCOMPARE(reader.readItem(), std::optional<QString>(QStringLiteral("ёжик")));
    QCOMPARE(reader.readItem(), std::optional<QString>(QStringLiteral("щука")));
    QCOMPARE(reader.readItem(), std::nullopt);
    QCOMPARE(reader.problem(), QString());
}

void TestWinFile::appendProblemsLeaveFileAsItWas_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder") << Place::Folder << "это папка, а не файл";
    QTest::newRow("read-only file") << Place::ReadOnly << "нет прав на запись в файл";
    QTest::newRow("open in another program") << Place::OpenElsewhere << "файл занят";
}

void TestWinFile::appendProblemsLeaveFileAsItWas()
{
    QFETCH(Place, place);
    QFETCH(QString, reason);
    const QString name = QStringLiteral("sort.txt");
    const QByteArray earlier("\xB8\xE6\r\n");
    HANDLE other = INVALID_HANDLE_VALUE;
    const auto cleanUp = qScopeGuard([&] {
        if (other != INVALID_HANDLE_VALUE)
            ::CloseHandle(other);
        ::SetFileAttributesW(wide(name).c_str(), FILE_ATTRIBUTE_NORMAL);
    });
    if (place == Place::Folder) {
        QVERIFY(QDir().mkdir(name));
    } else {
        writeBytes(name, earlier);
        if (place == Place::ReadOnly) {
            QVERIFY(::SetFileAttributesW(wide(name).c_str(), FILE_ATTRIBUTE_READONLY));
            const HANDLE writer = ::CreateFileW(wide(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (writer != INVALID_HANDLE_VALUE) {
                ::CloseHandle(writer);
                QSKIP("this user may write read-only files (Wine run as root)");
            }
        }
        if (place == Place::OpenElsewhere) {
            // As an editor or a spreadsheet keeps it: shared with nobody.
            other = ::CreateFileW(wide(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                FILE_ATTRIBUTE_NORMAL, nullptr);
            QVERIFY(other != INVALID_HANDLE_VALUE);
        }
    }
    TextFileAppender file(name);
    file.addLine(QStringLiteral("слово"));
    QVERIFY(!file.appendAll());
    QCOMPARE(file.problem(), reason);
    if (other != INVALID_HANDLE_VALUE) {
        ::CloseHandle(other);
        other = INVALID_HANDLE_VALUE;
    }
    if (place != Place::Folder)
        QCOMPARE(readBytes(name), earlier);
}

void TestWinFile::readProblems_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<FileError::Kind>("kind");
    QTest::newRow("no file") << Place::Nothing << FileError::Kind::NotFound;
    QTest::newRow("a folder") << Place::Folder << FileError::Kind::IsAFolder;
    QTest::newRow("open in another program") << Place::OpenElsewhere << FileError::Kind::Busy;
}

// What opening for reading says, as the kinds the reasons are worded from.
void TestWinFile::readProblems()
{
    QFETCH(Place, place);
    QFETCH(FileError::Kind, kind);
    const QString name = QStringLiteral("slova.txt");
    HANDLE other = INVALID_HANDLE_VALUE;
    const auto cleanUp = qScopeGuard([&] {
        if (other != INVALID_HANDLE_VALUE)
            ::CloseHandle(other);
    });
    if (place == Place::Folder)
        QVERIFY(QDir().mkdir(name));
    if (place == Place::OpenElsewhere) {
        writeBytes(name, "слово\r\n");
        other = ::CreateFileW(wide(name).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(other != INVALID_HANDLE_VALUE);
    }
    PlatformFile file;
    QCOMPARE(file.openForReading(platformName(name)).kind, kind);
    QVERIFY(!file.isOpen());
}

// A read at an offset (the appender's look at a file's ends) must not move
// where the next plain read goes on from.
void TestWinFile::readAtLeavesTheReadPosition()
{
    writeBytes(QStringLiteral("slova.txt"), "abcdefgh");
    PlatformFile file;
    QVERIFY(!file.openForReading("slova.txt"));
    char into[4] = {};
    qsizetype got = 0;
    QVERIFY(!file.read(into, 3, got));
    QCOMPARE(QByteArray(into, int(got)), QByteArray("abc"));
    QByteArray at;
    QVERIFY(!file.readAt(6, 10, at));
    QCOMPARE(at, QByteArray("gh"));
    QVERIFY(!file.read(into, 3, got));
    QCOMPARE(QByteArray(into, int(got)), QByteArray("def"));
}

// Two names of one file (a hard link) have one identity; another file has
// its own, and a file put in its place under the name is no longer it.
void TestWinFile::identityFollowsTheFile()
{
    writeBytes(QStringLiteral("один.txt"), "1");
    writeBytes(QStringLiteral("другой.txt"), "2");
    QVERIFY(::CreateHardLinkW(
        wide(QStringLiteral("ссылка.txt")).c_str(), wide(QStringLiteral("один.txt")).c_str(), nullptr));
    FileInfo one, link, other;
    QVERIFY(!PlatformFile::inspect(platformName(QStringLiteral("один.txt")), one));
    QVERIFY(!PlatformFile::inspect(platformName(QStringLiteral("ссылка.txt")), link));
    QVERIFY(!PlatformFile::inspect(platformName(QStringLiteral("другой.txt")), other));
    QCOMPARE(one.type, NodeType::Regular);
    QCOMPARE(one.size, 1);
    QVERIFY(one.identity == link.identity);
    QVERIFY(!(one.identity == other.identity));
    QVERIFY(PlatformFile::leadsTo(platformName(QStringLiteral("ссылка.txt")), one.identity));
    QVERIFY(QFile::remove(QStringLiteral("один.txt")));
    QVERIFY(QFile::rename(QStringLiteral("другой.txt"), QStringLiteral("один.txt")));
    QVERIFY(!PlatformFile::leadsTo(platformName(QStringLiteral("один.txt")), one.identity));
    FileInfo folder;
    QVERIFY(!PlatformFile::inspect(".", folder));
    QCOMPARE(folder.type, NodeType::Folder);
}

// The roll-back of a failed append: what was written goes, on the handle
// that may only append as well as through the name.
void TestWinFile::appendHandleCutsBack()
{
    writeBytes(QStringLiteral("sort.txt"), "first\r\n");
    PlatformFile file;
    PlatformFile::AppendOpened opened;
    QVERIFY(!file.openForAppend("sort.txt", opened));
    QVERIFY(!opened.created);
    QVERIFY(opened.readable);
    FileInfo info;
    QVERIFY(!file.inspect(info));
    QVERIFY(!file.write("second\r\n"));
    QVERIFY(!file.flush());
    QCOMPARE(readBytes(QStringLiteral("sort.txt")), QByteArray("first\r\nsecond\r\n"));
    QVERIFY(!file.truncate(info.size));
    QCOMPARE(readBytes(QStringLiteral("sort.txt")), QByteArray("first\r\n"));
    QVERIFY(!file.write("third\r\n")); // at the end again, not where the file was cut
    QVERIFY(!file.close());
    QCOMPARE(readBytes(QStringLiteral("sort.txt")), QByteArray("first\r\nthird\r\n"));
    QVERIFY(!PlatformFile::truncate("sort.txt", info.identity, 5));
    QCOMPARE(readBytes(QStringLiteral("sort.txt")), QByteArray("first"));
    QCOMPARE(PlatformFile::truncate("sort.txt", FileIdentity{1, 2}, 0).kind, FileError::Kind::NotFound);
    QCOMPARE(readBytes(QStringLiteral("sort.txt")), QByteArray("first"));
}

// Appends to sort.txt on a small drive until one finds no room: that one
// says so and takes back what it wrote, so the file holds what the appends
// before it left, byte for byte.
void TestWinFile::appendsFillASmallDrive()
{
    const QString drive = qEnvironmentVariable("TEST_SMALL_DRIVE");
    if (drive.isEmpty())
        QSKIP("no small drive to fill (tests/wine-small-drive.sh mounts one, as root)");
    const QString name = drive + QStringLiteral("/sort.txt");
    writeBytes(name, "\xB8\xE6\r\n");
    QByteArray before = readBytes(name);
    const QString line = QStringLiteral("ёжик щука ") + QString(60, u'ш');
    for (int appends = 0;; ++appends) {
        QVERIFY2(appends < 1000, "the drive did not fill");
        TextFileAppender file(name);
        for (int i = 0; i < 20; ++i)
            file.addLine(line);
        if (!file.appendAll()) {
            QCOMPARE(file.problem(), QStringLiteral("на диске нет места"));
            QVERIFY2(appends > 0, "the first append found no room: nothing was there to keep");
            break;
        }
        const QByteArray after = readBytes(name);
        QVERIFY(after.startsWith(before));
        QVERIFY(after.size() > before.size());
        before = after;
    }
    QCOMPARE(readBytes(name), before);
}

QTEST_GUILESS_MAIN(TestWinFile)
#include "tst_winfile.moc"

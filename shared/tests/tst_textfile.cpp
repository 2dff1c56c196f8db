#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "textfile.h"

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestTextFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readItems_data();
    void readItems();
    void readProblems();
    void appendCreatesAndKeepsEarlierContent();
    void appendProblemsLeaveFileAsItWas_data();
    void appendProblemsLeaveFileAsItWas();
    void failedAppendIsTakenBack();

private:
    std::unique_ptr<QTemporaryDir> dir; // a fresh working folder for each test
};

void TestTextFile::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QVERIFY(QDir::setCurrent(dir->path()));
}

void TestTextFile::readItems_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("items");
    // Windows-1251: молоко E C EE EB EE EA EE, ёж B8 E6, Арбуз C0 F0 E1 F3 E7.
    const QByteArray moloko("\xEC\xEE\xEB\xEE\xEA\xEE");
    const QByteArray yozh("\xB8\xE6");
    QTest::newRow("CR LF") << moloko + "\r\n" + yozh + "\r\n" << QStringList{"молоко", "ёж"};
    QTest::newRow("LF alone") << moloko + "\n" + yozh + "\n" << QStringList{"молоко", "ёж"};
    QTest::newRow("no final line end") << moloko + "\r\n" + yozh << QStringList{"молоко", "ёж"};
    QTest::newRow("lone CR ends a line") << moloko + "\r" + yozh + "\r" << QStringList{"молоко", "ёж"};
    QTest::newRow("empty lines are items") << QByteArray("\r\n\r\nx\r\n") << QStringList{"", "", "x"};
    QTest::newRow("blanks around trimmed") << "  \t" + yozh + " \r\n" << QStringList{"ёж"};
    QTest::newRow("inner blanks, commas, quotes kept") << QByteArray("a b, \"c\"\r\n") << QStringList{"a b, \"c\""};
    QTest::newRow("capital and Latin") << QByteArray("\xC0\xF0\xE1\xF3\xE7 ok1\r\n") << QStringList{"Арбуз ok1"};
    QTest::newRow("undefined byte read on") << QByteArray("a\x98z\r\nb\r\n") << QStringList{"a\u0098z", "b"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
}

void TestTextFile::readItems()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, items);
    writeBytes("in.txt", bytes);

    TextFileReader file;
    QVERIFY(file.open("in.txt"));
    QStringList read;
    while (const auto item = file.readItem())
        read << *item;
    QCOMPARE(read, items);
    QCOMPARE(file.problem(), QString());
    for (const QString &item : read)
        QVERIFY(!item.contains(u'\r') && !item.contains(u'\n'));
}

void TestTextFile::readProblems()
{
    TextFileReader file;
    QVERIFY(!file.open("missing.txt"));
    QCOMPARE(file.problem(), QString("файл не найден в папке %1").arg(QDir::currentPath()));

    QVERIFY(QDir().mkdir("folder.txt"));
    QVERIFY(!file.open("folder.txt"));
    QCOMPARE(file.problem(), QString("это папка, а не файл"));

    if (::geteuid() != 0) { // root reads anything
        writeBytes("locked.txt", "a\r\n");
        QVERIFY(QFile::setPermissions("locked.txt", QFileDevice::WriteOwner));
        QVERIFY(!file.open("locked.txt"));
        QCOMPARE(file.problem(), QString("нет прав на чтение файла"));
    }
}

void TestTextFile::appendCreatesAndKeepsEarlierContent()
{
    TextFileAppender file;
    QVERIFY(file.open("out.txt"));
    file.writeLine("ёж");
    file.writeLine("");
    QVERIFY(file.close());
    QCOMPARE(readBytes("out.txt"), QByteArray("\xB8\xE6\r\n\r\n"));

    const QByteArray earlier("earlier\nno final line end \xFF\x00", 24);
    writeBytes("out.txt", earlier);
    QVERIFY(file.open("out.txt"));
    file.writeLine("Арбуз");
    QVERIFY(file.close());
    QCOMPARE(readBytes("out.txt"), earlier + "\xC0\xF0\xE1\xF3\xE7\r\n");
}

void TestTextFile::appendProblemsLeaveFileAsItWas_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder") << "sort.txt"
                              << "это папка, а не файл";
    QTest::newRow("a full device") << "/dev/full"
                                   << "на диске нет места";
}

void TestTextFile::appendProblemsLeaveFileAsItWas()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    if (name == "sort.txt")
        QVERIFY(QDir().mkdir(name));

    TextFileAppender file;
    QVERIFY(file.open(name));
    file.writeLine("слово");
    QVERIFY(!file.close());
    QCOMPARE(file.problem(), reason);
}

void TestTextFile::failedAppendIsTakenBack()
{
    // A file size limit lets the first bytes of the append through and
    // refuses the rest: what did get through must be taken back.
    const QByteArray earlier(100, 'e');
    writeBytes("sort.txt", earlier);
    rlimit old{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    tight.rlim_cur = 110;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &tight) == 0);

    TextFileAppender file;
    QVERIFY(file.open("sort.txt"));
    for (int i = 0; i < 10; ++i)
        file.writeLine("слово");
    const bool written = file.close();

    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!written);
    QVERIFY2(file.problem().startsWith("ошибка ввода-вывода"), qPrintable(file.problem()));
    QCOMPARE(readBytes("sort.txt"), earlier);
}

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "announcements.h"
#include "testsupport.h"
#include "wordwindow.h"

using namespace desktop;
using vowelsort::WordWindow;

// What each button of the word window tells a screen reader it did; where a
// problem is reported instead, the message box speaks and nothing else does.
class TestAnnounce : public QObject
{
    Q_OBJECT

private slots:
    void eachButtonTellsItsOutcome();
};

void TestAnnounce::eachButtonTellsItsOutcome()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(dir.path()));
    QStringList reports;
    WordWindow window([&reports](QWidget *, const QString &text) { reports << text; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(pressByKeyboard(window, "startButton"), QString()); // no slova.txt yet
    QCOMPARE(reports.size(), 1);
    // Nothing read: the sort appends ten empty lines, and says so.
    QCOMPARE(pressByKeyboard(window, "sortButton"),
        QStringLiteral("Слова ещё не прочитаны: в sort.txt дописано 10 пустых строк."));
    QVERIFY(QFile::remove(QStringLiteral("sort.txt")));

    QVERIFY(QFile::copy(QStringLiteral(WORDS_FILE), QStringLiteral("slova.txt")));
    QCOMPARE(pressByKeyboard(window, "startButton"),
        QStringLiteral("Прочитано 10 слов; больше всего гласных в слове «черепаха»: 4."));
    QCOMPARE(pressByKeyboard(window, "sortButton"),
        QStringLiteral("Отсортировано: первое слово — «брр», последнее — «черепаха»; слова дописаны в sort.txt."));

    // sort.txt cannot be written: the problem is reported, nothing announced.
    QVERIFY(QFile::remove(QStringLiteral("sort.txt")));
    QVERIFY(QDir().mkdir(QStringLiteral("sort.txt")));
    QCOMPARE(pressByKeyboard(window, "sortButton"), QString());
    QCOMPARE(reports.size(), 2);
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
}

QTEST_MAIN(TestAnnounce)
#include "tst_vowelsort_announce.moc"

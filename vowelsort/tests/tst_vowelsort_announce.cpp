#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "announcements.h"
#include "form1.h"
#include "testsupport.h"

// The libraries' names, as the code under test uses them.
using namespace desktop;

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
    Form1 form([&reports](QWidget *, const QString &text) { reports << text; });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(pressByKeyboard(form, "Command1"), QString()); // no slova.txt yet
    QCOMPARE(reports.size(), 1);

    QVERIFY(QFile::copy(QStringLiteral(WORDS_FILE), QStringLiteral("slova.txt")));
    QCOMPARE(pressByKeyboard(form, "Command1"), QStringLiteral("Прочитано 10 слов, гласные подсчитаны."));
    QCOMPARE(pressByKeyboard(form, "Command3"), QStringLiteral("Слова отсортированы и дописаны в sort.txt."));

    // sort.txt cannot be written: the problem is reported, nothing announced.
    QVERIFY(QFile::remove(QStringLiteral("sort.txt")));
    QVERIFY(QDir().mkdir(QStringLiteral("sort.txt")));
    QCOMPARE(pressByKeyboard(form, "Command3"), QString());
    QCOMPARE(reports.size(), 2);
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
}

QTEST_MAIN(TestAnnounce)
#include "tst_vowelsort_announce.moc"

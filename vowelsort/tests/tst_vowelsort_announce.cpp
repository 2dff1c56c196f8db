#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "announcements.h"
#include "form1.h"
#include "testsupport.h"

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

    control<QPushButton>(form, "Command1")->setFocus();
    QTest::keyClick(control<QPushButton>(form, "Command1"), Qt::Key_Space); // no slova.txt yet
    QCOMPARE(reports.size(), 1);
    QCOMPARE(announced(&form), QString());

    QVERIFY(QFile::copy(QStringLiteral(WORDS_FILE), QStringLiteral("slova.txt")));
    QTest::keyClick(control<QPushButton>(form, "Command1"), Qt::Key_Space);
    QCOMPARE(announced(&form), QStringLiteral("Прочитано 10 слов, гласные подсчитаны."));
    QCOMPARE(QApplication::focusWidget(), control<QPushButton>(form, "Command1"));

    forgetAnnouncement(&form);
    control<QPushButton>(form, "Command3")->setFocus();
    QTest::keyClick(control<QPushButton>(form, "Command3"), Qt::Key_Space);
    QCOMPARE(announced(&form), QStringLiteral("Слова отсортированы и дописаны в sort.txt."));
    QCOMPARE(QApplication::focusWidget(), control<QPushButton>(form, "Command3"));

    // sort.txt cannot be written: the problem is reported, nothing announced.
    forgetAnnouncement(&form);
    QVERIFY(QFile::remove(QStringLiteral("sort.txt")));
    QVERIFY(QDir().mkdir(QStringLiteral("sort.txt")));
    QTest::keyClick(control<QPushButton>(form, "Command3"), Qt::Key_Space);
    QCOMPARE(reports.size(), 2);
    QCOMPARE(announced(&form), QString());
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
}

QTEST_MAIN(TestAnnounce)
#include "tst_vowelsort_announce.moc"

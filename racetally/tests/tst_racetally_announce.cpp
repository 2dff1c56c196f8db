/*
 * Checks the sentence the race window announces after a run and after a reset, with times supplied
 * by the test and buttons pressed from the keyboard.
 */
#include <QPushButton>
#include <QTest>

#include "announcements.h"
#include "fixedtimes.h"
#include "racewindow.h"
#include "testsupport.h"

// What each button of the race window tells a screen reader it did.
class TestAnnounce : public QObject
{
    Q_OBJECT

private slots:
    void eachButtonTellsItsOutcome_data();
    void eachButtonTellsItsOutcome();
};

void TestAnnounce::eachButtonTellsItsOutcome_data()
{
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QString>("outcome");
    // The three times of 95 fail and the seven of 65 pass, hence 7 out of 10.
    QTest::newRow("some passed") << QList<int>{65, 95, 65, 95, 65, 65, 95, 65, 65, 65}
                                 << "Результаты записаны: зачёт — 7 из 10.";
    QTest::newRow("none passed") << QList<int>(10, 95) << "Результаты записаны: зачёт — 0 из 10.";
    QTest::newRow("all passed") << QList<int>(10, 65) << "Результаты записаны: зачёт — 10 из 10.";
}

void TestAnnounce::eachButtonTellsItsOutcome()
{
    QFETCH(QList<int>, times);
    QFETCH(QString, outcome);
    racetally::RaceWindow window(timesSource(times));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Opening the window must announce nothing by itself, otherwise a message from the start could
    // be taken for the outcome of a button.
    QCOMPARE(announced(&window), QString());

    QCOMPARE(pressByKeyboard(window, "startButton"), outcome);
    QCOMPARE(pressByKeyboard(window, "resetButton"), QStringLiteral("Все поля очищены."));
}

QTEST_MAIN(TestAnnounce)
#include "tst_racetally_announce.moc"

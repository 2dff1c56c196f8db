#include <QTest>

#include <cmath>

#include "racerun.h"

class TestRaceRun : public QObject
{
    Q_OBJECT

private slots:
    void drawTime_data();
    void drawTime();
    void runnerLine();
};

void TestRaceRun::drawTime_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("seconds");
    QTest::newRow("zero") << 0.0 << 60;
    QTest::newRow("inside the first share") << 0.9 / 41 << 60;
    QTest::newRow("inside the second share") << 1.5 / 41 << 61;
    QTest::newRow("half") << 0.5 << 80;
    QTest::newRow("inside the last share") << 40.5 / 41 << 100;
    QTest::newRow("just under 1") << std::nextafter(1.0, 0.0) << 100;
}

void TestRaceRun::drawTime()
{
    QFETCH(double, fraction);
    QFETCH(int, seconds);
    QCOMPARE(::drawTime(fraction), seconds);
}

void TestRaceRun::runnerLine()
{
    QCOMPARE(::runnerLine("Анфилатова", " 73"), QString("Анфилатова -  73 с"));
    QCOMPARE(::runnerLine("Савкин", " 100"), QString("Савкин -  100 с"));
}

QTEST_MAIN(TestRaceRun)
#include "tst_racerun.moc"

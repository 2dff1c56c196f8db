#include <QTest>

#include <cmath>
#include <map>

#include "racerun.h"
#include "random.h"

class TestRaceRun : public QObject
{
    Q_OBJECT

private slots:
    void drawTime_data();
    void drawTime();
    void drawsCoverEveryTimeEvenly();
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

void TestRaceRun::drawsCoverEveryTimeEvenly()
{
    // The generator's sequence is fixed, so this is exact and repeatable:
    // 41 * 10,000 draws must hit each time 60..100 close to 10,000 times.
    constexpr int perValue = 10000;
    constexpr double twoTo53 = 9007199254740992.0, twoTo26 = 67108864.0;
    std::map<int, int> hits;
    int usingLowBits = 0;
    for (int n = 0; n < 41 * perValue; ++n) {
        const double f = randomFraction();
        // A whole multiple of 2^-53, with the low 26 of its 53 bits as random
        // as the rest: almost never all zero.
        const double steps = f * twoTo53;
        QCOMPARE(steps, std::floor(steps));
        if (std::fmod(steps, twoTo26) != 0)
            ++usingLowBits;
        ++hits[::drawTime(f)];
    }
    QVERIFY2(usingLowBits > 41 * perValue - 10, qPrintable(QString("%1 draws use all 53 bits").arg(usingLowBits)));
    QCOMPARE(int(hits.size()), 41);
    QCOMPARE(hits.begin()->first, 60);
    QCOMPARE(hits.rbegin()->first, 100);
    for (const auto &[value, count] : hits)
        QVERIFY2(std::abs(count - perValue) < 400, qPrintable(QString("%1 came %2 times").arg(value).arg(count)));
}

QTEST_GUILESS_MAIN(TestRaceRun)
#include "tst_racerun.moc"

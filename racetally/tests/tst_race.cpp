/*
 * Tests the race functions without a window. Hand-made fraction sources show which draw goes to
 * which runner, and data rows probe the edges of drawTime, passed, countPasses and resultLine. The
 * random generator is checked in two ways: for an even spread over many draws, and for a fixed
 * first race, which main prints in a child process started with --first-race.
 */
#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <cstring>
#include <iostream>
#include <map>

#include "fixedtimes.h"
#include "numbers/numbertext.h"
#include "race.h"
#include "random.h"

using namespace racetally;

namespace {

// A source that hands out these fractions in order and counts what it gave.
FractionSource fractionsFrom(const QList<double> &fractions, int &taken)
{
    // The list is copied into the source, but the counter is the caller's own variable and must
    // outlive the source. It goes up with each draw, so the test can read how many were taken.
    return [fractions, &taken] { return fractions.at(taken++); };
}

QList<int> secondsOf(const RaceResults &results)
{
    QList<int> seconds;
    for (const RunnerResult &result : results)
        seconds << result.seconds;
    return seconds;
}

} // namespace

// Several slots bear the name of the function they test and hide it inside the class, so the calls
// there are written with racetally:: in front.
class TestRace : public QObject
{
    Q_OBJECT

private slots:
    void drawTime_data();
    void drawTime();
    void drawsCoverEveryTimeEvenly();
    void drawRace_data();
    void drawRace();
    void firstRaceIsFixed();
    void passed_data();
    void passed();
    void countPasses_data();
    void countPasses();
    void resultLine_data();
    void resultLine();
};

void TestRace::drawTime_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("seconds");
    QTest::newRow("zero") << 0.0 << 60;
    // Times 41 this is about 0.9, which floors to 0 and gives 60; 1.5 / 41 floors to 1 and gives
    // 61.
    QTest::newRow("inside the first share") << 0.9 / 41 << 60;
    QTest::newRow("inside the second share") << 1.5 / 41 << 61;
    // 0.5 * 41 is 20.5, floored to 20: the middle time is 80.
    QTest::newRow("half") << 0.5 << 80;
    QTest::newRow("inside the last share") << 40.5 / 41 << 100;
    QTest::newRow("just under 1") << std::nextafter(1.0, 0.0) << 100;
}

void TestRace::drawTime()
{
    QFETCH(double, fraction);
    QFETCH(int, seconds);
    QCOMPARE(racetally::drawTime(fraction), seconds);
}

void TestRace::drawsCoverEveryTimeEvenly()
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
        // Multiplying by a power of two is exact in a double, so a fraction off the 2^-53 grid
        // would show up as a value that is not whole.
        QCOMPARE(steps, std::floor(steps));
        if (std::fmod(steps, twoTo26) != 0)
            ++usingLowBits;
        ++hits[racetally::drawTime(f)];
    }
    // A draw has its low 26 bits all zero once in about 67 million, so ten among 410,000 would
    // mean that those bits are not being filled.
    QVERIFY2(usingLowBits > 41 * perValue - 10, qPrintable(QString("%1 draws use all 53 bits").arg(usingLowBits)));
    // With 41 different times, the lowest 60 and the highest 100, no value between them can be
    // missing.
    QCOMPARE(int(hits.size()), 41);
    QCOMPARE(hits.begin()->first, 60);
    QCOMPARE(hits.rbegin()->first, 100);
    // The count of one time has a standard deviation of about 99, so 400 leaves room for roughly
    // four of them.
    for (const auto &[value, count] : hits)
        QVERIFY2(std::abs(count - perValue) < 400, qPrintable(QString("%1 came %2 times").arg(value).arg(count)));
}

void TestRace::drawRace_data()
{
    QTest::addColumn<QList<double>>("fractions"); // one more than a race takes
    QTest::addColumn<QList<int>>("seconds");
    const double underOne = std::nextafter(1.0, 0.0);
    // 0.1 * 41 is 4.1 and gives 64, 0.9 * 41 is 36.9 and gives 96. The eleventh fraction, 0.95,
    // must stay unused.
    QTest::newRow("each fraction to its runner") << QList<double>{0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9,
        0.95} << QList<int>{60, 64, 68, 72, 76, 80, 84, 88, 92, 96};
    QTest::newRow("fractions just under 1 give 100, not 101") << QList<double>(11, underOne) << QList<int>(10, 100);
}

void TestRace::drawRace()
{
    QFETCH(QList<double>, fractions);
    QFETCH(QList<int>, seconds);
    int taken = 0;
    const RaceResults results = racetally::drawRace(fractionsFrom(fractions, taken));
    QCOMPARE(taken, runnerCount); // one draw a runner, and no more
    QCOMPARE(secondsOf(results), seconds);
    QStringList surnames;
    for (const RunnerResult &result : results)
        surnames << result.surname;
    QCOMPARE(surnames,
        QStringList({"Анфилатова", "Дымова", "Зайцевский", "Лопухова", "Мишуева", "Носырев", "Облакова", "Пестов",
            "Ручейкова", "Савкин"}));
}

// Compares the output of two separate child processes with firstRaceTimes, since this process may
// have moved its own generator on in an earlier test.
void TestRace::firstRaceIsFixed()
{
    // The first race of a process, twice, each in a fresh process.
    QStringList expected;
    for (int seconds : firstRaceTimes)
        expected << QString::number(seconds);
    for (int start = 1; start <= 2; ++start) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--first-race"});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        // The child writes the times with single blanks between them and no line break at the end,
        // so the whole output can be compared.
        QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()), expected.join(u' '));
    }
}

void TestRace::passed_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("passes");
    QTest::newRow("fastest") << 60 << true;
    QTest::newRow("79") << 79 << true;
    QTest::newRow("exactly 80") << 80 << true;
    QTest::newRow("81") << 81 << false;
    QTest::newRow("slowest") << 100 << false;
}

void TestRace::passed()
{
    QFETCH(int, seconds);
    QFETCH(bool, passes);
    // Any surname would do, as only the seconds decide.
    QCOMPARE(racetally::passed({"Дымова", seconds}), passes);
}

void TestRace::countPasses_data()
{
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QString>("countText"); // what the count box shows
    // 80, 60, 79, 73 and 80 are within the limit, which makes five.
    QTest::newRow("80 passes, 81 does not") << QList<int>{80, 81, 60, 100, 79, 82, 73, 95, 80, 81} << " 5";
    QTest::newRow("all pass") << QList<int>(10, 80) << " 10";
    QTest::newRow("none passes") << QList<int>(10, 81) << " 0";
    // A count that stopped one runner early would give " 0" here.
    QTest::newRow("the last alone") << QList<int>{99, 99, 99, 99, 99, 99, 99, 99, 99, 60} << " 1";
}

void TestRace::countPasses()
{
    QFETCH(QList<int>, times);
    QFETCH(QString, countText);
    const RaceResults results = racetally::drawRace(timesSource(times));
    // Confirms that the planned times reached the results, so a failure in the next line is one of
    // counting or of number text.
    QCOMPARE(secondsOf(results), times);
    QCOMPARE(numbers::numberText(racetally::countPasses(results)), countText);
}

void TestRace::resultLine_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("line");
    // Two blanks after the dash: one the separator's, one the number's sign place.
    QTest::newRow("two digits") << "Анфилатова" << 73 << "Анфилатова -  73 с";
    // A third digit makes the line longer; the two blanks stay.
    QTest::newRow("three digits") << "Савкин" << 100 << "Савкин -  100 с";
    QTest::newRow("fastest") << "Дымова" << 60 << "Дымова -  60 с";
}

void TestRace::resultLine()
{
    QFETCH(QString, surname);
    QFETCH(int, seconds);
    QFETCH(QString, line);
    QCOMPARE(racetally::resultLine({surname, seconds}), line);
}

// Runs the tests, or with --first-race prints the ten times of one race. That race must be the
// first use of the generator in its process.
int main(int argc, char *argv[])
{
    // Needed in both modes before anything else: the tests ask it for the program's path and start
    // child processes.
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--first-race") == 0) {
        const QList<int> seconds = secondsOf(racetally::drawRace(randomFraction));
        for (qsizetype i = 0; i < seconds.size(); ++i)
            std::cout << (i ? " " : "") << seconds[i];
        return 0;
    }
    TestRace test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_race.moc"

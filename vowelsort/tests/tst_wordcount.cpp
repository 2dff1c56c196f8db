/*
 * Checks the vowel count and the exchange sort on plain values, without a window or files. Each
 * test takes its input and expected result from the rows of its _data slot. The sort rows are
 * lists of ten counted from 0, which the test copies into slots counted from 1, sorts in place and
 * compares slot by slot.
 */
#include <QTest>

#include "wordcount.h"

class TestWordCount : public QObject
{
    Q_OBJECT

private slots:
    void countVowels_data();
    void countVowels();
    void exchangeSort_data();
    void exchangeSort();
};

void TestWordCount::countVowels_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<qint64>("count");
    QTest::newRow("no vowel") << "брр" << qint64(0);
    QTest::newRow("capital not counted") << "Арбуз" << qint64(1);
    QTest::newRow("lowercase") << "арбуз" << qint64(2);
    QTest::newRow("ё counts") << "ёж" << qint64(1);
    QTest::newRow("е and ё both") << "ещё" << qint64(2);
    QTest::newRow("й does not") << "йод" << qint64(1);
    QTest::newRow("all ten") << "аяоёыиэеую" << qint64(10);
    QTest::newRow("Latin look-alikes, digits, punctuation") << "aeoy 0-9,.!?" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    // 40000 is more than 32767, so a signed 16-bit counter could not hold it.
    QTest::newRow("past 16 bits") << QString(40000, u'о') << qint64(40000);
}

void TestWordCount::countVowels()
{
    QFETCH(QString, word);
    QFETCH(qint64, count);
    // The leading :: is needed because the test slot of the same name hides the free function
    // inside this class.
    QCOMPARE(::countVowels(word, vowelSet), count);
}

void TestWordCount::exchangeSort_data()
{
    QTest::addColumn<QStringList>("wordsIn");
    QTest::addColumn<QList<qint64>>("countsIn");
    QTest::addColumn<QStringList>("wordsOut");
    QTest::addColumn<QList<qint64>>("countsOut");
    const QStringList rest{"r4", "r5", "r6", "r7", "r8", "r9", "r10"};
    const QList<qint64> high{5, 6, 7, 8, 9, 10, 11};
    // Slots 1 and 3 swap in the first pass, since 2 > 1, giving «кот», «папа», «мама»; the equal
    // pair then stays as it is. The filler counts from 5 up never move.
    QTest::newRow("equal counts swap through a third")
        << QStringList{"мама", "папа", "кот"} + rest << QList<qint64>{2, 2, 1} + high
        << QStringList{"кот", "папа", "мама"} + rest << QList<qint64>{1, 2, 2} + high;
    const QStringList ten{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    const QList<qint64> ascending{0, 1, 1, 2, 3, 3, 3, 4, 5, 9};
    QTest::newRow("already ascending stays") << ten << ascending << ten << ascending;
    QTest::newRow("all empty") << QStringList(10) << QList<qint64>(10, 0) << QStringList(10) << QList<qint64>(10, 0);
    QTest::newRow("descending, past 16 bits") << ten << QList<qint64>{40000, 9, 8, 7, 6, 5, 4, 3, 2, 1}
                                              << QStringList{"j", "i", "h", "g", "f", "e", "d", "c", "b", "a"}
                                              << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 40000};
}

void TestWordCount::exchangeSort()
{
    QFETCH(QStringList, wordsIn);
    QFETCH(QList<qint64>, countsIn);
    QFETCH(QStringList, wordsOut);
    QFETCH(QList<qint64>, countsOut);
    Words words;
    Counts counts;
    for (int i = 1; i <= wordCount; ++i) {
        words[i] = wordsIn[i - 1];
        counts[i] = countsIn[i - 1];
    }
    ::exchangeSort(words, counts);
    // Both are compared, so a count that moved without its word would be noticed.
    for (int i = 1; i <= wordCount; ++i) {
        QCOMPARE(words[i], wordsOut[i - 1]);
        QCOMPARE(counts[i], countsOut[i - 1]);
    }
}

QTEST_GUILESS_MAIN(TestWordCount)
#include "tst_wordcount.moc"

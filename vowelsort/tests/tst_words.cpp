#include <QTest>

#include "words.h"

using namespace vowelsort;

Q_DECLARE_METATYPE(CountedWords)

namespace {

// Ten words from a list of texts and a list of counts.
CountedWords counted(const QStringList &texts, const QList<qint64> &counts)
{
    CountedWords words;
    for (int i = 0; i < wordCount; ++i)
        words[i] = {texts.value(i), counts.value(i)};
    return words;
}

} // namespace

class TestWords : public QObject
{
    Q_OBJECT

private slots:
    void countVowels_data();
    void countVowels();
    void wordLine_data();
    void wordLine();
    void exchangeSort_data();
    void exchangeSort();
};

void TestWords::countVowels_data()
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
    QTest::newRow("capitals of all ten") << "АЯОЁЫИЭЕУЮ" << qint64(0);
    QTest::newRow("Latin look-alikes, digits, punctuation") << "aeoy 0-9,.!?" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("past 16 bits") << QString(40000, u'о') << qint64(40000);
}

void TestWords::countVowels()
{
    QFETCH(QString, word);
    QFETCH(qint64, count);
    QCOMPARE(vowelsort::countVowels(word), count);
}

void TestWords::wordLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("vowels");
    QTest::addColumn<QByteArray>("line"); // UTF-8, byte for byte
    QTest::newRow("word and count") << "молоко" << qint64(3)
                                    << QByteArray("\xD0\xBC\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE- 3");
    QTest::newRow("no vowel") << "брр" << qint64(0) << QByteArray("\xD0\xB1\xD1\x80\xD1\x80- 0");
    QTest::newRow("empty slot") << "" << qint64(0) << QByteArray("- 0");
    QTest::newRow("several digits") << "x" << qint64(40000) << QByteArray("x- 40000");
}

void TestWords::wordLine()
{
    QFETCH(QString, text);
    QFETCH(qint64, vowels);
    QFETCH(QByteArray, line);
    QCOMPARE(vowelsort::wordLine({text, vowels}).toUtf8(), line);
}

void TestWords::exchangeSort_data()
{
    QTest::addColumn<CountedWords>("before");
    QTest::addColumn<CountedWords>("after");
    const QStringList rest{"r4", "r5", "r6", "r7", "r8", "r9", "r10"};
    const QList<qint64> high{5, 6, 7, 8, 9, 10, 11};
    QTest::newRow("equal counts swap through a third")
        << counted(QStringList{"мама", "папа", "кот"} + rest, QList<qint64>{2, 2, 1} + high)
        << counted(QStringList{"кот", "папа", "мама"} + rest, QList<qint64>{1, 2, 2} + high);
    const QStringList ten{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    const QList<qint64> ascending{0, 1, 1, 2, 3, 3, 3, 4, 5, 9};
    QTest::newRow("already ascending stays") << counted(ten, ascending) << counted(ten, ascending);
    QTest::newRow("all empty") << CountedWords{} << CountedWords{};
    QTest::newRow("descending, past 16 bits")
        << counted(ten, {40000, 9, 8, 7, 6, 5, 4, 3, 2, 1})
        << counted({"j", "i", "h", "g", "f", "e", "d", "c", "b", "a"}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 40000});
    // The last slot's low count passes every slot before it in turn.
    QTest::newRow("lowest last") << counted(ten, {3, 3, 3, 3, 3, 3, 3, 3, 3, 0})
                                 << counted({"j", "b", "c", "d", "e", "f", "g", "h", "i", "a"},
                                        {0, 3, 3, 3, 3, 3, 3, 3, 3, 3});
}

void TestWords::exchangeSort()
{
    QFETCH(CountedWords, before);
    QFETCH(CountedWords, after);
    const CountedWords sorted = vowelsort::exchangeSort(before);
    for (int i = 0; i < wordCount; ++i) {
        QCOMPARE(sorted[i].text, after[i].text);
        QCOMPARE(sorted[i].vowels, after[i].vowels);
    }
}

QTEST_GUILESS_MAIN(TestWords)
#include "tst_words.moc"

/*
 * Checks the pure word functions against tables of inputs and expected results: counting vowels,
 * formatting a line, sorting ten words and wording two sentences. Qt Test runs a slot once for
 * each row its _data partner adds, and the slot fetches the row's columns by name, makes one call
 * and compares. Words and counts go in as separate lists joined by one helper, so a row may pair a
 * word with a count it would not really have. No state passes from one row or slot to the next.
 */
#include <QTest>

#include "words.h"

using namespace vowelsort;

// Lets a whole set of words travel as a table column: addColumn and QFETCH need the type known to
// Qt's meta-type system. It has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(CountedWords)

namespace {

// Ten words from a list of texts and a list of counts.
CountedWords counted(const QStringList &texts, const QList<qint64> &counts)
{
    // Either list may be shorter than wordCount: QList::value gives an empty text or a zero past
    // the end. So {"кот", "брр"} with {1, 0} fills two slots and leaves the others as empty words
    // with count 0.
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
    // Qt Test pairs a test with its table by name alone, so renaming one slot means renaming its
    // _data partner too.
    void countVowels_data();
    void countVowels();
    void wordLine_data();
    void wordLine();
    void exchangeSort_data();
    void exchangeSort();
    void countSentence_data();
    void countSentence();
    void sortSentence_data();
    void sortSentence();
};

void TestWords::countVowels_data()
{
    // The column names and types must match the QFETCH lines in the test. The counts are cast to
    // qint64 because a plain int literal would not match the column's type.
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
    // 40000 is above 32767, the largest signed 16-bit value, so a count kept in such a type would
    // come out wrong here.
    QTest::newRow("past 16 bits") << QString(40000, u'о') << qint64(40000);
}

void TestWords::countVowels()
{
    QFETCH(QString, word);
    QFETCH(qint64, count);
    // The qualifier is needed in spite of the using directive: inside the class the plain name
    // finds the test slot, which takes no arguments.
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
    // The count is printed as given, not worked out from the text: "x" holds none of the counted
    // vowels, yet 40000 is expected.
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
    // Pins an order that a stable sort would not give. With мама 2, папа 2, кот 1, the first slot
    // is not greater than the second, but is greater than the third, so мама and кот change places
    // and мама lands behind папа. The other counts start at 5, so those words stay put.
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
    // Text and count are compared slot by slot, so a count that parted from its word during a swap
    // fails too. QCOMPARE leaves the test at the first difference.
    for (int i = 0; i < wordCount; ++i) {
        QCOMPARE(sorted[i].text, after[i].text);
        QCOMPARE(sorted[i].vowels, after[i].vowels);
    }
}

void TestWords::countSentence_data()
{
    QTest::addColumn<CountedWords>("words");
    QTest::addColumn<QString>("sentence");
    const QStringList sample{"молоко", "ёлка", "Арбуз", "брр", "мама", "папа", "кот", "черепаха", "йогурт", "радуга"};
    QTest::newRow("the sample") << counted(sample, {3, 2, 1, 0, 2, 2, 1, 4, 2, 3})
                                << "Прочитано 10 слов; больше всего гласных в слове «черепаха»: 4.";
    QTest::newRow("most in the last slot") << counted(sample, {3, 2, 1, 0, 2, 2, 1, 4, 2, 5})
                                           << "Прочитано 10 слов; больше всего гласных в слове «радуга»: 5.";
    // The sentence relies on the counts handed in: молоко has three vowels, but the 6 given here
    // is what must be reported.
    QTest::newRow("most in the first slot") << counted(sample, {6, 2, 1, 0, 2, 2, 1, 4, 2, 5})
                                            << "Прочитано 10 слов; больше всего гласных в слове «молоко»: 6.";
    QTest::newRow("two tied") << counted(sample, {1, 2, 1, 0, 3, 3, 1, 2, 2, 1})
                              << "Прочитано 10 слов; больше всего гласных в словах «мама» и «папа»: 3.";
    QTest::newRow("three tied") << counted(sample,
        {3, 2, 1, 0, 2, 2, 1, 3, 2,
            3}) << "Прочитано 10 слов; больше всего гласных в словах «молоко», «черепаха» и «радуга»: 3.";
    // Up to three tied words are named; from four on, the sentence gives their number and the
    // first in slot order. Here slots 0, 1, 4 and 5 share the count 2.
    QTest::newRow("four tied, counted") << counted(sample,
        {2, 2, 1, 0, 2, 2, 1, 1, 1,
            1}) << "Прочитано 10 слов; больше всего гласных в 4 словах, первое из них «молоко»: 2.";
    // An empty count list makes ten real words with zero vowels, which differs from the last row,
    // where the texts are empty too and no words count as read.
    QTest::newRow("no vowels") << counted(sample, {}) << "Прочитано 10 слов; гласных в них нет.";
    QTest::newRow("past 16 bits") << counted(sample, {3, 2, 1, 0, 2, 2, 1, 40000, 2, 3})
                                  << "Прочитано 10 слов; больше всего гласных в слове «черепаха»: 40000.";
    // Empty slots are words not read.
    QTest::newRow("one word") << counted({"", "", "кот"}, {0, 0, 1})
                              << "Прочитано 1 слово; больше всего гласных в слове «кот»: 1.";
    // One, two and five words cover the three Russian plural forms: слово, слова, слов.
    QTest::newRow("two words") << counted({"кот", "брр"}, {1, 0})
                               << "Прочитано 2 слова; больше всего гласных в слове «кот»: 1.";
    QTest::newRow("five words") << counted({"а", "б", "в", "г", "д"}, {1})
                                << "Прочитано 5 слов; больше всего гласных в слове «а»: 1.";
    QTest::newRow("none") << CountedWords{} << "Прочитано 0 слов.";
}

void TestWords::countSentence()
{
    QFETCH(CountedWords, words);
    QFETCH(QString, sentence);
    QCOMPARE(vowelsort::countSentence(words), sentence);
}

void TestWords::sortSentence_data()
{
    QTest::addColumn<CountedWords>("sorted");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("sentence");
    const QStringList sample{"брр", "Арбуз", "кот", "мама", "ёлка", "папа", "йогурт", "радуга", "молоко", "черепаха"};
    QTest::newRow("the sample")
        << counted(sample, {0, 1, 1, 2, 2, 2, 2, 3, 3, 4}) << "sort.txt"
        << "Отсортировано: первое слово — «брр», последнее — «черепаха»; слова дописаны в sort.txt.";
    QTest::newRow("the file named")
        << counted(sample, {0, 1, 1, 2, 2, 2, 2, 3, 3, 4}) << "другой.txt"
        << "Отсортировано: первое слово — «брр», последнее — «черепаха»; слова дописаны в другой.txt.";
    QTest::newRow("nothing read") << CountedWords{} << "sort.txt"
                                  << "Слова ещё не прочитаны: в sort.txt дописано 10 пустых строк.";
    // One filled slot is enough for the usual sentence, with an empty first slot described in
    // words instead of quoted; the "nothing read" wording is for ten empty slots.
    QTest::newRow("some slots empty")
        << counted({"", "", "", "", "", "", "", "", "", "кот"}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}) << "sort.txt"
        << "Отсортировано: первое слово — пустая строка, последнее — «кот»; слова дописаны в sort.txt.";
}

void TestWords::sortSentence()
{
    QFETCH(CountedWords, sorted);
    QFETCH(QString, fileName);
    QFETCH(QString, sentence);
    QCOMPARE(vowelsort::sortSentence(sorted, fileName), sentence);
}

// The guiless main creates a QCoreApplication, so these tests run without a display; a test that
// used widgets would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestWords)
#include "tst_words.moc"

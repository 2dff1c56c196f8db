#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>

#include "desktop/boxtext.h"
#include "encodingtable.h"
#include "filefaults.h"
#include "filefixtures.h"
#include "testsupport.h"
#include "wordfiles.h"
#include "wordwindow.h"

using namespace textfiles;
using namespace desktop;
using vowelsort::WordWindow;

// Lets a TextEncoding travel in a test data column, which stores its values by meta type.
Q_DECLARE_METATYPE(TextEncoding)

// The word files as the window meets them: what «Пуск» shows and what
// «Сортировка» leaves in sort.txt, for files in every encoding the table
// holds, damaged ones and one whose last line has no line end.

namespace {

// These two go by position: the table has to begin with the Windows-1251 sample and then the UTF-8
// one.
const QByteArray sample1251 = encodedSamples[0].bytes;
const QByteArray sampleUtf8 = encodedSamples[1].bytes;
// Where each sample word goes in the sorted order.
constexpr std::array sortedOrder{3, 2, 6, 4, 5, 1, 8, 0, 9, 7};
const QString notSure = "не узнать наверняка, в какой кодировке файл: ";

// The sample's lines sorted, cut out of its bytes in some encoding.
QByteArray sortedLines(const QByteArray &sample, TextEncoding encoding)
{
    // In UTF-16 the line end takes four bytes, 0D 00 0A 00 in little-endian order, so searching
    // for the two-byte form would not find it.
    const bool wide = encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
    const QByteArray lineEnd = wide ? utf16(QStringLiteral("\r\n"), encoding == TextEncoding::Utf16BE) : "\r\n";
    QList<QByteArray> lines;
    for (qsizetype from = 0, to; (to = sample.indexOf(lineEnd, from)) >= 0; from = to + lineEnd.size())
        lines << sample.mid(from, to - from) + lineEnd;
    QByteArray sorted;
    // The first entry is 3, so the fourth line, «брр», comes first. value() gives an empty array
    // for a line that is not there, which ends in a failed comparison rather than a crash.
    for (int i : sortedOrder)
        sorted += lines.value(i);
    return sorted;
}

} // namespace

class TestWordFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void sortFileKeepsEveryEncoding_data();
    void sortFileKeepsEveryEncoding();
    void unsureWordFileShowsNoWord_data();
    void unsureWordFileShowsNoWord();
    void lookAlikeSortFileTakesTheWordFilesEncoding_data();
    void lookAlikeSortFileTakesTheWordFilesEncoding();
    void lastLineWithoutEndIsNotGluedOnto();
    void readErrorIsNoWordCount_data();
    void readErrorIsNoWordCount();

private:
    void press(const char *button) { QTest::mouseClick(form->findChild<QPushButton *>(button), Qt::LeftButton); }
    QString box(const char *name) { return boxText(form->findChild<QPlainTextEdit *>(name)); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<WordWindow> form;
    QStringList reports;
};

void TestWordFiles::init()
{
    form.reset();
    reports.clear();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QVERIFY(QDir::setCurrent(dir->path()));
    form = std::make_unique<WordWindow>([this](QWidget *, const QString &text) { reports << text; });
}

void TestWordFiles::sortFileKeepsEveryEncoding_data()
{
    QTest::addColumn<QByteArray>("earlier");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QByteArray>("words"); // the sample's words as the program writes them there
    for (const EncodedSample &sample : encodedSamples) {
        const auto plain = std::find_if(encodedSamples.begin(), encodedSamples.end(),
            [&](const EncodedSample &s) { return s.encoding == sample.encoding && s.variant == Variant::AsTheyAre; });
        QTest::newRow(sample.name) << sample.bytes << sample.encoding << (sample.verdict == Detection::Verdict::Known)
                                   << plain->bytes;
    }
}

void TestWordFiles::sortFileKeepsEveryEncoding()
{
    QFETCH(QByteArray, earlier);
    QFETCH(TextEncoding, encoding);
    QFETCH(bool, known);
    QFETCH(QByteArray, words);
    writeBytes("slova.txt", sampleUtf8);
    writeBytes("sort.txt", earlier);
    press("startButton");
    press("sortButton");
    QVERIFY(box("sortedBox").startsWith("брр- 0\r\nАрбуз- 1\r\n"));
    if (known) {
        QCOMPARE(reports, QStringList());
        QCOMPARE(readBytes("sort.txt"), earlier + sortedLines(words, encoding));
    } else {
        QCOMPARE(reports,
            QStringList{"Не удалось дописать слова в файл sort.txt: " + notSure
                + "в нём текст в UTF-8, но с байтами, которых в UTF-8 не бывает."});
        QCOMPARE(readBytes("sort.txt"), earlier);
    }
}

void TestWordFiles::unsureWordFileShowsNoWord_data()
{
    QTest::addColumn<QByteArray>("slova");
    QTest::addColumn<QString>("found");
    const QString damaged = "в нём текст в UTF-8, но с байтами, которых в UTF-8 не бывает";
    for (const EncodedSample &sample : encodedSamples)
        if (sample.verdict == Detection::Verdict::Refused)
            QTest::newRow(sample.name) << sample.bytes << damaged;
    QTest::newRow("Western European words, not told")
        << QByteArray("caf\xE9\r\nna\xEFve\r\nsouffl\xE9\r\ncr\xE8me\r\nfa\xE7"
                      "ade\r\nr\xE9sum\xE9\r\nd\xE9j\xE0\r\nentr\xE9"
                      "e\r\nfianc\xE9"
                      "e\r\nbr\xFBl\xE9"
                      "e\r\n")
        << "ни в одной из кодировок, которые знает программа (Windows-1251, UTF-8, UTF-16, UTF-32, KOI8-R, KOI8-U, "
           "CP866, ISO-8859-5, MacCyrillic), он не читается как текст";
}

void TestWordFiles::unsureWordFileShowsNoWord()
{
    QFETCH(QByteArray, slova);
    QFETCH(QString, found);
    writeBytes("slova.txt", slova);
    press("startButton");
    QCOMPARE(reports, QStringList{"Не удалось прочитать файл slova.txt: " + notSure + found + "."});
    QCOMPARE(box("readBox"), QString());
}

// A sort.txt whose bytes read as the very same text in two encodings gets
// the words in the encoding of the slova.txt they were read from; a file
// that reads as text in one encoding alone keeps it, whatever slova.txt is in.
void TestWordFiles::lookAlikeSortFileTakesTheWordFilesEncoding_data()
{
    QTest::addColumn<QByteArray>("earlier");
    QTest::addColumn<QByteArray>("word"); // slova.txt is this line ten times
    QTest::addColumn<QByteArray>("appended"); // the line as sort.txt gets it
    // «кот», «дом»: the same bytes in Windows-1251 and MacCyrillic.
    const QByteArray lowerCase("\xEA\xEE\xF2\r\n\xE4\xEE\xEC\r\n");
    // «КОТ», «ДОМ»: the same bytes in CP866 and MacCyrillic.
    const QByteArray capitals("\x8A\x8E\x92\r\n\x84\x8E\x8C\r\n");
    // «кот», «дом» in KOI8-R: in Windows-1251 «ЛПФ», «ДПН».
    const QByteArray koi8r("\xCB\xCF\xD4\r\n\xC4\xCF\xCD\r\n");
    const QByteArray myMac("\xEC\xEE\xDF\r\n"), my1251("\xEC\xEE\xFF\r\n"); // «моя»
    const QByteArray titleMac("\x8C\xEE\xDF\r\n"), title866("\x8C\xAE\xEF\r\n"); // «Моя»
    QTest::newRow("Windows-1251 look-alike, MacCyrillic words") << lowerCase << myMac << myMac;
    QTest::newRow("Windows-1251 look-alike, Windows-1251 words") << lowerCase << my1251 << my1251;
    QTest::newRow("CP866 look-alike, MacCyrillic words") << capitals << titleMac << titleMac;
    QTest::newRow("CP866 look-alike, CP866 words") << capitals << title866 << title866;
    QTest::newRow("KOI8-R, Windows-1251 words") << koi8r << my1251 << QByteArray("\xCD\xCF\xD1\r\n");
}

void TestWordFiles::lookAlikeSortFileTakesTheWordFilesEncoding()
{
    QFETCH(QByteArray, earlier);
    QFETCH(QByteArray, word);
    QFETCH(QByteArray, appended);
    writeBytes("slova.txt", word.repeated(vowelsort::wordCount));
    writeBytes("sort.txt", earlier);
    press("startButton");
    press("sortButton");
    QCOMPARE(reports, QStringList());
    QCOMPARE(readBytes("sort.txt"), earlier + appended.repeated(vowelsort::wordCount));
}

void TestWordFiles::lastLineWithoutEndIsNotGluedOnto()
{
    const QByteArray old("\xF1\xF2\xE0\xF0\xEE\xE5"); // «старое», no line end, as many editors save
    writeBytes("sort.txt", old);
    writeBytes("slova.txt", sample1251);
    press("startButton");
    press("sortButton");
    QCOMPARE(reports, QStringList());
    QCOMPARE(readBytes("sort.txt"), old + "\r\n" + sortedLines(sample1251, TextEncoding::Windows1251));
}

void TestWordFiles::readErrorIsNoWordCount_data()
{
    QTest::addColumn<QByteArray>("slova");
    QTest::addColumn<int>("failingRead"); // the first read that fails, counted from 1
    QTest::newRow("the first read fails") << sample1251 << 1;
    // The five words came in the first read; the next would have found the end.
    QTest::newRow("the read after five words fails") << sample1251.first(sample1251.indexOf("\r\n\xEF")) << 2;
}

void TestWordFiles::readErrorIsNoWordCount()
{
    QFETCH(QByteArray, slova);
    QFETCH(int, failingRead);
    writeBytes("slova.txt", slova);
    InjectedFaults faults;
    faults.fail(InjectedFaults::Call::Read, InjectedFaults::Kind::InputOutput, failingRead);
    QString problem;
    QVERIFY(!vowelsort::readWords(vowelsort::wordFileName, problem));
    QCOMPARE(problem, QString("Не удалось прочитать файл slova.txt: ошибка чтения: ошибка ввода-вывода на диске."));
}

QTEST_MAIN(TestWordFiles)
#include "tst_wordfiles.moc"

/*
 * Tests the vowel window from the outside: they put slova.txt into a fresh temporary folder, click
 * buttons found by object name, and compare the boxes' text and the bytes of sort.txt with lists
 * worked out by hand. The window opens its files by plain name in the current directory, so init()
 * has to move there before a test starts. Problems arrive through the callback from recorder() and
 * collect in reports; the last test leaves the callback out to meet the real message box.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>

#include "desktop/boxtext.h"
#include "filefixtures.h"
#include "testsupport.h"
#include "wordwindow.h"

using namespace textfiles;
using namespace desktop;
using vowelsort::WordWindow;

namespace {

// Windows-1251 by hand (А..я C0..FF, Ё A8, ё B8, ASCII as it is), so the
// fixtures do not come from the converter under test.
QByteArray cp1251(const QString &text)
{
    // Each character gives one byte: м, U+043C, becomes C0 + 2C = EC, the first byte of
    // sample1251. Line ends are below 0x80 and pass unchanged, so whole file texts can be
    // converted too. A character outside the table ends the program rather than give a wrong
    // fixture.
    QByteArray bytes;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80)
            bytes += char(u);
        else if (u >= 0x410 && u <= 0x44F)
            bytes += char(0xC0 + (u - 0x410));
        else if (u == 0x451 || u == 0x401)
            bytes += u == 0x451 ? '\xB8' : '\xA8';
        else
            qFatal("no Windows-1251 byte for U+%04X in the test's table", unsigned(u));
    }
    return bytes;
}

// Every word gets a line end, the last one too, and an empty list gives an empty file.
void writeWordFile(const QStringList &words, const char *lineEnd = "\r\n")
{
    QByteArray bytes;
    for (const QString &word : words)
        bytes += cp1251(word) + lineEnd;
    writeBytes("slova.txt", bytes);
}

// A sort.txt that is missing or cannot be opened gives no bytes, the same as an empty one.
QByteArray sortFile()
{
    QFile file("sort.txt");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray fileLines(const QStringList &list)
{
    return cp1251(lines(list));
}

// The button gets the click directly, so what it does has finished when this returns and the next
// line can check the result.
void click(const QWidget &window, const char *button)
{
    QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
}

// What a box of the window shows.
QString textOf(const QWidget &window, const char *box)
{
    return boxText(control<QPlainTextEdit>(window, box));
}

// The counts run from 0 to 4 with several ties, which the sort tests need. Арбуз counts 1, not 2:
// the capital А is not in the vowel set, so only у counts.
const QStringList sample{"молоко", "ёлка", "Арбуз", "брр", "мама", "папа", "кот", "черепаха", "йогурт", "радуга"};
const QStringList sampleLines{"молоко- 3", "ёлка- 2", "Арбуз- 1", "брр- 0", "мама- 2", "папа- 2", "кот- 1",
    "черепаха- 4", "йогурт- 2", "радуга- 3"};
// Equal counts do not keep their file order. In the third round of exchanges ёлка stands in slot 3
// and кот, with 1, in slot 7; they change places, which puts ёлка behind мама and папа in slots 5
// and 6. A stable sort would fail these lists.
const QStringList sampleSorted{"брр", "Арбуз", "кот", "мама", "папа", "ёлка", "йогурт", "молоко", "радуга", "черепаха"};
const QStringList sampleSortedLines{"брр- 0", "Арбуз- 1", "кот- 1", "мама- 2", "папа- 2", "ёлка- 2", "йогурт- 2",
    "молоко- 3", "радуга- 3", "черепаха- 4"};
// The sample in Windows-1251, written out byte by byte.
const QByteArray sample1251(
    "\xEC\xEE\xEB\xEE\xEA\xEE\r\n\xB8\xEB\xEA\xE0\r\n\xC0\xF0\xE1\xF3\xE7\r\n\xE1\xF0\xF0\r\n"
    "\xEC\xE0\xEC\xE0\r\n\xEF\xE0\xEF\xE0\r\n\xEA\xEE\xF2\r\n\xF7\xE5\xF0\xE5\xEF\xE0\xF5\xE0\r\n"
    "\xE9\xEE\xE3\xF3\xF0\xF2\r\n\xF0\xE0\xE4\xF3\xE3\xE0\r\n");

} // namespace

// Qt Test runs init() before each test and again before each data row. Every test makes its own
// window, so no words or counts carry over.
class TestWordWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void layout_data();
    void layout();
    void window();
    void keyboard();
    void countListsWordsWithVowels();
    void secondCountDoesNotAccumulate();
    void countAfterSortCountsTheNewWords();
    void sortBeforeAnyCount();
    void sortListsAndAppends();
    void ascendingCountsStayInPlace();
    void wordFileEncodings_data();
    void wordFileEncodings();
    void sortFileKeepsItsEncoding_data();
    void sortFileKeepsItsEncoding();
    void unmappableWordLeavesSortFileAlone_data();
    void unmappableWordLeavesSortFileAlone();
    void wordFileProblemChangesNothing_data();
    void wordFileProblemChangesNothing();
    void sortFileProblemKeepsTheSort_data();
    void sortFileProblemKeepsTheSort();
    void exitClosesWindow();
    void problemIsShownInAWarningBox();

private:
    std::unique_ptr<QTemporaryDir> dir;
    // Problem texts in the order the window gave them since init(); an empty list shows that the
    // clicks met no problem.
    QStringList reports;
    // The callback holds a pointer to this object, so it must not outlive it; the windows that use
    // it are local to a test.
    ProblemReport recorder()
    {
        return [this](QWidget *, const QString &text) { reports << text; };
    }
};

// If the folder cannot be made or entered, the test stops here; otherwise it would read and write
// files in whatever directory the program was started from.
void TestWordWindow::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QVERIFY(QDir::setCurrent(dir->path()));
    reports.clear();
}

void TestWordWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<double>("points");
    QTest::newRow("readBox") << "readBox" << QRect(16, 48, 177, 241) << "" << 12.0;
    QTest::newRow("sortedBox") << "sortedBox" << QRect(208, 48, 177, 241) << "" << 12.0;
    QTest::newRow("startButton") << "startButton" << QRect(400, 80, 137, 33) << "Пуск" << 13.5;
    QTest::newRow("exitButton") << "exitButton" << QRect(400, 176, 137, 33) << "Выход" << 13.5;
    QTest::newRow("sortButton") << "sortButton" << QRect(400, 128, 137, 33) << "Сортировка" << 13.5;
    QTest::newRow("readLabel") << "readLabel" << QRect(56, 16, 113, 33) << "Исходный массив" << 9.75;
    QTest::newRow("sortedLabel") << "sortedLabel" << QRect(232, 16, 113, 33) << "Сортировка" << 9.75;
}

void TestWordWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    QFETCH(QString, caption);
    QFETCH(double, points);
    WordWindow window(recorder());
    // Looked up as a plain QWidget because the rows mix labels, buttons and text boxes. The null
    // check must come first, as everything below uses the pointer.
    auto *widget = window.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), pixels);
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), caption);
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QCOMPARE(button->text(), caption);
    } else {
        QCOMPARE(boxText(widget), caption);
    }
    QCOMPARE(widget->font().pointSizeF(), points);
    QCOMPARE(widget->font().weight(), QFont::Bold);
}

void TestWordWindow::window()
{
    WordWindow window(recorder());
    QCOMPARE(window.windowTitle(), QString("Form1"));
    QCOMPARE(window.size(), QSize(543, 403));
    QCOMPARE(window.palette().color(QPalette::Window), QColor(0xE0, 0xE0, 0xE0));
    QCOMPARE(control<QPlainTextEdit>(window, "readBox")->palette().color(QPalette::Base), QColor(0xC0, 0xFF, 0xC0));
    QCOMPARE(control<QPlainTextEdit>(window, "sortedBox")->palette().color(QPalette::Base), QColor(0xC0, 0xFF, 0xFF));
    QCOMPARE(control<QPlainTextEdit>(window, "readBox")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    const QImage icon = window.windowIcon().pixmap(48).toImage();
    QVERIFY(!icon.isNull());
    // Images are equal only in the same pixel format, so both are converted first. The
    // premultiplied format also makes fully transparent pixels alike, whatever colour they
    // carried.
    QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32_Premultiplied),
        QImage(ICON_DIR "/48x48/vowelsort.png").convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TestWordWindow::keyboard()
{
    WordWindow window(recorder());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The focus starts in the left box and Tab goes on in this order, the
    // buttons not in the order they stand in.
    const QStringList order{"readBox", "sortedBox", "startButton", "exitButton", "sortButton", "readBox"};
    // Each round checks the focus and then moves it on, so the second readBox shows that the order
    // closes into a ring. An editable text box keeps Tab for its text by default; here Tab has to
    // leave it.
    for (const QString &name : order) {
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(control<QLabel>(window, "readLabel")->buddy(), control<QPlainTextEdit>(window, "readBox"));
    QCOMPARE(control<QLabel>(window, "sortedLabel")->buddy(), control<QPlainTextEdit>(window, "sortedBox"));
}

void TestWordWindow::countListsWordsWithVowels()
{
    // Twelve words, two more than the window holds; the extra ones must be ignored without a
    // report.
    writeWordFile(sample + QStringList{"лишнее", "слово"});
    WordWindow window(recorder());
    click(window, "startButton");
    QCOMPARE(textOf(window, "readBox"), lines(sampleLines));
    QCOMPARE(textOf(window, "sortedBox"), QString());
    // The sort works on the ten words just counted, the eleventh unread.
    click(window, "sortButton");
    QCOMPARE(textOf(window, "sortedBox"), lines(sampleSortedLines));
    QCOMPARE(sortFile(), fileLines(sampleSorted));
    QVERIFY(reports.isEmpty());
}

void TestWordWindow::secondCountDoesNotAccumulate()
{
    // Bare LF line ends here, where the other word files use CRLF.
    writeWordFile(sample, "\n");
    WordWindow window(recorder());
    click(window, "startButton");
    click(window, "startButton");
    // Only the text adds up, one listing below the other: молоко stands at 3 in both, not at 6 in
    // the second.
    QCOMPARE(textOf(window, "readBox"), lines(sampleLines + sampleLines));
    // The counts held are each word's own, not the two counts added.
    click(window, "sortButton");
    QCOMPARE(textOf(window, "sortedBox"), lines(sampleSortedLines));
}

void TestWordWindow::countAfterSortCountsTheNewWords()
{
    // The sort leaves the held words in a new order, so a count that built on the old slots would
    // mix up words and counts. After the sort the first slot holds брр with 0; the new file puts
    // радуга there, which must show 3.
    writeWordFile(sample);
    WordWindow window(recorder());
    click(window, "startButton");
    click(window, "sortButton");

    // The same words the other way round: each goes into the slot of its
    // line, with its own count, whatever the sort left there.
    QStringList reversed = sample;
    std::reverse(reversed.begin(), reversed.end());
    QStringList reversedLines = sampleLines;
    std::reverse(reversedLines.begin(), reversedLines.end());
    writeWordFile(reversed);
    click(window, "startButton");
    QCOMPARE(textOf(window, "readBox"), lines(sampleLines + reversedLines));

    click(window, "sortButton");
    // The ties fall differently once the file is reversed: кот now comes before Арбуз, and йогурт
    // before папа.
    const QStringList sorted{"брр", "кот", "Арбуз", "мама", "йогурт", "папа", "ёлка", "радуга", "молоко", "черепаха"};
    const QStringList sortedLines{"брр- 0", "кот- 1", "Арбуз- 1", "мама- 2", "йогурт- 2", "папа- 2", "ёлка- 2",
        "радуга- 3", "молоко- 3", "черепаха- 4"};
    QCOMPARE(textOf(window, "sortedBox"), lines(sampleSortedLines + sortedLines));
    QCOMPARE(sortFile(), fileLines(sampleSorted + sorted));
    QVERIFY(reports.isEmpty());
}

void TestWordWindow::sortBeforeAnyCount()
{
    WordWindow window(recorder());
    // There is no slova.txt here and the sort does not need one: it works on ten empty slots. Each
    // gives an empty line in the file, but a hyphen and a count in the box.
    click(window, "sortButton");
    QCOMPARE(textOf(window, "sortedBox"), lines(QStringList(10, "- 0")));
    QCOMPARE(sortFile(), QByteArray("\r\n").repeated(10));
    QVERIFY(reports.isEmpty());
}

void TestWordWindow::sortListsAndAppends()
{
    // мама and папа both count 2; exchanging мама with кот in slot 3 puts it behind папа. The
    // repeated words check that duplicates stay separate entries.
    writeWordFile(
        {"мама", "папа", "кот", "молоко", "молоко", "черепаха", "черепаха", "черепаха", "черепаха", "черепаха"});
    QFile earlier("sort.txt");
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier\r\n");
    // Closed before the window appends, so that this text is surely in the file and not still in a
    // buffer.
    earlier.close();

    WordWindow window(recorder());
    click(window, "startButton");
    click(window, "sortButton");
    const QStringList sorted{
        "кот", "папа", "мама", "молоко", "молоко", "черепаха", "черепаха", "черепаха", "черепаха", "черепаха"};
    const QStringList sortedLines{"кот- 1", "папа- 2", "мама- 2", "молоко- 3", "молоко- 3", "черепаха- 4",
        "черепаха- 4", "черепаха- 4", "черепаха- 4", "черепаха- 4"};
    QCOMPARE(textOf(window, "sortedBox"), lines(sortedLines));
    QCOMPARE(sortFile(), "earlier\r\n" + fileLines(sorted));

    // The words are in order already, so nothing is exchanged and the same ten lines are added
    // once more to the box and the file.
    click(window, "sortButton");
    QCOMPARE(textOf(window, "sortedBox"), lines(sortedLines + sortedLines));
    QCOMPARE(sortFile(), "earlier\r\n" + fileLines(sorted + sorted));
    QVERIFY(reports.isEmpty());
}

void TestWordWindow::ascendingCountsStayInPlace()
{
    // The counts are 0, 1, 1, 2, 2, 3, 3, 4, 4 and 10. Only a strictly higher count causes an
    // exchange, so the ties stay put. The last word has each counted vowel once and gives a count
    // of two digits.
    writeWordFile({"брр", "кот", "дом", "мама", "папа", "радуга", "молоко", "черепаха", "аистёнок", "аяоёыиэеую"});
    WordWindow window(recorder());
    click(window, "startButton");
    click(window, "sortButton");
    QCOMPARE(textOf(window, "sortedBox"), textOf(window, "readBox"));
}

void TestWordWindow::wordFileEncodings_data()
{
    QTest::addColumn<QByteArray>("slova");
    QTest::addColumn<QByteArray>("sorted"); // a new sort.txt after one sort
    const QString text = lines(sample), sorted = lines(sampleSorted);
    // A new sort.txt takes the encoding of the words, with a byte order mark only if slova.txt had
    // one. The literal sample1251 does not pass through cp1251(), so a slip in that table would
    // show here.
    QTest::newRow("Windows-1251") << sample1251 << cp1251(sorted);
    QTest::newRow("UTF-8") << text.toUtf8() << sorted.toUtf8();
    QTest::newRow("UTF-8, BOM") << "\xEF\xBB\xBF" + text.toUtf8() << "\xEF\xBB\xBF" + sorted.toUtf8();
    QTest::newRow("UTF-16LE, BOM") << "\xFF\xFE" + utf16(text, false) << "\xFF\xFE" + utf16(sorted, false);
    QTest::newRow("UTF-16BE, BOM") << "\xFE\xFF" + utf16(text, true) << "\xFE\xFF" + utf16(sorted, true);
}

void TestWordWindow::wordFileEncodings()
{
    QFETCH(QByteArray, slova);
    QFETCH(QByteArray, sorted);
    writeBytes("slova.txt", slova);
    WordWindow window(recorder());
    click(window, "startButton");
    QCOMPARE(textOf(window, "readBox"), lines(sampleLines));
    click(window, "sortButton");
    QCOMPARE(sortFile(), sorted);
    QVERIFY(reports.isEmpty());
}

void TestWordWindow::sortFileKeepsItsEncoding_data()
{
    QTest::addColumn<QByteArray>("earlier");
    QTest::addColumn<QByteArray>("slova");
    QTest::addColumn<QByteArray>("appended");
    const QString text = lines(sample), sorted = lines(sampleSorted);
    // Two letters are enough to show the encoding in these rows: D1 91 D0 B6 in UTF-8, 51 04 36 04
    // behind the mark in UTF-16LE.
    const QString yozh = QStringLiteral("ёж\r\n");
    // The text already in sort.txt decides how new words are written, whatever slova.txt was in.
    // The bytes added never begin with a mark, which belongs only at the start of a file.
    QTest::newRow("Windows-1251 file, UTF-8 words") << sample1251 << text.toUtf8() << cp1251(sorted);
    QTest::newRow("UTF-8 file, Windows-1251 words") << yozh.toUtf8() << sample1251 << sorted.toUtf8();
    QTest::newRow("UTF-16LE file, Windows-1251 words")
        << "\xFF\xFE" + utf16(yozh, false) << sample1251 << utf16(sorted, false);
    // Pure ASCII reads the same in UTF-8 and Windows-1251 and so decides nothing; the words' own
    // encoding is used.
    QTest::newRow("ASCII file is new, no BOM inside")
        << QByteArray("old\r\n") << "\xEF\xBB\xBF" + text.toUtf8() << sorted.toUtf8();
}

void TestWordWindow::sortFileKeepsItsEncoding()
{
    QFETCH(QByteArray, earlier);
    QFETCH(QByteArray, slova);
    QFETCH(QByteArray, appended);
    writeBytes("sort.txt", earlier);
    writeBytes("slova.txt", slova);
    WordWindow window(recorder());
    click(window, "startButton");
    click(window, "sortButton");
    QCOMPARE(sortFile(), earlier + appended);
    QVERIFY(reports.isEmpty());
}

void TestWordWindow::unmappableWordLeavesSortFileAlone_data()
{
    // Each word has a character that Windows-1251 lacks. The long one has 1000 characters, which
    // is still accepted as a line, and the message cuts it to its last 30 behind an ellipsis: 29 ж
    // and the ï.
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("shown"); // the word as the message gives it
    QTest::addColumn<QString>("character");
    QTest::addColumn<bool>("utf16"); // slova.txt in UTF-16, else UTF-8
    QTest::newRow("Latin with diaeresis") << "naïve"
                                          << "naïve"
                                          << "ï" << false;
    QTest::newRow("Chinese") << "中文"
                             << "中文"
                             << "中" << false;
    // Whole, the word would make the box wider than the screen; cut, it
    // still shows the character.
    QTest::newRow("long word, cut around the character") << QString(999, u'ж') + "ï"
                                                         << "…" + QString(29, u'ж') + "ï"
                                                         << "ï" << false;
    // A character of two UTF-16 units is named whole, not by half of it.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("beyond U+FFFF from UTF-16") << smile + "ab" << smile + "ab" << smile << true;
}

void TestWordWindow::unmappableWordLeavesSortFileAlone()
{
    QFETCH(QString, word);
    QFETCH(QString, shown);
    QFETCH(QString, character);
    QFETCH(bool, utf16);
    const QByteArray earlier = sample1251; // one short word would not tell its encoding
    writeBytes("sort.txt", earlier);
    QStringList words = sample;
    // The bad word has no counted vowel, and брр, also with 0, is sorted ahead of it. An append
    // that wrote word by word would have added брр before it met the bad character.
    words[4] = word;
    const QString text = lines(words);
    // The fetched flag hides the utf16() helper inside this function, so the bytes are taken from
    // the string itself, two for each unit.
    writeBytes("slova.txt",
        utf16 ? "\xFF\xFE" + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2) : text.toUtf8());
    WordWindow window(recorder());
    click(window, "startButton");
    click(window, "sortButton");
    QCOMPARE(reports,
        QStringList{QString("Не удалось дописать слова в файл sort.txt: в слове «%1» есть знак «%2», которого нет "
                            "в кодировке Windows-1251, в которой записан файл.")
                        .arg(shown, character)});
    QCOMPARE(sortFile(), earlier);
    // The sort itself still counts: the box shows all ten lines, with the word in full even where
    // the message cuts it.
    QCOMPARE(textOf(window, "sortedBox").count("\r\n"), 10);
    QVERIFY(textOf(window, "sortedBox").contains(word + "- "));
}

void TestWordWindow::wordFileProblemChangesNothing_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing"
                             << "Не удалось прочитать файл slova.txt: файл не найден в папке\n%1.";
    QTest::newRow("folder") << "folder"
                            << "Не удалось прочитать файл slova.txt: это папка, а не файл.";
    QTest::newRow("three words") << "short"
                                 << "В файле slova.txt найдено слов: 3, а нужно 10.";
    QTest::newRow("empty") << "empty"
                           << "В файле slova.txt найдено слов: 0, а нужно 10.";
    QTest::newRow("pipe without writer")
        << "pipe"
        << "Не удалось прочитать файл slova.txt: это не обычный файл, а канал, сокет или устройство.";
    QTest::newRow("link to a device")
        << "device"
        << "Не удалось прочитать файл slova.txt: это не обычный файл, а канал, сокет или устройство.";
    QTest::newRow("line too long") << "long"
                                   << "Не удалось прочитать файл slova.txt: строка 4 длиннее 1000 знаков.";
}

void TestWordWindow::wordFileProblemChangesNothing()
{
    QFETCH(QString, problem);
    QFETCH(QString, message);
    // A good count and sort come first, so that a failed read has something to damage: both boxes,
    // the sorted words and sort.txt.
    writeWordFile(sample);
    WordWindow window(recorder());
    click(window, "startButton");
    click(window, "sortButton");
    const QString read = textOf(window, "readBox"), sorted = textOf(window, "sortedBox");

    QVERIFY(QFile::remove("slova.txt"));
    // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends, so reading
    // either would hang the test. The long row has three good words before the bad line and ten
    // after it, so a shortage of words cannot be the cause.
    if (problem == "folder")
        QVERIFY(QDir().mkdir("slova.txt"));
    else if (problem == "short")
        writeWordFile({"один", "два", "три"});
    else if (problem == "empty")
        writeWordFile({});
    else if (problem == "pipe")
        QCOMPARE(::mkfifo("slova.txt", 0600), 0);
    else if (problem == "device")
        QVERIFY(QFile::link("/dev/zero", "slova.txt"));
    else if (problem == "long")
        writeBytes("slova.txt", lines(sample.first(3) + QStringList{QString(1001, u'а')} + sample).toUtf8());
    click(window, "startButton");

    // Only the message for a missing file has a %1, for the temporary folder, whose path is not
    // known when the rows are made.
    QCOMPARE(reports, QStringList{message.contains("%1") ? message.arg(QDir::currentPath()) : message});
    QCOMPARE(textOf(window, "readBox"), read);
    QCOMPARE(textOf(window, "sortedBox"), sorted);
    // The words held are still the sorted sample: the words the failed read
    // got before it failed went nowhere.
    click(window, "sortButton");
    QCOMPARE(textOf(window, "sortedBox"), lines(sampleSortedLines + sampleSortedLines));
    QCOMPARE(sortFile(), fileLines(sampleSorted + sampleSorted));
    QCOMPARE(reports.size(), 1);
}

void TestWordWindow::sortFileProblemKeepsTheSort_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << "folder"
                            << "это папка, а не файл";
    QTest::newRow("pipe without reader") << "pipe"
                                         << "это не обычный файл, а канал, сокет или устройство";
}

void TestWordWindow::sortFileProblemKeepsTheSort()
{
    QFETCH(QString, problem);
    QFETCH(QString, reason);
    writeWordFile(sample);
    // Opening a pipe for writing normally waits for a reader, so a window that simply opened
    // sort.txt would hang at the sort.
    if (problem == "folder")
        QVERIFY(QDir().mkdir("sort.txt"));
    else
        QCOMPARE(::mkfifo("sort.txt", 0600), 0);
    WordWindow window(recorder());
    click(window, "startButton");
    click(window, "sortButton");
    QCOMPARE(reports, QStringList{QString("Не удалось дописать слова в файл sort.txt: %1.").arg(reason)});
    QCOMPARE(textOf(window, "sortedBox"), lines(sampleSortedLines));

    // Once sort.txt can be written, the next sort saves the same words.
    QVERIFY(problem == "folder" ? QDir().rmdir("sort.txt") : QFile::remove("sort.txt"));
    click(window, "sortButton");
    QCOMPARE(reports.size(), 1);
    QCOMPARE(textOf(window, "sortedBox"), lines(sampleSortedLines + sampleSortedLines));
    // The box has the listing twice but the file has the words once: the failed append is not made
    // up for later.
    QCOMPARE(sortFile(), fileLines(sampleSorted));
}

void TestWordWindow::exitClosesWindow()
{
    // The words are counted but never sorted, so the window has to close even though nothing went
    // to sort.txt.
    writeWordFile(sample);
    WordWindow window(recorder());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    click(window, "startButton");
    click(window, "exitButton");
    QVERIFY(!window.isVisible());
}

void TestWordWindow::problemIsShownInAWarningBox()
{
    // The real box, not the test's recorder: a silent one would leave the
    // user without a word about the missing file.
    WordWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Must come before the click, which does not return while the box is open, so no later line
    // could answer it. The fresh folder has no slova.txt, and that is the problem shown.
    const auto box = answerNextMessageBox();
    click(window, "startButton"); // returns once the box is answered
    QVERIFY(box->seen);
    QCOMPARE(box->icon, QMessageBox::Warning);
    QCOMPARE(box->title, QString("Form1"));
    QCOMPARE(box->buttons, QStringList{"ОК"}); // Cyrillic: Qt's own translation keeps Latin "OK"
    QVERIFY2(box->text.startsWith("Не удалось прочитать файл slova.txt:"), qPrintable(box->text));
    QVERIFY(window.isVisible());
    QCOMPARE(textOf(window, "readBox"), QString());
}

// Creates the QApplication that widgets need and runs the tests. The moc file is included because
// a Q_OBJECT class defined in a .cpp file needs its generated code compiled along with it.
QTEST_MAIN(TestWordWindow)
#include "tst_wordwindow.moc"

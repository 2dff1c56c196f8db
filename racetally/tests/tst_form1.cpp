/*
 * Tests Form1 through its real controls: the tests find them by object name, click and type, then
 * read the boxes back with boxText. Times come from timesSource, so a test decides the outcome of
 * its races. The random generator is used only in the child process that
 * firstRunIsSameOnEveryStart starts, which main serves when it gets --print-runs.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <cstring>
#include <deque>
#include <iostream>

#include "desktop/boxtext.h"
#include "form1.h"
#include "race.h"
#include "testsupport.h"

// The libraries' names, as the code under test uses them.
using namespace desktop;
using racetally::FractionSource;

namespace {

// A source of fractions that yields the given times in order.
FractionSource timesSource(const QList<int> &times)
{
    // A std::function may be copied, and copies of the lambda share this one queue through the
    // pointer, so a time is handed out once whichever copy is called.
    auto queue = std::make_shared<std::deque<int>>(times.begin(), times.end());
    return [queue] {
        // A race that draws more often than the test planned fails here instead of going on with
        // made-up times; failureInRunIsReported relies on this exception and its text.
        if (queue->empty())
            throw std::logic_error("test asked for more times than it gave");
        const int t = queue->front();
        queue->pop_front();
        // Aims at the middle of the share that drawTime maps to t, so rounding cannot tip it into
        // a neighbour: 73 gives 13.5 / 41, which drawTime multiplies back to about 13.5, floors to
        // 13 and raises to 73.
        return (t - 60 + 0.5) / 41;
    };
}

// Written out here rather than taken from roster(), so a changed or reordered roster makes the
// tests fail. Row n of the table belongs to names[n - 1].
const QStringList names{"Анфилатова", "Дымова", "Зайцевский", "Лопухова", "Мишуева", "Носырев", "Облакова", "Пестов",
    "Ручейкова", "Савкин"};

} // namespace

// QTest calls the private slots as tests and runs layout and run once for each row of their _data
// slots. The tests build their own forms, so no boxes or tables carry over from one to the next.
class TestForm1 : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void window();
    void run_data();
    void run();
    void secondRunAppends();
    void typedTextStaysAndRunFollowsIt();
    void resetEmptiesBoxesOnly();
    void exitClosesWindow();
    void firstRunIsSameOnEveryStart();
    void everyLineFitsOneRow();
    void failureInRunIsReported();
};

// The caption column holds the text a label or button shows; for the four boxes it is the content
// of a fresh window, which is empty.
void TestForm1::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<QString>("caption");
    // The rectangles in pixels: the layout's twips divided by 15.
    QTest::newRow("Label1") << "Label1" << QRect(40, 16, 97, 41) << "Фамилии бегунов";
    // The blank at the end belongs to the expected caption, as the comparison is exact.
    QTest::newRow("Label2") << "Label2" << QRect(168, 56, 105, 17) << "Зачет ";
    QTest::newRow("Command2") << "Command2" << QRect(224, 248, 97, 25) << "Сброс";
    QTest::newRow("Command3") << "Command3" << QRect(120, 248, 97, 25) << "Пуск";
    QTest::newRow("Command4") << "Command4" << QRect(328, 248, 89, 25) << "Выход";
    QTest::newRow("Label5") << "Label5" << QRect(184, 24, 241, 25) << "Результаты кросса";
    QTest::newRow("Label6") << "Label6" << QRect(304, 56, 97, 17) << "Н/З";
    QTest::newRow("Text2") << "Text2" << QRect(160, 80, 113, 137) << "";
    QTest::newRow("Text3") << "Text3" << QRect(288, 80, 121, 137) << "";
    QTest::newRow("Text1") << "Text1" << QRect(24, 56, 121, 169) << "";
    QTest::newRow("Text4") << "Text4" << QRect(432, 96, 73, 33) << "";
    QTest::newRow("Label3") << "Label3" << QRect(424, 48, 97, 33) << "Количество зачёт";
}

// Looks one control up by name in a fresh window and compares its place, size and text with the
// row.
void TestForm1::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    QFETCH(QString, caption);
    // This source has no times at all, so a constructor that drew a fraction would throw here.
    Form1 form(timesSource({}));
    auto *widget = form.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), pixels);
    // Labels and buttons have their own text(); what is left are the boxes, line edit and plain
    // text edits alike, which boxText reads.
    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), caption);
    else if (auto *button = qobject_cast<QPushButton *>(widget))
        QCOMPARE(button->text(), caption);
    else
        QCOMPARE(boxText(widget), caption);
}

// Checks what a fresh window shows as a whole: title, size, fonts, undo state and icon.
void TestForm1::window()
{
    Form1 form(timesSource({}));
    // The title has two blanks between its words, and both count.
    QCOMPARE(form.windowTitle(), QString("РЕЗУЛЬТАТЫ  кросса"));
    QCOMPARE(form.size(), QSize(536, 305));

    // Whether the captions fit their labels in these fonts: the runtime
    // layer's captionsFitTheirLabels.
    for (const char *name : {"Label1", "Label2", "Label5", "Label6"})
        QCOMPARE(control(form, name)->font().weight(), QFont::Black);
    QCOMPARE(control(form, "Label5")->font().pointSizeF(), 12.0);
    for (const char *name : {"Label1", "Label2", "Label6"})
        QCOMPARE(control(form, name)->font().pointSizeF(), 9.75);
    // Label3 has the size of Label1, Label2 and Label6 but not their heavy weight.
    QCOMPARE(control(form, "Label3")->font().weight(), QFont::Normal);
    QCOMPARE(control(form, "Label3")->font().pointSizeF(), 9.75);
    // Controls that name no font take the window's 8 pt sans serif, drawn in
    // Liberation Sans, which has its metrics.
    for (const char *name : {"Command2", "Command3", "Command4", "Text1", "Text2", "Text3", "Text4"}) {
        QWidget *widget = control(form, name);
        QCOMPARE(widget->font().pointSizeF(), 8.0);
        QCOMPARE(widget->font().weight(), QFont::Normal);
        // QFontInfo tells which family is really used for drawing, where font() gives only the one
        // asked for. Without Liberation Sans installed this comparison fails.
        QCOMPARE(QFontInfo(widget->font()).family(), QString("Liberation Sans"));
    }

    for (const char *name : {"Text1", "Text2", "Text3"})
        QVERIFY2(!control<QPlainTextEdit>(form, name)->document()->isUndoAvailable(),
            "a fresh box offers something to undo");

    const QIcon icon = form.windowIcon();
    // Exactly these two sizes must be there. The loop then compares the pixels of each with its
    // file, after bringing both images to one format, because images of different formats can
    // differ without looking different.
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{48, 48}, {64, 64}}));
    for (int size : {48, 64}) // the program's own picture, not a stand-in
        QCOMPARE(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
            QImage(QString(ICON_DIR "/%1x%1/racetally.png").arg(size))
                .convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TestForm1::run_data()
{
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QList<int>>("passRows"); // rows 1..10 that pass
    // Both sides of the limit come up twice. The times 80, 60, 79, 73 and 80 stand in rows 1, 3,
    // 5, 7 and 9, so passes and failures alternate and a shifted row would show.
    QTest::newRow("80 passes, 81 does not")
        << QList<int>{80, 81, 60, 100, 79, 82, 73, 95, 80, 81} << QList<int>{1, 3, 5, 7, 9};
    // With all runners on one side, the box of the other side must stay empty.
    QTest::newRow("ten passes") << QList<int>(10, 60) << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("no pass") << QList<int>(10, 100) << QList<int>{};
}

// Runs one race on given times and checks the table, the three lists and the count against texts
// built here independently of resultLine.
void TestForm1::run()
{
    QFETCH(QList<int>, times);
    QFETCH(QList<int>, passRows);
    Form1 form(timesSource(times));
    QTest::mouseClick(control<QPushButton>(form, "Command3"), Qt::LeftButton);

    QStringList all, passedNames, failedNames;
    for (int row = 1; row <= 10; ++row) {
        const QString &name = names[row - 1];
        // One of the two blanks after the dash is the separator's, the other the number's sign
        // place: "Анфилатова -  80 с".
        all << QString("%1 -  %2 с").arg(name).arg(times[row - 1]);
        (passRows.contains(row) ? passedNames : failedNames) << name;
        QCOMPARE(form.results()[row][1], name);
        // Column 2 holds text, not a number, so the leading blank is part of the value.
        QCOMPARE(form.results()[row][2], " " + QString::number(times[row - 1]));
    }
    QCOMPARE(boxText(control<QPlainTextEdit>(form, "Text1")), lines(all));
    QCOMPARE(boxText(control<QPlainTextEdit>(form, "Text2")), lines(passedNames));
    QCOMPARE(boxText(control<QPlainTextEdit>(form, "Text3")), lines(failedNames));
    // The count goes through numberText too: five passes show as " 5".
    QCOMPARE(boxText(control<QLineEdit>(form, "Text4")), " " + QString::number(passRows.size()));
    QCOMPARE(form.passes(), passRows.size());
}

void TestForm1::secondRunAppends()
{
    // Twenty times for two races. In the first all ten pass with 70; in the second nine fail with
    // 90 and only the last runner, with 80, passes.
    Form1 form(timesSource(QList<int>(10, 70) + QList<int>{90, 90, 90, 90, 90, 90, 90, 90, 90, 80}));
    QTest::mouseClick(control<QPushButton>(form, "Command3"), Qt::LeftButton);
    const QString firstText1 = boxText(control<QPlainTextEdit>(form, "Text1"));
    QTest::mouseClick(control<QPushButton>(form, "Command3"), Qt::LeftButton);

    QVERIFY(boxText(control<QPlainTextEdit>(form, "Text1")).startsWith(firstText1));
    // A line ends with its own line break, so two races of ten give 20.
    QCOMPARE(boxText(control<QPlainTextEdit>(form, "Text1")).count("\r\n"), 20);
    QVERIFY(boxText(control<QPlainTextEdit>(form, "Text1"))
                .endsWith("Пестов -  90 с\r\nРучейкова -  90 с\r\nСавкин -  80 с\r\n"));
    // Ten surnames from the first race and one from the second; the nine failures below are all
    // from the second.
    QCOMPARE(boxText(control<QPlainTextEdit>(form, "Text2")), lines(names + QStringList{"Савкин"}));
    QCOMPARE(boxText(control<QPlainTextEdit>(form, "Text3")), lines(names.mid(0, 9)));
    QCOMPARE(boxText(control<QLineEdit>(form, "Text4")), QString(" 1")); // replaced, not appended
}

// Shows that a run adds to what the user typed into the lists but overwrites the count box.
void TestForm1::typedTextStaysAndRunFollowsIt()
{
    Form1 form(timesSource(QList<int>(10, 75)));
    form.show();
    typeText(control<QPlainTextEdit>(form, "Text1"), "мой текст");
    typeText(control<QPlainTextEdit>(form, "Text3"), "x");
    typeText(control<QLineEdit>(form, "Text4"), "7");
    QTest::mouseClick(control<QPushButton>(form, "Command3"), Qt::LeftButton);

    // The typed text has no line break after it and appendLine puts none in front, so the first
    // result continues the same line.
    QVERIFY(boxText(control<QPlainTextEdit>(form, "Text1")).startsWith("мой текстАнфилатова -  75 с\r\nДымова"));
    QCOMPARE(boxText(control<QPlainTextEdit>(form, "Text3")), QString("x")); // nobody failed: nothing appended
    QCOMPARE(boxText(control<QLineEdit>(form, "Text4")), QString(" 10"));
}

void TestForm1::resetEmptiesBoxesOnly()
{
    // The first race alternates 65 and 85, which gives five passes and five failures; in the
    // second all ten pass.
    Form1 form(timesSource(QList<int>{65, 85, 65, 85, 65, 85, 65, 85, 65, 85} + QList<int>(10, 65)));
    form.show();
    QTest::mouseClick(control<QPushButton>(form, "Command3"), Qt::LeftButton);
    // Puts typed text beside the surnames, as a reset must remove both.
    typeText(control<QPlainTextEdit>(form, "Text2"), "набрано");
    // results() returns a copy, so this keeps the table as it was before the reset.
    const Form1::RaceTable table = form.results();

    QTest::mouseClick(control<QPushButton>(form, "Command2"), Qt::LeftButton);
    for (QWidget *box : {static_cast<QWidget *>(control<QPlainTextEdit>(form, "Text1")),
             static_cast<QWidget *>(control<QPlainTextEdit>(form, "Text2")),
             static_cast<QWidget *>(control<QPlainTextEdit>(form, "Text3")),
             static_cast<QWidget *>(control<QLineEdit>(form, "Text4"))})
        QCOMPARE(boxText(box), QString());
    // Only the boxes are emptied: the table and the count of the latest run survive until the next
    // one.
    QCOMPARE(form.results(), table);
    QCOMPARE(form.passes(), 5);

    // A race after the reset starts at the top of the empty boxes, with no old line or stray line
    // break before it.
    QTest::mouseClick(control<QPushButton>(form, "Command3"), Qt::LeftButton);
    QCOMPARE(boxText(control<QPlainTextEdit>(form, "Text1")).count("\r\n"), 10);
    QVERIFY(boxText(control<QPlainTextEdit>(form, "Text1")).startsWith("Анфилатова -  65 с\r\n"));
    QCOMPARE(boxText(control<QPlainTextEdit>(form, "Text2")), lines(names));
    QCOMPARE(boxText(control<QPlainTextEdit>(form, "Text3")), QString());
}

void TestForm1::exitClosesWindow()
{
    Form1 form(timesSource(QList<int>(10, 70)));
    form.show();
    // Waits until the window is really on screen, so that its absence after the click is the work
    // of the button.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(control<QPushButton>(form, "Command3"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(form, "Command4"), Qt::LeftButton);
    QVERIFY(!form.isVisible());
}

void TestForm1::firstRunIsSameOnEveryStart()
{
    // Starts this same test program as a child, because the generator is one per process and only
    // a new process begins at its first value. A child that hangs for 30 seconds or exits with an
    // error gives an empty list, which the size check then rejects.
    const auto firstRuns = [] {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--print-runs"});
        if (!child.waitForFinished(30000) || child.exitCode() != 0)
            return QStringList();
        return QString::fromUtf8(child.readAllStandardOutput()).split("\f");
    };
    const QStringList start1 = firstRuns();
    QCOMPARE(start1.size(), 2);

    // The generator's fixed start: a change of seed or algorithm shows here.
    const QList<int> firstTimes{93, 97, 65, 97, 85, 63, 71, 82, 99, 99};
    QStringList expected;
    for (int row = 1; row <= 10; ++row)
        expected << QString("%1 -  %2 с").arg(names[row - 1]).arg(firstTimes[row - 1]);
    QCOMPARE(start1[0], lines(expected));
    // A second window in the same program goes on with the sequence.
    QVERIFY(start1[1] != start1[0]);
}

void TestForm1::everyLineFitsOneRow()
{
    // Every runner at every time: Text1 gets each line the program can write,
    // Text2 and Text3 every surname.
    QList<int> times;
    // Ten equal times for each press, 410 in all. The presses for 60 to 80 fill Text2 with
    // surnames, those for 81 to 100 fill Text3.
    for (int t = 60; t <= 100; ++t)
        times += QList<int>(10, t);
    Form1 form(timesSource(times));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int t = 60; t <= 100; ++t)
        QTest::mouseClick(control<QPushButton>(form, "Command3"), Qt::LeftButton);

    for (const char *name : {"Text1", "Text2", "Text3"}) {
        auto *box = control<QPlainTextEdit>(form, name);
        // The width the box shows a line in, whether or not it wraps.
        const qreal room = box->viewport()->width() - 2 * box->document()->documentMargin();
        QTextDocument *document = box->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            // The line break after the last line leaves an empty block at the end, which has
            // nothing to measure.
            if (block.text().isEmpty())
                continue;
            document->documentLayout()->blockBoundingRect(block); // lays the block out
            const QTextLayout *layout = block.layout();
            // Two checks, because a box that wraps shows a long line as a second row, while one
            // that does not wrap keeps one row that is wider than the room.
            QVERIFY2(layout->lineCount() == 1 && layout->lineAt(0).naturalTextWidth() <= room,
                qPrintable(QString("%1: «%2» takes %3 rows, %4 px in %5 px")
                               .arg(box->objectName(), block.text())
                               .arg(layout->lineCount())
                               .arg(QFontMetricsF(box->font()).horizontalAdvance(block.text()))
                               .arg(room)));
        }
    }
}

void TestForm1::failureInRunIsReported()
{
    // A source that runs dry after five times makes the run fail halfway.
    Form1 form(timesSource({70, 70, 70, 70, 70}));
    form.show();
    // Must be set up before the event loop starts: the error box appears inside exec(), and the
    // test cannot act until exec() returns.
    const auto box = answerNextMessageBox();
    // The click waits for the event loop, so the exception rises while exec() runs. The sixth
    // runner's draw throws it.
    QTimer::singleShot(0, &form, [&] { QTest::mouseClick(control<QPushButton>(form, "Command3"), Qt::LeftButton); });

    // exec() returns 1, the code of a program that ended on an error.
    QCOMPARE(qApp->exec(), 1);
    QVERIFY(box->seen);
    QCOMPARE(box->icon, QMessageBox::Critical);
    QCOMPARE(box->title, QString("Ошибка программы"));
    QCOMPARE(box->text,
        QString(
            "Непредвиденная ошибка: программа будет закрыта.\n\nПодробности: test asked for more times than it gave"));
    QVERIFY(!form.isVisible());
}

// Runs the tests, or with --print-runs only prints two races for firstRunIsSameOnEveryStart to
// read.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--print-runs") == 0) {
        // One run in each of two windows, as a freshly started program does them.
        for (int n = 0; n < 2; ++n) {
            // No source is given, so the window uses randomFraction. The generator outlives the
            // window, and the second one gets draws 11 to 20.
            Form1 form;
            QTest::mouseClick(control<QPushButton>(form, "Command3"), Qt::LeftButton);
            // The form feed stands only before the second run, so splitting at it gives exactly
            // two parts.
            std::cout << (n ? "\f" : "") << boxText(control<QPlainTextEdit>(form, "Text1")).toStdString();
        }
        return 0;
    }
    TestForm1 test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_form1.moc"

/*
 * Drives the race window from outside: finds its controls by object name, clicks and types as a
 * user would, and compares what the boxes then show. The windows built in the test slots take
 * their times from a list, and a run uses up ten of them in runner order, so the list's length and
 * order decide the expected text. The random sequence is checked in child processes instead: the
 * program starts itself with --print-runs, and main then prints two runs and ends without running
 * a test.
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
#include <iostream>
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

#include "desktop/boxtext.h"
#include "fixedtimes.h"
#include "race.h"
#include "racewindow.h"
#include "testsupport.h"

using namespace desktop;
using racetally::RaceWindow;

namespace {

// The surnames in runner order. Rows are counted from 1 in the tests, so runner 1 is names[0] and
// runner 10 is names[9]; a change of order here changes the expected text of nearly every run.
const QStringList names{"Анфилатова", "Дымова", "Зайцевский", "Лопухова", "Мишуева", "Носырев", "Облакова", "Пестов",
    "Ручейкова", "Савкин"};

// The tests read the boxes as soon as this returns, so they rely on the button's work being
// finished within the click.
void press(const RaceWindow &window, const char *button)
{
    QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
}

// The text comes back with CR LF line ends, which the expectations below count and spell out.
QString shown(const RaceWindow &window, const char *box)
{
    return boxText(control(window, box));
}

} // namespace

class TestRaceWindow : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void window();
    void focusOrder();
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

// One row per control, so that a misplaced control fails under its own name. For a box the caption
// column holds the text it starts with, which is empty; the buddy column is compared for labels
// only.
void TestRaceWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("buddy"); // a label: the box it names
    // The rectangles in pixels: the design's twips divided by 15.
    QTest::newRow("surnamesLabel") << "surnamesLabel" << QRect(40, 16, 97, 41) << "Фамилии бегунов"
                                   << "timesBox";
    // The space after the word belongs to the caption: the comparison is exact and fails without
    // it.
    QTest::newRow("passedLabel") << "passedLabel" << QRect(168, 56, 105, 17) << "Зачет "
                                 << "passedBox";
    QTest::newRow("resetButton") << "resetButton" << QRect(224, 248, 97, 25) << "Сброс"
                                 << "";
    QTest::newRow("startButton") << "startButton" << QRect(120, 248, 97, 25) << "Пуск"
                                 << "";
    QTest::newRow("exitButton") << "exitButton" << QRect(328, 248, 89, 25) << "Выход"
                                << "";
    QTest::newRow("titleLabel") << "titleLabel" << QRect(184, 24, 241, 25) << "Результаты кросса"
                                << "";
    QTest::newRow("failedLabel") << "failedLabel" << QRect(304, 56, 97, 17) << "Н/З"
                                 << "failedBox";
    QTest::newRow("passedBox") << "passedBox" << QRect(160, 80, 113, 137) << ""
                               << "";
    QTest::newRow("failedBox") << "failedBox" << QRect(288, 80, 121, 137) << ""
                               << "";
    QTest::newRow("timesBox") << "timesBox" << QRect(24, 56, 121, 169) << ""
                              << "";
    QTest::newRow("passCountBox") << "passCountBox" << QRect(432, 96, 73, 33) << ""
                                  << "";
    QTest::newRow("passCountLabel") << "passCountLabel" << QRect(424, 48, 97, 33) << "Количество зачёт"
                                    << "passCountBox";
}

void TestRaceWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    QFETCH(QString, caption);
    QFETCH(QString, buddy);
    RaceWindow window(timesSource({}));
    // Looked up as a plain QWidget so that one test serves labels, buttons and boxes; the casts
    // below then choose what the caption is compared with.
    auto *widget = window.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), pixels);
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), caption);
        // A label without a buddy gives an empty string, which equals the "" in its row, so a
        // buddy set by mistake on titleLabel fails too.
        QCOMPARE(label->buddy() ? label->buddy()->objectName() : QString(), buddy);
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QCOMPARE(button->text(), caption);
    } else {
        QCOMPARE(boxText(widget), caption);
    }
}

void TestRaceWindow::window()
{
    RaceWindow window(timesSource({}));
    // The two spaces between the words are part of the expected title.
    QCOMPARE(window.windowTitle(), QString("РЕЗУЛЬТАТЫ  кросса"));
    QCOMPARE(window.size(), QSize(536, 305));

    // Whether the captions fit their labels in these fonts: tst_windows'
    // captionsFitTheirLabels.
    for (const char *name : {"surnamesLabel", "passedLabel", "titleLabel", "failedLabel"})
        QCOMPARE(control(window, name)->font().weight(), QFont::Black);
    QCOMPARE(control(window, "titleLabel")->font().pointSizeF(), 12.0);
    for (const char *name : {"surnamesLabel", "passedLabel", "failedLabel"})
        QCOMPARE(control(window, name)->font().pointSizeF(), 9.75);
    // This label stands apart from the loops above because it is the one label with normal weight,
    // though it shares the 9.75 points of the smaller bold ones.
    QCOMPARE(control(window, "passCountLabel")->font().weight(), QFont::Normal);
    QCOMPARE(control(window, "passCountLabel")->font().pointSizeF(), 9.75);
    // Controls that name no font take the window's 8 pt sans serif, drawn in
    // Liberation Sans, which has its metrics.
    for (const char *name :
        {"resetButton", "startButton", "exitButton", "timesBox", "passedBox", "failedBox", "passCountBox"}) {
        QWidget *widget = control(window, name);
        QCOMPARE(widget->font().pointSizeF(), 8.0);
        QCOMPARE(widget->font().weight(), QFont::Normal);
        // QFontInfo tells which family is really used for drawing, while QFont::family() would
        // only repeat the one asked for. The test therefore needs Liberation Sans installed where
        // it runs.
        QCOMPARE(QFontInfo(widget->font()).family(), QString("Liberation Sans"));
    }

    for (const char *name : {"timesBox", "passedBox", "failedBox"})
        QVERIFY2(!control<QPlainTextEdit>(window, name)->document()->isUndoAvailable(),
            "a fresh box offers something to undo");

    // The list is compared as a whole, so an additional size fails as well as a missing one. Both
    // pictures are converted to one format below because QImage also counts a different format as
    // a difference.
    const QIcon icon = window.windowIcon();
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{48, 48}, {64, 64}}));
    for (int size : {48, 64}) // the program's own picture, not a stand-in
        QCOMPARE(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
            QImage(QString(ICON_DIR "/%1x%1/racetally.png").arg(size))
                .convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TestRaceWindow::focusOrder()
{
    RaceWindow window(timesSource({}));
    window.show();
    // Until the window is active, focusWidget() can be null, and the next line dereferences it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QStringList order{QApplication::focusWidget()->objectName()};
    // Seven Tabs after the first focus give eight names: the seven controls that take focus, then
    // the first again. A multi-line box that kept Tab as typed text would show up here as the same
    // name twice.
    for (int n = 1; n < 8; ++n) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    // Labels take no focus; after the last box the focus comes round again.
    QCOMPARE(order,
        QStringList({"resetButton", "startButton", "exitButton", "passedBox", "failedBox", "timesBox", "passCountBox",
            "resetButton"}));
}

void TestRaceWindow::run_data()
{
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QList<int>>("passRows"); // runners 1..10 that pass
    // The limit is inclusive: runners 1 and 9 pass with exactly 80, runners 2 and 10 fail with 81.
    // Passes and failures alternate, so a name put in the wrong box or out of order is noticed.
    QTest::newRow("80 passes, 81 does not")
        << QList<int>{80, 81, 60, 100, 79, 82, 73, 95, 80, 81} << QList<int>{1, 3, 5, 7, 9};
    QTest::newRow("ten passes") << QList<int>(10, 60) << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // With nobody passing, passedBox must stay empty and the count must still be written, as " 0".
    QTest::newRow("no pass") << QList<int>(10, 100) << QList<int>{};
}

void TestRaceWindow::run()
{
    QFETCH(QList<int>, times);
    QFETCH(QList<int>, passRows);
    RaceWindow window(timesSource(times));
    press(window, "startButton");

    QStringList all, passedNames, failedNames;
    // The expected boxes are built from the same times the window is given: each runner adds a
    // line to the times and a surname to exactly one of the other two lists.
    for (int row = 1; row <= 10; ++row) {
        const QString &name = names[row - 1];
        all << QString("%1 -  %2 с").arg(name).arg(times[row - 1]);
        (passRows.contains(row) ? passedNames : failedNames) << name;
    }
    QCOMPARE(shown(window, "timesBox"), lines(all));
    QCOMPARE(shown(window, "passedBox"), lines(passedNames));
    QCOMPARE(shown(window, "failedBox"), lines(failedNames));
    // The count is shown with a space before it, so five passes read " 5".
    QCOMPARE(shown(window, "passCountBox"), " " + QString::number(passRows.size()));
}

void TestRaceWindow::secondRunAppends()
{
    // Twenty times for two runs. In the first all ten pass with 70; in the second nine fail with
    // 90 and the last runner passes with 80. That leaves eleven lines in passedBox, nine in
    // failedBox and a count of 1 for the second run alone.
    RaceWindow window(timesSource(QList<int>(10, 70) + QList<int>{90, 90, 90, 90, 90, 90, 90, 90, 90, 80}));
    press(window, "startButton");
    const QString firstTimes = shown(window, "timesBox");
    press(window, "startButton");

    QVERIFY(shown(window, "timesBox").startsWith(firstTimes));
    QCOMPARE(shown(window, "timesBox").count("\r\n"), 20);
    QVERIFY(shown(window, "timesBox").endsWith("Пестов -  90 с\r\nРучейкова -  90 с\r\nСавкин -  80 с\r\n"));
    QCOMPARE(shown(window, "passedBox"), lines(names + QStringList{"Савкин"}));
    QCOMPARE(shown(window, "failedBox"), lines(names.mid(0, 9)));
    QCOMPARE(shown(window, "passCountBox"), QString(" 1")); // replaced, not appended
}

// Typed text has no line end after it, so the first result continues on the same row, while the
// count box loses its typed 7 to the new number.
void TestRaceWindow::typedTextStaysAndRunFollowsIt()
{
    RaceWindow window(timesSource(QList<int>(10, 75)));
    window.show();
    typeText(control<QPlainTextEdit>(window, "timesBox"), "мой текст");
    typeText(control<QPlainTextEdit>(window, "failedBox"), "x");
    typeText(control<QLineEdit>(window, "passCountBox"), "7");
    press(window, "startButton");

    QVERIFY(shown(window, "timesBox").startsWith("мой текстАнфилатова -  75 с\r\nДымова"));
    QCOMPARE(shown(window, "failedBox"), QString("x")); // nobody failed: nothing appended
    QCOMPARE(shown(window, "passCountBox"), QString(" 10"));
}

void TestRaceWindow::resetEmptiesBoxesOnly()
{
    // Reset draws nothing: the run after it takes the next ten times.
    RaceWindow window(timesSource(QList<int>{65, 85, 65, 85, 65, 85, 65, 85, 65, 85} + QList<int>(10, 65)));
    window.show();
    press(window, "startButton");
    // Typed text is added to the results so that the reset is seen to clear both, not just what a
    // run wrote.
    typeText(control<QPlainTextEdit>(window, "passedBox"), "набрано");

    press(window, "resetButton");
    for (const char *box : {"timesBox", "passedBox", "failedBox", "passCountBox"})
        QCOMPARE(shown(window, box), QString());
    for (const char *label : {"surnamesLabel", "passedLabel", "failedLabel", "passCountLabel", "titleLabel"})
        QVERIFY(!control<QLabel>(window, label)->text().isEmpty());

    press(window, "startButton");
    QCOMPARE(shown(window, "timesBox").count("\r\n"), 10);
    QVERIFY(shown(window, "timesBox").startsWith("Анфилатова -  65 с\r\n"));
    // All ten surnames prove that the second batch was used: with the first batch again, only the
    // five runners with 65 would be here.
    QCOMPARE(shown(window, "passedBox"), lines(names));
    QCOMPARE(shown(window, "failedBox"), QString());
    QCOMPARE(shown(window, "passCountBox"), QString(" 10"));
}

void TestRaceWindow::exitClosesWindow()
{
    RaceWindow window(timesSource(QList<int>(10, 70)));
    window.show();
    // A window that was never shown is not visible either, so without this wait the last check
    // could pass without the exit button doing anything.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    press(window, "startButton");
    press(window, "exitButton");
    QVERIFY(!window.isVisible());
}

void TestRaceWindow::firstRunIsSameOnEveryStart()
{
    // Each call starts a new process, since only that begins the random sequence afresh. A child
    // that does not start, takes over 30 seconds or ends with an error gives an empty list, which
    // the size check below turns into a failure.
    const auto firstRuns = [] {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--print-runs"});
        if (!child.waitForFinished(30000) || child.exitCode() != 0)
            return QStringList();
        return QString::fromUtf8(child.readAllStandardOutput()).split("\f");
    };
    const QStringList start1 = firstRuns();
    QCOMPARE(start1.size(), 2);

    QStringList expected;
    for (int row = 1; row <= 10; ++row)
        expected << QString("%1 -  %2 с").arg(names[row - 1]).arg(firstRaceTimes[row - 1]);
    QCOMPARE(start1[0], lines(expected));
    // A second window in the same program goes on with the sequence.
    QVERIFY(start1[1] != start1[0]);
    // A further process must repeat both runs, not just the first one that was compared with the
    // fixed times.
    QCOMPARE(firstRuns(), start1);
}

void TestRaceWindow::everyLineFitsOneRow()
{
    // Every runner at every time: timesBox gets each line the program can
    // write, passedBox and failedBox every surname.
    QList<int> times;
    // Forty-one times for ten runners make 410 entries, used up by the 41 clicks below. The runs
    // from 60 to 80 send every surname to passedBox, those from 81 to 100 send every surname to
    // failedBox.
    for (int t = 60; t <= 100; ++t)
        times += QList<int>(10, t);
    RaceWindow window(timesSource(times));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int t = 60; t <= 100; ++t)
        press(window, "startButton");

    for (const char *name : {"timesBox", "passedBox", "failedBox"}) {
        auto *box = control<QPlainTextEdit>(window, name);
        // The width the box shows a line in, whether or not it wraps.
        const qreal room = box->viewport()->width() - 2 * box->document()->documentMargin();
        QTextDocument *document = box->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            // The line end after the last result leaves an empty block at the end of the document,
            // which has nothing to measure.
            if (block.text().isEmpty())
                continue;
            document->documentLayout()->blockBoundingRect(block); // lays the block out
            const QTextLayout *layout = block.layout();
            // Two conditions, because a box that wraps shows a long line as several rows, while
            // one that does not wrap keeps a single row that is wider than the room.
            QVERIFY2(layout->lineCount() == 1 && layout->lineAt(0).naturalTextWidth() <= room,
                qPrintable(QString("%1: «%2» takes %3 rows, %4 px in %5 px")
                               .arg(box->objectName(), block.text())
                               .arg(layout->lineCount())
                               .arg(QFontMetricsF(box->font()).horizontalAdvance(block.text()))
                               .arg(room)));
        }
    }
}

void TestRaceWindow::failureInRunIsReported()
{
    // A source that runs dry after five times makes the run fail halfway
    // through its draws, before it has written a line.
    RaceWindow window(timesSource({70, 70, 70, 70, 70}));
    window.show();
    const auto box = answerNextMessageBox();
    // The click is put off until exec() below is running, because a request to quit has no effect
    // before the event loop has started. The answer to the message box is arranged first, since
    // the box would otherwise wait for a user.
    QTimer::singleShot(0, &window, [&] { press(window, "startButton"); });

    QCOMPARE(qApp->exec(), 1);
    QVERIFY(box->seen);
    QCOMPARE(box->icon, QMessageBox::Critical);
    QCOMPARE(box->title, QString("Ошибка программы"));
    QCOMPARE(box->text,
        QString(
            "Непредвиденная ошибка: программа будет закрыта.\n\nПодробности: test asked for more times than it gave"));
    QVERIFY(!window.isVisible());
    QCOMPARE(shown(window, "timesBox"), QString());
}

// Written out in place of QTEST_MAIN because the program has a second role as the child of
// firstRunIsSameOnEveryStart. The application object comes first in both roles, as no widget can
// be made without it.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--print-runs") == 0) {
        // One run in each of two windows, as a freshly started program does them.
#ifdef Q_OS_WIN
        _setmode(_fileno(stdout), _O_BINARY); // the lines' CR LF as they are, not CR CR LF
#endif
        // These windows get no list of times and so draw their own. They share one process, so the
        // second continues where the first stopped.
        for (int n = 0; n < 2; ++n) {
            RaceWindow window;
            press(window, "startButton");
            // The form feed goes only between the two runs, so splitting at it gives exactly two
            // parts, each equal to the text of the box.
            std::cout << (n ? "\f" : "") << shown(window, "timesBox").toStdString();
        }
        return 0;
    }
    TestRaceWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_racewindow.moc"

// The cost of one press of "Пуск", repaint included, with 0, 1,000 and
// 10,000 lines already in the boxes. Run: build/racetally/tests/bench_racerun
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include "benchmain.h"
#include "racewindow.h"
#include "testsupport.h"

namespace {

// Deletes from position to the end of the document, which takes a box back to a length noted
// earlier.
void cutFrom(QPlainTextEdit *box, int position)
{
    QTextCursor cursor(box->document());
    cursor.setPosition(position);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void pressStart(benchmark::State &state)
{
    racetally::RaceWindow window;
    window.show();
    const auto linesBefore = state.range(0);
    // A press adds a line for each of the ten runners to timesBox, so 1,000 lines take 100
    // presses. The other two boxes share ten surnames a press between them.
    for (int64_t n = 0; n < linesBefore / 10; ++n)
        QTest::mouseClick(control<QPushButton>(window, "startButton"), Qt::LeftButton);
    QCoreApplication::processEvents();
    const QList<QPlainTextEdit *> boxes{control<QPlainTextEdit>(window, "timesBox"),
        control<QPlainTextEdit>(window, "passedBox"), control<QPlainTextEdit>(window, "failedBox")};
    QList<int> ends;
    // characterCount includes the closing paragraph separator, so one less is the last cursor
    // position: an empty box gives 0.
    for (auto *box : boxes)
        ends << box->document()->characterCount() - 1;

    for (auto _ : state) {
        QTest::mouseClick(control<QPushButton>(window, "startButton"), Qt::LeftButton);
        // Handles the repaint the click asked for while the clock still runs.
        QCoreApplication::processEvents();
        state.PauseTiming();
        // Back to the same number of lines for the next press.
        for (qsizetype i = 0; i < boxes.size(); ++i)
            cutFrom(boxes[i], ends[i]);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // An empty document still has one block, so one is taken off to make it 0 lines.
    state.counters["lines_before"] = double(control<QPlainTextEdit>(window, "timesBox")->document()->blockCount() - 1);
}

} // namespace

BENCHMARK(pressStart)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char *argv[])
{
    return runBenchmarks(argc, argv);
}

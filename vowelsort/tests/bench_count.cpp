// The cost of reading and counting the words of slova.txt: a ten-line file
// against ten words followed by 100 MB of filler, which must cost about the
// same, since only the first ten lines are read; and the ten lines in UTF-8,
// where the encoding is decided from them before they are decoded.
// Appending the ten words to a sort.txt that is empty or already holds
// 100 MB, whose first and last 64 KiB tell its encoding. Then one press of
// «Пуск» in the window, repaint included, on the longest words there are and
// on a file whose first line is 20 MB long, and one press of «Сортировка»
// with a 1 GB sort.txt. How often each encoding is told right is
// bench_detect's table.
// Run: build/vowelsort/tests/bench_count
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <sys/stat.h>

#include "benchmain.h"
#include "encodingtable.h"
#include "filefixtures.h"
#include "testsupport.h"
#include "wordfiles.h"
#include "wordwindow.h"

using namespace textfiles;
using namespace desktop;
using namespace vowelsort;

namespace {

// The ten sample words, in Windows-1251 and in UTF-8.
const QByteArray words1251 = encodedSamples[0].bytes;
const QByteArray wordsUtf8 = encodedSamples[1].bytes;

void countFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("slova.txt");
    {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write slova.txt");
            return;
        }
        file.write(state.range(1) != 0 ? wordsUtf8 : words1251);
        const QByteArray filler = QByteArray(98, 'x') + "\r\n";
        for (int64_t written = 0; written < state.range(0); written += filler.size())
            file.write(filler);
    }
    for (auto _ : state) {
        QString problem;
        const auto read = readWords(name, problem);
        if (!read) {
            state.SkipWithError("slova.txt was not read");
            return;
        }
        qint64 total = 0;
        for (const QString &word : read->words)
            total += countVowels(word);
        benchmark::DoNotOptimize(total);
    }
    state.counters["file_MB"] = double(QFileInfo(name).size()) / 1e6;
    state.SetLabel(state.range(1) != 0 ? "UTF-8" : "Windows-1251");
}

void appendSorted(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("sort.txt");
    const QByteArray line
        = state.range(1) != 0 ? QByteArray("\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0\r\n") : QByteArray("\xB8\xEB\xEA\xE0\r\n");
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write sort.txt");
        return;
    }
    const QByteArray block = line.repeated(1 << 16);
    for (int64_t written = 0; written < state.range(0); written += block.size())
        file.write(block);
    file.flush();
    const qint64 before = file.size();
    CountedWords words;
    words.fill({QStringLiteral("ёлка"), 2});
    for (auto _ : state) {
        QString problem;
        if (!appendWords(name, words, {}, problem)) {
            state.SkipWithError("sort.txt was not written");
            return;
        }
        state.PauseTiming();
        file.resize(before);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(before) / 1e6;
    state.SetLabel(state.range(1) != 0 ? "UTF-8" : "Windows-1251");
}

// Ten words of the longest length allowed, without a blank to wrap at.
QByteArray longWords(int kind)
{
    if (kind == 2) // the first line far beyond the limit: refused
        return QByteArray(20'000'000, 'x') + "\r\n";
    const QString letter = kind == 0 ? QStringLiteral("ж") : QStringLiteral("字");
    return QString(letter.repeated(maxItemLength) + "\r\n").repeated(wordCount).toUtf8();
}

bool writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Presses the button once an iteration, repaint included; between presses,
// untimed, reset puts the window and the files back. The problems the
// window reported, per press, become a counter.
void pressEach(benchmark::State &state, const char *button, const std::function<void(WordWindow &)> &reset)
{
    int reports = 0;
    WordWindow window([&reports](QWidget *, const QString &) { ++reports; });
    window.show();
    QCoreApplication::processEvents();
    if (QString(button) != "startButton") // the words to sort
        QTest::mouseClick(control<QPushButton>(window, "startButton"), Qt::LeftButton);
    reports = 0;
    for (auto _ : state) {
        QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
        QCoreApplication::processEvents();
        state.PauseTiming();
        reset(window);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["reports_per_press"] = benchmark::Counter(reports, benchmark::Counter::kAvgIterations);
}

void pressStart(benchmark::State &state)
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    if (!writeFile("slova.txt", longWords(int(state.range(0))))) {
        state.SkipWithError("cannot write slova.txt");
        return;
    }
    // The same empty box for the next press.
    pressEach(state, "startButton", [](WordWindow &window) { control<QPlainTextEdit>(window, "readBox")->clear(); });
    state.SetLabel(std::array{"10 x 1000 Cyrillic", "10 x 1000 CJK", "first line 20 MB"}[state.range(0)]);
}

// «Сортировка» with a sort.txt of 1 GB of UTF-8 words beside it.
void pressSort(benchmark::State &state)
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QFile sorted("sort.txt");
    if (!writeFile("slova.txt", encodedSamples[1].bytes) || !sorted.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the word files");
        return;
    }
    const QByteArray block = encodedSamples[1].bytes.repeated(1 << 16);
    for (int64_t written = 0; written < state.range(0); written += block.size())
        sorted.write(block);
    sorted.flush();
    const qint64 before = sorted.size();
    pressEach(state, "sortButton", [&](WordWindow &window) {
        sorted.resize(before);
        control<QPlainTextEdit>(window, "sortedBox")->clear();
    });
    state.counters["file_MB"] = double(before) / 1e6;
}

} // namespace

BENCHMARK(countFile)->Args({0, 0})->Args({100'000'000, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(appendSorted)->Args({0, 0})->Args({100'000'000, 0})->Args({100'000'000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(pressStart)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(pressSort)->Arg(1'000'000'000)->Unit(benchmark::kMillisecond);

int main(int argc, char *argv[])
{
    return runBenchmarks(argc, argv);
}

// The cost of reading and counting the words of slova.txt: a ten-line file
// against ten words followed by 100 MB of filler, which must cost about the
// same, since only the first ten lines are read; and the ten lines in UTF-8,
// where the encoding is decided from them before they are decoded.
// Appending the ten words to a sort.txt that is empty or already holds
// 100 MB, which is looked through for its encoding (to the end when it is
// UTF-8; Windows-1251 shows itself at the first byte that UTF-8 rejects).
// Then one press of «Пуск» in the window, repaint included, on the longest
// words there are and on a file whose first line is 20 MB long.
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

#include "benchmain.h"
#include "form1.h"
#include "testsupport.h"
#include "wordfiles.h"

namespace {

// The ten sample words, in Windows-1251 and in UTF-8.
const QByteArray words1251(
    "\xEC\xEE\xEB\xEE\xEA\xEE\r\n\xB8\xEB\xEA\xE0\r\n\xC0\xF0\xE1\xF3\xE7\r\n\xE1\xF0\xF0\r\n"
    "\xEC\xE0\xEC\xE0\r\n\xEF\xE0\xEF\xE0\r\n\xEA\xEE\xF2\r\n\xF7\xE5\xF0\xE5\xEF\xE0\xF5\xE0\r\n"
    "\xE9\xEE\xE3\xF3\xF0\xF2\r\n\xF0\xE0\xE4\xF3\xE3\xE0\r\n");
const QByteArray wordsUtf8("молоко\r\nёлка\r\nАрбуз\r\nбрр\r\nмама\r\nпапа\r\nкот\r\nчерепаха\r\nйогурт\r\nрадуга\r\n");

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
        for (int i = 1; i <= wordCount; ++i)
            total += countVowels(read->words[i], vowelSet);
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
    Words words;
    for (int i = 1; i <= wordCount; ++i)
        words[i] = QStringLiteral("ёлка");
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

void pressStart(benchmark::State &state)
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    {
        QFile file("slova.txt");
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write slova.txt");
            return;
        }
        file.write(longWords(int(state.range(0))));
    }
    int reports = 0;
    Form1 form([&reports](QWidget *, const QString &) { ++reports; });
    form.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QTest::mouseClick(control<QPushButton>(form, "Command1"), Qt::LeftButton);
        QCoreApplication::processEvents();
        state.PauseTiming();
        control<QPlainTextEdit>(form, "Text1")->clear(); // the same empty box for the next press
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["reports_per_press"] = benchmark::Counter(reports, benchmark::Counter::kAvgIterations);
    state.SetLabel(std::array{"10 x 1000 Cyrillic", "10 x 1000 CJK", "first line 20 MB"}[state.range(0)]);
}

} // namespace

BENCHMARK(countFile)->Args({0, 0})->Args({100'000'000, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(appendSorted)->Args({0, 0})->Args({100'000'000, 0})->Args({100'000'000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(pressStart)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

int main(int argc, char *argv[])
{
    return runBenchmarks(argc, argv);
}

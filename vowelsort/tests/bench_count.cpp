// The cost of reading and counting the words of slova.txt: a ten-line file
// against ten words followed by 100 MB of filler, which must cost about the
// same, since only the first ten lines are read; and the ten lines in UTF-8,
// where the encoding is decided from them before they are decoded.
// Run: build/vowelsort/tests/bench_count
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(countFile)->Args({0, 0})->Args({100'000'000, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

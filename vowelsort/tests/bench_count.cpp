// The cost of reading and counting the words of slova.txt: a ten-line file
// against ten words followed by 100 MB of filler, which must cost about the
// same, since only the first ten lines are read.
// Run: build/vowelsort/tests/bench_count
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "textfile.h"
#include "wordfiles.h"

namespace {

void countFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("slova.txt");
    {
        QFile file(name);
        file.open(QIODevice::WriteOnly);
        for (const char *word :
            {"молоко", "ёлка", "Арбуз", "брр", "мама", "папа", "кот", "черепаха", "йогурт", "радуга"})
            file.write(toCodePage(QString::fromUtf8(word)) + "\r\n");
        const QByteArray filler = QByteArray(98, 'x') + "\r\n";
        for (int64_t written = 0; written < state.range(0); written += filler.size())
            file.write(filler);
    }
    for (auto _ : state) {
        QString problem;
        const auto words = readWords(name, problem);
        qint64 total = 0;
        for (int i = 1; i <= wordCount; ++i)
            total += countVowels((*words)[i], vowelSet);
        benchmark::DoNotOptimize(total);
    }
    state.counters["file_MB"] = double(QFileInfo(name).size()) / 1e6;
}

} // namespace

BENCHMARK(countFile)->Arg(0)->Arg(100'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

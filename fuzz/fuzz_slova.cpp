// libFuzzer target over what reads slova.txt: the Windows-1251 decoding, the
// item reader and the vowel count, fed arbitrary bytes. No item may hold a
// line-end character, and a count can never exceed the word's length.
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include "textfile.h"
#include "wordcount.h"
#include "wordfiles.h"

namespace {

const QString &inputPath()
{
    static const QString path = QDir::temp().filePath(QStringLiteral("fuzz_slova_%1.txt").arg(::getpid()));
    return path;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file(inputPath());
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }

    TextFileReader reader;
    check(reader.open(inputPath()));
    int items = 0;
    while (const auto item = reader.readItem()) {
        check(!item->contains(u'\r') && !item->contains(u'\n'));
        const qint64 count = countVowels(*item, vowelSet);
        check(count >= 0 && count <= item->size());
        check(++items <= int(size) + 1); // at most one item a line-end byte, plus the last
    }

    QString problem;
    const auto words = readWords(inputPath(), problem);
    check(words.has_value() == problem.isEmpty());
    check(words.has_value() == (items >= wordCount));
    return 0;
}

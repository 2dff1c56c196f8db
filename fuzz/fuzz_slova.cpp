// libFuzzer target over what reads slova.txt: the choice of encoding, the
// item reader and the vowel count, fed arbitrary bytes. A small model of the
// rules (lines split and trimmed on their own, then decoded) must agree with
// the reader on every item of the first ten lines, on a line too long, on a
// file too short and on a file whose encoding cannot be told; no item may
// hold a line end, and a count can never exceed its word's length. The
// model asks the same detector the reader does (detectEncoding) what
// encoding the start of the file and the lines it split are in, and nothing
// else: which bytes it gives it are the model's own. The input lives in an
// anonymous memory file, so no run leaves a file behind, not even one that
// crashes. Seeds: the encoding table, written out by fuzz_seeds.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#include "textfiles/encoding_p.h"
#include "textfiles/reader.h"
#include "textfiles/reader_p.h"
#include "wordfiles.h"
#include "words.h"

using namespace textfiles;
using namespace vowelsort;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

int inputFile()
{
    static const int fd = ::memfd_create("slova.txt", MFD_CLOEXEC);
    check(fd >= 0);
    return fd;
}

QString inputPath()
{
    return QStringLiteral("/proc/self/fd/%1").arg(inputFile());
}

// What the rules say about the first ten lines: their items, or the number
// of the first line too long for a word.
struct Expected {
    QStringList items;
    int tooLong = 0;
    bool refused = false; // the encoding cannot be told, or the start is damaged
    int damaged = 0; // the number of the first line not whole in its Unicode encoding
};

Expected model(const QByteArray &bytes)
{
    qsizetype start = 0;
    int unit = 1;
    bool bigEndian = false;
    std::optional<QStringDecoder> decoder;
    const QByteArrayView head = QByteArrayView(bytes).first(std::min(bytes.size(), qsizetype(4096)));
    const Detection marked = detectEncoding(head, {false, bytes.size() > head.size()});
    Expected expected;
    TextEncoding encoding = TextEncoding::Windows1251;
    if (marked.verdict != Detection::Verdict::Ascii && isUnicode(marked.format.encoding)
        && (marked.format.bom || unitSize(marked.format.encoding) > 1)) {
        if (marked.verdict == Detection::Verdict::Refused) {
            expected.refused = true;
            return expected;
        }
        encoding = marked.format.encoding;
        start = marked.format.bom ? bomFor(encoding).size() : 0;
        unit = unitSize(encoding);
        bigEndian = encoding == TextEncoding::Utf16BE || encoding == TextEncoding::Utf32BE;
        decoder.emplace(decoderFor(encoding));
    }

    // Lines as bytes, split on CR LF, LF and lone CR, counted in units.
    QList<QByteArray> lines;
    QByteArray line;
    bool open = false; // a line has begun
    const auto code = [&](qsizetype at) {
        quint32 c = 0;
        for (int i = 0; i < unit; ++i)
            c |= quint32(uchar(bytes[at + i])) << (8 * (bigEndian ? unit - 1 - i : i));
        return c;
    };
    qsizetype at = start;
    for (; at + unit <= bytes.size() && lines.size() < wordCount; at += unit) {
        const int c = code(at);
        open = true;
        if (c == '\r' || c == '\n') {
            if (c == '\r' && at + 2 * unit <= bytes.size() && code(at + unit) == '\n')
                at += unit;
            lines << line;
            line.clear();
            open = false;
        } else {
            line += bytes.mid(at, unit);
        }
    }
    bool partUnit = false;
    if (lines.size() < wordCount && at < bytes.size()) {
        line += bytes.mid(at); // part of a unit at the end
        open = partUnit = true;
    }
    if (open && lines.size() < wordCount)
        lines << line;

    // Without a BOM the lines up to the first one beyond the byte bound decide.
    if (!decoder) {
        QByteArray looked;
        for (const QByteArray &l : lines) {
            if (l.size() > maxLineBytes)
                break;
            looked += l + '\n';
        }
        const Detection found = detectEncoding(looked, {false, false, true});
        if (found.verdict == Detection::Verdict::Refused) {
            expected.refused = true;
            return expected;
        }
        encoding = found.verdict == Detection::Verdict::Known ? found.format.encoding : TextEncoding::Windows1251;
        decoder.emplace(decoderFor(encoding));
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > maxLineBytes) {
            expected.tooLong = int(i) + 1;
            break;
        }
        // A line not whole in UTF-16, UTF-32 or UTF-8 is refused as damaged.
        if ((partUnit && i == lines.size() - 1 && unit > 1)
            || (isUnicode(encoding) && unicodeDamage(lines[i], encoding) != Refusal::None)) {
            expected.damaged = int(i) + 1;
            break;
        }
        const QString text = decoder->decode(lines[i]);
        qsizetype from = 0, to = text.size();
        while (from < to && (text[from] == u' ' || text[from] == u'\t'))
            ++from;
        while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
            --to;
        const QString item = text.mid(from, to - from);
        if (item.toUcs4().size() > maxItemLength) {
            expected.tooLong = int(i) + 1;
            break;
        }
        expected.items << item;
    }
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int fd = inputFile();
    check(::ftruncate(fd, 0) == 0);
    check(::pwrite(fd, data, size, 0) == ssize_t(size));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Expected expected = model(bytes);

    TextFileReader reader;
    const bool opened = reader.open(inputPath(), wordCount);
    check(opened == !expected.refused);
    QString problem;
    if (!opened) {
        check(reader.problem().startsWith(QStringLiteral("не узнать наверняка, в какой кодировке файл: "))
            || reader.problem().startsWith(QStringLiteral("файл повреждён: ")));
        check(!readWords(inputPath(), problem) && problem.contains(reader.problem()));
        return 0;
    }
    int items = 0;
    while (const auto item = reader.readItem()) {
        check(!item->contains(u'\r') && !item->contains(u'\n'));
        check(items >= expected.items.size() || *item == expected.items[items]);
        const qint64 count = countVowels(*item);
        check(count >= 0 && count <= item->size());
        check(++items <= int(size) + 1); // at most one item a line-end byte, plus the last
    }
    if (expected.tooLong)
        check(items == expected.tooLong - 1
            && reader.problem().startsWith(QStringLiteral("строка %1 ").arg(expected.tooLong)));
    else if (expected.damaged)
        check(items == expected.damaged - 1
            && reader.problem().startsWith(QStringLiteral("файл повреждён в строке %1: ").arg(expected.damaged)));
    else if (expected.items.size() < wordCount)
        check(items == expected.items.size() && reader.problem().isEmpty()); // the file ends within ten lines
    else
        check(items >= wordCount);

    const auto words = readWords(inputPath(), problem);
    check(words.has_value() == problem.isEmpty());
    check(words.has_value() == (!expected.tooLong && !expected.damaged && expected.items.size() == wordCount));
    if (words)
        for (int i = 0; i < wordCount; ++i)
            check(words->words[i] == expected.items[i]);
    return 0;
}

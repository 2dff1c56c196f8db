// How often the reading rule tells a word file's encoding, printed as a
// table: word files of ten words cut from Russian running text that Debian
// packages ship (the translations under /usr/share/locale/ru, through
// gettext's msgunfmt), 200 a class, in every encoding with and without a
// BOM, with LF, CR LF and CR line ends and with and without a final one, as
// running text, as words of 1-3 letters and in capitals, and mixed or
// damaged files: how often the reader reads them right, refuses them, or
// reads them wrong. Then such a file as sort.txt, with the words of another
// file of its class appended as the window does it, passing the encoding
// that word file was read in: appended in the file's own encoding, refused
// and left alone, in a look-alike encoding that reads the file's bytes as
// the same text, or damaged; and, for comparison, how often the look-alike
// is taken when no word file tells anything. Where uchardet and ICU's
// charset detector were found at build time, how often each of them names
// the file's encoding, on the same files (BENCH_ICU_CONFIDENCE: the least
// confidence of ICU's taken, 10 unless set).
//
//   bench_detect [--write-corpus FILE] [--corpus FILE]
//
// --write-corpus writes the tokens drawn from msgunfmt to FILE, one a line
// in UTF-8; --corpus reads them from FILE instead of running msgunfmt, so
// the same corpus is measured where there is no msgunfmt (under Wine).
// BENCH_FILES=1000 draws more files a class, BENCH_SHOW_WRONG=1 prints every
// file not read right, BENCH_SWEEP=1 sweeps the costs of the 8-bit rule.
// Qt Core and the project's libraries alone, so it builds for Windows too.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <tuple>
#include <vector>

#include "textfiles/encoding_p.h"
#include "wordfiles.h"

#ifdef HAVE_UCHARDET
#include <uchardet.h>
#endif
#ifdef HAVE_ICU_DETECTOR
#include <unicode/ucsdet.h>
#endif

using namespace textfiles;
using namespace vowelsort;

namespace {

bool writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The corpus: Russian running text that Debian packages ship, the
// translations under /usr/share/locale/ru (msgunfmt, from gettext, turns
// each .mo back into text), as whitespace-separated tokens: words with their
// punctuation, digits, hyphens, Latin words, title case and ё, as the text
// has them. Tokens with printf directives or escapes are left out.
QStringList corpusTokens()
{
    QStringList tokens;
    QDir folder("/usr/share/locale/ru/LC_MESSAGES");
    for (const QString &name : folder.entryList({"*.mo"}, QDir::Files, QDir::Name)) {
        QProcess unfmt;
        unfmt.start("msgunfmt", {folder.filePath(name)});
        if (!unfmt.waitForFinished(30000))
            continue;
        bool inString = false;
        for (const QByteArray &raw : unfmt.readAllStandardOutput().split('\n')) {
            QByteArray line = raw.trimmed();
            if (line.startsWith("msgstr"))
                inString = true, line = line.mid(line.indexOf('"'));
            else if (line.startsWith("msgid"))
                inString = false;
            if (!inString || !line.startsWith('"') || line.size() < 2)
                continue;
            const QString text = QString::fromUtf8(line.mid(1, line.size() - 2)).replace("\\n", " ");
            for (const QString &token : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                if (!token.contains(u'%') && !token.contains(u'\\') && !token.contains(u'"') && token.size() <= 40)
                    tokens << token;
        }
    }
    return tokens;
}

bool cyrillic(const QString &word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

// A word of one to three Russian letters and nothing else.
bool shortWord(const QString &word)
{
    return word.size() <= 3 && std::all_of(word.begin(), word.end(), [](QChar c) {
        return (c >= u'А' && c <= u'я') || c == u'ё' || c == u'Ё';
    });
}

// How a class's file is damaged or mixed, if it is.
enum class Damage { None, Utf8Word, EightBitWord, OddByte, LoneSurrogate, CutUtf32 };

struct FileClass {
    const char *name;
    TextEncoding encoding;
    bool bom;
    int kind; // 0 running text, 1 words of 1-3 letters, 2 running text in capitals
    Damage damage = Damage::None;
};

QByteArray encodedText(const QString &text, TextEncoding encoding, bool bom, bool &ok)
{
    QStringEncoder encoder = encoderFor(encoding);
    QByteArray bytes = encoder.encode(text);
    ok = !encoder.hasError();
    return bom ? bomFor(encoding) + bytes : bytes;
}

// Draws ten words for a class from the corpus, then its file: the line end
// and the final line end rotate with the draw. Empty when the encoding
// cannot hold the words (no editor could have saved them).
QByteArray classFile(const FileClass &c, const QStringList &running, const QStringList &shorts, int draw,
    QRandomGenerator &random, QStringList &words)
{
    const QStringList &from = c.kind == 1 ? shorts : running;
    const qsizetype at = random.bounded(int(from.size() - wordCount));
    words = from.mid(at, wordCount);
    if (c.kind == 2)
        for (QString &w : words)
            w = w.toUpper();
    const QString lineEnd = std::array{"\n", "\r\n", "\r"}[draw % 3];
    const bool finalEnd = draw % 2 == 0;
    QString text = words.join(lineEnd) + (finalEnd ? lineEnd : QString());
    bool ok = true;
    QByteArray bytes = encodedText(text, c.encoding, c.bom, ok);
    switch (c.damage) {
    case Damage::None:
        break;
    case Damage::Utf8Word: { // the fifth word in UTF-8: an echo >> from a UTF-8 terminal
        bool also = true;
        bytes = encodedText(words.mid(0, 4).join(lineEnd) + lineEnd, c.encoding, false, ok) + words[4].toUtf8()
            + lineEnd.toUtf8() + encodedText(words.mid(5).join(lineEnd) + lineEnd, c.encoding, false, also);
        ok = ok && also && words[4].toUtf8() != encodedText(words[4], c.encoding, false, also);
        break;
    }
    case Damage::EightBitWord: { // the fifth word in Windows-1251
        bool also = true;
        bytes = (words.mid(0, 4).join(lineEnd) + lineEnd).toUtf8()
            + encodedText(words[4] + lineEnd, TextEncoding::Windows1251, false, also)
            + (words.mid(5).join(lineEnd) + lineEnd).toUtf8();
        ok = also && cyrillic(words[4]);
        break;
    }
    case Damage::OddByte:
        bytes += 'x';
        break;
    case Damage::LoneSurrogate: // a high surrogate before the third word
        bytes.insert(bytes.indexOf(encodedText(words[2], c.encoding, false, ok)), QByteArray("\x3D\xD8", 2));
        break;
    case Damage::CutUtf32:
        bytes.chop(1);
        break;
    }
    // A file of ASCII alone is in no encoding of its own.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x80; });
    return ok && !ascii ? bytes : QByteArray();
}

// The encoding the append wrote in, when it is not the file's own but one
// that reads the file's bytes as the same text: such a file cannot be told
// from one in that encoding.
bool appendedInLookAlike(const QByteArray &before, const QByteArray &after, TextEncoding own, const QString &expected)
{
    for (TextEncoding other : {TextEncoding::Windows1251, TextEncoding::Koi8R, TextEncoding::Koi8U, TextEncoding::Cp866,
             TextEncoding::Iso88595, TextEncoding::MacCyrillic}) {
        QStringDecoder a = decoderFor(own), b = decoderFor(other), c = decoderFor(other);
        const QString tail = c.decode(after.sliced(before.size()));
        if (other != own && QString(a.decode(before)) == QString(b.decode(before))
            && (tail == expected || tail == "\r\n" + expected))
            return true;
    }
    return false;
}

// Files drawn per class; BENCH_FILES=2000 looks further for rare faults.
int filesPerClass()
{
    const int files = qEnvironmentVariableIntValue("BENCH_FILES");
    return files > 0 ? files : 200;
}

std::vector<FileClass> fileClasses()
{
    using E = TextEncoding;
    std::vector<FileClass> classes;
    const std::array<std::pair<E, const char *>, 6> eightBit{{{E::Windows1251, "Windows-1251"}, {E::Koi8R, "KOI8-R"},
        {E::Koi8U, "KOI8-U"}, {E::Cp866, "CP866"}, {E::Iso88595, "ISO-8859-5"}, {E::MacCyrillic, "MacCyrillic"}}};
    for (const auto &[encoding, name] : eightBit)
        for (int kind : {0, 1, 2})
            classes.push_back({name, encoding, false, kind});
    const std::array<std::tuple<E, bool, const char *>, 10> unicode{{{E::Utf8, false, "UTF-8"},
        {E::Utf8, true, "UTF-8 BOM"}, {E::Utf16LE, false, "UTF-16LE"}, {E::Utf16LE, true, "UTF-16LE BOM"},
        {E::Utf16BE, false, "UTF-16BE"}, {E::Utf16BE, true, "UTF-16BE BOM"}, {E::Utf32LE, false, "UTF-32LE"},
        {E::Utf32LE, true, "UTF-32LE BOM"}, {E::Utf32BE, false, "UTF-32BE"}, {E::Utf32BE, true, "UTF-32BE BOM"}}};
    for (const auto &[encoding, bom, name] : unicode)
        for (int kind : {0, 1, 2})
            classes.push_back({name, encoding, bom, kind});
    classes.push_back({"Windows-1251 + a UTF-8 word", E::Windows1251, false, 0, Damage::Utf8Word});
    classes.push_back({"UTF-8 + a Windows-1251 word", E::Utf8, false, 0, Damage::EightBitWord});
    classes.push_back({"UTF-16LE BOM + odd byte", E::Utf16LE, true, 0, Damage::OddByte});
    classes.push_back({"UTF-16LE BOM + lone surrogate", E::Utf16LE, true, 0, Damage::LoneSurrogate});
    classes.push_back({"UTF-32BE BOM, cut short", E::Utf32BE, true, 0, Damage::CutUtf32});
    return classes;
}

// The classes whose bytes step 5 of the rule weighs: the 8-bit ones and
// the two mixed ones.
bool weighed(const FileClass &c)
{
    return !isUnicode(c.encoding) || c.damage == Damage::Utf8Word || c.damage == Damage::EightBitWord;
}

// Each cost of the 8-bit rule swept over a range, the others at their
// values: per value, how many files of each weighed class are read wrong
// and how many refused ("wrong/refused"; for a mixed class, "wrong" is one
// not refused). The files are the table's own draws, and the bytes the
// detector is given are the lines the reader gives it.
void sweepCosts(const QStringList &running, const QStringList &shorts)
{
    std::vector<FileClass> classes;
    for (const FileClass &c : fileClasses())
        if (weighed(c))
            classes.push_back(c);
    struct Sample {
        QByteArray looked;
        QStringList words;
    };
    std::vector<std::vector<Sample>> samples(classes.size());
    const int files = filesPerClass();
    static const QRegularExpression lineEnd("\r\n|\r|\n");
    for (std::size_t k = 0; k < classes.size(); ++k) {
        QRandomGenerator random(20261224);
        for (int draw = 0; int(samples[k].size()) < files && draw < 50 * files; ++draw) {
            QStringList words;
            const QByteArray bytes = classFile(classes[k], running, shorts, draw, random, words);
            if (bytes.isEmpty())
                continue;
            // Latin-1 keeps every byte as one character, so the lines split alike.
            QStringList lines = QString::fromLatin1(bytes).split(lineEnd);
            if (lines.last().isEmpty())
                lines.removeLast();
            samples[k].push_back({(lines.join(u'\n') + u'\n').toLatin1(), words});
        }
    }
    using Field = int ScoreCosts::*;
    const std::vector<std::tuple<const char *, Field, std::vector<int>>> sweeps{
        {"otherLetter", &ScoreCosts::otherLetter, {0, 60, 120, 160, 200, 240, 320, 480, 640}},
        {"punctuation", &ScoreCosts::punctuation, {0, 40, 80, 120, 160, 200, 240, 320}},
        {"touching", &ScoreCosts::touching, {0, 80, 160, 240, 320, 400, 480, 640}},
        {"junk", &ScoreCosts::junk, {0, 100, 200, 300, 400, 600, 800}},
        {"oddCase", &ScoreCosts::oddCase, {0, 40, 80, 120, 160, 200, 240, 320, 480}},
        {"mixed", &ScoreCosts::mixed, {0, 80, 160, 240, 320, 480}},
        {"capitals", &ScoreCosts::capitals, {0, 16, 32, 48, 64, 96, 128}},
        {"titleInCapitals", &ScoreCosts::titleInCapitals, {0, 32, 64, 96, 128, 160, 240, 320, 640}},
        {"longWord", &ScoreCosts::longWord, {10, 15, 20, 25, 30, 40, 1000}},
        {"longWordCost", &ScoreCosts::longWordCost, {0, 50, 100, 200, 400}},
        {"russian", &ScoreCosts::russian, {40, 60, 80, 100, 110, 120, 140, 200, 1000}},
        {"junkShare", &ScoreCosts::junkShare, {2, 5, 10, 20, 40, 100}},
        {"clearlyBetter", &ScoreCosts::clearlyBetter, {0, 16, 32, 64, 96, 128, 256}},
    };
    std::printf("Costs of the 8-bit rule swept, %d files a class; per class wrong/refused.\n", files);
    std::printf("%-15s %6s", "cost", "value");
    static constexpr std::array kinds{"run", "1-3", "CAP"};
    for (const FileClass &c : classes)
        std::printf(" %11.11s",
            qPrintable(QString(c.name).left(7) + (c.damage == Damage::None ? QString(" ") + kinds[c.kind] : "")));
    std::printf("\n");
    for (const auto &[name, field, values] : sweeps) {
        for (const int value : values) {
            ScoreCosts costs = scoreCosts;
            costs.*field = value;
            std::printf("%-15s %5d%s", name, value, value == scoreCosts.*field ? "*" : " ");
            for (std::size_t k = 0; k < classes.size(); ++k) {
                int wrong = 0, refused = 0;
                for (const Sample &sample : samples[k]) {
                    const Detection found = detectEncoding(sample.looked, {false, false, true}, costs);
                    if (classes[k].damage != Damage::None) {
                        wrong += found.verdict != Detection::Verdict::Refused;
                        continue;
                    }
                    if (found.verdict == Detection::Verdict::Refused) {
                        ++refused;
                        continue;
                    }
                    QStringDecoder decoder = decoderFor(found.format.encoding);
                    QStringList read = QString(decoder.decode(sample.looked)).split(u'\n');
                    read.removeLast();
                    wrong += read != sample.words;
                }
                std::printf(" %11s", qPrintable(QStringLiteral("%1/%2").arg(wrong).arg(refused)));
            }
            std::printf("\n");
        }
    }
    std::printf("\n");
    std::fflush(stdout);
}

// What an append of words to a sort.txt that held bytes did: the words in
// the file's own encoding, refused with the file byte for byte, in a
// look-alike encoding, or anything else.
enum class Appended { Own, Refused, LookAlike, Damaged };

Appended appendTo(
    const QString &sorted, const QByteArray &bytes, const FileClass &c, const QStringList &words, TextFormat newFile)
{
    writeFile(sorted, bytes);
    CountedWords counted;
    for (int i = 0; i < wordCount; ++i)
        counted[i] = {words.value(i), 0};
    QString problem;
    if (!appendWords(sorted, counted, newFile, problem))
        return readBytes(sorted) == bytes ? Appended::Refused : Appended::Damaged;
    const QByteArray after = readBytes(sorted);
    QStringDecoder decoder = decoderFor(c.encoding);
    const QString tail = decoder.decode(after.sliced(bytes.size()));
    const QString expected = words.join("\r\n") + "\r\n";
    if (c.damage != Damage::None || !after.startsWith(bytes))
        return Appended::Damaged;
    if (tail == expected || tail == "\r\n" + expected)
        return Appended::Own;
    return appendedInLookAlike(bytes, after, c.encoding, expected) ? Appended::LookAlike : Appended::Damaged;
}

// A word file of the class, undamaged, read as the window reads slova.txt:
// its words and the format they were read in, which the window passes on
// to the append. The words as drawn when the file is not read.
std::pair<QStringList, TextFormat> wordFileOf(
    FileClass c, const QString &name, const QStringList &running, const QStringList &shorts, QRandomGenerator &random)
{
    c.damage = Damage::None;
    QStringList words;
    for (int draw = 0; draw < 50; ++draw) {
        const QByteArray bytes = classFile(c, running, shorts, draw, random, words);
        if (bytes.isEmpty())
            continue;
        writeFile(name, bytes);
        QString problem;
        if (const auto read = readWords(name, problem))
            return {QStringList(read->words.begin(), read->words.end()), read->format};
        return {words, {}};
    }
    return {words, {}};
}

// Two charset detectors the programs do not use, measured beside the rule
// on the same files: a name that is not the file's encoding is wrong, no
// name or too low a confidence refused. A wrong name whose encoding reads
// the file's bytes as the same words (KOI8-R for KOI8-U Russian text) is
// counted apart, as "alike".
enum class Named { Right, Alike, Refused, Wrong };

// The encoding a detector's name stands for; names are compared without
// case, '-' or '_'. "UTF-16" and "UTF-32" without a byte order are
// big-endian, or whatever the file's byte order mark says.
std::optional<TextEncoding> encodingNamed(QByteArray name, bool bom, TextEncoding file)
{
    name = name.toLower().replace('-', "").replace('_', "");
    using E = TextEncoding;
    if ((name == "utf16" || name == "utf32") && bom && unitSize(file) == (name == "utf16" ? 2 : 4))
        return file;
    static const std::vector<std::pair<QByteArray, E>> names{{"windows1251", E::Windows1251},
        {"cp1251", E::Windows1251}, {"utf8", E::Utf8}, {"utf16le", E::Utf16LE}, {"utf16be", E::Utf16BE},
        {"utf16", E::Utf16BE}, {"utf32le", E::Utf32LE}, {"utf32be", E::Utf32BE}, {"utf32", E::Utf32BE},
        {"koi8r", E::Koi8R}, {"koi8u", E::Koi8U}, {"ibm866", E::Cp866}, {"cp866", E::Cp866}, {"iso88595", E::Iso88595},
        {"maccyrillic", E::MacCyrillic}, {"xmaccyrillic", E::MacCyrillic}};
    for (const auto &[known, encoding] : names)
        if (name == known)
            return encoding;
    return std::nullopt;
}

Named judged(const QByteArray &found, const QByteArray &bytes, const FileClass &c, const QStringList &words)
{
    if (found.isEmpty())
        return Named::Refused;
    const std::optional<TextEncoding> named = encodingNamed(found, c.bom, c.encoding);
    if (named == c.encoding)
        return Named::Right;
    if (!named || c.damage != Damage::None)
        return Named::Wrong;
    QStringDecoder decoder = decoderFor(*named);
    QString text = decoder.decode(bytes);
    if (c.bom && text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    static const QRegularExpression lineEnd("\r\n|\r|\n");
    QStringList read = text.split(lineEnd);
    if (read.last().isEmpty())
        read.removeLast();
    return !decoder.hasError() && read == words ? Named::Alike : Named::Wrong;
}

struct Detector {
    const char *name;
    // The name the detector gives the bytes, empty for none.
    QByteArray (*detect)(const QByteArray &bytes);
};

#ifdef HAVE_UCHARDET
// uchardet gives a name or none, and no confidence.
QByteArray byUchardet(const QByteArray &bytes)
{
    uchardet_t detector = uchardet_new();
    QByteArray name;
    if (uchardet_handle_data(detector, bytes.constData(), size_t(bytes.size())) == 0) {
        uchardet_data_end(detector);
        name = uchardet_get_charset(detector);
    }
    uchardet_delete(detector);
    return name;
}
#endif

#ifdef HAVE_ICU_DETECTOR
// ICU's best match, when its confidence (0 to 100) is at least
// BENCH_ICU_CONFIDENCE, 10 unless set.
QByteArray byIcu(const QByteArray &bytes)
{
    static const int least
        = qEnvironmentVariableIsSet("BENCH_ICU_CONFIDENCE") ? qEnvironmentVariableIntValue("BENCH_ICU_CONFIDENCE") : 10;
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector *detector = ucsdet_open(&status);
    ucsdet_setText(detector, bytes.constData(), int32_t(bytes.size()), &status);
    const UCharsetMatch *match = ucsdet_detect(detector, &status);
    QByteArray name;
    if (match && U_SUCCESS(status) && ucsdet_getConfidence(match, &status) >= least && U_SUCCESS(status))
        name = ucsdet_getName(match, &status);
    ucsdet_close(detector);
    return U_SUCCESS(status) ? name : QByteArray();
}
#endif

const std::vector<Detector> detectors{
#ifdef HAVE_UCHARDET
    {"uchardet", byUchardet},
#endif
#ifdef HAVE_ICU_DETECTOR
    {"ICU", byIcu},
#endif
};

void printDetectionTable(const QStringList &running)
{
    QStringList shorts;
    for (const QString &w : running)
        if (shortWord(w))
            shorts << w;
    if (running.size() < 1000) {
        std::printf("No Russian translations to read (gettext's msgunfmt, /usr/share/locale/ru): no table.\n\n");
        return;
    }
    if (qEnvironmentVariableIsSet("BENCH_SWEEP")) {
        sweepCosts(running, shorts);
        return;
    }
    const std::vector<FileClass> classes = fileClasses();

    const int files = filesPerClass();
    QTemporaryDir dir;
    const QString name = dir.filePath("slova.txt"), sorted = dir.filePath("sort.txt");
    std::printf("Word files cut from %lld tokens of Russian translations (%lld of 1-3 letters), %d per class;\n"
                "sort.txt: such a file, the words of another file of the class appended in the format it was\n"
                "read in; no hint: ten «ёлка» appended with no word file read.\n",
        qlonglong(running.size()), qlonglong(shorts.size()), files);
    // Only ICU knows its own names for the code pages: Qt's converters are
    // backed by ICU where this one is valid.
    std::printf("Qt %s; 8-bit converters %s.\n", qVersion(),
        QStringDecoder("ibm-5347_P100-1998").isValid() ? "by ICU (it knows ibm-5347_P100-1998, its Windows-1251)"
                                                       : "not by ICU");
    std::printf("%-32s %-9s %6s %8s %6s | %-6s %8s %8s %9s %8s | %-8s %7s %8s", "class", "words", "right", "refused",
        "wrong", "sort:", "own", "refused", "alike", "damaged", "no hint:", "alike", "damaged");
    for (const Detector &detector : detectors)
        std::printf(
            " | %-9s %6s %6s %8s %6s", qPrintable(QString(detector.name) + ":"), "right", "alike", "refused", "wrong");
    std::printf("\n");
    const bool showWrong = qEnvironmentVariableIsSet("BENCH_SHOW_WRONG");
    const QStringList firs(wordCount, QStringLiteral("ёлка"));
    for (const FileClass &c : classes) {
        QRandomGenerator random(20261224); // the same draws every run
        QRandomGenerator wordRandom(20261225); // the word files' draws, apart from the class's
        int right = 0, refused = 0, wrong = 0;
        std::array<int, 4> sort{}, noHint{};
        std::vector<std::array<int, 4>> named(detectors.size());
        for (int draw = 0, made = 0; made < files && draw < 50 * files; ++draw) {
            QStringList words;
            const QByteArray bytes = classFile(c, running, shorts, draw, random, words);
            if (bytes.isEmpty())
                continue;
            ++made;
            for (std::size_t k = 0; k < detectors.size(); ++k) {
                const QByteArray found = detectors[k].detect(bytes);
                const Named verdict = judged(found, bytes, c, words);
                ++named[k][int(verdict)];
                if (showWrong && verdict == Named::Wrong)
                    std::printf("  %s %s: %s -> %s\n", detectors[k].name, c.name, qPrintable(words.join(u' ')),
                        found.constData());
            }
            writeFile(name, bytes);
            QString problem;
            const auto read = readWords(name, problem);
            const bool same = read && std::equal(read->words.begin(), read->words.end(), words.begin());
            if (showWrong && (c.damage != Damage::None ? bool(read) : !same))
                std::printf("  %s: %s -> %s\n", c.name, qPrintable(words.join(u' ')),
                    read ? qPrintable(QStringList(read->words.begin(), read->words.end()).join(u' ') + " ("
                        + encodingName(read->format.encoding) + ")")
                         : qPrintable(problem));
            if (c.damage != Damage::None)
                ++(read ? wrong : right); // refused is right for a damaged file
            else
                ++(same ? right : read ? wrong : refused);
            // The same bytes as sort.txt.
            const auto [appended, format] = wordFileOf(c, name, running, shorts, wordRandom);
            const Appended outcome = appendTo(sorted, bytes, c, appended, format);
            ++sort[int(outcome)];
            ++noHint[int(appendTo(sorted, bytes, c, firs, {}))];
            if (showWrong && (outcome == Appended::Damaged || outcome == Appended::LookAlike))
                std::printf("  sort.txt %s: %s + %s (%s)\n", c.name, qPrintable(words.join(u' ')),
                    qPrintable(appended.join(u' ')), qPrintable(encodingName(format.encoding)));
        }
        const auto share = [files](int n) { return 100.0 * n / files; };
        static constexpr std::array kinds{"running", "1-3 let.", "CAPITALS"};
        std::printf("%-32s %-9s %5.1f%% %7.1f%% %5.1f%% | %-6s %7.1f%% %7.1f%% %8.1f%% %7.1f%% | %-8s %6.1f%% %7.1f%%",
            c.name, c.damage != Damage::None ? "" : kinds[c.kind], share(right), share(refused), share(wrong), "",
            share(sort[0]), share(sort[1]), share(sort[2]), share(sort[3]), "", share(noHint[2]), share(noHint[3]));
        for (const auto &counts : named)
            std::printf(" | %-9s %5.1f%% %5.1f%% %7.1f%% %5.1f%%", "", share(counts[0]), share(counts[1]),
                share(counts[2]), share(counts[3]));
        std::printf("\n");
    }
    std::printf("\n");
    std::fflush(stdout);
}

QStringList readCorpus(const QString &name, bool &ok)
{
    QFile file(name);
    ok = file.open(QIODevice::ReadOnly);
    QStringList tokens = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return tokens;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QString corpusIn, corpusOut;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--corpus" && i + 1 < arguments.size())
            corpusIn = arguments[++i];
        else if (arguments[i] == "--write-corpus" && i + 1 < arguments.size())
            corpusOut = arguments[++i];
        else {
            std::fprintf(stderr, "usage: bench_detect [--write-corpus FILE] [--corpus FILE]\n");
            return 2;
        }
    }
    QStringList tokens;
    if (corpusIn.isEmpty()) {
        tokens = corpusTokens();
    } else {
        bool ok = false;
        tokens = readCorpus(corpusIn, ok);
        if (!ok) {
            std::fprintf(stderr, "bench_detect: cannot read %s\n", qPrintable(corpusIn));
            return 1;
        }
    }
    if (!corpusOut.isEmpty()) {
        QFile file(corpusOut);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write((tokens.join(u'\n') + u'\n').toUtf8()) < 0 || !file.flush()) {
            std::fprintf(stderr, "bench_detect: cannot write %s\n", qPrintable(corpusOut));
            return 1;
        }
        std::printf("%lld tokens written to %s\n", qlonglong(tokens.size()), qPrintable(corpusOut));
    }
    printDetectionTable(tokens);
    return 0;
}

#include "encoding_p.h"

#include <uchardet/uchardet.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <array>
#include <memory>

namespace textfiles {

namespace {

// What the program knows of each encoding, in the order of TextEncoding: the
// name the user reads, the name ICU (through Qt) converts an 8-bit one
// under, or Qt's own converter for a Unicode one, and its byte order mark.
struct EncodingFacts {
    TextEncoding encoding;
    const char *name;
    const char *codePage; // nullptr: a Unicode encoding, converted by Qt itself
    QStringConverter::Encoding unicode;
    const char *bom;
};

constexpr std::array<EncodingFacts, 7> encodings{{
    {TextEncoding::Windows1251, "Windows-1251", "windows-1251", {}, ""},
    {TextEncoding::Utf8, "UTF-8", nullptr, QStringConverter::Utf8, "\xEF\xBB\xBF"},
    {TextEncoding::Utf16LE, "UTF-16LE", nullptr, QStringConverter::Utf16LE, "\xFF\xFE"},
    {TextEncoding::Utf16BE, "UTF-16BE", nullptr, QStringConverter::Utf16BE, "\xFE\xFF"},
    {TextEncoding::Koi8R, "KOI8-R", "KOI8-R", {}, ""},
    {TextEncoding::Cp866, "CP866", "IBM866", {}, ""},
    {TextEncoding::Iso88595, "ISO-8859-5", "ISO-8859-5", {}, ""},
}};

const EncodingFacts &factsOf(TextEncoding encoding)
{
    const auto &facts = encodings[std::size_t(encoding)];
    Q_ASSERT(facts.encoding == encoding);
    return facts;
}

} // namespace

QString encodingName(TextEncoding encoding)
{
    return QLatin1String(factsOf(encoding).name);
}

QStringDecoder decoderFor(TextEncoding encoding)
{
    const auto flags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    const EncodingFacts &facts = factsOf(encoding);
    return facts.codePage ? QStringDecoder(facts.codePage, flags) : QStringDecoder(facts.unicode, flags);
}

QStringEncoder encoderFor(TextEncoding encoding)
{
    const auto flags = QStringConverter::Flag::Stateless;
    const EncodingFacts &facts = factsOf(encoding);
    return facts.codePage ? QStringEncoder(facts.codePage, flags) : QStringEncoder(facts.unicode, flags);
}

QByteArray bomFor(TextEncoding encoding)
{
    return QByteArray(factsOf(encoding).bom);
}

std::optional<TextFormat> formatOfBom(QByteArrayView head)
{
    for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE})
        if (head.startsWith(bomFor(encoding)))
            return TextFormat{encoding, true};
    return std::nullopt;
}

int unitSize(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE ? 2 : 1;
}

namespace {

bool textUnit(char16_t unit)
{
    switch (unit) {
    case u'\t':
    case u'\n':
    case u'\r':
    case u'\u2013': // dashes, quotes and the ellipsis a word list may hold
    case u'\u2014':
    case u'\u2018':
    case u'\u2019':
    case u'\u201C':
    case u'\u201D':
    case u'\u2026':
        return true;
    default:
        return (unit >= 0x20 && unit < 0x7F) || (unit >= 0xA0 && unit <= 0x24F) || (unit >= 0x400 && unit <= 0x52F);
    }
}

// The bytes without a UTF-8 sequence cut off at either end of the sample.
QByteArrayView uncut(QByteArrayView bytes, SampleCut cut)
{
    const auto continuation = [](char c) { return (uchar(c) & 0xC0) == 0x80; };
    if (cut.atStart)
        for (int i = 0; i < 3 && !bytes.isEmpty() && continuation(bytes.front()); ++i)
            bytes = bytes.sliced(1);
    if (cut.atEnd) {
        // The last sequence starts at the last byte that is not 10xxxxxx;
        // it is dropped when it needs more bytes than the sample has left.
        qsizetype last = bytes.size() - 1;
        while (last >= 0 && bytes.size() - last <= 4 && continuation(bytes[last]))
            --last;
        if (last >= 0 && bytes.size() - last <= 4) {
            const uchar lead = uchar(bytes[last]);
            const qsizetype needs = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (bytes.size() - last < needs)
                bytes = bytes.first(last);
        }
    }
    return bytes;
}

using Detector = std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)>;

// What uchardet names the bytes; empty when it names nothing.
QByteArray uchardetName(QByteArrayView bytes)
{
    const Detector detector(uchardet_new(), &uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), bytes.data(), size_t(bytes.size())) != 0)
        return {};
    uchardet_data_end(detector.get());
    return QByteArray(uchardet_get_charset(detector.get())).toUpper();
}

struct CyrillicGuess {
    TextEncoding encoding = TextEncoding::Windows1251;
    int confidence = 0; // 0 to 100
};

// ICU's charset detector, asked only which of the 8-bit Cyrillic encodings it
// knows fits best. It matches letter statistics with case folded, where
// uchardet's models take capitals for rare letters: text all in capitals is
// where uchardet goes wrong (Windows-1251 capitals pass for KOI8-R) and ICU
// does not.
std::optional<CyrillicGuess> icuCyrillicGuess(QByteArrayView bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), &ucsdet_close);
    if (U_FAILURE(status))
        return std::nullopt;
    ucsdet_setText(detector.get(), bytes.data(), int32_t(bytes.size()), &status);
    int32_t count = 0;
    const UCharsetMatch **matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    struct Name {
        const char *icu;
        TextEncoding encoding;
    };
    static constexpr std::array names{Name{"windows-1251", TextEncoding::Windows1251},
        Name{"KOI8-R", TextEncoding::Koi8R}, Name{"ISO-8859-5", TextEncoding::Iso88595}};
    std::optional<CyrillicGuess> best;
    for (int32_t i = 0; i < count; ++i) {
        const char *name = ucsdet_getName(matches[i], &status);
        const int confidence = ucsdet_getConfidence(matches[i], &status);
        if (U_FAILURE(status) || !name)
            return std::nullopt;
        for (const Name &known : names)
            if (qstrcmp(name, known.icu) == 0 && (!best || confidence > best->confidence))
                best = CyrillicGuess{known.encoding, confidence};
    }
    return best;
}

// A byte from 0x80 up: a letter of an 8-bit encoding, or part of a UTF-8
// sequence.
bool notAscii(char c)
{
    return (uchar(c) & 0x80) != 0;
}

// UTF-8 but for a few bytes: many well-formed multi-byte sequences, and
// only a few bytes from 0x80 up that belong to none. Text in an 8-bit
// encoding hardly ever has such sequences, since a letter there is seldom
// followed by a byte from 0x80 to 0xBF.
bool mostlyUtf8(QByteArrayView bytes)
{
    qsizetype sequences = 0, strays = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar lead = uchar(bytes[i]);
        if (lead < 0x80)
            continue;
        const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length > 0 && i + length <= bytes.size() && bytes.sliced(i, length).isValidUtf8()) {
            ++sequences;
            i += length - 1;
        } else {
            ++strays;
        }
    }
    constexpr qsizetype manyPerStray = 8;
    return strays > 0 && sequences >= manyPerStray * strays;
}

} // namespace

std::optional<TextEncoding> utf16WithoutBom(QByteArrayView bytes)
{
    const qsizetype units = bytes.size() / 2;
    if (units == 0)
        return std::nullopt;
    std::optional<TextEncoding> found;
    for (const TextEncoding order : {TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
        qsizetype text = 0;
        for (qsizetype i = 0; i < units; ++i) {
            const uchar first = uchar(bytes[2 * i]), second = uchar(bytes[2 * i + 1]);
            const char16_t unit = order == TextEncoding::Utf16LE ? second << 8 | first : first << 8 | second;
            text += textUnit(unit) ? 1 : 0;
        }
        if (text * 10 >= units * 9) {
            if (found)
                return std::nullopt; // both orders read alike: nothing tells them apart
            found = order;
        }
    }
    return found;
}

EncodingGuess guess8BitEncoding(QByteArrayView bytes, SampleCut cut)
{
    using Verdict = EncodingGuess::Verdict;
    if (std::none_of(bytes.begin(), bytes.end(), notAscii))
        return {};
    bytes = uncut(bytes, cut);
    if (bytes.isValidUtf8())
        return {Verdict::Known, TextEncoding::Utf8, {}};
    if (mostlyUtf8(bytes))
        return {Verdict::DamagedUtf8, TextEncoding::Utf8, {}};
    // A few kilobytes of text tell the detector all it can learn (and its
    // cost grows with what it is given); the sample ends at a line end.
    constexpr qsizetype detectorSample = 4096;
    if (bytes.size() > detectorSample) {
        const qsizetype end = bytes.first(detectorSample).lastIndexOf('\n');
        bytes = bytes.first(end > 0 ? end + 1 : detectorSample);
    }
    const QByteArray name = uchardetName(bytes);
    if (name == "UTF-8")
        return {Verdict::DamagedUtf8, TextEncoding::Utf8, {}};
    if (name == "IBM866")
        return {Verdict::Known, TextEncoding::Cp866, {}}; // ICU has no model for it
    struct Name {
        const char *detected;
        TextEncoding encoding;
    };
    static constexpr std::array names{Name{"WINDOWS-1251", TextEncoding::Windows1251},
        Name{"MAC-CYRILLIC", TextEncoding::Windows1251}, Name{"KOI8-R", TextEncoding::Koi8R},
        Name{"ISO-8859-5", TextEncoding::Iso88595}};
    const auto named = std::find_if(names.begin(), names.end(), [&](const Name &n) { return name == n.detected; });
    const std::optional<CyrillicGuess> icu = icuCyrillicGuess(bytes);
    // Both detectors agree: taken, however short the text.
    if (named != names.end() && icu && icu->encoding == named->encoding)
        return {Verdict::Known, named->encoding, {}};
    // They differ, or uchardet names no Cyrillic encoding. ICU, which folds
    // case, is right on a few lines of Russian words in any case. On a word
    // or two neither is reliable: Windows-1251, the programs' own encoding,
    // is taken when uchardet names it, anything else is not read at all.
    constexpr int minConfidence = 10;
    constexpr qsizetype minLetters = 40; // bytes from 0x80 up: a few words' letters
    const qsizetype letters = std::count_if(bytes.begin(), bytes.end(), notAscii);
    if (icu && icu->confidence >= minConfidence && letters >= minLetters)
        return {Verdict::Known, icu->encoding, {}};
    if (named != names.end() && named->encoding == TextEncoding::Windows1251)
        return {Verdict::Known, TextEncoding::Windows1251, {}};
    EncodingGuess unknown{Verdict::Unknown, TextEncoding::Windows1251, QString::fromLatin1(name)};
    unknown.littleText = letters < minLetters;
    return unknown;
}

EncodingGuess guessEncoding(QByteArrayView bytes, SampleCut cut)
{
    if (const auto utf16 = utf16WithoutBom(bytes))
        return {EncodingGuess::Verdict::Known, *utf16, {}};
    return guess8BitEncoding(bytes, cut);
}

} // namespace textfiles

#include "encoding_p.h"

#include <QList>

#include <algorithm>
#include <array>

#include "letterpairs_p.h"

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
    QByteArrayView bom;
};

constexpr std::array<EncodingFacts, 11> encodings{{
    {TextEncoding::Windows1251, "Windows-1251", "windows-1251", {}, {}},
    {TextEncoding::Utf8, "UTF-8", nullptr, QStringConverter::Utf8, "\xEF\xBB\xBF"},
    {TextEncoding::Utf16LE, "UTF-16LE", nullptr, QStringConverter::Utf16LE, "\xFF\xFE"},
    {TextEncoding::Utf16BE, "UTF-16BE", nullptr, QStringConverter::Utf16BE, "\xFE\xFF"},
    {TextEncoding::Koi8R, "KOI8-R", "KOI8-R", {}, {}},
    {TextEncoding::Cp866, "CP866", "IBM866", {}, {}},
    {TextEncoding::Iso88595, "ISO-8859-5", "ISO-8859-5", {}, {}},
    {TextEncoding::Utf32LE, "UTF-32LE", nullptr, QStringConverter::Utf32LE, QByteArrayView("\xFF\xFE\0\0", 4)},
    {TextEncoding::Utf32BE, "UTF-32BE", nullptr, QStringConverter::Utf32BE, QByteArrayView("\0\0\xFE\xFF", 4)},
    {TextEncoding::Koi8U, "KOI8-U", "KOI8-U", {}, {}},
    {TextEncoding::MacCyrillic, "MacCyrillic", "x-mac-cyrillic", {}, {}},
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
    return factsOf(encoding).bom.toByteArray();
}

std::optional<TextFormat> formatOfBom(QByteArrayView head)
{
    for (TextEncoding encoding : {TextEncoding::Utf32LE, TextEncoding::Utf32BE, TextEncoding::Utf8,
             TextEncoding::Utf16LE, TextEncoding::Utf16BE})
        if (head.startsWith(factsOf(encoding).bom))
            return TextFormat{encoding, true};
    return std::nullopt;
}

int unitSize(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        return 2;
    case TextEncoding::Utf32LE:
    case TextEncoding::Utf32BE:
        return 4;
    default:
        return 1;
    }
}

bool isUnicode(TextEncoding encoding)
{
    return factsOf(encoding).codePage == nullptr;
}

namespace {

// A character Russian text is written in: a line end or a tab, a letter of
// the Latin, Greek or Cyrillic scripts with the accents they take, a digit,
// punctuation, currency signs and the letterlike signs (№, ™). Not CJK, box
// drawing, arrows, mathematical or other symbols, nor control characters.
bool textCharacter(char32_t c)
{
    if (c < 0x80)
        return c >= 0x20 ? c != 0x7F : c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
    return (c >= 0xA0 && c <= 0x24F) || (c >= 0x300 && c <= 0x52F) || (c >= 0x2000 && c <= 0x206F)
        || (c >= 0x20A0 && c <= 0x20CF) || (c >= 0x2100 && c <= 0x214F);
}

bool continuation(char c)
{
    return (uchar(c) & 0xC0) == 0x80;
}

// The bytes without a UTF-8 sequence cut off at either end of the sample.
QByteArrayView uncut(QByteArrayView bytes, SampleCut cut)
{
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

char32_t unitAt(QByteArrayView bytes, qsizetype at, int size, bool bigEndian)
{
    char32_t unit = 0;
    for (int i = 0; i < size; ++i)
        unit |= char32_t(uchar(bytes[at + i])) << (8 * (bigEndian ? size - 1 - i : i));
    return unit;
}

// UTF-32 and UTF-16 without a BOM show themselves by their structure:
// nearly every unit, in one byte order and not the other, is a character
// of text (a surrogate pair counts in UTF-16). 90 % leaves room for a few
// symbols; 8-bit text never comes near it, since it would need a NUL byte
// in every second or fourth place.
std::optional<TextEncoding> unicodeByStructure(QByteArrayView bytes)
{
    for (const auto &[little, big] : {std::pair{TextEncoding::Utf32LE, TextEncoding::Utf32BE},
             std::pair{TextEncoding::Utf16LE, TextEncoding::Utf16BE}}) {
        const int size = unitSize(little);
        const qsizetype units = bytes.size() / size;
        if (units == 0)
            continue;
        std::optional<TextEncoding> found;
        for (const TextEncoding order : {little, big}) {
            // A surrogate counts only in a pair: 8-bit letters before line
            // ends make lone ones («\xDA\n» is U+DA0A).
            qsizetype text = 0;
            bool highBefore = false;
            for (qsizetype i = 0; i < units; ++i) {
                const char32_t unit = unitAt(bytes, i * size, size, order == big);
                const bool high = size == 2 && unit >= 0xD800 && unit < 0xDC00;
                const bool low = size == 2 && unit >= 0xDC00 && unit < 0xE000;
                text += textCharacter(unit) || (low && highBefore) ? 1 : 0;
                text += low && highBefore ? 1 : 0; // the high surrogate before it
                highBefore = high;
            }
            if (text * 10 >= units * 9) {
                if (found)
                    return std::nullopt; // both orders read alike: nothing tells them apart
                found = order;
            }
        }
        if (found)
            return found;
    }
    return std::nullopt;
}

// A reading of the bytes by one 8-bit encoding, scored by how Russian it
// looks. Scores are in sixteenths of a bit, as the letter-pair table is.
struct Reading {
    TextEncoding encoding = TextEncoding::Windows1251;
    qint64 score = 0;
    qsizetype signs = 0; // characters from bytes 0x80 and up
    qsizetype letters = 0;
    qsizetype junk = 0; // characters no text holds
    qsizetype cyrillicWords = 0;
    qsizetype mixedWords = 0; // Latin and Cyrillic letters in one word
    // Words of two or more letters: all capitals, all small letters, and
    // in Title case.
    qsizetype capitalWords = 0, smallWords = 0, titleWords = 0;
    // Text: at most one character in junkShare of the letters is none of
    // text, and most words with Cyrillic letters have no Latin ones.
    bool text(const ScoreCosts &costs) const
    {
        return junk * costs.junkShare <= letters && mixedWords * 2 <= cyrillicWords;
    }
    // Russian text: text whose letter pairs are likely enough.
    bool russian(const ScoreCosts &costs) const { return text(costs) && score >= -costs.russian * signs; }
};

int russianIndex(char16_t c)
{
    if (c >= u'а' && c <= u'я')
        return c - u'а';
    if (c >= u'А' && c <= u'Я')
        return c - u'А';
    if (c == u'ё' || c == u'Ё')
        return u'е' - u'а';
    return -1;
}

bool typographic(char16_t c)
{
    static constexpr std::u16string_view signs = u"\u00A0\u00AD«»—–…„“”‘’‚№°±§©®™€•·¤¦¬µ¶†‡‰‹›";
    return signs.find(c) != std::u16string_view::npos;
}

Reading readingOf(const QString &text, TextEncoding encoding, const ScoreCosts &costs)
{
    Reading reading{encoding};
    constexpr int edge = 32;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto blank = [&](qsizetype at) { return at < 0 || at >= n || text[at].isSpace(); };
    while (i < n) {
        const QChar c = text[i];
        if (c.unicode() >= 0x80)
            ++reading.signs;
        if (!c.isLetter()) {
            const char16_t u = c.unicode();
            if (u >= 0x80) {
                if (!typographic(u)) {
                    reading.score -= costs.junk;
                    ++reading.junk;
                } else {
                    // Quotes open before a word and close after it, an
                    // ellipsis ends one; any other sign touching a letter
                    // is unusual.
                    // A quote between blanks quotes nothing.
                    static constexpr std::u16string_view opening = u"«„“‘‹", closing = u"»“”’›…",
                                                         quotes = u"«»„“”‘’‚‹›";
                    const bool before = i + 1 < n && text[i + 1].isLetter() && opening.find(u) == opening.npos;
                    const bool after = i > 0 && text[i - 1].isLetter() && closing.find(u) == closing.npos;
                    const bool stray = quotes.find(u) != quotes.npos && blank(i - 1) && blank(i + 1);
                    reading.score -= before || after || stray ? costs.touching : costs.punctuation;
                }
            } else if (!textCharacter(u)) {
                reading.score -= costs.junk;
                ++reading.junk;
            }
            ++i;
            continue;
        }
        // A word: a run of letters. Its case may change once, after the
        // first letter of a Title-case word; every other change costs.
        bool latin = false, cyrillic = false, capitals = true, small = true;
        int previous = edge;
        qint64 pairs = 0;
        const qsizetype start = i;
        for (qsizetype at = i; i < n && text[i].isLetter(); ++i) {
            const char16_t u = text[i].unicode();
            ++reading.letters;
            if (i > at && u >= 0x80)
                ++reading.signs;
            if (i > at && text[i].isUpper() && text[i - 1].isLower())
                pairs -= costs.oddCase;
            if (i > at + 1 && text[i].isLower() && text[i - 1].isUpper())
                pairs -= costs.oddCase;
            capitals = capitals && text[i].isUpper();
            small = small && (i == at || text[i].isLower());
            if (u < 0x80) {
                latin = true;
                previous = edge;
                continue;
            }
            const int letter = russianIndex(u);
            if (letter >= 0) {
                cyrillic = true;
                if (i - start < costs.longWord) // beyond, every reading pays alike
                    pairs += letterPairs[previous][letter];
                previous = letter;
            } else if (u >= 0x400 && u <= 0x52F) {
                cyrillic = true;
                pairs -= costs.otherLetter;
                previous = edge;
            } else {
                reading.score -= costs.junk;
                ++reading.junk;
                previous = edge;
            }
        }
        if (i - start > costs.longWord)
            pairs -= costs.longWordCost * (i - start - costs.longWord);
        if (capitals && i - start > 1) // small letters are the likelier reading
            pairs -= costs.capitals;
        if (!cyrillic)
            continue;
        if (i - start > 1) {
            // small: every letter after the first is a small one
            const bool title = small && text[start].isUpper();
            reading.capitalWords += capitals ? 1 : 0;
            reading.titleWords += title ? 1 : 0;
            reading.smallWords += small && !title ? 1 : 0;
        }
        if (previous != edge)
            pairs += letterPairs[previous][edge];
        ++reading.cyrillicWords;
        reading.score += pairs;
        if (latin) {
            ++reading.mixedWords;
            reading.score -= costs.mixed;
        }
    }
    // Text set in capitals has every word in them: where no word of two
    // letters or more is in small letters and more than twice as many are
    // in capitals as in Title case, a word in Title case is a letter read
    // wrong (CP866 «ЕЁ» is MacCyrillic «Ер»).
    if (reading.smallWords == 0 && reading.capitalWords > 2 * reading.titleWords)
        reading.score -= costs.titleInCapitals * reading.titleWords;
    return reading;
}

// The best 8-bit reading, Windows-1251 first among equals.
Reading best8BitReading(QByteArrayView bytes, const ScoreCosts &costs)
{
    static constexpr std::array candidates{TextEncoding::Windows1251, TextEncoding::Koi8R, TextEncoding::Koi8U,
        TextEncoding::Cp866, TextEncoding::Iso88595, TextEncoding::MacCyrillic};
    std::optional<Reading> best, windows1251;
    for (const TextEncoding encoding : candidates) {
        QStringDecoder decoder = decoderFor(encoding);
        const QString text = decoder.decode(bytes);
        const Reading reading = readingOf(text, encoding, costs);
        if (encoding == TextEncoding::Windows1251)
            windows1251 = reading;
        if (!best || (reading.text(costs) && !best->text(costs))
            || (reading.text(costs) == best->text(costs) && reading.score > best->score))
            best = reading;
    }
    if (windows1251->text(costs) && best->score - windows1251->score < costs.clearlyBetter)
        return *windows1251;
    return *best;
}

Detection known(TextEncoding encoding, bool bom = false)
{
    return {Detection::Verdict::Known, {encoding, bom}, Refusal::None};
}

Detection refused(Refusal why, TextEncoding encoding)
{
    return {Detection::Verdict::Refused, {encoding, false}, why};
}

// Steps 3 to 6 of the rule, on bytes that are neither marked nor UTF-16 or
// UTF-32. The bytes fall into words at every ASCII byte; a word is UTF-8
// when its bytes are valid UTF-8 as a whole, which an 8-bit word almost
// never is.
Detection detect8Bit(QByteArrayView bytes, SampleCut cut, const ScoreCosts &costs)
{
    if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; }))
        return {};
    bytes = uncut(bytes, cut);
    qsizetype utf8Words = 0, otherUtf8Words = 0, eightBitWords = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        if (uchar(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < bytes.size() && uchar(bytes[end]) >= 0x80)
            ++end;
        const QByteArrayView word = bytes.sliced(i, end - i);
        if (!word.isValidUtf8()) {
            ++eightBitWords;
        } else {
            // A word in UTF-8 has a Cyrillic letter: a Latin-1 sign (¾ from
            // the ISO-8859-5 capitals «ТО», » from the Windows-1251 «В»)
            // may well be 8-bit text. But «, which no 8-bit encoding reads
            // as Russian (Windows-1251 has «В« », a capital glued before a
            // quote), is UTF-8.
            const QList<uint> characters = QString::fromUtf8(word).toUcs4();
            const bool text = word == "\xC2\xAB"
                || (std::all_of(characters.begin(), characters.end(), [](uint c) { return textCharacter(c); })
                    && std::any_of(characters.begin(), characters.end(),
                        [](uint c) { return (c >= 0x400 && c <= 0x52F) || (c >= 0x2000 && c <= 0x206F); }));
            ++(text ? utf8Words : otherUtf8Words);
        }
        i = end;
    }
    if (eightBitWords == 0 && otherUtf8Words == 0)
        return known(TextEncoding::Utf8);
    if (eightBitWords > 0 && utf8Words > 0) {
        if (utf8Words >= eightBitWords)
            return refused(Refusal::Utf8With8BitWords, TextEncoding::Utf8);
        return refused(Refusal::EightBitWithUtf8Words, best8BitReading(bytes, costs).encoding);
    }
    const Reading best = best8BitReading(bytes, costs);
    if (eightBitWords == 0 && (utf8Words > 0 || !best.russian(costs)))
        return known(TextEncoding::Utf8);
    if (!best.text(costs))
        return refused(Refusal::NotText, TextEncoding::Windows1251);
    return known(best.encoding);
}

} // namespace

// Each value measured by bench_detect's sweep (BENCH_SWEEP=1; BENCH_FILES=1000
// for the second figure), one cost at a time with the others at these
// values: the files read wrong or refused among the 8-bit and the two mixed
// classes, 200 and 1000 files a class (W: of them in the three
// Windows-1251 classes). Where several values do equally well, one of them
// is kept; clearlyBetter takes the largest, the widest margin for
// Windows-1251.
const ScoreCosts scoreCosts{
    // 0: 115 (W12) / 560 (W61); 120: 4 (W1) / 23 (W6); 160: 2 / 14; 200 to
    // 640: 0 / 8 (MacCyrillic capitals are Windows-1251's Ђ Ѓ Ќ Љ Њ Ћ џ).
    .otherLetter = 240,
    // 0: 16 (W6) / 101 (W31); 80: 3 / 23 (W6); 120: 1 / 11; 160: 0 / 8;
    // 200: 1 / 9; 240: 1 / 10 (W1); 320: 2 / 14 (W2).
    .punctuation = 160,
    // 0: 79 (W66) / 466 (W345); 80: 7 (W2) / 73 (W16); 160: 0 / 11;
    // 240 and 320: 0 / 8; 400 to 640: 1 / 9.
    .touching = 320,
    // 0: 5 / 58 (W8); 100: 5 / 47; 200 and 300: 1 / 9; 400 to 800: 0 / 8.
    .junk = 400,
    // 0: 147 / 665; 80: 1 / 11; 160 and 200: 1 / 9; 240 to 480: 0 / 8.
    .oddCase = 320,
    // 0 to 480: 0 / 8, no file of the corpus turns on it; set by hand.
    .mixed = 240,
    // 0: 2 (W1) / 20 (W4); 16 and 32: 0 / 10 (W1); 48 and 64: 0 / 8;
    // 96: 2 / 16; 128: 3 (W1) / 25 (W3). KOI8-R small letters are
    // Windows-1251 capitals, and back.
    .capitals = 48,
    // 0 and 32: 0 / 10, the two more CP866 files in capitals with «ЕЁ»
    // read as MacCyrillic «Ер»; 64 to 640: 0 / 8.
    .titleInCapitals = 160,
    // 10: 1 (W1) / 14 (W3); 15 to 1000: 0 / 8.
    .longWord = 30,
    // 0 to 400: 0 / 8, no word of the corpus is that long; set by hand.
    .longWordCost = 200,
    // 40 to 1000: 0 / 8: it only tells valid UTF-8 with characters no text
    // holds from 8-bit text, which no file of these classes is; set by hand
    // on the file tests (CP866 «тип сон рад ток»).
    .russian = 110,
    // 2 to 100: 0 / 8: no reading of the corpus is near it; set by hand.
    .junkShare = 20,
    // 0 to 32: 0 / 8; 64: 1 / 9; 96: 2 / 16; 128: 4 / 18; 256: 16 / 104;
    // Windows-1251 is read right at every value.
    .clearlyBetter = 32,
};

Refusal unicodeDamage(QByteArrayView bytes, TextEncoding encoding, SampleCut cut)
{
    const int size = unitSize(encoding);
    if (size == 1)
        return uncut(bytes, cut).isValidUtf8() ? Refusal::None : Refusal::Utf8With8BitWords;
    if (bytes.size() % size != 0 && !cut.atEnd)
        return Refusal::OddByte;
    const bool bigEndian = encoding == TextEncoding::Utf16BE || encoding == TextEncoding::Utf32BE;
    const qsizetype units = bytes.size() / size;
    bool highBefore = false;
    for (qsizetype i = 0; i < units; ++i) {
        const char32_t unit = unitAt(bytes, i * size, size, bigEndian);
        const bool high = unit >= 0xD800 && unit < 0xDC00, low = unit >= 0xDC00 && unit < 0xE000;
        if (size == 4) {
            if (high || low || unit > 0x10FFFF)
                return Refusal::NotUnicode;
            continue;
        }
        if (low && !highBefore && !(i == 0 && cut.atStart))
            return Refusal::LoneSurrogate;
        if (highBefore && !low)
            return Refusal::LoneSurrogate;
        highBefore = high;
    }
    return highBefore && !cut.atEnd ? Refusal::LoneSurrogate : Refusal::None;
}

Detection detectEncoding(QByteArrayView bytes, SampleCut cut)
{
    return detectEncoding(bytes, cut, scoreCosts);
}

Detection detectEncoding(QByteArrayView bytes, SampleCut cut, const ScoreCosts &costs)
{
    if (cut.splitLines)
        return detect8Bit(bytes, cut, costs);
    std::optional<TextFormat> format;
    if (!cut.atStart)
        format = formatOfBom(bytes);
    if (const auto unicode = format ? std::nullopt : unicodeByStructure(bytes))
        format = TextFormat{*unicode, false};
    if (format) {
        const QByteArrayView rest = bytes.sliced(format->bom ? bomFor(format->encoding).size() : 0);
        if (const Refusal damage = unicodeDamage(rest, format->encoding, cut); damage != Refusal::None)
            return refused(damage, format->encoding);
        return known(format->encoding, format->bom);
    }
    return detect8Bit(bytes, cut, costs);
}

} // namespace textfiles

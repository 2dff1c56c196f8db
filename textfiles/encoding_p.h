#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

#include "textformat.h"

namespace textfiles {

// How to tell the encodings apart from a file's bytes, and the converters
// for each. Both the reader and the appender decide through this one place,
// so a file reads in the encoding it is appended in.

QString encodingName(TextEncoding encoding);
// Each line is decoded on its own, and a BOM inside the file is a character
// like any other: only the reader skips the one at the start.
QStringDecoder decoderFor(TextEncoding encoding);
QStringEncoder encoderFor(TextEncoding encoding);
QByteArray bomFor(TextEncoding encoding);
// UTF-32's marks are looked for before UTF-16's, which begin them.
std::optional<TextFormat> formatOfBom(QByteArrayView head);
// Bytes in a code unit: 2 for UTF-16, 4 for UTF-32, else 1.
int unitSize(TextEncoding encoding);
bool isUnicode(TextEncoding encoding);

// Where the bytes given were cut out of a longer text: a character may be
// cut at either end, and that alone is no fault; a sample cut at its start
// has no byte order mark to look for.
struct SampleCut {
    bool atStart = false;
    bool atEnd = false;
    // Lines split at byte line ends, as 8-bit text is: a mark or the
    // structure of UTF-16 or UTF-32 was looked for before they were split,
    // and is not looked for in them.
    bool splitLines = false;
};

// Why the bytes are not read.
enum class Refusal {
    None,
    NotText, // no encoding reads them as text
    Utf8With8BitWords, // UTF-8, and bytes UTF-8 never has
    EightBitWithUtf8Words, // an 8-bit encoding, and words in UTF-8
    OddByte, // UTF-16 or UTF-32 with a part of a unit left over at the end
    LoneSurrogate, // UTF-16 with half a surrogate pair
    NotUnicode, // UTF-32 with a number that is no character
};

struct Detection {
    enum class Verdict {
        Ascii, // no byte from 0x80 up: any of the 8-bit encodings reads it alike
        Known,
        Refused,
    };
    Verdict verdict = Verdict::Ascii;
    // Known: the encoding, and whether the bytes start with its BOM;
    // Refused: the encoding the damage is in, or the 8-bit encoding that
    // UTF-8 words are mixed into.
    TextFormat format;
    Refusal refusal = Refusal::None;
};

// The rule of trust, in this order:
// 1. a byte order mark: UTF-32LE/BE, UTF-8, UTF-16LE/BE (the rest of the
//    bytes must then be whole in that encoding);
// 2. UTF-32, then UTF-16, without a mark, by their structure: nearly every
//    unit in one byte order and not the other a line end, a tab or a
//    character of the scripts and punctuation Russian text is written in;
// 3. UTF-8 when the bytes are valid UTF-8 and every word decodes to such
//    characters (Cyrillic, Latin, Greek letters, digits, punctuation);
//    valid UTF-8 with other characters (CJK, symbols) is UTF-8 still,
//    unless it has no word of Russian letters in UTF-8 and an 8-bit
//    encoding reads it as Russian text;
// 4. words in UTF-8 beside bytes no UTF-8 has: refused as mixed;
// 5. otherwise the reading by Windows-1251, KOI8-R, KOI8-U, CP866,
//    ISO-8859-5 or MacCyrillic that scores best by a model of Russian letter
//    pairs with case folded, penalising mixed case, mixed scripts in a word
//    and characters no text holds; Windows-1251 whenever no other scores
//    clearly better and its reading is text;
// 6. refused when no reading is text.
Detection detectEncoding(QByteArrayView bytes, SampleCut cut = {});

// What step 5 weighs a reading by, in sixteenths of a bit (a letter pair of
// Russian costs about 70 on the average); the values, each with the figure
// it was set by, are scoreCosts in encoding.cpp. The benchmark sweeps them
// through the second form of detectEncoding.
struct ScoreCosts {
    int otherLetter; // a Cyrillic letter Russian has not (ї, ђ, ў)
    int punctuation; // a sign from 0x80 up («, —, №) between words
    int touching; // such a sign touching a letter, but for quotes
    int junk; // a control character, box drawing, a symbol
    int oddCase; // a change of case inside a word, but for Title case
    int mixed; // a word of Latin and Cyrillic letters
    int capitals; // a word of two or more letters, all capitals
    int titleInCapitals; // a word in Title case among words in capitals, none in small letters
    int longWord; // letters; each further one costs longWordCost
    int longWordCost;
    int russian; // a reading is Russian text at no more than this per sign
    int junkShare; // text: at most one character in junkShare of the letters junk
    int clearlyBetter; // how much better than Windows-1251 another reading must score
};
extern const ScoreCosts scoreCosts;
Detection detectEncoding(QByteArrayView bytes, SampleCut cut, const ScoreCosts &costs);

// Whether bytes known to be in a Unicode encoding are whole in it (step 1
// for bytes that follow a mark, or a sample from further on in the file).
Refusal unicodeDamage(QByteArrayView bytes, TextEncoding encoding, SampleCut cut = {});

} // namespace textfiles

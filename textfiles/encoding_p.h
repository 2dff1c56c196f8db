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
std::optional<TextFormat> formatOfBom(QByteArrayView head);
// Bytes in a code unit: 2 for UTF-16, else 1.
int unitSize(TextEncoding encoding);

// What the bytes of a text without a BOM say about its encoding.
struct EncodingGuess {
    enum class Verdict {
        Ascii, // no byte from 0x80 up: any of the 8-bit encodings reads it alike
        Known,
        DamagedUtf8, // UTF-8, but with bytes UTF-8 never has
        Unknown,
    };
    Verdict verdict = Verdict::Ascii;
    TextEncoding encoding = TextEncoding::Windows1251; // when Known
    QString detected; // when Unknown: what the detector named, if anything
    bool littleText = false; // when Unknown: too few letters to tell by
};

// Where the bytes given were cut out of a longer text: a UTF-8 sequence may
// be cut at either end, and that alone is no fault.
struct SampleCut {
    bool atStart = false;
    bool atEnd = false;
};

// UTF-16 without a BOM shows itself by its structure: nearly every 16-bit
// unit, in one byte order and not the other, is a line end, a tab or a
// character of the Latin or Cyrillic blocks. Charset detectors do not look
// for it.
std::optional<TextEncoding> utf16WithoutBom(QByteArrayView bytes);
// The 8-bit side: all-ASCII, then clean UTF-8, else what two charset
// detectors say: uchardet, and ICU's for the Cyrillic encodings it knows.
// Where they agree on one of the encodings above, that one; where they do
// not, ICU's choice when the text holds a few words' letters and ICU is not
// at a loss, else the encoding is not told. uchardet alone tells CP866 and
// UTF-8 with bytes UTF-8 never has. Mac Cyrillic, which uchardet names for a
// small share of Windows-1251 texts, has the same lowercase letters and is
// read as Windows-1251.
EncodingGuess guess8BitEncoding(QByteArrayView bytes, SampleCut cut = {});
// Both, UTF-16 first.
EncodingGuess guessEncoding(QByteArrayView bytes, SampleCut cut = {});

} // namespace textfiles

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

// The encodings a text file may be in, how to tell them from its bytes, and
// the converters for each. Both the reader and the appender decide through
// this one place, so a file reads in the encoding it is appended in.

enum class TextEncoding { Windows1251, Utf8, Utf16LE, Utf16BE };

struct TextFormat {
    TextEncoding encoding = TextEncoding::Windows1251;
    bool bom = false; // the file starts with a byte order mark
    bool operator==(const TextFormat &) const = default;
};

QString encodingName(TextEncoding encoding);
// Each line is decoded on its own, and a BOM inside the file is a character
// like any other: only the reader skips the one at the start.
QStringDecoder decoderFor(TextEncoding encoding);
QStringEncoder encoderFor(TextEncoding encoding);
QByteArray bomFor(TextEncoding encoding);
std::optional<TextFormat> formatOfBom(QByteArrayView head);
// Bytes in a code unit: 2 for UTF-16, else 1.
int unitSize(TextEncoding encoding);

// Tells the encoding of text without a BOM from its bytes, given in pieces
// in the order of the file: valid UTF-8 holding a byte from 0x80 up is
// UTF-8, any other byte from 0x80 up Windows-1251, and all-ASCII text is
// nothing yet. A UTF-8 sequence may run on from one piece into the next.
class EncodingScan
{
public:
    void add(QByteArrayView piece);
    // Windows-1251 already: nothing further can change that.
    bool settled() const { return high && !valid; }
    std::optional<TextEncoding> encoding() const;

private:
    static constexpr qsizetype maxCarry = 4; // the longest UTF-8 sequence
    QByteArray carry; // the start of a sequence the next piece may finish
    bool high = false;
    bool valid = true;
};

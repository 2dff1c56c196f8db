#pragma once

namespace textfiles {

// The encodings a text file may be in; a file read in one is appended to in
// the same (encoding_p.h tells them from the bytes). New values go at the
// end: the order is that of the table in encoding.cpp.
enum class TextEncoding {
    Windows1251,
    Utf8,
    Utf16LE,
    Utf16BE,
    Koi8R,
    Cp866,
    Iso88595,
    Utf32LE,
    Utf32BE,
    Koi8U,
    MacCyrillic,
};

struct TextFormat {
    TextEncoding encoding = TextEncoding::Windows1251;
    bool bom = false; // the file starts with a byte order mark
    bool operator==(const TextFormat &) const = default;
};

} // namespace textfiles

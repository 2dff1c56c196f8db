
namespace textfiles {

#pragma once

// The encodings a text file may be in; a file read in one is appended to in
// the same (encoding_p.h tells them from the bytes).

enum class TextEncoding { Windows1251, Utf8, Utf16LE, Utf16BE, Koi8R, Cp866, Iso88595 };

struct TextFormat {
    TextEncoding encoding = TextEncoding::Windows1251;
    bool bom = false; // the file starts with a byte order mark
    bool operator==(const TextFormat &) const = default;
};

} // namespace textfiles

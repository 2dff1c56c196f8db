/*
 * Maps each encoding to its name, byte order mark and Qt converters, and works out the encoding of
 * existing bytes. The appender tries formatOfBom on the first chunk and feeds EncodingScan only
 * when no mark matches. The scan carries state between add calls, so encoding() is final only once
 * the input has ended or settled() is true.
 */
#include "textencoding.h"

#include <algorithm>

namespace {

constexpr const char *codePage = "windows-1251";

// Windows1251 would fall into the default and come back as UTF-8, so callers branch it off first.
QStringConverter::Encoding unicodeEncoding(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return QStringConverter::Utf16LE;
    case TextEncoding::Utf16BE:
        return QStringConverter::Utf16BE;
    default:
        return QStringConverter::Utf8;
    }
}

} // namespace

QString encodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::Utf16LE:
        return QStringLiteral("UTF-16LE");
    case TextEncoding::Utf16BE:
        return QStringLiteral("UTF-16BE");
    case TextEncoding::Windows1251:
        break;
    }
    return QStringLiteral("Windows-1251");
}

QStringDecoder decoderFor(TextEncoding encoding)
{
    const auto flags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    if (encoding == TextEncoding::Windows1251)
        return QStringDecoder(codePage, flags);
    return QStringDecoder(unicodeEncoding(encoding), flags);
}

QStringEncoder encoderFor(TextEncoding encoding)
{
    // Looked up by name, so the result may be invalid; appendAll checks isValid() before it opens
    // the file.
    if (encoding == TextEncoding::Windows1251)
        return QStringEncoder(codePage, QStringConverter::Flag::Stateless);
    return QStringEncoder(unicodeEncoding(encoding), QStringConverter::Flag::Stateless);
}

QByteArray bomFor(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QByteArrayLiteral("\xEF\xBB\xBF");
    case TextEncoding::Utf16LE:
        return QByteArrayLiteral("\xFF\xFE");
    case TextEncoding::Utf16BE:
        return QByteArrayLiteral("\xFE\xFF");
    case TextEncoding::Windows1251:
        break;
    }
    return {};
}

// A head shorter than a mark cannot match it, so pass at least three bytes unless the file is
// shorter.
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

void EncodingScan::add(QByteArrayView piece)
{
    // Updated before the early return, since settled() needs it even after valid has turned false.
    high = high || std::any_of(piece.begin(), piece.end(), [](char c) { return (uchar(c) & 0x80) != 0; });
    if (!valid)
        return;
    const QByteArray data = carry + piece.toByteArray();
    // UTF-8 sequences start at a byte that is not 10xxxxxx.
    qsizetype last = data.size() - 1;
    while (last >= 0 && (uchar(data[last]) & 0xC0) == 0x80)
        --last;
    // The last sequence is held back unchecked, as it may be incomplete: for 41 D0, 41 is checked
    // and D0 carried, and a next piece starting with 9F completes it.
    valid = data.isEmpty() || (last >= 0 && data.size() - last <= maxCarry && data.first(last).isValidUtf8());
    carry = valid && last >= 0 ? data.sliced(last) : QByteArray();
}

std::optional<TextEncoding> EncodingScan::encoding() const
{
    if (!high)
        return std::nullopt;
    // A sequence still cut short at the end counts against UTF-8: a final lone D0 gives
    // Windows-1251.
    return valid && carry.isValidUtf8() ? TextEncoding::Utf8 : TextEncoding::Windows1251;
}

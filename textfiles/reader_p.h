#pragma once

#include <QtGlobal>

#include "reader.h"

namespace textfiles {

// A code point takes at most four bytes in UTF-8 and in UTF-16; with room
// for blanks around the longest item, a line with more bytes than this is
// refused unread, so no line is ever held beyond a few kilobytes.
inline constexpr qsizetype maxLineBytes = qsizetype(maxItemLength) * 4 + 256;

} // namespace textfiles

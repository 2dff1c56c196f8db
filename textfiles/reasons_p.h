#pragma once

#include <QString>

#include "encoding_p.h"
#include "platformfile_p.h"

namespace textfiles {

// Why a file could not be read or written, in Russian, ready to show the
// user. Every wording of the file layer is here, once.

// What was being done when the system said no: the same refusal of access
// means something else to a reader, a writer and one about to create.
enum class FileAccess { Read, Write, Create };

// What the system's refusal means.
QString errorReason(FileError error, FileAccess access = FileAccess::Read);

QString readFailure(FileError error);
QString notRegularFile();
// The converter for an 8-bit encoding is missing (ICU without it).
QString missingCodePage(TextEncoding encoding = TextEncoding::Windows1251);
QString lineTooLong(int line, int limit);
QString encodingUnreadable();
// Why detectEncoding refused the bytes.
QString refusalReason(const Detection &detection);
// A line of a file in UTF-16 or UTF-32 is not whole in it.
QString damagedLine(int line, TextEncoding encoding, Refusal damage);
// The start and the end of one file are in two encodings.
QString encodingsDiffer(TextEncoding start, TextEncoding end);
// An append failed for reason, and what it had written could not be cut off.
QString rollBackFailed(const QString &reason, FileError error);
// Says which character of word the encoding cannot hold.
QString unmappableWord(const QString &word, TextEncoding encoding);

} // namespace textfiles

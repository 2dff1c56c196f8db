#pragma once

#include <optional>

#include "textfiles/appender.h"
#include "textfiles/reader.h"
#include "words.h"

namespace vowelsort {

inline const QString wordFileName = QStringLiteral("slova.txt");
inline const QString sortFileName = QStringLiteral("sort.txt");

struct WordFile {
    std::array<QString, wordCount> words;
    textfiles::TextFormat format; // what the words were read in
};

// The first ten items of the word file, or nothing when it cannot be opened
// or read, holds fewer than ten or a line too long for a word; then problem
// says so, for the user.
std::optional<WordFile> readWords(const QString &fileName, QString &problem);

// Appends the words, one a line, an empty slot as an empty line; a new file
// gets the given format. On failure the file keeps exactly what it held, and
// problem says why.
bool appendWords(const QString &fileName, const CountedWords &words, textfiles::TextFormat newFile, QString &problem);

} // namespace vowelsort

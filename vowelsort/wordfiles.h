#pragma once

#include <optional>

#include "wordcount.h"

inline const QString wordFileName = QStringLiteral("slova.txt");
inline const QString sortFileName = QStringLiteral("sort.txt");

// The first ten items of the word file, or nothing when it cannot be opened
// or read or holds fewer than ten; then problem says so, for the user.
std::optional<Words> readWords(const QString &fileName, QString &problem);

// Appends the words, one a line, an empty slot as an empty line. On failure
// the file keeps exactly what it held, and problem says why.
bool appendWords(const QString &fileName, const Words &words, QString &problem);

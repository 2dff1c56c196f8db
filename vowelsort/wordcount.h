#pragma once

#include <QString>

#include "numbers/slots.h"

// The arithmetic and text rules of the vowel count and the sort, apart from
// the window and the files.

inline constexpr int wordCount = 10;
using Words = Slots<QString, wordCount>;
using Counts = Slots<qint64, wordCount>; // an empty slot counts 0

// The ten lowercase Russian vowels that are counted, «ё» among them.
inline const QString vowelSet = QStringLiteral("аяоёыиэеую");

// How many characters of word are in vowels; exact, case-sensitive.
qint64 countVowels(const QString &word, const QString &vowels);

// "молоко- 3": the count text brings its own leading blank.
QString wordLine(const QString &word, qint64 count);

// Exchange sort into ascending order of count; each word moves with its
// count. Not stable: equal counts can change places through a third slot.
void exchangeSort(Words &words, Counts &counts);

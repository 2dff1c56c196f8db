#pragma once

#include <QString>
#include <QStringView>

#include <array>

// The words the program holds and the rules of the vowel count and the sort,
// apart from the window and the files.

namespace vowelsort {

inline constexpr int wordCount = 10;

// A word with its vowel count. A slot nothing was read into is an empty
// word with a count of 0.
struct CountedWord {
    QString text;
    qint64 vowels = 0;

    friend bool operator==(const CountedWord &, const CountedWord &) = default;
};

// The ten words, in the order they are held.
using CountedWords = std::array<CountedWord, wordCount>;

// The ten lowercase Russian vowels that are counted, «ё» among them.
inline constexpr QStringView vowelSet = u"аяоёыиэеую";

// How many letters of word are in vowelSet; exact, case-sensitive.
qint64 countVowels(const QString &word);

// "молоко- 3": the word, a hyphen and the count, which brings its own
// leading blank. The line both boxes show for a word.
QString wordLine(const CountedWord &word);

// The words in ascending order of count, by exchanges: each slot in turn is
// compared with every later one, and the two change places when the earlier
// has the higher count. Not stable: equal counts can change places through a
// third slot.
CountedWords exchangeSort(CountedWords words);

// What «Пуск» tells a screen reader's user: how many words were read and
// which has the most vowels, with the count: «Прочитано 10 слов; больше
// всего гласных в слове «черепаха»: 4.» Words tied for the most are named
// up to three; more are counted, the first named. Empty slots are no words
// read.
QString countSentence(const CountedWords &words);

// What «Сортировка» tells: the first and the last word of the order and the
// file they were appended to. With no word read the file got empty lines
// only, and the sentence says so.
QString sortSentence(const CountedWords &sorted, const QString &fileName);

} // namespace vowelsort

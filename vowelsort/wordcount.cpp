/*
 * Counts vowels, builds the line for a word, and sorts words held apart from their counts, over
 * slots 1 to 10.
 */
#include "wordcount.h"

#include <utility>

#include "numbers/numbertext.h"

qint64 countVowels(const QString &word, const QString &vowels)
{
    // A letter repeated in vowels would be counted twice.
    qint64 count = 0;
    for (QChar letter : word)
        for (QChar vowel : vowels)
            if (letter == vowel)
                ++count;
    return count;
}

QString wordLine(const QString &word, qint64 count)
{
    return word + QLatin1Char('-') + numbers::numberText(count);
}

void exchangeSort(Words &words, Counts &counts)
{
    for (int i = 1; i <= wordCount - 1; ++i)
        for (int j = i + 1; j <= wordCount; ++j)
            if (counts[i] > counts[j]) {
                // Both swaps belong together: slot i of each array describes one word.
                std::swap(words[i], words[j]);
                std::swap(counts[i], counts[j]);
            }
}

#include "words.h"

#include <utility>

#include "numbers/numbertext.h"

namespace vowelsort {

qint64 countVowels(const QString &word)
{
    qint64 count = 0;
    for (QChar letter : word)
        if (vowelSet.contains(letter))
            ++count;
    return count;
}

QString wordLine(const CountedWord &word)
{
    return word.text + QLatin1Char('-') + numbers::numberText(word.vowels);
}

CountedWords exchangeSort(CountedWords words)
{
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        for (std::size_t j = i + 1; j < words.size(); ++j)
            if (words[i].vowels > words[j].vowels)
                std::swap(words[i], words[j]);
    return words;
}

} // namespace vowelsort

/*
 * Holds the rules for counted words: counting vowels, sorting, and wording the results in Russian.
 * Each word and its count sit in one struct, so an exchange moves both. The two sentence functions
 * take the finished array and treat an empty text as a slot nothing was read into.
 */
#include "words.h"

#include <QStringList>

#include <algorithm>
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

// The array is taken by value, so the caller's order changes only if it stores the result.
CountedWords exchangeSort(CountedWords words)
{
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        for (std::size_t j = i + 1; j < words.size(); ++j)
            if (words[i].vowels > words[j].vowels)
                std::swap(words[i], words[j]);
    return words;
}

namespace {

// The Russian noun form that goes with n: one (1, 21, 101), few (2–4, 22–24)
// or many (0, 5–20, 25–30).
QString plural(qint64 n, const char *one, const char *few, const char *many)
{
    // The last two digits are needed for the teens: 21 ends in 1 and takes one, but 11 takes many;
    // 22 takes few, but 12 takes many.
    const qint64 lastTwo = n % 100;
    const qint64 last = n % 10;
    if (last == 1 && lastTwo != 11)
        return QString::fromUtf8(one);
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return QString::fromUtf8(few);
    return QString::fromUtf8(many);
}

QString quoted(const QString &word)
{
    return QStringLiteral("«%1»").arg(word);
}

// «а», «а» и «б», «а», «б» и «в».
QString listed(const QStringList &words)
{
    QStringList quotedWords;
    for (const QString &word : words)
        quotedWords << quoted(word);
    // takeLast() needs at least one entry, so the list must not be empty.
    const QString last = quotedWords.takeLast();
    return quotedWords.isEmpty() ? last : quotedWords.join(QStringLiteral(", ")) + QStringLiteral(" и ") + last;
}

bool isRead(const CountedWord &word)
{
    return !word.text.isEmpty();
}

} // namespace

QString countSentence(const CountedWords &words)
{
    const auto read = std::count_if(words.begin(), words.end(), isRead);
    const QString count = QStringLiteral("Прочитано %1 %2").arg(read).arg(plural(read, "слово", "слова", "слов"));
    if (read == 0)
        return count + QLatin1Char('.');
    qint64 most = 0;
    for (const CountedWord &word : words)
        most = std::max(most, word.vowels);
    // Without this exit every word read would tie for the most, with 0.
    if (most == 0)
        return count + QStringLiteral("; гласных в них нет.");
    QStringList leaders;
    // Empty slots are skipped here too, so that they are never named as words.
    for (const CountedWord &word : words)
        if (isRead(word) && word.vowels == most)
            leaders << word.text;
    QString where;
    if (leaders.size() == 1)
        where = QStringLiteral("в слове ") + quoted(leaders.front());
    else if (leaders.size() <= 3)
        where = QStringLiteral("в словах ") + listed(leaders);
    else
        where = QStringLiteral("в %1 словах, первое из них %2").arg(leaders.size()).arg(quoted(leaders.front()));
    return QStringLiteral("%1; больше всего гласных %2: %3.").arg(count, where).arg(most);
}

QString sortSentence(const CountedWords &sorted, const QString &fileName)
{
    // The number 10 is part of the fixed text below, so another wordCount has to stop the build.
    static_assert(wordCount == 10, "worded for ten lines");
    if (std::none_of(sorted.begin(), sorted.end(), isRead))
        return QStringLiteral("Слова ещё не прочитаны: в %1 дописано 10 пустых строк.").arg(fileName);
    const auto name
        = [](const CountedWord &word) { return isRead(word) ? quoted(word.text) : QStringLiteral("пустая строка"); };
    // All three texts go in with one arg() call, so a %1 inside a word is not taken for a place to
    // fill.
    return QStringLiteral("Отсортировано: первое слово — %1, последнее — %2; слова дописаны в %3.")
        .arg(name(sorted.front()), name(sorted.back()), fileName);
}

} // namespace vowelsort

/*
 * Reads the ten words from one file and appends ten to another, turning a failure into a Russian
 * sentence around the text file object's own reason. The format found while reading is returned
 * with the words, so a caller can pass it on for a new file.
 */
#include "wordfiles.h"

namespace vowelsort {

std::optional<WordFile> readWords(const QString &fileName, QString &problem)
{
    textfiles::TextFileReader file;
    const auto unreadable = [&] {
        problem = QStringLiteral("Не удалось прочитать файл %1: %2.").arg(fileName, file.problem());
        return std::nullopt;
    };
    if (!file.open(fileName, wordCount))
        return unreadable();
    WordFile read;
    for (int i = 0; i < wordCount; ++i) {
        std::optional<QString> item = file.readItem();
        // A missing item means a failed read if there is a problem text, otherwise the end of the
        // file. In that case i is the number of words found.
        if (!item && !file.problem().isEmpty())
            return unreadable();
        if (!item) {
            problem = QStringLiteral("В файле %1 найдено слов: %2, а нужно %3.").arg(fileName).arg(i).arg(wordCount);
            return std::nullopt;
        }
        read.words[i] = *item;
    }
    read.format = file.format();
    file.close();
    return read;
}

bool appendWords(const QString &fileName, const CountedWords &words, textfiles::TextFormat newFile, QString &problem)
{
    textfiles::TextFileAppender file(fileName, newFile);
    for (const CountedWord &word : words)
        file.addLine(word.text);
    if (file.appendAll())
        return true;
    problem = QStringLiteral("Не удалось дописать слова в файл %1: %2.").arg(fileName, file.problem());
    return false;
}

} // namespace vowelsort

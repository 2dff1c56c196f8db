#include "wordfiles.h"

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
    for (int i = 1; i <= wordCount; ++i) {
        std::optional<QString> item = file.readItem();
        if (!item && !file.problem().isEmpty())
            return unreadable();
        if (!item) {
            problem
                = QStringLiteral("В файле %1 найдено слов: %2, а нужно %3.").arg(fileName).arg(i - 1).arg(wordCount);
            return std::nullopt;
        }
        read.words[i] = *item;
    }
    read.format = file.format();
    file.close();
    return read;
}

bool appendWords(const QString &fileName, const Words &words, textfiles::TextFormat newFile, QString &problem)
{
    textfiles::TextFileAppender file(fileName, newFile);
    for (int i = 1; i <= wordCount; ++i)
        file.addLine(words[i]);
    if (file.appendAll())
        return true;
    problem = QStringLiteral("Не удалось дописать слова в файл %1: %2.").arg(fileName, file.problem());
    return false;
}

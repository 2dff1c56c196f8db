#include "wordfiles.h"

#include "textfile.h"

std::optional<Words> readWords(const QString &fileName, QString &problem)
{
    TextFileReader file;
    const auto unreadable = [&] {
        problem = QStringLiteral("Не удалось прочитать файл %1: %2.").arg(fileName, file.problem());
        return std::nullopt;
    };
    if (!file.open(fileName))
        return unreadable();
    Words words;
    for (int i = 1; i <= wordCount; ++i) {
        std::optional<QString> item = file.readItem();
        if (!item && !file.problem().isEmpty())
            return unreadable();
        if (!item) {
            problem
                = QStringLiteral("В файле %1 найдено слов: %2, а нужно %3.").arg(fileName).arg(i - 1).arg(wordCount);
            return std::nullopt;
        }
        words[i] = *item;
    }
    file.close();
    return words;
}

bool appendWords(const QString &fileName, const Words &words, QString &problem)
{
    TextFileAppender file;
    if (file.open(fileName)) {
        for (int i = 1; i <= wordCount; ++i)
            file.writeLine(words[i]);
        if (file.close())
            return true;
    }
    problem = QStringLiteral("Не удалось дописать слова в файл %1: %2.").arg(fileName, file.problem());
    return false;
}

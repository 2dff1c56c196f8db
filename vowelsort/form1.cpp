/*
 * Turns button clicks into a read, count, sort and append sequence over one pair of parallel
 * arrays. Command1_Click fills words, vowelCounts and wordsFormat; Command3_Click sorts the arrays
 * in place and passes that same format to the append. File problems go to the report callback, and
 * the window stays open for another press.
 */
#include "form1.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "desktop/accessibility.h"
#include "desktop/application.h"
#include "desktop/boxtext.h"
#include "desktop/formtable.h"
#include "form1layout.h"
#include "wordfiles.h"

Form1::Form1(desktop::ProblemReport report, QWidget *parent)
    : QWidget(parent)
    , report(std::move(report))
{
    const FormControls c = buildForm(this, vowelsort::form1Layout());
    setWindowIcon(desktop::programIcon(QStringLiteral("vowelsort")));
    Text1 = c.get<QPlainTextEdit>("Text1");
    Text2 = c.get<QPlainTextEdit>("Text2");
    Command1 = c.get<QPushButton>("Command1");
    Command2 = c.get<QPushButton>("Command2");
    Command3 = c.get<QPushButton>("Command3");

    desktop::connectClick(Command1, this, &Form1::Command1_Click);
    desktop::connectClick(Command3, this, &Form1::Command3_Click);
    desktop::connectClick(Command2, this, &Form1::Command2_Click);
}

void Form1::Command1_Click()
{
    // Read into a temporary: a file that fails leaves the words held untouched.
    QString problem;
    const std::optional<WordFile> read = readWords(wordFileName, problem);
    if (!read) {
        report(this, problem);
        return;
    }
    words = read->words;
    wordsFormat = read->format;
    vowels = vowelSet;
    // Indexes run from 1 through wordCount, and element i of both arrays belongs to the same word.
    for (int i = 1; i <= wordCount; ++i) {
        vowelCounts[i] = countVowels(words[i], vowels);
        desktop::appendLine(Text1, wordLine(words[i], vowelCounts[i]));
    }
    desktop::announce(this, QStringLiteral("Прочитано %1 слов, гласные подсчитаны.").arg(wordCount));
}

void Form1::Command3_Click()
{
    // Both arrays go in together so that counts can move with their words; the loop below pairs
    // them by index.
    exchangeSort(words, vowelCounts);
    for (int i = 1; i <= wordCount; ++i)
        desktop::appendLine(Text2, wordLine(words[i], vowelCounts[i]));

    QString problem;
    // A failed append is only reported: the held words stay sorted and Text2 keeps the lines just
    // added.
    if (!appendWords(sortFileName, words, wordsFormat, problem))
        report(this, problem);
    else
        desktop::announce(this, QStringLiteral("Слова отсортированы и дописаны в %1.").arg(sortFileName));
}

void Form1::Command2_Click()
{
    desktop::endProgram();
}

#include "wordwindow.h"

#include "desktop/announcer.h"
#include "desktop/application.h"
#include "desktop/boxtext.h"
#include "desktop/formwindow.h"
#include "ui_wordwindow.h"
#include "wordfiles.h"

namespace vowelsort {

WordWindow::WordWindow(desktop::ProblemReport report, QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::WordWindow>())
    , report(std::move(report))
{
    ui->setupUi(this);
    desktop::prepareFormWindow(this);
    ui->readBox->setFocus();
    setWindowIcon(desktop::programIcon(QStringLiteral("vowelsort")));

    desktop::connectClick(ui->startButton, this, &WordWindow::countWords);
    desktop::connectClick(ui->sortButton, this, &WordWindow::sortAndSave);
    connect(ui->exitButton, &QAbstractButton::clicked, this, &desktop::endProgram);
}

WordWindow::~WordWindow() = default;

// Reads the ten words of slova.txt and lists each with its vowel count. The
// words are read whole before any is held, so a file that fails changes
// nothing; each word read replaces the word and the count of its slot.
void WordWindow::countWords()
{
    QString problem;
    const std::optional<WordFile> read = readWords(wordFileName, problem);
    if (!read) {
        report(this, problem);
        return;
    }
    wordsFormat = read->format;
    QStringList lines;
    for (int i = 0; i < wordCount; ++i) {
        words[i] = {read->words[i], countVowels(read->words[i])};
        lines << wordLine(words[i]);
    }
    desktop::appendLines(ui->readBox, lines);
    desktop::announce(this, countSentence(words));
}

// Sorts the words held by their counts, lists them, and appends them to
// sort.txt; a sort.txt that cannot be written leaves the sort and the list.
void WordWindow::sortAndSave()
{
    words = exchangeSort(words);
    QStringList lines;
    for (const CountedWord &word : words)
        lines << wordLine(word);
    desktop::appendLines(ui->sortedBox, lines);

    QString problem;
    if (!appendWords(sortFileName, words, wordsFormat, problem))
        report(this, problem);
    else
        desktop::announce(this, sortSentence(words, sortFileName));
}

} // namespace vowelsort

#pragma once

#include <QWidget>

#include "desktop/application.h"
#include "textfiles/reader.h"
#include "wordcount.h"

class QPlainTextEdit;
class QPushButton;

// The word window: the words as read with their vowel counts on the left,
// the same after sorting on the right, and the words and counts held.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(desktop::ProblemReport report = desktop::showProblemBox, QWidget *parent = nullptr);

    // The words and counts held, a copy; the controls are found by their
    // object names (Text1, Command1 ...).
    Words heldWords() const { return words; }
    Counts heldCounts() const { return vowelCounts; }

private:
    void Command1_Click(); // "Пуск": read the words and count their vowels
    void Command3_Click(); // "Сортировка": sort, list and save
    void Command2_Click(); // "Выход"

    QPlainTextEdit *Text1, *Text2;
    QPushButton *Command1, *Command2, *Command3;

    Words words;
    Counts vowelCounts;
    QString vowels; // what the count counts, set at the start of each count
    textfiles::TextFormat wordsFormat; // of the slova.txt the words came from: a new sort.txt gets it

    desktop::ProblemReport report;
};

#pragma once

#include <QWidget>

#include <memory>

#include "desktop/messagebox.h"
#include "textfiles/textformat.h"
#include "words.h"

namespace vowelsort {

namespace Ui {
class WordWindow;
}

// The word window: the words of slova.txt as read, with their vowel counts,
// on the left, the same after sorting on the right, and the words held
// between the presses of its buttons.
class WordWindow : public QWidget
{
    Q_OBJECT

public:
    explicit WordWindow(desktop::ProblemReport report = desktop::showProblemBox, QWidget *parent = nullptr);
    ~WordWindow() override;

private slots:
    void countWords(); // «Пуск»
    void sortAndSave(); // «Сортировка»

private:
    std::unique_ptr<Ui::WordWindow> ui;
    CountedWords words; // as read, or as the last sort left them
    textfiles::TextFormat wordsFormat; // of the slova.txt the words came from: a new sort.txt gets it
    desktop::ProblemReport report;
};

} // namespace vowelsort

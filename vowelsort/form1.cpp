#include "form1.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "accessibility.h"
#include "boxtext.h"
#include "formtable.h"
#include "program.h"
#include "wordfiles.h"

namespace {

const FormSpec &windowLayout()
{
    using enum ControlKind;
    const FontSpec box{"MS Sans Serif", 12, 700};
    const FontSpec button{"MS Sans Serif", 13.5, 700};
    const FontSpec label{"MS Sans Serif", 9.75, 700};
    // One row of the layout a line.
    // clang-format off
    static const FormSpec form{
        QStringLiteral("Form1"), 8145, 6045, bgrColour(0x00E0E0E0),
        {
            {TextBox, "Text1", {240, 720, 2655, 3615}, {}, box, 0, bgrColour(0x00C0FFC0)},
            {TextBox, "Text2", {3120, 720, 2655, 3615}, {}, box, 1, bgrColour(0x00FFFFC0)},
            {Button, "Command1", {6000, 1200, 2055, 495}, QStringLiteral("Пуск"), button, 2},
            {Button, "Command2", {6000, 2640, 2055, 495}, QStringLiteral("Выход"), button, 3},
            {Button, "Command3", {6000, 1920, 2055, 495}, QStringLiteral("Сортировка"), button, 4},
            {Label, "Label1", {840, 240, 1695, 495}, QStringLiteral("Исходный массив"), label, 5, {}, "Text1"},
            {Label, "Label2", {3480, 240, 1695, 495}, QStringLiteral("Сортировка"), label, 6, {}, "Text2"},
        }};
    // clang-format on
    return form;
}

} // namespace

Form1::Form1(ProblemReport report, QWidget *parent)
    : QWidget(parent)
    , report(std::move(report))
{
    const FormControls c = buildForm(this, windowLayout());
    setWindowIcon(programIcon(QStringLiteral("vowelsort")));
    Text1 = c.get<QPlainTextEdit>("Text1");
    Text2 = c.get<QPlainTextEdit>("Text2");
    Command1 = c.get<QPushButton>("Command1");
    Command2 = c.get<QPushButton>("Command2");
    Command3 = c.get<QPushButton>("Command3");
    Label1 = c.get<QLabel>("Label1");
    Label2 = c.get<QLabel>("Label2");

    connectClick(Command1, this, &Form1::Command1_Click);
    connectClick(Command3, this, &Form1::Command3_Click);
    connectClick(Command2, this, &Form1::Command2_Click);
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
    for (int i = 1; i <= wordCount; ++i) {
        vowelCounts[i] = countVowels(words[i], vowels);
        appendLine(Text1, wordLine(words[i], vowelCounts[i]));
    }
    announce(this, QStringLiteral("Прочитано %1 слов, гласные подсчитаны.").arg(wordCount));
}

void Form1::Command3_Click()
{
    exchangeSort(words, vowelCounts);
    for (int i = 1; i <= wordCount; ++i)
        appendLine(Text2, wordLine(words[i], vowelCounts[i]));

    QString problem;
    if (!appendWords(sortFileName, words, wordsFormat, problem))
        report(this, problem);
    else
        announce(this, QStringLiteral("Слова отсортированы и дописаны в %1.").arg(sortFileName));
}

void Form1::Command2_Click()
{
    endProgram();
}

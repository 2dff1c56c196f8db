#include "form1.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "accessibility.h"
#include "boxtext.h"
#include "formtable.h"
#include "numbers.h"
#include "program.h"
#include "racerun.h"

namespace {

const FormSpec &windowLayout()
{
    using enum ControlKind;
    const FontSpec black975{"Arial Black", 9.75, 900};
    // One row of the layout a line.
    // clang-format off
    static const FormSpec form{
        QStringLiteral("РЕЗУЛЬТАТЫ  кросса"), 8040, 4575, systemColour(QPalette::Window),
        {
            {Label, "Label1", {600, 240, 1455, 615}, QStringLiteral("Фамилии бегунов"), black975, 0, {}, "Text1"},
            {Label, "Label2", {2520, 840, 1575, 255}, QStringLiteral("Зачет "), black975, 1, {}, "Text2"},
            {Button, "Command2", {3360, 3720, 1455, 375}, QStringLiteral("Сброс"), {}, 2},
            {Button, "Command3", {1800, 3720, 1455, 375}, QStringLiteral("Пуск"), {}, 3},
            {Button, "Command4", {4920, 3720, 1335, 375}, QStringLiteral("Выход"), {}, 4},
            {Label, "Label5", {2760, 360, 3615, 375}, QStringLiteral("Результаты кросса"), {"Arial Black", 12, 900}, 5},
            {Label, "Label6", {4560, 840, 1455, 255}, QStringLiteral("Н/З"), black975, 6, {}, "Text3"},
            {TextBox, "Text2", {2400, 1200, 1695, 2055}, {}, {}, 7},
            {TextBox, "Text3", {4320, 1200, 1815, 2055}, {}, {}, 8},
            {TextBox, "Text1", {360, 840, 1815, 2535}, {}, {}, 9},
            {LineBox, "Text4", {6480, 1440, 1095, 495}, {}, {}, 10},
            {Label, "Label3", {6360, 720, 1455, 495}, QStringLiteral("Количество зачёт"), {"MS Sans Serif", 9.75, 400}, 11, {}, "Text4"},
        }};
    // clang-format on
    return form;
}

} // namespace

Form1::Form1(FractionSource fractions, QWidget *parent)
    : QWidget(parent)
    , fractions(std::move(fractions))
{
    const FormControls c = buildForm(this, windowLayout());
    setWindowIcon(programIcon(QStringLiteral("racetally")));
    Label1 = c.get<QLabel>("Label1");
    Label2 = c.get<QLabel>("Label2");
    Label3 = c.get<QLabel>("Label3");
    Label5 = c.get<QLabel>("Label5");
    Label6 = c.get<QLabel>("Label6");
    Command2 = c.get<QPushButton>("Command2");
    Command3 = c.get<QPushButton>("Command3");
    Command4 = c.get<QPushButton>("Command4");
    Text1 = c.get<QPlainTextEdit>("Text1");
    Text2 = c.get<QPlainTextEdit>("Text2");
    Text3 = c.get<QPlainTextEdit>("Text3");
    Text4 = c.get<QLineEdit>("Text4");

    connectClick(Command3, this, &Form1::Command3_Click);
    connectClick(Command2, this, &Form1::Command2_Click);
    connectClick(Command4, this, &Form1::Command4_Click);
}

void Form1::Command3_Click()
{
    passCount = 0;
    for (int i = 1; i <= 10; ++i)
        raceTable[i][1] = roster()[i];

    for (int i = 1; i <= 10; ++i) {
        raceTable[i][2] = numberText(drawTime(fractions()));
        appendLine(Text1, runnerLine(raceTable[i][1], raceTable[i][2]));
    }

    for (int i = 1; i <= 10; ++i) {
        if (!passed(textNumber(raceTable[i][2]))) {
            appendLine(Text3, raceTable[i][1]);
        } else {
            ++passCount;
            appendLine(Text2, raceTable[i][1]);
        }
    }

    setBoxText(Text4, numberText(passCount));
    announce(this, QStringLiteral("Результаты записаны: зачёт — %1 из 10.").arg(passCount));
}

void Form1::Command2_Click()
{
    setBoxText(Text1, QString());
    setBoxText(Text2, QString());
    setBoxText(Text3, QString());
    setBoxText(Text4, QString());
    announce(this, QStringLiteral("Все поля очищены."));
}

void Form1::Command4_Click()
{
    endProgram();
}

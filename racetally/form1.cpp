/*
 * Runs the race and shows its outcome. The constructor builds the controls from the layout table
 * and ties each button to a handler. A run fills raceTable with surnames and times as text, then a
 * second pass reads those times back and splits the runners between Text2 and Text3.
 */
#include "form1.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "accessibility.h"
#include "boxtext.h"
#include "form1layout.h"
#include "formtable.h"
#include "numbers.h"
#include "program.h"
#include "racerun.h"

Form1::Form1(FractionSource fractions, QWidget *parent)
    : QWidget(parent)
    , fractions(std::move(fractions))
{
    // Must come first: the lookups below find controls by the names given in form1Layout(), so a
    // rename there has to be repeated here.
    const FormControls c = buildForm(this, racetally::form1Layout());
    setWindowIcon(programIcon(QStringLiteral("racetally")));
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
    for (int i = 1; i <= runnerCount; ++i)
        raceTable[i][1] = roster()[i];

    for (int i = 1; i <= runnerCount; ++i) {
        // One fraction is drawn per runner, in roster order; 0.5 gives floor(20.5) + 60 = 80.
        raceTable[i][2] = numberText(drawTime(fractions()));
        appendLine(Text1, runnerLine(raceTable[i][1], raceTable[i][2]));
    }

    for (int i = 1; i <= runnerCount; ++i) {
        // A time equal to passLimit still passes.
        if (!passed(textNumber(raceTable[i][2]))) {
            appendLine(Text3, raceTable[i][1]);
        } else {
            ++passCount;
            appendLine(Text2, raceTable[i][1]);
        }
    }

    setBoxText(Text4, numberText(passCount));
    announce(this, QStringLiteral("Результаты записаны: зачёт — %1 из %2.").arg(passCount).arg(runnerCount));
}

// Empties only the boxes; raceTable and passCount keep the latest run, so results() and passes()
// still return it.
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

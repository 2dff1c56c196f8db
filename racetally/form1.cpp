/*
 * Builds the race window from form1Layout and answers its three buttons. A run fills raceTable,
 * writes a line for each runner to Text1, then sorts the surnames into Text2 or Text3 and puts the
 * pass count in Text4. A reset empties the boxes but leaves raceTable and passCount as the latest
 * run set them.
 */
#include "form1.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "desktop/accessibility.h"
#include "desktop/application.h"
#include "desktop/boxtext.h"
#include "desktop/formtable.h"
#include "form1layout.h"
#include "numbers/numbertext.h"
#include "race.h"

using namespace racetally;

Form1::Form1(FractionSource fractions, QWidget *parent)
    : QWidget(parent)
    , fractions(std::move(fractions))
{
    // buildForm comes first: the pointers below are looked up by name among the controls it
    // returns.
    const FormControls c = buildForm(this, racetally::form1Layout());
    setWindowIcon(desktop::programIcon(QStringLiteral("racetally")));
    Command2 = c.get<QPushButton>("Command2");
    Command3 = c.get<QPushButton>("Command3");
    Command4 = c.get<QPushButton>("Command4");
    Text1 = c.get<QPlainTextEdit>("Text1");
    Text2 = c.get<QPlainTextEdit>("Text2");
    Text3 = c.get<QPlainTextEdit>("Text3");
    Text4 = c.get<QLineEdit>("Text4");

    desktop::connectClick(Command3, this, &Form1::Command3_Click);
    desktop::connectClick(Command2, this, &Form1::Command2_Click);
    desktop::connectClick(Command4, this, &Form1::Command4_Click);
}

void Form1::Command3_Click()
{
    // The count starts again on each run, while Text1 to Text3 are added to.
    passCount = 0;
    // Table rows start at 1 and the roster array at 0: row 1 takes roster()[0].
    for (int i = 1; i <= runnerCount; ++i)
        raceTable[i][1] = roster()[i - 1];

    for (int i = 1; i <= runnerCount; ++i) {
        const RunnerResult result{raceTable[i][1], drawTime(fractions())};
        raceTable[i][2] = numbers::numberText(result.seconds);
        desktop::appendLine(Text1, resultLine(result));
    }

    for (int i = 1; i <= runnerCount; ++i) {
        // The time is read back from its text in column 2: " 80" gives 80 and passes, " 81" does
        // not.
        if (!passed({raceTable[i][1], int(numbers::textNumber(raceTable[i][2]))})) {
            desktop::appendLine(Text3, raceTable[i][1]);
        } else {
            ++passCount;
            desktop::appendLine(Text2, raceTable[i][1]);
        }
    }

    desktop::setBoxText(Text4, numbers::numberText(passCount));
    desktop::announce(this, QStringLiteral("Результаты записаны: зачёт — %1 из %2.").arg(passCount).arg(runnerCount));
}

void Form1::Command2_Click()
{
    desktop::setBoxText(Text1, QString());
    desktop::setBoxText(Text2, QString());
    desktop::setBoxText(Text3, QString());
    desktop::setBoxText(Text4, QString());
    desktop::announce(this, QStringLiteral("Все поля очищены."));
}

void Form1::Command4_Click()
{
    desktop::endProgram();
}

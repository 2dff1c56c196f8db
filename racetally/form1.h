#pragma once

#include <QWidget>

#include "numbers/slots.h"
#include "race.h"
#include "random.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The race results window: four boxes, three buttons, six labels, and the
// data of the latest run.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    // Rows 1 to runnerCount; column 1 the surname, column 2 the time as numberText gives it.
    using RaceTable = Slots<Slots<QString, 2>, racetally::runnerCount>;

    explicit Form1(racetally::FractionSource fractions = racetally::randomFraction, QWidget *parent = nullptr);

    // The data of the latest run, a copy; the controls are found by their
    // object names (Text1, Command3 ...).
    RaceTable results() const { return raceTable; }
    int passes() const { return passCount; }

private:
    void Command3_Click(); // "Пуск": the race run
    void Command2_Click(); // "Сброс"
    void Command4_Click(); // "Выход"

    QPushButton *Command2, *Command3, *Command4;
    QPlainTextEdit *Text1, *Text2, *Text3;
    QLineEdit *Text4;

    RaceTable raceTable;
    int passCount = 0;

    racetally::FractionSource fractions;
};

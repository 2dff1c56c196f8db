#pragma once

#include <QWidget>

#include "random.h"
#include "slots.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The race results window: four boxes, three buttons, six labels, and the
// data of the latest run.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(FractionSource fractions = randomFraction, QWidget *parent = nullptr);

    QLabel *Label1, *Label2, *Label3, *Label5, *Label6;
    QPushButton *Command2, *Command3, *Command4;
    QPlainTextEdit *Text1, *Text2, *Text3;
    QLineEdit *Text4;

    // Rows 1 to 10; column 1 the surname, column 2 the time as numberText gives it.
    Slots<Slots<QString, 2>, 10> raceTable;
    int passCount = 0;

private:
    void Command3_Click(); // "Пуск": the race run
    void Command2_Click(); // "Сброс"
    void Command4_Click(); // "Выход"

    FractionSource fractions;
};

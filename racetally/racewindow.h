#pragma once

#include <QWidget>

#include <memory>

#include "random.h"

namespace racetally {

namespace Ui {
class RaceWindow;
}

// The race results window: each press of "Пуск" draws a race and lists its
// results, "Сброс" empties the boxes, "Выход" ends the program.
class RaceWindow : public QWidget
{
    Q_OBJECT

public:
    explicit RaceWindow(FractionSource fractions = randomFraction, QWidget *parent = nullptr);
    ~RaceWindow() override;

private slots:
    void runRace();
    void reset();

private:
    std::unique_ptr<Ui::RaceWindow> ui;
    FractionSource fractions;
};

} // namespace racetally

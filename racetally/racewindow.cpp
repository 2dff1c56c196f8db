/*
 * Connects the generated form to the race functions. A start draws a whole race, sorts it into
 * three lists of text and appends them to the boxes, while the pass count replaces the one before.
 * A reset empties the boxes and does not touch the fraction source, so the next race goes on with
 * its sequence.
 */
#include "racewindow.h"

#include "desktop/announcer.h"
#include "desktop/application.h"
#include "desktop/boxtext.h"
#include "desktop/formwindow.h"
#include "numbers/numbertext.h"
#include "race.h"
#include "ui_racewindow.h"

namespace racetally {

RaceWindow::RaceWindow(FractionSource fractions, QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::RaceWindow>())
    , fractions(std::move(fractions))
{
    // setupUi creates the widgets, so it precedes the lines that reach them through ui.
    ui->setupUi(this);
    desktop::prepareFormWindow(this);
    ui->resetButton->setFocus(); // the first in the tab order
    setWindowIcon(desktop::programIcon(QStringLiteral("racetally")));

    desktop::connectClick(ui->startButton, this, &RaceWindow::runRace);
    desktop::connectClick(ui->resetButton, this, &RaceWindow::reset);
    connect(ui->exitButton, &QAbstractButton::clicked, this, &desktop::endProgram);
}

// Defined here, where ui_racewindow.h makes Ui::RaceWindow complete: unique_ptr cannot delete a
// type that is only declared, as in the header.
RaceWindow::~RaceWindow() = default;

void RaceWindow::runRace()
{
    // The race is complete before a box changes, so a source that throws leaves the boxes as they
    // were.
    const RaceResults results = drawRace(fractions);
    QStringList times, passedNames, failedNames;
    for (const RunnerResult &result : results) {
        times << resultLine(result);
        (passed(result) ? passedNames : failedNames) << result.surname;
    }
    // Each box in one write: a screen reader hears of three insertions,
    // not of twenty, and speaks the outcome the sooner.
    desktop::appendLines(ui->timesBox, times);
    desktop::appendLines(ui->passedBox, passedNames);
    desktop::appendLines(ui->failedBox, failedNames);
    const int passes = countPasses(results);
    desktop::setBoxText(ui->passCountBox, numbers::numberText(passes));
    desktop::announce(this, QStringLiteral("Результаты записаны: зачёт — %1 из %2.").arg(passes).arg(runnerCount));
}

void RaceWindow::reset()
{
    desktop::setBoxText(ui->timesBox, QString());
    desktop::setBoxText(ui->passedBox, QString());
    desktop::setBoxText(ui->failedBox, QString());
    desktop::setBoxText(ui->passCountBox, QString());
    desktop::announce(this, QStringLiteral("Все поля очищены."));
}

} // namespace racetally

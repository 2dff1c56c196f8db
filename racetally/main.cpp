/*
 * Hands RaceWindow to runProgram with the command line, a description in Russian and an
 * identifier.
 */
#include "desktop/commandline.h"
#include "racewindow.h"

int main(int argc, char *argv[])
{
    return desktop::runProgram<racetally::RaceWindow>(argc, argv,
        QStringLiteral("Результаты кросса: время бегунов, зачёт и незачёт."),
        QStringLiteral("io.github.racetally_vowelsort.racetally"));
}

/*
 * Passes WordWindow and two program strings to desktop::runProgram, whose result becomes the exit
 * code.
 */
#include "desktop/commandline.h"
#include "wordwindow.h"

int main(int argc, char *argv[])
{
    return desktop::runProgram<vowelsort::WordWindow>(argc, argv,
        QStringLiteral("Гласные в словах из slova.txt: подсчёт и сортировка."),
        QStringLiteral("io.github.racetally_vowelsort.vowelsort"));
}

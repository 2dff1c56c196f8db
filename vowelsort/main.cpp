#include "desktop/commandline.h"
#include "form1.h"

int main(int argc, char *argv[])
{
    return desktop::runProgram<Form1>(argc, argv,
        QStringLiteral("Гласные в словах из slova.txt: подсчёт и сортировка."),
        QStringLiteral("io.github.racetally_vowelsort.vowelsort"));
}

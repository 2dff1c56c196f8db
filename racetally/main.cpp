#include "desktop/commandline.h"
#include "form1.h"

int main(int argc, char *argv[])
{
    return desktop::runProgram<Form1>(argc, argv, QStringLiteral("Результаты кросса: время бегунов, зачёт и незачёт."),
        QStringLiteral("io.github.racetally_vowelsort.racetally"));
}

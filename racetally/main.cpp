#include "commandline.h"
#include "form1.h"
#include "program.h"

int main(int argc, char *argv[])
{
    FormsApplication app(argc, argv);
    if (const auto status = handleCommandLine(QStringLiteral("Результаты кросса: время бегунов, зачёт и незачёт.")))
        return *status;
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.racetally_vowelsort.racetally"));
    Form1 form;
    form.show();
    return app.exec();
}

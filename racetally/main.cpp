#include "form1.h"
#include "program.h"

int main(int argc, char *argv[])
{
    FormsApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.racetally_vowelsort.racetally"));
    Form1 form;
    form.show();
    return app.exec();
}

#include "commandline.h"
#include "form1.h"
#include "program.h"

int main(int argc, char *argv[])
{
    const QString description = QStringLiteral("Гласные в словах из slova.txt: подсчёт и сортировка.");
    if (const auto status = answerBeforeApplication(argc, argv, description))
        return *status;
    ApplicationArguments arguments(argc, argv);
    FormsApplication app(arguments.count(), arguments.values());
    if (const auto status = handleCommandLine(description, arguments.withoutDisplay()))
        return *status;
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.racetally_vowelsort.vowelsort"));
    Form1 form;
    form.show();
    return app.exec();
}

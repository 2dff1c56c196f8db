#include "commandline.h"
#include "form1.h"
#include "program.h"

int main(int argc, char *argv[])
{
    const QString description = QStringLiteral("Результаты кросса: время бегунов, зачёт и незачёт.");
    if (const auto status = answerBeforeApplication(argc, argv, description))
        return *status;
    ApplicationArguments arguments(argc, argv);
    FormsApplication app(arguments.count(), arguments.values());
    if (const auto status = handleCommandLine(description, arguments.withoutDisplay()))
        return *status;
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.racetally_vowelsort.racetally"));
    Form1 form;
    form.show();
    return app.exec();
}

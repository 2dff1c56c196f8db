#include "commandline.h"
#include "form1.h"
#include "program.h"

int main(int argc, char *argv[])
{
    FormsApplication app(argc, argv);
    if (const auto status
        = handleCommandLine(QStringLiteral("Гласные в словах: считает гласные в десяти словах из slova.txt текущей "
                                           "папки,\nсортирует слова по их числу и дописывает их в sort.txt.")))
        return *status;
    Form1 form;
    form.show();
    return app.exec();
}

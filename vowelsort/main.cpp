#include "form1.h"
#include "program.h"

int main(int argc, char *argv[])
{
    FormsApplication app(argc, argv);
    Form1 form;
    form.show();
    return app.exec();
}

// The baselines for the start-up benchmark: a bare Qt Widgets window with the
// same widgets as one of the programs, placed by hand, with no logic at all,
// in Qt's default font or in the fonts the program's window ends up with on
// this desktop (the families named here are those it asks fontconfig for).
//   minimal race|words [fonts]
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

namespace {

QFont font(const char *family, double points, QFont::Weight weight)
{
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool race = argc < 2 || QByteArray(argv[1]) != "words";
    const bool fonts = argc > 2 && QByteArray(argv[2]) == "fonts";
    QWidget window;
    window.setWindowTitle("minimal");
    window.resize(race ? 536 : 543, race ? 305 : 403);
    if (fonts)
        window.setFont(font("Liberation Sans", 8, QFont::Normal));
    const int boxes = race ? 3 : 2, labels = race ? 5 : 2;
    for (int i = 0; i < boxes; ++i) {
        auto *box = new QPlainTextEdit(&window);
        box->setGeometry(10 + 130 * i, 60, 120, 160);
        if (fonts && !race)
            box->setFont(font("Liberation Sans", 12, QFont::Bold));
    }
    if (race)
        (new QLineEdit(&window))->setGeometry(432, 96, 73, 33);
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(QString("Кнопка %1").arg(i), &window);
        button->setGeometry(120 + 104 * i, 248, 97, 25);
        if (fonts && !race)
            button->setFont(font("Liberation Sans", 13.5, QFont::Bold));
    }
    for (int i = 0; i < labels; ++i) {
        auto *label = new QLabel(QString("Метка %1").arg(i), &window);
        label->setGeometry(10 + 80 * i, 10, 75, 30);
        if (!fonts)
            continue;
        if (!race)
            label->setFont(font("Liberation Sans", 9.75, QFont::Bold));
        else if (i == 3) // the title
            label->setFont(font("DejaVu Sans", 12, QFont::Black));
        else if (i == 4) // the caption of the one-line box
            label->setFont(font("Liberation Sans", 9.75, QFont::Normal));
        else
            label->setFont(font("DejaVu Sans", 9.75, QFont::Black));
    }
    window.show();
    return app.exec();
}

// The baseline for the start-up benchmark: a bare Qt Widgets window with the
// same widgets as one of the programs, placed by hand, with no logic at all.
//   minimal race | minimal words
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool race = argc < 2 || QByteArray(argv[1]) != "words";
    QWidget window;
    window.setWindowTitle("minimal");
    window.resize(race ? 536 : 543, race ? 305 : 403);
    const int boxes = race ? 3 : 2, labels = race ? 6 : 2;
    for (int i = 0; i < boxes; ++i)
        (new QPlainTextEdit(&window))->setGeometry(10 + 130 * i, 60, 120, 160);
    if (race)
        (new QLineEdit(&window))->setGeometry(432, 96, 73, 33);
    for (int i = 0; i < 3; ++i)
        (new QPushButton(QString("Кнопка %1").arg(i), &window))->setGeometry(120 + 104 * i, 248, 97, 25);
    for (int i = 0; i < labels; ++i)
        (new QLabel(QString("Метка %1").arg(i), &window))->setGeometry(10 + 80 * i, 10, 75, 30);
    window.show();
    return app.exec();
}

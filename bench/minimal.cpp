// The baselines for the start-up benchmark: a bare Qt Widgets window with the
// same widgets as one of the programs' windows, written out by hand with the
// same places, captions and widget settings (always-on scroll bars, no
// document margin, centred wrapping labels, colours, tab order and first
// focus), so that it draws what the program draws, but with none of the
// programs' code: no layout data, no translator, no icon, no accessibility
// layer. In Qt's default font, or with "fonts" in the fonts the program's
// window ends up with on this desktop (the families it asks fontconfig for).
//   minimal race|words [fonts]
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QWidget>

namespace {

bool fonts = false;

void setFont(QWidget *widget, const char *family, double points, QFont::Weight weight)
{
    if (!fonts)
        return;
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    f.setWeight(weight);
    widget->setFont(f);
}

QLabel *label(QWidget *window, const char *caption, QRect place)
{
    auto *label = new QLabel(QString::fromUtf8(caption), window);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    return label;
}

QPushButton *button(QWidget *window, const char *caption, QRect place)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), window);
    button->setAutoDefault(true);
    button->setGeometry(place);
    return button;
}

QPlainTextEdit *box(QWidget *window, QRect place, QRgb base = 0)
{
    auto *box = new QPlainTextEdit(window);
    box->setGeometry(place);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The programs keep this change out of the undo history; that draws
    // nothing, so it is left out here.
    box->document()->setDocumentMargin(0);
    box->setTabChangesFocus(true);
    if (base) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, QColor(base));
        palette.setColor(QPalette::Text, Qt::black);
        box->setPalette(palette);
    }
    return box;
}

void tabOrder(std::initializer_list<QWidget *> widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *w : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
    (*widgets.begin())->setFocus();
}

void race(QWidget *window)
{
    window->setWindowTitle(QString::fromUtf8("РЕЗУЛЬТАТЫ  кросса"));
    window->resize(536, 305);
    setFont(window, "Liberation Sans", 8, QFont::Normal);
    window->setAutoFillBackground(true);
    auto *label1 = label(window, "Фамилии бегунов", {40, 16, 97, 41});
    auto *label2 = label(window, "Зачет ", {168, 56, 105, 17});
    auto *reset = button(window, "Сброс", {224, 248, 97, 25});
    auto *start = button(window, "Пуск", {120, 248, 97, 25});
    auto *quit = button(window, "Выход", {328, 248, 89, 25});
    auto *title = label(window, "Результаты кросса", {184, 24, 241, 25});
    auto *label6 = label(window, "Н/З", {304, 56, 97, 17});
    auto *passed = box(window, {160, 80, 113, 137});
    auto *failed = box(window, {288, 80, 121, 137});
    auto *times = box(window, {24, 56, 121, 169});
    auto *count = new QLineEdit(window);
    count->setGeometry(432, 96, 73, 33);
    auto *label3 = label(window, "Количество зачёт", {424, 48, 97, 33});
    for (QLabel *heading : {label1, label2, label6})
        setFont(heading, "DejaVu Sans", 9.75, QFont::Black);
    setFont(title, "DejaVu Sans", 12, QFont::Black);
    setFont(label3, "Liberation Sans", 9.75, QFont::Normal);
    label1->setBuddy(times);
    label2->setBuddy(passed);
    label6->setBuddy(failed);
    label3->setBuddy(count);
    tabOrder({reset, start, quit, passed, failed, times, count});
}

void words(QWidget *window)
{
    window->setWindowTitle(QStringLiteral("Form1"));
    window->resize(543, 403);
    setFont(window, "Liberation Sans", 8, QFont::Normal);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    palette.setColor(QPalette::WindowText, Qt::black);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    auto *source = box(window, {16, 48, 177, 241}, qRgb(0xC0, 0xFF, 0xC0));
    auto *sorted = box(window, {208, 48, 177, 241}, qRgb(0xC0, 0xFF, 0xFF));
    auto *start = button(window, "Пуск", {400, 80, 137, 33});
    auto *quit = button(window, "Выход", {400, 176, 137, 33});
    auto *sort = button(window, "Сортировка", {400, 128, 137, 33});
    auto *label1 = label(window, "Исходный массив", {56, 16, 113, 33});
    auto *label2 = label(window, "Сортировка", {232, 16, 113, 33});
    for (QWidget *b : {source, sorted})
        setFont(b, "Liberation Sans", 12, QFont::Bold);
    for (QWidget *b : {start, quit, sort})
        setFont(b, "Liberation Sans", 13.5, QFont::Bold);
    for (QWidget *l : {label1, label2})
        setFont(l, "Liberation Sans", 9.75, QFont::Bold);
    label1->setBuddy(source);
    label2->setBuddy(sorted);
    tabOrder({source, sorted, start, quit, sort});
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    fonts = argc > 2 && QByteArray(argv[2]) == "fonts";
    QWidget window;
    if (argc < 2 || QByteArray(argv[1]) != "words")
        race(&window);
    else
        words(&window);
    window.show();
    return app.exec();
}

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "desktop/boxtext.h"
#include "racetally/racewindow.h"
#include "vowelsort/wordwindow.h"

// What both windows must do alike, checked on each real window: the order
// the keyboard takes, the names a screen reader hears, Enter on buttons,
// the colours under a dark desktop, captions that fit, and fonts that name
// an installed family.

using WindowFactory = std::function<std::unique_ptr<QWidget>()>;
// A control's fixed background colour; a control not named here is drawn in
// the desktop's colours.
using FixedColours = std::map<QString, QColor>;
Q_DECLARE_METATYPE(WindowFactory)
Q_DECLARE_METATYPE(FixedColours)

namespace {

std::unique_ptr<QWidget> shown(const WindowFactory &make)
{
    auto window = make();
    window->show();
    if (!QTest::qWaitForWindowActive(window.get()))
        window.reset();
    return window;
}

double luminance(QColor colour)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isBox(const QWidget *widget)
{
    return qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QLineEdit *>(widget);
}

} // namespace

class TestWindows : public QObject
{
    Q_OBJECT

private slots:
    void windows_data();
    void focusFollowsTabOrderAndLabelsNameBoxes_data() { windows_data(); }
    void focusFollowsTabOrderAndLabelsNameBoxes();
    void enterPressesTheFocusedButtonOnly_data() { windows_data(); }
    void enterPressesTheFocusedButtonOnly();
    void darkPaletteDecidesOnlyWhatTheFormLeavesOpen_data() { windows_data(); }
    void darkPaletteDecidesOnlyWhatTheFormLeavesOpen();
    void captionsFitTheirLabels_data() { windows_data(); }
    void captionsFitTheirLabels();
    void fontsNameOneInstalledFamily_data() { windows_data(); }
    void fontsNameOneInstalledFamily();
};

void TestWindows::windows_data()
{
    QTest::addColumn<WindowFactory>("make");
    QTest::addColumn<QStringList>("tabOrder"); // from the first focus on
    QTest::addColumn<QStringList>("names"); // what assistive technology calls each, in tab order
    QTest::addColumn<FixedColours>("fixed"); // the window itself under its own object name
    QTest::newRow("racetally") << WindowFactory([] {
        return std::make_unique<racetally::RaceWindow>();
    }) << QStringList{"resetButton", "startButton", "exitButton", "passedBox", "failedBox", "timesBox", "passCountBox"}
                               << QStringList{"Сброс", "Пуск", "Выход", "Зачет ", "Н/З", "Фамилии бегунов",
                                      "Количество зачёт"}
                               << FixedColours{};
    QTest::newRow("vowelsort") << WindowFactory([] { return std::make_unique<vowelsort::WordWindow>(); })
                               << QStringList{"readBox", "sortedBox", "startButton", "exitButton", "sortButton"}
                               << QStringList{"Исходный массив", "Сортировка", "Пуск", "Выход", "Сортировка"}
                               << FixedColours{{"WordWindow", QColor(0xE0, 0xE0, 0xE0)},
                                      {"readBox", QColor(0xC0, 0xFF, 0xC0)}, {"sortedBox", QColor(0xC0, 0xFF, 0xFF)}};
}

void TestWindows::focusFollowsTabOrderAndLabelsNameBoxes()
{
    QFETCH(WindowFactory, make);
    QFETCH(QStringList, tabOrder);
    QFETCH(QStringList, names);
    const auto window = shown(make);
    QVERIFY(window);
    for (qsizetype i = 0; i <= tabOrder.size(); ++i) { // and round to the first again
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->objectName(), tabOrder[i % tabOrder.size()]);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    for (const QWidget *box : window->findChildren<QWidget *>())
        if (isBox(box))
            QVERIFY2(desktop::boxText(box).isEmpty(), qPrintable(box->objectName() + " got the Tab typed into it"));
    for (qsizetype i = 0; i < tabOrder.size(); ++i)
        QCOMPARE(
            QAccessible::queryAccessibleInterface(window->findChild<QWidget *>(tabOrder[i]))->text(QAccessible::Name),
            names[i]);
}

void TestWindows::enterPressesTheFocusedButtonOnly()
{
    QFETCH(WindowFactory, make);
    const auto window = shown(make);
    QVERIFY(window);
    const QList<QPushButton *> buttons = window->findChildren<QPushButton *>();
    QVERIFY(!buttons.isEmpty());
    // The buttons' own work is not wanted here: only whether they are pressed.
    std::vector<std::unique_ptr<QSignalSpy>> clicks;
    for (QPushButton *button : buttons) {
        button->disconnect(SIGNAL(clicked(bool)));
        clicks.push_back(std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
    }
    const auto clickCounts = [&] {
        QList<qsizetype> counts;
        for (const auto &spy : clicks)
            counts << spy->count();
        return counts;
    };
    const auto pressBothEnters = [](QWidget *widget) {
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Return);
        QTest::keyClick(widget, Qt::Key_Enter, Qt::KeypadModifier);
    };

    QList<qsizetype> expected(buttons.size(), 0);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        pressBothEnters(buttons[i]);
        expected[i] = 2;
        QCOMPARE(clickCounts(), expected);
    }
    // In a box Enter keeps its meaning, and reaches no button.
    for (QWidget *box : window->findChildren<QWidget *>()) {
        if (auto *multi = qobject_cast<QPlainTextEdit *>(box)) {
            pressBothEnters(multi);
            QCOMPARE(desktop::boxText(multi), QString("\r\n\r\n"));
        } else if (auto *single = qobject_cast<QLineEdit *>(box)) {
            pressBothEnters(single);
            QCOMPARE(desktop::boxText(single), QString());
        }
    }
    QCOMPARE(clickCounts(), expected);
    QVERIFY(window->isVisible());
}

void TestWindows::darkPaletteDecidesOnlyWhatTheFormLeavesOpen()
{
    QFETCH(WindowFactory, make);
    QFETCH(FixedColours, fixed);
    const QPalette before = QApplication::palette();
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    // Near-white text on dark grey, as a dark desktop theme gives.
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x24, 0x24, 0x24));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(0xEE, 0xEE, 0xEC));
    dark.setColor(QPalette::Base, QColor(0x2D, 0x2D, 0x2D));
    QApplication::setPalette(dark);
    const auto window = shown(make);
    QVERIFY(window);

    // The colour the form fixes, else the desktop's.
    const auto backOf = [&](const QWidget *widget, QPalette::ColorRole role, const QPalette &desktop) {
        const auto found = fixed.find(widget->objectName());
        return found != fixed.end() ? found->second : desktop.color(role);
    };
    // Each label on the window's background, each box on its own.
    struct Area {
        QString name;
        QRect rect;
        QColor back;
    };
    QList<Area> areas;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        const QRect rect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
        if (qobject_cast<QLabel *>(widget)) {
            areas.append({widget->objectName(), rect, backOf(window.get(), QPalette::Window, dark)});
        } else if (isBox(widget)) {
            desktop::setBoxText(widget, "черепаха- 4\r\n");
            // Inside the frame, which the desktop's palette draws.
            const auto *multi = qobject_cast<QPlainTextEdit *>(widget);
            const QRect inside = multi
                ? QRect(multi->viewport()->mapTo(window.get(), QPoint(0, 0)), multi->viewport()->size())
                : rect.adjusted(3, 3, -3, -3);
            areas.append({widget->objectName(), inside, backOf(widget, QPalette::Base, dark)});
        }
    }
    QVERIFY(!areas.isEmpty());
    // On what is drawn: that background, and text on it that stands out from
    // it by at least 7:1.
    const QImage image = window->grab().toImage().scaled(window->size());
    for (const auto &[name, area, back] : areas) {
        QCOMPARE(QColor(image.pixel(area.bottomRight() - QPoint(2, 2))), back);
        double best = 1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                best = std::max(best, contrast(QColor(image.pixel(x, y)), back));
        QVERIFY2(best >= 7, qPrintable(QString("%1: text contrast %2:1").arg(name).arg(best)));
    }

    // The desktop's colours follow it when it changes its theme while the
    // window is open; the fixed ones stay.
    QApplication::setPalette(before);
    QCoreApplication::processEvents();
    QCOMPARE(window->palette().color(QPalette::Window), backOf(window.get(), QPalette::Window, before));
    for (const QWidget *widget : window->findChildren<QWidget *>())
        if (isBox(widget))
            QCOMPARE(widget->palette().color(QPalette::Base), backOf(widget, QPalette::Base, before));
}

void TestWindows::captionsFitTheirLabels()
{
    QFETCH(WindowFactory, make);
    const auto window = shown(make);
    QVERIFY(window);
    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    QVERIFY(!labels.isEmpty());
    for (QLabel *label : labels) {
        // Wrapped at the label's width, the caption's lines fit inside it.
        const QRect inside = label->contentsRect();
        const QRect needed = label->fontMetrics().boundingRect(
            inside, int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0), label->text());
        QVERIFY2(inside.contains(needed),
            qPrintable(QString("%1: «%2» needs %3 x %4 px, has %5 x %6")
                           .arg(label->objectName(), label->text())
                           .arg(needed.width())
                           .arg(needed.height())
                           .arg(inside.width())
                           .arg(inside.height())));
        // Centred: as much blank left of the drawn caption as right of it,
        // but for the trailing blanks a caption may have.
        const QImage image = label->grab().toImage();
        const QRgb blank = image.pixel(image.width() - 1, image.height() - 1);
        int left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != blank) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY2(right >= 0, qPrintable(label->objectName() + " draws nothing"));
        const double scale = image.devicePixelRatio();
        const double gapLeft = left / scale, gapRight = (image.width() - 1 - right) / scale;
        const QString text = label->text();
        qsizetype end = text.size();
        while (end > 0 && text[end - 1].isSpace())
            --end;
        const double blanks = label->fontMetrics().horizontalAdvance(text.mid(end));
        QVERIFY2(std::abs(gapLeft - (gapRight - blanks)) <= 3,
            qPrintable(QString("%1: %2 px blank left, %3 right").arg(label->objectName()).arg(gapLeft).arg(gapRight)));
    }
}

// A family the system lacks, or a list of families, has fontconfig sort every
// installed font for fallbacks at each start; the look needs neither.
void TestWindows::fontsNameOneInstalledFamily()
{
    QFETCH(WindowFactory, make);
    const QStringList installed = QFontDatabase::families();
    if (!installed.contains(QStringLiteral("Liberation Sans")) && !installed.contains(QStringLiteral("DejaVu Sans")))
        QSKIP("neither Liberation Sans nor DejaVu Sans is installed: fontconfig's sans-serif is all there is");
    const auto window = make();
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window.get());
    for (const QWidget *widget : widgets) {
        const QStringList families = widget->font().families();
        QVERIFY2(families.size() == 1 && installed.contains(families.front(), Qt::CaseInsensitive),
            qPrintable(QString("%1 (%2) asks for %3")
                           .arg(widget->objectName(), widget->metaObject()->className(), families.join(", "))));
    }
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"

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
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "desktop/boxtext.h"
#include "racetally/race.h"
#include "racetally/racewindow.h"
#include "testsupport.h"
#include "vowelsort/wordwindow.h"

// What both windows must do alike, checked on each real window: the order
// the keyboard takes, the names a screen reader hears, Enter on buttons,
// the colours under a dark desktop, frames and text that stand out under
// any palette, captions and result lines that fit in any family, and fonts
// that name an installed family.

using WindowFactory = std::function<std::unique_ptr<QWidget>()>;
// A control's fixed background colour; a control not named here is drawn in
// the desktop's colours.
using FixedColours = std::map<QString, QColor>;
Q_DECLARE_METATYPE(WindowFactory)
Q_DECLARE_METATYPE(FixedColours)
Q_DECLARE_METATYPE(QPalette)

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

// The palettes a user with low vision may set, as a theme tool writes them.
QPalette paletteOf(QColor window, QColor text, QColor base, QColor highlight)
{
    QPalette palette(
        text, window, window.lighter(130), window.darker(130), window.darker(110), text, text, base, window);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, contrast(highlight, Qt::black) > 7 ? Qt::black : Qt::white);
    return palette;
}

// The widest contrast between `back` and any pixel of `area`: the text
// drawn there, if any.
double textContrast(const QImage &image, QRect area, QColor back)
{
    double best = 1;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, contrast(QColor(image.pixel(x, y)), back));
    return best;
}

QImage shot(QWidget *window)
{
    QCoreApplication::processEvents();
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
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
    void framesTextAndFocusStandOut_data();
    void framesTextAndFocusStandOut();
    void resultLinesKeepToOneRow();

private:
    QStringList contrastTable;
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
            QVERIFY2(boxText(box).isEmpty(), qPrintable(box->objectName() + " got the Tab typed into it"));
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
            QCOMPARE(boxText(multi), QString("\r\n\r\n"));
        } else if (auto *single = qobject_cast<QLineEdit *>(box)) {
            pressBothEnters(single);
            QCOMPARE(boxText(single), QString());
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
        // Clear of the boxes and buttons beside it, by a pixel at least.
        for (const QWidget *other : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!qobject_cast<const QLabel *>(other))
                QVERIFY2(!needed.translated(label->pos()).intersects(other->geometry().adjusted(-1, -1, 1, 1)),
                    qPrintable(
                        QString("%1: «%2» reaches %3").arg(label->objectName(), label->text(), other->objectName())));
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

void TestWindows::framesTextAndFocusStandOut_data()
{
    QTest::addColumn<WindowFactory>("make");
    QTest::addColumn<QPalette>("palette");
    // The palette the program starts with here: Fusion's, or the platform
    // theme's when one is set (the GTK theme's dark Adwaita in one run).
    const QString theme = qEnvironmentVariable("QT_QPA_PLATFORMTHEME");
    const QString desktop
        = theme.isEmpty() ? QStringLiteral("Fusion") : QString("%1 %2").arg(theme, qEnvironmentVariable("GTK_THEME"));
    const QList<std::pair<QString, QPalette>> palettes{
        {desktop, QApplication::palette()},
        {"white on black", paletteOf(Qt::black, Qt::white, Qt::black, QColor(0x1A, 0xEB, 0xFF))},
        {"black on white", paletteOf(Qt::white, Qt::black, Qt::white, QColor(0x37, 0x00, 0x6E))},
        {"dark Fusion",
            paletteOf(QColor(0x35, 0x35, 0x35), Qt::white, QColor(0x2A, 0x2A, 0x2A), QColor(0x2A, 0x82, 0xDA))},
    };
    for (const auto &[name, palette] : palettes) {
        QTest::addRow("racetally, %s", qPrintable(name))
            << WindowFactory([] { return std::make_unique<racetally::RaceWindow>(); }) << palette;
        QTest::addRow("vowelsort, %s", qPrintable(name))
            << WindowFactory([] { return std::make_unique<vowelsort::WordWindow>(); }) << palette;
    }
}

// Measured on the window as drawn: each box's and button's frame against the
// window around it (3:1), the frame with the keyboard focus against the same
// frame without it (3:1), and the text of every control against its
// background (4.5:1). The figures go out as a table.
void TestWindows::framesTextAndFocusStandOut()
{
    QFETCH(WindowFactory, make);
    QFETCH(QPalette, palette);
    const QPalette before = QApplication::palette();
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    QApplication::setPalette(palette);
    const auto window = shown(make);
    QVERIFY(window);
    if (!qFuzzyCompare(window->devicePixelRatioF(), 1.0))
        QSKIP("measured at scale 1, pixel for pixel");

    QList<QWidget *> controls;
    for (QWidget *widget : window->findChildren<QWidget *>())
        if (isBox(widget) || qobject_cast<QPushButton *>(widget))
            controls << widget;
    for (QWidget *widget : std::as_const(controls))
        if (isBox(widget))
            desktop::setBoxText(widget, "Мишуева -  73 с\r\n");
    // Nothing focused first: each control is then given the focus alone.
    auto *nowhere = new QWidget(window.get());
    nowhere->setFocusPolicy(Qt::StrongFocus);
    nowhere->setGeometry(0, 0, 1, 1);
    nowhere->show();
    nowhere->setFocus();
    QTRY_VERIFY(nowhere->hasFocus());
    const QImage plain = shot(window.get());

    const QString row = QString::fromUtf8(QTest::currentDataTag());
    for (QWidget *control : std::as_const(controls)) {
        const QRect rect(control->mapTo(window.get(), QPoint(0, 0)), control->size());
        const QPoint edge(rect.left(), rect.center().y()), outside = edge - QPoint(1, 0);
        const QColor surround = plain.pixel(outside), frame = plain.pixel(edge);
        const double frameRatio = contrast(frame, surround);

        control->setFocus();
        QTRY_VERIFY(control->hasFocus());
        const QImage focused = shot(window.get());
        // The frame's left edge, top to bottom.
        double focusRatio = 1;
        for (int y = rect.top() + 3; y <= rect.bottom() - 3; ++y)
            focusRatio = std::max(focusRatio, contrast(focused.pixel(rect.left(), y), plain.pixel(rect.left(), y)));

        // Text against the background it is drawn on: inside a box, its
        // base; on a button, its face beside the caption.
        QRect inside = rect.adjusted(3, 3, -3, -3);
        if (const auto *multi = qobject_cast<QPlainTextEdit *>(control))
            inside = QRect(multi->viewport()->mapTo(window.get(), QPoint(0, 0)), multi->viewport()->size());
        const QColor back = plain.pixel(inside.bottomRight() - QPoint(2, 2));
        const double textRatio = textContrast(plain, inside, back);

        contrastTable << QString("%1 | %2 | %3 | %4 | %5")
                             .arg(row.section(", ", 1), row.section(", ", 0, 0), control->objectName())
                             .arg(frameRatio, 0, 'f', 2)
                             .arg(focusRatio, 0, 'f', 2)
                + QString(" | %1").arg(textRatio, 0, 'f', 2);
        QVERIFY2(frameRatio >= 3,
            qPrintable(QString("%1: frame %2 on %3, %4:1")
                           .arg(control->objectName(), frame.name(), surround.name())
                           .arg(frameRatio)));
        QVERIFY2(focusRatio >= 3,
            qPrintable(
                QString("%1: focused frame %2:1 from the plain one").arg(control->objectName()).arg(focusRatio)));
        QVERIFY2(textRatio >= 4.5,
            qPrintable(QString("%1: text %2:1 on %3").arg(control->objectName()).arg(textRatio).arg(back.name())));
        nowhere->setFocus();
    }
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        const QRect rect(label->mapTo(window.get(), QPoint(0, 0)), label->size());
        const QColor back = plain.pixel(rect.bottomRight());
        const double textRatio = textContrast(plain, rect, back);
        contrastTable << QString("%1 | %2 | %3 | - | - | %4")
                             .arg(row.section(", ", 1), row.section(", ", 0, 0), label->objectName())
                             .arg(textRatio, 0, 'f', 2);
        QVERIFY2(textRatio >= 4.5, qPrintable(QString("%1: text %2:1").arg(label->objectName()).arg(textRatio)));
    }
    // The table once every row is in.
    if (row == QLatin1String("vowelsort, dark Fusion")) {
        qInfo().noquote() << "palette | window | control | frame:surround | focus:plain | text:background";
        for (const QString &line : std::as_const(contrastTable))
            qInfo().noquote() << line;
    }
}

// Every runner at the slowest time, the widest lines the race can give: each
// stays on one row of its box in whatever family the desktop draws it.
void TestWindows::resultLinesKeepToOneRow()
{
    // The widest line of all, whatever the runner and the time.
    const QStringList every = racetally::everyResultLine();
    QCOMPARE(every.size(), racetally::runnerCount * 41);
    const auto window = shown([] { return std::make_unique<racetally::RaceWindow>([] { return 0.9999; }); });
    QVERIFY(window);
    auto *times = window->findChild<QPlainTextEdit *>("timesBox");
    QVERIFY(times);
    const QFontMetricsF metrics(times->font(), times->viewport());
    qreal widest = 0;
    for (const QString &line : every)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    QVERIFY2(widest <= times->viewport()->width(),
        qPrintable(QString("%1 px wide in %2 px").arg(widest).arg(times->viewport()->width())));

    window->findChild<QPushButton *>("startButton")->click();
    QTRY_VERIFY(!boxText(times).isEmpty());
    for (const QPlainTextEdit *box : window->findChildren<QPlainTextEdit *>()) {
        for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next())
            QVERIFY2(!block.layout() || block.layout()->lineCount() <= 1,
                qPrintable(QString("%1: «%2» takes %3 rows in %4 %5 pt")
                               .arg(box->objectName(), block.text())
                               .arg(block.layout()->lineCount())
                               .arg(QFontInfo(box->font()).family())
                               .arg(box->font().pointSizeF())));
    }
    // Narrowed no further than needed: a quarter point more would not fit.
    QFont larger = times->font();
    if (larger.pointSizeF() < 8) {
        larger.setPointSizeF(larger.pointSizeF() + 0.25);
        const QFontMetricsF wider(larger, times->viewport());
        qreal widestLarger = 0;
        for (const QString &line : every)
            widestLarger = std::max(widestLarger, wider.horizontalAdvance(line));
        QVERIFY(widestLarger > times->viewport()->width());
    }
    qInfo().noquote() << QString("timesBox: %1 %2 pt, widest line %3 px in %4 px")
                             .arg(QFontInfo(times->font()).family())
                             .arg(times->font().pointSizeF())
                             .arg(widest)
                             .arg(times->viewport()->width());
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"

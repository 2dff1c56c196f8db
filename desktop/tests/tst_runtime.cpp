/*
 * Exercises the desktop runtime: twip conversion, number text, box reads and writes, and whole
 * windows built from a WindowLayout. The conversions run from small tables of their own, while the
 * window tests share the rows of windows_data, so each of their rules is checked on the fixture
 * and on both programs' layouts. Windows come from buildForm with no program handlers attached,
 * and are then driven by key events or judged by their drawn pixels. Tests that show a window get
 * it from shownWindow, which may return null, so they verify the pointer before using it.
 */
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
#include <memory>

#include "desktop/boxtext.h"
#include "desktop/formtable.h"
#include "numbers/numbertext.h"
#include "racetally/form1layout.h"
#include "testsupport.h"
#include "vowelsort/form1layout.h"

// The libraries' names, as the code under test uses them.
using namespace desktop;
using namespace numbers;

// addColumn and QFETCH carry values by metatype, so the pointer type has to be declared as one.
// The rows hold only addresses: a layout must outlive the run, as the fixture's function-local
// static does.
Q_DECLARE_METATYPE(const WindowLayout *)

namespace {

// A small window with one of each kind of control: tab indices out of
// creation order, a label between them, a fixed colour beside system ones, and
// rectangles that are not whole pixels.
const WindowLayout &fixtureLayout()
{
    using enum ControlKind;
    // clang-format off
    static const WindowLayout layout{
        QStringLiteral("Окно"), 4500, 3000, systemColour(QPalette::Window),
        {
            {TextBox, "Text1", {7, 323, 1462, 1463}, {}, {}, 3},
            {Label, "Label1", {0, 0, 1500, 300}, QStringLiteral("Поле"), {}, 0, {}, "Text1"},
            {LineBox, "Text2", {1800, 300, 1200, 375}, {}, {"MS Sans Serif", 12, 700}, 1, bgrColour(0x00C0FFFF)},
            {Label, "Label2", {1800, 0, 1200, 255}, QStringLiteral("Строка "), {"Arial Black", 9.75, 900}, 2, {}, "Text2"},
            {Button, "Command1", {1800, 2000, 1200, 375}, QStringLiteral("Первая"), {}, 4},
            {Button, "Command2", {3100, 2000, 1200, 375}, QStringLiteral("Вторая"), {}, 0},
        }};
    // clang-format on
    return layout;
}

// A plain window built from a layout, without a program's handlers.
std::unique_ptr<QWidget> buildWindow(const WindowLayout &layout)
{
    // The controls are children of this widget, so the returned pointer owns the whole window.
    auto window = std::make_unique<QWidget>();
    buildForm(window.get(), layout);
    return window;
}

// The same, shown and active; nothing if it never became active.
std::unique_ptr<QWidget> shownWindow(const WindowLayout &layout)
{
    // Key presses and QApplication::focusWidget depend on an active window. The wait can time out,
    // and the null it then leaves makes the caller's QVERIFY fail before any key is sent.
    auto window = buildWindow(layout);
    window->show();
    if (!QTest::qWaitForWindowActive(window.get()))
        window.reset();
    return window;
}

// Relative luminance by the WCAG formula, from 0 for black to 1 for white, since the three weights
// add up to 1.
double luminance(QColor colour)
{
    // Turns an sRGB channel from 0 to 1 into linear light: a straight segment for the darkest
    // values, a power curve for the rest.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// Runs from 1 for equal colours to 21 for black and white, (1 + 0.05) / (0 + 0.05). The lighter
// colour goes on top, so the order of the arguments does not matter.
double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// QTest runs each private slot as a test, except those ending in _data, which fill the table for
// the slot of the same name. Each row runs its test once.
class TestRuntime : public QObject
{
    Q_OBJECT

private slots:
    void pixels_data();
    void pixels();
    void controlsArePlacedToTheNearestPixel();
    void numberText_data();
    void numberText();
    void textNumber_data();
    void textNumber();
    void appendLine_data();
    void appendLine();
    void setBoxTextKeepsLineEnds();
    void typedTextIsKept();
    void programWritesAreNoUndoStep_data();
    void programWritesAreNoUndoStep();
    void focusFollowsTabIndexAndLabelsNameBoxes_data() { windows_data(); }
    void focusFollowsTabIndexAndLabelsNameBoxes();
    void enterPressesTheFocusedButtonOnly_data() { windows_data(); }
    void enterPressesTheFocusedButtonOnly();
    void darkPaletteDecidesOnlyWhatTheLayoutLeavesOpen_data() { windows_data(); }
    void darkPaletteDecidesOnlyWhatTheLayoutLeavesOpen();
    void captionsFitTheirLabels_data() { windows_data(); }
    void captionsFitTheirLabels();
    void fontsNameOneInstalledFamily_data() { windows_data(); }
    void fontsNameOneInstalledFamily();

private:
    // Kept out of the slots section, so QTest does not run it as a test of its own; the _data
    // slots above call it.
    static void windows_data();
};

// A pixel is 15 twips: 1455 / 15 = 97 and 8145 / 15 = 543. The close pairs straddle the rounding
// point: 7 / 15 = 0.47 gives 0, 8 / 15 = 0.53 gives 1.
void TestRuntime::pixels_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("under half a pixel") << 7 << 0;
    QTest::newRow("over half a pixel") << 8 << 1;
    QTest::newRow("whole") << 1455 << 97;
    QTest::newRow("just under the half above") << 1462 << 97;
    QTest::newRow("just over the half above") << 1463 << 98;
    QTest::newRow("a whole window") << 8145 << 543;
}

void TestRuntime::pixels()
{
    QFETCH(int, twips);
    QFETCH(int, pixels);
    // The leading :: is needed, since the plain name here is the fetched local variable, and
    // behind it the slot itself.
    QCOMPARE(::pixels(twips), pixels);
}

void TestRuntime::numberText_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << " 0";
    QTest::newRow("time") << qint64(73) << " 73";
    QTest::newRow("hundred") << qint64(100) << " 100";
    QTest::newRow("past 16 bits") << qint64(40000) << " 40000";
    QTest::newRow("negative") << qint64(-5) << "-5";
}

void TestRuntime::numberText()
{
    QFETCH(qint64, number);
    QFETCH(QString, text);
    // The using directive lets :: find numbers::numberText; unqualified, the name would mean this
    // slot.
    QCOMPARE(::numberText(number), text);
}

void TestRuntime::textNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::newRow("sign blank") << " 73" << 73.0;
    QTest::newRow("no blank") << "80" << 80.0;
    QTest::newRow("many blanks and a tab") << "  \t 81" << 81.0;
    // Reading skips blanks and tabs in front and stops at the first character that cannot continue
    // the number, so the rest is ignored. Where no number can be read the result is 0, as the last
    // four rows expect.
    QTest::newRow("stops at a letter") << " 100 с" << 100.0;
    QTest::newRow("fraction") << " 7.5" << 7.5;
    QTest::newRow("negative") << "-12" << -12.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("lone sign") << " -" << 0.0;
    QTest::newRow("lone point") << "." << 0.0;
}

void TestRuntime::textNumber()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QCOMPARE(::textNumber(text), number);
}

void TestRuntime::appendLine_data()
{
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("after");
    // Both kinds of box must give back the same text for the same writes; only the lone CR row
    // expects a difference.
    for (bool multi : {true, false}) {
        const char *kind = multi ? "multi-line: " : "one line: ";
        QTest::addRow("%sinto empty", kind) << multi << "" << QStringList{"a"} << "a\r\n";
        QTest::addRow("%stwo lines", kind) << multi << "" << QStringList{"a", "b"} << "a\r\nb\r\n";
        QTest::addRow("%sempty line", kind) << multi << "" << QStringList{""} << "\r\n";
        // The line end goes after the line and never before it, so a line appended to unfinished
        // text continues that text.
        QTest::addRow("%sno break after earlier text", kind) << multi << "abc" << QStringList{"d"} << "abcd\r\n";
        QTest::addRow("%safter a line end", kind) << multi << "x\r\n" << QStringList{"y"} << "x\r\ny\r\n";
        QTest::addRow("%sCyrillic", kind) << multi << "" << QStringList{"Дымова -  60 с"} << "Дымова -  60 с\r\n";
        // A multi-line box has no lone CR: it breaks the line there. A
        // one-line box keeps every character.
        QTest::addRow("%slone CR", kind) << multi << "" << QStringList{"a\rb"} << (multi ? "a\r\nb\r\n" : "a\rb\r\n");
    }
}

void TestRuntime::appendLine()
{
    QFETCH(bool, multiLine);
    QFETCH(QString, before);
    QFETCH(QStringList, lines);
    QFETCH(QString, after);
    QPlainTextEdit multi;
    QLineEdit single;
    // The two box types share no pointer type that ?: could pick by itself, hence the cast of one
    // branch to QWidget.
    QWidget *box = multiLine ? static_cast<QWidget *>(&multi) : &single;

    setBoxText(box, before);
    for (const QString &line : lines)
        ::appendLine(box, line);
    QCOMPARE(boxText(box), after);
}

void TestRuntime::setBoxTextKeepsLineEnds()
{
    QPlainTextEdit box;
    setBoxText(&box, "a\r\nb\r\n");
    // Two line ends make three blocks, the last one empty.
    QCOMPARE(box.document()->blockCount(), 3); // shown as lines, not as control characters
    QCOMPARE(boxText(&box), QString("a\r\nb\r\n"));
    // The lone CR breaks the line like CR LF does. Blocks do not remember which line end made
    // them, so it reads back as CR LF.
    setBoxText(&box, "a\rb\r\n");
    QCOMPARE(box.document()->blockCount(), 3);
    QCOMPARE(boxText(&box), QString("a\r\nb\r\n"));
    setBoxText(&box, QString());
    QCOMPARE(boxText(&box), QString());
}

void TestRuntime::typedTextIsKept()
{
    QPlainTextEdit box;
    box.show();
    QTest::keyClicks(&box, "ab");
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, "c");
    ::appendLine(&box, "d");
    // The typed Return reads back as CR LF, and the appended line joins the row the user left
    // open: "c" and "d" make "cd".
    QCOMPARE(boxText(&box), QString("ab\r\ncd\r\n"));
}

void TestRuntime::programWritesAreNoUndoStep_data()
{
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<bool>("append");
    QTest::newRow("multi-line, appendLine") << true << true;
    QTest::newRow("multi-line, set") << true << false;
    QTest::newRow("one line, appendLine") << false << true;
    QTest::newRow("one line, set") << false << false;
}

void TestRuntime::programWritesAreNoUndoStep()
{
    QFETCH(bool, multiLine);
    QFETCH(bool, append);
    QPlainTextEdit multi;
    QLineEdit single;
    QWidget *box = multiLine ? static_cast<QWidget *>(&multi) : &single;
    box->show();
    const auto undo = [box] { QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier); };

    // Typed before the program writes, so that there is an undo history which the write has to cut
    // off.
    typeText(box, "ab");
    if (append)
        ::appendLine(box, "x");
    else
        setBoxText(box, "x\r\n");
    // Read back rather than spelled out, because the two ways differ: appending leaves "abx" and a
    // line end, setting leaves "x" and a line end.
    const QString written = boxText(box);
    undo();
    QCOMPARE(boxText(box), written); // neither the write nor the typing before it

    typeText(box, "c");
    QVERIFY(boxText(box) != written);
    undo();
    QCOMPARE(boxText(box), written); // the user's own typing is undone
    // One undo more than there is typing: the history must end at the program's write, not reach
    // behind it.
    undo();
    QCOMPARE(boxText(box), written);
}

// Position and size are each rounded by themselves, not derived from rounded edges. Text1's right
// edge is at 7 + 1462 = 1469 twips, or 97.93 pixels, which would round to 98 and make the width
// 98, but the width expected is 97.
void TestRuntime::controlsArePlacedToTheNearestPixel()
{
    const auto window = buildWindow(fixtureLayout());
    QCOMPARE(window->size(), QSize(300, 200));
    // 7, 323, 1462 and 1463 twips: 0.47, 21.53, 97.47 and 97.53 pixels.
    QCOMPARE(window->findChild<QWidget *>("Text1")->geometry(), QRect(0, 22, 97, 98));
}

// The rows for the window tests. tabOrder and names run in parallel, entry by entry, and list only
// the controls that take focus; labels are left out though they have tab indices too.
void TestRuntime::windows_data()
{
    QTest::addColumn<const WindowLayout *>("layout");
    QTest::addColumn<QStringList>("tabOrder"); // from the first focus on
    QTest::addColumn<QStringList>("names"); // what assistive technology calls each, in tab order
    // Tab indices 0, 1, 3 and 4 give this order. A button is called by its caption, a box by the
    // caption of the label whose last field names it: Label2 points to Text2, so Text2 gets
    // "Строка ", trailing blank included.
    QTest::newRow("fixture") << &fixtureLayout() << QStringList{"Command2", "Text2", "Text1", "Command1"}
                             << QStringList{"Вторая", "Строка ", "Поле", "Первая"};
    QTest::newRow("racetally") << &racetally::form1Layout()
                               << QStringList{"Command2", "Command3", "Command4", "Text2", "Text3", "Text1", "Text4"}
                               << QStringList{
                                      "Сброс", "Пуск", "Выход", "Зачет ", "Н/З", "Фамилии бегунов", "Количество зачёт"};
    QTest::newRow("vowelsort") << &vowelsort::form1Layout()
                               << QStringList{"Text1", "Text2", "Command1", "Command2", "Command3"}
                               << QStringList{"Исходный массив", "Сортировка", "Пуск", "Выход", "Сортировка"};
}

void TestRuntime::focusFollowsTabIndexAndLabelsNameBoxes()
{
    QFETCH(const WindowLayout *, layout);
    QFETCH(QStringList, tabOrder);
    QFETCH(QStringList, names);
    const auto window = shownWindow(*layout);
    QVERIFY(window);
    for (qsizetype i = 0; i <= tabOrder.size(); ++i) { // and round to the first again
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        // The last pass wraps: with four stops, i = 4 expects entry 0 again.
        QCOMPARE(focus->objectName(), tabOrder[i % tabOrder.size()]);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // QPlainTextEdit by default takes Tab as a character, which would both hold the focus and
    // leave text behind.
    for (const QWidget *box : window->findChildren<QWidget *>())
        if (qobject_cast<const QPlainTextEdit *>(box) || qobject_cast<const QLineEdit *>(box))
            QVERIFY2(boxText(box).isEmpty(), qPrintable(box->objectName() + " got the Tab typed into it"));
    for (qsizetype i = 0; i < tabOrder.size(); ++i)
        QCOMPARE(
            QAccessible::queryAccessibleInterface(window->findChild<QWidget *>(tabOrder[i]))->text(QAccessible::Name),
            names[i]);
}

void TestRuntime::enterPressesTheFocusedButtonOnly()
{
    QFETCH(const WindowLayout *, layout);
    const auto window = shownWindow(*layout);
    QVERIFY(window);
    const QList<QPushButton *> buttons = window->findChildren<QPushButton *>();
    QVERIFY(!buttons.isEmpty());
    // Held by pointer because a QSignalSpy can be neither copied nor moved. The spies stand in the
    // order of buttons, so their counts line up with expected.
    std::vector<std::unique_ptr<QSignalSpy>> clicks;
    for (QPushButton *button : buttons)
        clicks.push_back(std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
    const auto clickCounts = [&] {
        QList<qsizetype> counts;
        for (const auto &spy : clicks)
            counts << spy->count();
        return counts;
    };
    // Qt reports the main key as Key_Return and the keypad's as Key_Enter, so handling one does
    // not cover the other.
    const auto pressBothEnters = [](QWidget *widget) {
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Return);
        QTest::keyClick(widget, Qt::Key_Enter, Qt::KeypadModifier);
    };

    QList<qsizetype> expected(buttons.size(), 0);
    // The counts run on and are compared as a whole: with two buttons, {2, 0} and then {2, 2}. A
    // press that also reaches another button shows up at once.
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        pressBothEnters(buttons[i]);
        expected[i] = 2;
        QCOMPARE(clickCounts(), expected);
    }
    // In a box Enter keeps its meaning, and reaches no button.
    for (QWidget *box : window->findChildren<QWidget *>()) {
        if (auto *multi = qobject_cast<QPlainTextEdit *>(box)) {
            pressBothEnters(multi);
            // Both keys break the line, hence two line ends.
            QCOMPARE(boxText(multi), QString("\r\n\r\n"));
        } else if (auto *single = qobject_cast<QLineEdit *>(box)) {
            pressBothEnters(single);
            QCOMPARE(boxText(single), QString());
        }
    }
    // Still the counts from the button loop, so no press in a box has clicked anything.
    QCOMPARE(clickCounts(), expected);
    QVERIFY(window->isVisible());
}

void TestRuntime::darkPaletteDecidesOnlyWhatTheLayoutLeavesOpen()
{
    QFETCH(const WindowLayout *, layout);
    const QPalette before = QApplication::palette();
    // The palette belongs to the whole application. A failing check returns early, and without the
    // guard the tests after it would run with the dark one.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    // Near-white text on dark grey, as a dark desktop theme gives.
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x24, 0x24, 0x24));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(0xEE, 0xEE, 0xEC));
    dark.setColor(QPalette::Base, QColor(0x2D, 0x2D, 0x2D));
    // Set before the window is built, so the controls start out with the dark colours.
    QApplication::setPalette(dark);
    const auto window = shownWindow(*layout);
    QVERIFY(window);

    // Each label on the window's background, each box on its own; the colour
    // the layout fixes, else the desktop's.
    const auto backOf = [&](const Colour &colour, QPalette::ColorRole role, const QPalette &desktop) {
        return colour.rgb ? QColor(*colour.rgb) : desktop.color(role);
    };
    struct Area {
        QString name;
        QRect rect;
        QColor back;
    };
    // Every box gets its text in this loop, before the single grab below, or the picture would
    // show it empty.
    QList<Area> areas;
    for (const Control &c : layout->controls) {
        auto *widget = window->findChild<QWidget *>(c.name);
        // Converted to window coordinates, because all areas are looked up in one picture of the
        // whole window.
        const QRect rect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
        if (c.kind == ControlKind::Label) {
            // A label is measured against the form's background, not a colour of its own.
            areas.append({c.name, rect, backOf(layout->back, QPalette::Window, dark)});
        } else if (c.kind != ControlKind::Button) {
            setBoxText(widget, "черепаха- 4\r\n");
            // Inside the frame, which the desktop's palette draws.
            const auto *multi = qobject_cast<QPlainTextEdit *>(widget);
            // A line box has no viewport to ask, so a margin of three pixels keeps its frame out
            // of the area.
            const QRect inside = multi
                ? QRect(multi->viewport()->mapTo(window.get(), QPoint(0, 0)), multi->viewport()->size())
                : rect.adjusted(3, 3, -3, -3);
            areas.append({c.name, inside, backOf(c.back, QPalette::Base, dark)});
        }
    }
    // On what is drawn: that background, and text on it that stands out from
    // it by at least 7:1.
    const QImage image = window->grab().toImage().scaled(window->size());
    for (const auto &[name, area, back] : areas) {
        // Samples the background near the bottom right corner, which relies on the text leaving
        // that spot blank.
        QCOMPARE(QColor(image.pixel(area.bottomRight() - QPoint(2, 2))), back);
        // Smoothed glyph edges blend into the background, so the pixel that stands out most speaks
        // for the text colour. The search starts at 1, the lowest ratio there is.
        double best = 1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                best = std::max(best, contrast(QColor(image.pixel(x, y)), back));
        QVERIFY2(best >= 7, qPrintable(QString("%1: text contrast %2:1").arg(name).arg(best)));
    }

    // The desktop's colours follow it when it changes its theme while the
    // window is open; the fixed ones stay.
    QApplication::setPalette(before);
    // Lets pending events from the palette change arrive before the palettes are read.
    QCoreApplication::processEvents();
    QCOMPARE(window->palette().color(QPalette::Window), backOf(layout->back, QPalette::Window, before));
    for (const Control &c : layout->controls)
        if (c.kind == ControlKind::TextBox || c.kind == ControlKind::LineBox)
            QCOMPARE(window->findChild<QWidget *>(c.name)->palette().color(QPalette::Base),
                backOf(c.back, QPalette::Base, before));
}

void TestRuntime::captionsFitTheirLabels()
{
    QFETCH(const WindowLayout *, layout);
    const auto window = shownWindow(*layout);
    QVERIFY(window);
    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    QVERIFY(!labels.isEmpty());
    for (QLabel *label : labels) {
        // Wrapped at the label's width, the caption's lines fit inside it.
        const QRect inside = label->contentsRect();
        // Measured with the label's own alignment and wrapping, so a line too many shows in the
        // height and a word too long in the width.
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
        // The bottom right pixel serves as the background colour; whatever differs from it counts
        // as drawn.
        const QRgb blank = image.pixel(image.width() - 1, image.height() - 1);
        // The bounds start crossed, so the first drawn pixel sets both. If right is still -1
        // afterwards, nothing was drawn.
        int left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != blank) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY2(right >= 0, qPrintable(label->objectName() + " draws nothing"));
        // The picture is in device pixels and the font metrics in logical ones; dividing by the
        // ratio makes them comparable.
        const double scale = image.devicePixelRatio();
        // In a picture 100 pixels wide at scale 1, a caption drawn in columns 20 to 74 has gaps of
        // 20 and 100 - 1 - 74 = 25.
        const double gapLeft = left / scale, gapRight = (image.width() - 1 - right) / scale;
        const QString text = label->text();
        // Ends up just past the last visible character: for "Строка " it goes from 7 to 6, and
        // text.mid(6) is the one blank.
        qsizetype end = text.size();
        while (end > 0 && text[end - 1].isSpace())
            --end;
        const double blanks = label->fontMetrics().horizontalAdvance(text.mid(end));
        // Trailing blanks take part in the centring and push the visible text left, so their width
        // comes off the right gap. With gaps of 20 and 25 and blanks 4 wide, the difference is 1,
        // within the 3 pixels allowed.
        QVERIFY2(std::abs(gapLeft - (gapRight - blanks)) <= 3,
            qPrintable(QString("%1: %2 px blank left, %3 right").arg(label->objectName()).arg(gapLeft).arg(gapRight)));
    }
}

// Supplies main with the application object that widgets, palettes and fonts need, then runs the
// slots.
QTEST_MAIN(TestRuntime)
// A family the system lacks, or a list of families, has fontconfig sort every
// installed font for fallbacks at each start; the look needs neither.
void TestRuntime::fontsNameOneInstalledFamily()
{
    QFETCH(const WindowLayout *, layout);
    const QStringList installed = QFontDatabase::families();
    if (!installed.contains(QStringLiteral("Liberation Sans")) && !installed.contains(QStringLiteral("DejaVu Sans")))
        QSKIP("neither Liberation Sans nor DejaVu Sans is installed: fontconfig's sans-serif is all there is");
    // Building is enough here, as the fonts are only queried and nothing has to be drawn.
    const auto window = buildWindow(*layout);
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    // findChildren leaves out the window itself, whose font counts as well.
    widgets.prepend(window.get());
    for (const QWidget *widget : widgets) {
        // These are the families the font asks for, not the one the system finally picks, so a
        // missing family cannot hide behind its substitute.
        const QStringList families = widget->font().families();
        QVERIFY2(families.size() == 1 && installed.contains(families.front(), Qt::CaseInsensitive),
            qPrintable(QString("%1 (%2) asks for %3")
                           .arg(widget->objectName(), widget->metaObject()->className(), families.join(", "))));
    }
}

#include "tst_runtime.moc"

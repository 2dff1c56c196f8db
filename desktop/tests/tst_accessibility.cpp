#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "desktop/accessibility_p.h"
#include "desktop/announcer.h"
#include "desktop/boxtext.h"
#include "desktop/formwindow.h"
#include "testsupport.h"

using namespace desktop;

namespace {

// A window of the programs' kind: a plain QWidget with a button, a
// multi-line box, and a one-line box named by its label, readied as a
// window made from a form is.
class Window : public QWidget
{
    Q_OBJECT

public:
    Window()
        : startButton(new QPushButton(QStringLiteral("Пуск"), this))
        , listBox(new QPlainTextEdit(this))
        , countBox(new QLineEdit(this))
    {
        setWindowTitle(QStringLiteral("Окно"));
        resize(300, 200);
        setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
        startButton->setGeometry(8, 8, 80, 25);
        listBox->setGeometry(8, 40, 120, 80);
        listBox->setTabChangesFocus(true);
        listBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        countBox->setGeometry(160, 40, 80, 25);
        auto *countLabel = new QLabel(QStringLiteral("Количество"), this);
        countLabel->setGeometry(160, 8, 80, 25);
        countLabel->setBuddy(countBox);
        startButton->setObjectName("startButton");
        listBox->setObjectName("listBox");
        countBox->setObjectName("countBox");
        setTabOrder(startButton, listBox);
        setTabOrder(listBox, countBox);
        startButton->setFocus();
        prepareFormWindow(this);
    }

    QPushButton *const startButton;
    QPlainTextEdit *const listBox;
    QLineEdit *const countBox;
};

// Counts how often a widget is shown: each showing is what Qt reports to
// the accessibility bus as the notification appearing.
class ShowCounter : public QObject
{
public:
    int shown = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

// The reasons of the focus a widget gets, as they come in.
class FocusReasons : public QObject
{
public:
    QList<Qt::FocusReason> seen;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            seen << static_cast<QFocusEvent *>(event)->reason();
        return false;
    }
};

QAccessibleInterface *notificationOf(QWidget *window)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window);
    QAccessibleInterface *found = nullptr;
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface *child = iface->child(i); child && child->role() == QAccessible::Notification) {
            if (found)
                return nullptr; // one a window, reused
            found = child;
        }
    return found;
}

// The accessibility events Qt sends while a capture is installed, as the
// bridge to a screen reader would get them.
struct SeenEvent {
    QAccessible::Event type;
    QObject *object;
    QAccessible::Role role;
    QString name;
};

QList<SeenEvent> &seenEvents()
{
    static QList<SeenEvent> events;
    return events;
}

void noteEvent(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    seenEvents().append({event->type(), event->object(), iface ? iface->role() : QAccessible::NoRole,
        iface ? iface->text(QAccessible::Name) : QString()});
}

// Captures events from construction to destruction; needs an active
// accessibility bridge (tests/accessibility-bus.sh gives one).
class EventCapture
{
public:
    EventCapture()
        : previous(QAccessible::installUpdateHandler(noteEvent))
    {
        seenEvents().clear();
    }
    ~EventCapture() { QAccessible::installUpdateHandler(previous); }
    EventCapture(const EventCapture &) = delete;
    EventCapture &operator=(const EventCapture &) = delete;

    static QList<SeenEvent> of(QAccessible::Event type)
    {
        QList<SeenEvent> found;
        for (const SeenEvent &event : seenEvents())
            if (event.type == type)
                found.append(event);
        return found;
    }

private:
    QAccessible::UpdateHandler previous;
};

// The bridge switches on once it has reached the accessibility bus. Asked
// for (tests/accessibility-bus.sh asks) and not there in time is a failure,
// not a reason to skip.
bool waitForBridge()
{
    if (qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        return false;
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 20000))
        qFatal("the accessibility bridge asked for never reached the accessibility bus");
    return true;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void announceShowsANotification();
    void windowsAreFramesNamedByTitle();
    void lineBoxTextIsOneRun_data();
    void lineBoxTextIsOneRun();
    void tabIntoLineBoxSelectsNothing_data();
    void tabIntoLineBoxSelectsNothing();
    void programWritesPutCaretAtStart_data();
    void programWritesPutCaretAtStart();
    void textBoxCharactersWhereDrawn();
    void textBoxOffsetsPastTheEnd_data();
    void textBoxOffsetsPastTheEnd();
    void announcementEvents();
    void lineBoxFocusEvents_data() { tabIntoLineBoxSelectsNothing_data(); }
    void lineBoxFocusEvents();
};

void TestAccessibility::announceShowsANotification()
{
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *button = window.startButton;
    QCOMPARE(QApplication::focusWidget(), button);
    const QImage before = window.grab().toImage();

    announce(&window, QStringLiteral("Первое."));
    QAccessibleInterface *note = notificationOf(&window);
    QVERIFY(note);
    QCOMPARE(note->text(QAccessible::Name), QStringLiteral("Первое."));
    QVERIFY(!note->state().invisible);
    QVERIFY(!note->state().focusable);
    // Once reported it is hidden again, so that nothing reading what shows
    // meets the sentence later; it keeps its name for the screen reader
    // that takes up the event after that.
    QTRY_VERIFY(note->state().invisible);
    QCOMPARE(note->text(QAccessible::Name), QStringLiteral("Первое."));

    // The same sentence again is a new showing of the same widget, also
    // after it has been hidden.
    ShowCounter counter;
    note->object()->installEventFilter(&counter);
    announce(&window, QStringLiteral("Первое."));
    QTRY_VERIFY(note->state().invisible);
    announce(&window, QStringLiteral("Первое."));
    announce(&window, QStringLiteral("Второе."));
    QCOMPARE(counter.shown, 3);
    QCOMPARE(notificationOf(&window), note);
    QCOMPARE(note->text(QAccessible::Name), QStringLiteral("Второе."));

    QCOMPARE(QApplication::focusWidget(), button);
    QCOMPARE(window.grab().toImage(), before);
    // Tab goes from the button to the next control, not to the notification.
    QTest::keyClick(button, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.listBox);
}

void TestAccessibility::windowsAreFramesNamedByTitle()
{
    Window window;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&window);
    QCOMPARE(iface->role(), QAccessible::Window);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Окно"));

    // The same class inside another window is no window; Qt's own windows
    // keep their roles.
    Window inner;
    inner.setParent(&window);
    QVERIFY(QAccessible::queryAccessibleInterface(&inner)->role() != QAccessible::Window);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Окно"), QStringLiteral("Текст"));
    QCOMPARE(QAccessible::queryAccessibleInterface(&box)->role(), QAccessible::AlertMessage);
    QCOMPARE(QAccessible::queryAccessibleInterface(&box)->text(QAccessible::Name), QStringLiteral("Окно"));
}

void TestAccessibility::lineBoxTextIsOneRun_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("a count") << " 3";
    QTest::newRow("one character") << "7";
    QTest::newRow("empty") << "";
    QTest::newRow("with a line end") << " 10\r\n";
}

void TestAccessibility::lineBoxTextIsOneRun()
{
    QFETCH(QString, text);
    Window window;
    auto *box = window.countBox;
    setBoxText(box, text);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Количество"));
    QVERIFY(iface->state().editable);
    QAccessibleTextInterface *textIface = iface->textInterface();
    QVERIFY(textIface);
    QVERIFY(iface->editableTextInterface());
    QCOMPARE(textIface->characterCount(), text.size());
    QCOMPARE(textIface->text(0, textIface->characterCount()), text);
    QCOMPARE(textIface->cursorPosition(), 0);
    // A screen reader reads a line run by run: every offset's run is the whole text.
    for (int offset = 0; offset < text.size(); ++offset) {
        int start = -1, end = -1;
        textIface->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, text.size());
    }
    int start = -1, end = -1;
    QCOMPARE(textIface->textAtOffset(0, QAccessible::LineBoundary, &start, &end), text);
}

void TestAccessibility::tabIntoLineBoxSelectsNothing_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::newRow("Tab from the box before it") << "listBox" << Qt::KeyboardModifiers() << Qt::TabFocusReason;
    // Past the last control Shift+Tab goes round to the first.
    QTest::newRow("Shift+Tab from the button after it")
        << "startButton" << Qt::KeyboardModifiers(Qt::ShiftModifier) << Qt::BacktabFocusReason;
}

void TestAccessibility::tabIntoLineBoxSelectsNothing()
{
    QFETCH(QString, from);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Qt::FocusReason, reason);
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *box = window.countBox;
    setBoxText(box, QStringLiteral(" 7"));
    auto *start = window.findChild<QWidget *>(from);
    start->setFocus();
    FocusReasons reasons;
    box->installEventFilter(&reasons); // the last installed sees the focus first
    QTest::keyClick(start, Qt::Key_Tab, modifiers);
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(reasons.seen.value(0), reason);
    QVERIFY(!box->hasSelectedText());
    QCOMPARE(box->cursorPosition(), 0);
    // Typing still works as usual.
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, "5");
    QCOMPARE(box->text(), QStringLiteral(" 75"));
    QCOMPARE(box->cursorPosition(), 3);
}

void TestAccessibility::programWritesPutCaretAtStart_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("a few lines") << 3;
    QTest::newRow("more than the box shows") << 40;
}

void TestAccessibility::programWritesPutCaretAtStart()
{
    QFETCH(int, lines);
    // Two equal boxes: one written the program's way, one as a plain
    // QTextCursor writes it. The view must be the same in both.
    Window window, twin;
    window.show();
    twin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(QTest::qWaitForWindowExposed(&twin));
    auto *box = window.listBox;
    auto *plain = twin.listBox;
    const auto write = [&](const QString &line) {
        appendLine(box, line);
        QTextCursor end(plain->document());
        end.movePosition(QTextCursor::End);
        end.insertText(line + "\n");
        QCOMPARE(box->textCursor().position(), 0);
        QApplication::processEvents();
        QCOMPARE(box->verticalScrollBar()->value(), plain->verticalScrollBar()->value());
    };
    for (int i = 1; i <= lines; ++i)
        write(QStringLiteral("Строка %1").arg(i));
    // A view the user scrolled stays where it is.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    plain->verticalScrollBar()->setValue(plain->verticalScrollBar()->maximum());
    write(QStringLiteral("Ещё"));
    QCOMPARE(box->textCursor().block().text(), QStringLiteral("Строка 1"));

    // The user's caret is the user's: typing moves it as usual.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, "!");
    QCOMPARE(box->textCursor().position(), QStringLiteral("Строка 1!").size());

    setBoxText(box, QString());
    QCOMPARE(box->textCursor().position(), 0);
    auto *count = window.countBox;
    setBoxText(count, QStringLiteral(" 12"));
    QCOMPARE(count->cursorPosition(), 0);
    appendLine(count, QStringLiteral("3"));
    QCOMPARE(count->cursorPosition(), 0);
}

// Each character of a multi-line box where the box draws it: the lines one
// below the other, so that flat review reads a box line by line.
void TestAccessibility::textBoxCharactersWhereDrawn()
{
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *box = window.listBox;
    setBoxText(box, QStringLiteral("Первая\r\nВторая строка\r\n"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
    QVERIFY(iface->state().multiLine);
    QAccessibleTextInterface *text = iface->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 21);
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("Первая\nВторая строка\n"));

    const int second = 7; // «В»
    const QRect first = text->characterRect(0);
    const QRect below = text->characterRect(second);
    QVERIFY(!first.isEmpty());
    QVERIFY(!below.isEmpty());
    QCOMPARE(below.left(), first.left());
    QVERIFY2(below.top() > first.bottom(),
        qPrintable(QStringLiteral("line 1 at %1, line 2 at %2").arg(first.top()).arg(below.top())));
    const QRect viewport(box->viewport()->mapToGlobal(QPoint(0, 0)), box->viewport()->size());
    QVERIFY(viewport.contains(first));
    QVERIFY(viewport.contains(below));
    // Along a line, characters follow one another at the same height.
    QCOMPARE(text->characterRect(1).top(), first.top());
    QVERIFY(text->characterRect(1).left() >= first.right());
    QCOMPARE(text->characterRect(second + 3).top(), below.top());

    for (int offset : {0, 3, 5, second, second + 4, second + 12})
        QCOMPARE(text->offsetAtPoint(text->characterRect(offset).center()), offset);
    QCOMPARE(text->offsetAtPoint(viewport.topLeft() - QPoint(5, 5)), -1);

    // Lines as shown, each up to its line end; after the last line end an
    // empty line.
    int start = -1, end = -1;
    QCOMPARE(text->textAtOffset(second + 2, QAccessible::LineBoundary, &start, &end), QStringLiteral("Вторая строка"));
    QCOMPARE(start, second);
    QCOMPARE(end, 20);
    QCOMPARE(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end), QStringLiteral("Первая"));
    QCOMPARE(text->textAtOffset(6, QAccessible::LineBoundary, &start, &end), QStringLiteral("Первая"));
    QCOMPARE(text->textAfterOffset(2, QAccessible::LineBoundary, &start, &end), QStringLiteral("Вторая строка"));
    QCOMPARE(text->textBeforeOffset(second, QAccessible::LineBoundary, &start, &end), QStringLiteral("Первая"));
    QCOMPARE(text->textBeforeOffset(3, QAccessible::LineBoundary, &start, &end), QString());
    QCOMPARE(text->textAfterOffset(second, QAccessible::LineBoundary, &start, &end), QString());
    QCOMPARE(start, 21);
    QCOMPARE(end, 21);
    QCOMPARE(text->textAtOffset(21, QAccessible::LineBoundary, &start, &end), QString());
    QCOMPARE(start, 21);
    // A line's rectangle as the bridge makes it, from its first character to
    // the one at its end offset, is one line high.
    QRect line = text->characterRect(second);
    for (int offset = second + 1; offset <= 20; ++offset)
        line |= text->characterRect(offset);
    QCOMPARE(line.height(), below.height());
}

// Offsets a screen reader passes beyond the text give nothing and warn of
// nothing; the text and the caret stay as they were.
void TestAccessibility::textBoxOffsetsPastTheEnd_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("past"); // how far past the last offset
    for (const char *call : {"characterRect", "textAtOffset", "textBeforeOffset", "textAfterOffset", "text",
             "attributes", "setCursorPosition", "setSelection", "scrollToSubstring", "offsetAtPoint"})
        for (int past : {1, 2, 1000})
            QTest::addRow("%s, %d past", call, past) << QString(call) << past;
    QTest::newRow("characterRect, -1") << "characterRect" << -1000000;
}

void TestAccessibility::textBoxOffsetsPastTheEnd()
{
    QFETCH(QString, call);
    QFETCH(int, past);
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *box = window.listBox;
    setBoxText(box, QStringLiteral("Первая\r\nВторая\r\n"));
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(box)->textInterface();
    const int count = text->characterCount();
    const int offset = past == -1000000 ? -1 : count - 1 + past;
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

    int start = 0, end = 0;
    if (call == "characterRect") {
        QCOMPARE(text->characterRect(offset), QRect());
    } else if (call == "textAtOffset") {
        for (auto type : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::LineBoundary})
            text->textAtOffset(offset, type, &start, &end);
    } else if (call == "textBeforeOffset") {
        for (auto type : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::LineBoundary})
            text->textBeforeOffset(offset, type, &start, &end);
    } else if (call == "textAfterOffset") {
        for (auto type : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::LineBoundary})
            QCOMPARE(text->textAfterOffset(offset, type, &start, &end), QString());
    } else if (call == "text") {
        QCOMPARE(text->text(count - 2, offset), QStringLiteral("я\n"));
    } else if (call == "attributes") {
        text->attributes(offset, &start, &end);
    } else if (call == "setCursorPosition") {
        text->setCursorPosition(offset);
        QCOMPARE(box->textCursor().position(), count);
    } else if (call == "setSelection") {
        text->setSelection(0, 0, offset);
        QCOMPARE(box->textCursor().selectionEnd(), count);
    } else if (call == "scrollToSubstring") {
        text->scrollToSubstring(offset, offset + 1);
    } else if (call == "offsetAtPoint") {
        QCOMPARE(text->offsetAtPoint(text->characterRect(count - 1).center() + QPoint(0, 1000 * past)), -1);
    }
    QCOMPARE(boxText(box), QStringLiteral("Первая\r\nВторая\r\n"));
}

void TestAccessibility::announcementEvents()
{
    if (!waitForBridge())
        QSKIP("no accessibility bridge: tests/accessibility-bus.sh runs these");
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    EventCapture capture;
    announce(&window, QStringLiteral("Первое."));
    announce(&window, QStringLiteral("Первое."));

    // Each announcement is a notification appearing with the sentence as its
    // name, which is what Orca speaks; nothing takes the focus.
    QList<SeenEvent> shown = EventCapture::of(QAccessible::ObjectShow);
    QCOMPARE(shown.size(), 2);
    // Hidden after that, on the next turn of the event loop.
    QVERIFY(EventCapture::of(QAccessible::ObjectHide).size() == 1); // the second showing's own hide first
    QTRY_COMPARE(EventCapture::of(QAccessible::ObjectHide).size(), 2);
    QCOMPARE(seenEvents().back().type, QAccessible::ObjectHide);
    announce(&window, QStringLiteral("Первое."));
    QTRY_COMPARE(EventCapture::of(QAccessible::ObjectHide).size(), 3);
    shown = EventCapture::of(QAccessible::ObjectShow);
    QCOMPARE(shown.size(), 3);
    for (const SeenEvent &event : shown) {
        QCOMPARE(event.role, QAccessible::Notification);
        QCOMPARE(event.name, QStringLiteral("Первое."));
        QCOMPARE(event.object->parent(), &window);
    }
    QVERIFY(EventCapture::of(QAccessible::Focus).isEmpty());
}

void TestAccessibility::lineBoxFocusEvents()
{
    QFETCH(QString, from);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    if (!waitForBridge())
        QSKIP("no accessibility bridge: tests/accessibility-bus.sh runs these");
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *box = window.countBox;
    setBoxText(box, QStringLiteral(" 7"));
    auto *start = window.findChild<QWidget *>(from);
    start->setFocus();
    EventCapture capture;
    QTest::keyClick(start, Qt::Key_Tab, modifiers);
    QCOMPARE(QApplication::focusWidget(), box);

    // The focus is reported once, with no selection or caret move of the box
    // around it that a screen reader would read as well.
    const QList<SeenEvent> focus = EventCapture::of(QAccessible::Focus);
    QCOMPARE(focus.size(), 1);
    QCOMPARE(focus.front().object, box);
    QCOMPARE(focus.front().name, QStringLiteral("Количество"));
    QVERIFY(EventCapture::of(QAccessible::TextSelectionChanged).isEmpty());
    QVERIFY(EventCapture::of(QAccessible::TextCaretMoved).isEmpty());
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(EventCapture::of(QAccessible::TextSelectionChanged).isEmpty());
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"

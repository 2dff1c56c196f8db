#include "accessibleinterfaces_p.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

#include "announcer_p.h"

namespace desktop {

bool TabWithoutSelection::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusIn)
        return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
        return false;
    QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(watched, &plain);
    return true;
}

namespace {

// A text widget's interface with the text and editable-text parts of its own.
class EditableTextInterface : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
};

// A one-line box as Qt reports it, but for its text attributes. Qt 6.4 gives
// every offset of a QLineEdit an empty attribute run; Orca reads a line run
// by run and so speaks all of the box's text but its last character («3»
// of « 3» is lost). Here the whole text is one run.
class LineBoxInterface : public EditableTextInterface
{
public:
    explicit LineBoxInterface(QLineEdit *box)
        : EditableTextInterface(box, QAccessible::EditableText)
    { }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !box()->isReadOnly();
        state.selectableText = true;
        state.passwordEdit = box()->echoMode() != QLineEdit::Normal;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(kind);
    }

    void setText(QAccessible::Text kind, const QString &text) override
    {
        if (kind == QAccessible::Value)
            box()->setText(text);
        else
            QAccessibleWidget::setText(kind, text);
    }

    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        if (index == 0 && box()->hasSelectedText()) {
            *start = box()->selectionStart();
            *end = *start + box()->selectionLength();
        }
    }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { box()->setSelection(start, end - start); }
    void removeSelection(int) override { box()->deselect(); }
    void setSelection(int, int start, int end) override { box()->setSelection(start, end - start); }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }
    QString text(int start, int end) const override { return shown().mid(start, end - start); }
    int characterCount() const override { return int(shown().size()); }

    QRect characterRect(int offset) const override
    {
        const QString text = shown();
        if (offset < 0 || offset >= text.size())
            return {};
        const QFontMetrics metrics = box()->fontMetrics();
        const QRect contents = box()->contentsRect();
        const int x = contents.x() + metrics.horizontalAdvance(text.left(offset));
        const QRect local(x, contents.y() + (contents.height() - metrics.height()) / 2,
            metrics.horizontalAdvance(text.at(offset)), metrics.height());
        return QRect(box()->mapToGlobal(local.topLeft()), local.size());
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        return box()->cursorPositionAt(box()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int) override { box()->setCursorPosition(start); }

    QString attributes(int offset, int *start, int *end) const override
    {
        const int count = characterCount();
        if (offset < 0 || offset > count) {
            *start = *end = -1;
            return {};
        }
        *start = 0;
        *end = count;
        return {};
    }

    void deleteText(int start, int end) override
    {
        box()->setSelection(start, end - start);
        box()->del();
    }
    void insertText(int offset, const QString &text) override
    {
        box()->setCursorPosition(offset);
        box()->insert(text);
    }
    void replaceText(int start, int end, const QString &text) override
    {
        box()->setSelection(start, end - start);
        box()->insert(text);
    }

private:
    QLineEdit *box() const { return static_cast<QLineEdit *>(widget()); }
    // What Qt's own interface exposes: the text itself unless it is masked.
    QString shown() const { return box()->echoMode() == QLineEdit::Normal ? box()->text() : box()->displayText(); }
};

// A multi-line box as Qt reports it, but for where its characters are. Qt
// 6.4 places every character of a QPlainTextEdit as if its paragraph were
// the first (the plain-text layout gives each paragraph's rectangle at the
// top), so a screen reader's flat review puts all of the box's lines on the
// line of its first and reads them as one line with whatever stands beside
// the box. Here each character has the rectangle the box draws it in, from
// the layout of its line. Every offset from outside is checked before a
// text cursor is put there: Qt's own interface hands a screen reader's
// offsets past the end to QTextCursor::setPosition, which warns on each.
class TextBoxInterface : public EditableTextInterface
{
public:
    explicit TextBoxInterface(QPlainTextEdit *box)
        : EditableTextInterface(box, QAccessible::EditableText)
    { }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !box()->isReadOnly();
        state.readOnly = box()->isReadOnly();
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return box()->toPlainText();
        return QAccessibleWidget::text(kind);
    }

    void setText(QAccessible::Text kind, const QString &text) override
    {
        if (kind == QAccessible::Value)
            box()->setPlainText(text);
        else
            QAccessibleWidget::setText(kind, text);
    }

    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        const QTextCursor cursor = box()->textCursor();
        if (index == 0 && cursor.hasSelection()) {
            *start = cursor.selectionStart();
            *end = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return box()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override
    {
        QTextCursor cursor = box()->textCursor();
        cursor.clearSelection();
        box()->setTextCursor(cursor);
    }
    void setSelection(int, int start, int end) override { box()->setTextCursor(range(start, end)); }
    int cursorPosition() const override { return box()->textCursor().position(); }
    void setCursorPosition(int position) override { box()->setTextCursor(range(position, position)); }
    QString text(int start, int end) const override
    {
        const QString all = box()->toPlainText();
        start = clamped(start);
        return all.mid(start, std::max(clamped(end) - start, 0));
    }
    int characterCount() const override { return box()->document()->characterCount() - 1; }

    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset >= characterCount())
            return {};
        const QTextBlock block = box()->document()->findBlock(offset);
        const QTextLayout *layout = block.layout();
        const int inBlock = offset - block.position();
        const QTextLine line = layout ? layout->lineForTextPosition(inBlock) : QTextLine();
        if (!block.isVisible() || !line.isValid())
            return {};
        // The caret before the character gives its place in the viewport;
        // the line's layout its width (none for a line end).
        QTextCursor before(box()->document());
        before.setPosition(offset);
        const QRect caret = box()->cursorRect(before);
        const int after = std::min(inBlock + 1, line.textStart() + line.textLength());
        const qreal width = std::max(line.cursorToX(after) - line.cursorToX(inBlock), 0.0);
        const QRect local(caret.x(), caret.y(), qRound(width), caret.height());
        return QRect(box()->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = box()->viewport()->mapFromGlobal(point);
        if (!box()->viewport()->rect().contains(local))
            return -1;
        // The cursor nearest the point may stand after the character hit.
        const int position = box()->cursorForPosition(local).position();
        if (position > 0 && characterRect(position - 1).contains(point))
            return position - 1;
        return position < characterCount() && characterRect(position).contains(point) ? position : -1;
    }

    void scrollToSubstring(int start, int) override
    {
        const QTextCursor keep = box()->textCursor();
        box()->setTextCursor(range(start, start));
        box()->ensureCursorVisible();
        box()->setTextCursor(keep);
    }

    QString attributes(int offset, int *start, int *end) const override
    {
        const int count = characterCount();
        if (offset < 0 || offset > count) {
            *start = *end = -1;
            return {};
        }
        *start = 0;
        *end = count;
        return {};
    }

    // Lines are the lines the box shows, a wrapped paragraph several, each
    // without its line end: Qt's bridge gives a range's rectangle as that of
    // its characters up to and including the one at its end offset, and the
    // line end stands on its own line where the next line's first character
    // does not.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        if (type != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
        return lineText(lineAt(offset), start, end);
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        if (type != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textBeforeOffset(offset, type, start, end);
        const ShownLine line = lineAt(offset);
        return lineText(line.start > 0 ? lineAt(line.start - 1) : ShownLine(), start, end);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        if (type != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAfterOffset(offset, type, start, end);
        const ShownLine line = lineAt(offset);
        return lineText(line.start >= 0 ? lineAt(line.next) : ShownLine(), start, end);
    }

    void deleteText(int start, int end) override
    {
        QTextCursor cursor = range(start, end);
        cursor.removeSelectedText();
    }
    void insertText(int offset, const QString &text) override
    {
        QTextCursor cursor = range(offset, offset);
        cursor.insertText(text);
    }
    void replaceText(int start, int end, const QString &text) override
    {
        QTextCursor cursor = range(start, end);
        cursor.insertText(text);
    }

private:
    QPlainTextEdit *box() const { return static_cast<QPlainTextEdit *>(widget()); }

    // An offset as a position a text cursor can take.
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

    QTextCursor range(int start, int end) const
    {
        QTextCursor cursor(box()->document());
        cursor.setPosition(clamped(start));
        cursor.setPosition(clamped(end), QTextCursor::KeepAnchor);
        return cursor;
    }

    struct ShownLine {
        int start = -1; // none
        int end = -1; // at its line end, or where the next shown line starts
        int next = -1; // where the next shown line starts
    };

    // The shown line that holds offset, 0 to characterCount(): the offset
    // after the last line end is on an empty line of its own.
    ShownLine lineAt(int offset) const
    {
        if (offset < 0 || offset > characterCount())
            return {};
        const QTextBlock block = box()->document()->findBlock(offset);
        const int blockEnd = block.position() + block.length(); // past its line end
        const QTextLayout *layout = block.layout();
        const QTextLine line = layout ? layout->lineForTextPosition(offset - block.position()) : QTextLine();
        if (!line.isValid()) // not laid out: the paragraph
            return {block.position(), blockEnd - 1, blockEnd};
        const int start = block.position() + line.textStart();
        const int end = start + line.textLength();
        const bool lastLine = line.lineNumber() == layout->lineCount() - 1;
        return {start, lastLine ? blockEnd - 1 : end, lastLine ? blockEnd : end};
    }

    QString lineText(const ShownLine &line, int *start, int *end) const
    {
        *start = line.start;
        *end = line.end;
        return line.start < 0 ? QString() : text(line.start, line.end);
    }
};

// Qt reports a top-level plain QWidget as a filler; Orca names only frames
// and dialogs by their titles. A window class derived straight from QWidget
// becomes a window, whose name is its title.
bool isPlainWindow(const QString &className, QWidget *widget)
{
    const QMetaObject *type = widget->metaObject();
    return className == QLatin1String(type->className()) && type->superClass() == &QWidget::staticMetaObject
        && widget->windowType() == Qt::Window;
}

} // namespace

QAccessibleInterface *programInterfaces(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String(Announcer::staticMetaObject.className()))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    if (isPlainWindow(className, widget))
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (className == QLatin1String("QLineEdit"))
        return new LineBoxInterface(static_cast<QLineEdit *>(widget));
    if (className == QLatin1String("QPlainTextEdit"))
        return new TextBoxInterface(static_cast<QPlainTextEdit *>(widget));
    return nullptr;
}

} // namespace desktop

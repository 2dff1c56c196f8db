#include "boxtext.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <stdexcept>

namespace desktop {

namespace {

const QLatin1StringView lineEnd{"\r\n"};

// CR LF, a lone CR and a lone LF all become the one line break a
// QPlainTextEdit understands.
QString toParagraphs(QString text)
{
    text.replace(lineEnd, QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

[[noreturn]] void notABox(const QWidget *box)
{
    throw std::invalid_argument("not a text box: " + (box ? box->objectName().toStdString() : std::string("null")));
}

// The caret at the start of the text, the view where it was.
void caretToStart(QWidget *box)
{
    if (auto *edit = qobject_cast<QPlainTextEdit *>(box)) {
        QScrollBar *vertical = edit->verticalScrollBar();
        QScrollBar *horizontal = edit->horizontalScrollBar();
        const int top = vertical->value();
        const int left = horizontal->value();
        edit->moveCursor(QTextCursor::Start);
        vertical->setValue(top);
        horizontal->setValue(left);
    } else if (auto *line = qobject_cast<QLineEdit *>(box)) {
        line->setCursorPosition(0);
    }
}

} // namespace

void setBoxText(QWidget *box, const QString &text)
{
    if (auto *edit = qobject_cast<QPlainTextEdit *>(box))
        edit->setPlainText(toParagraphs(text));
    else if (auto *line = qobject_cast<QLineEdit *>(box))
        line->setText(text);
    else
        notABox(box);
    caretToStart(box);
}

void appendLine(QWidget *box, const QString &line)
{
    appendLines(box, {line});
}

void appendLines(QWidget *box, const QStringList &lines)
{
    if (!qobject_cast<QPlainTextEdit *>(box) && !qobject_cast<QLineEdit *>(box))
        notABox(box);
    if (lines.isEmpty())
        return; // nothing written, the caret left where it is
    QString text;
    for (const QString &line : lines)
        text += line + lineEnd;
    if (auto *edit = qobject_cast<QPlainTextEdit *>(box)) {
        // What the program writes is no undo step, and it forgets the steps
        // before it, as setting the text does. Turning undo off clears the
        // history, which holds at most the user's edits since the last write.
        QTextDocument *document = edit->document();
        document->setUndoRedoEnabled(false);
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        end.insertText(toParagraphs(text));
        document->setUndoRedoEnabled(true);
    } else {
        auto *oneLine = static_cast<QLineEdit *>(box);
        oneLine->setText(oneLine->text() + text);
    }
    caretToStart(box);
}

} // namespace desktop

#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace desktop {

// A text box's text, written whole or appended to, in the form the programs
// work with: every line ends in CR LF. QPlainTextEdit keeps paragraphs rather than
// line ends, so the conversion lives here and nowhere else. The functions take
// a multi-line box (QPlainTextEdit) or a one-line box (QLineEdit). A box the
// program has written keeps no undo history: Ctrl+Z undoes only what the user
// typed since. After a write the caret is at the start of the text and the
// view is where the write left it, so Tab into a filled box reads its first
// line rather than the empty line after the last line end.

void setBoxText(QWidget *box, const QString &text);

// The box's text becomes its current text + line + CR LF. Appends at the end
// instead of rewriting the whole text, so the cost does not grow with the box.
void appendLine(QWidget *box, const QString &line);

// The same for each of lines in turn, written in one edit: a screen reader
// hears of one insertion, not of one for each line, and the box is laid out
// once. No lines write nothing and leave the caret where it is.
void appendLines(QWidget *box, const QStringList &lines);

} // namespace desktop

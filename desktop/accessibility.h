#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace desktop {

// What a screen reader needs from the windows beyond what Qt's widgets give
// by themselves. The windows look as before; only Tab into a one-line box no
// longer selects its text.

// Has the screen reader speak sentence, the outcome of an action, while the
// focus stays where it is: the way every window tells what a button did.
void announce(QWidget *window, const QString &sentence);

// Makes Qt report windows, announcements and one-line boxes the way a screen
// reader reads them. Once, after the application object is made and before
// any window; prepareForScreenReader does it too.
void installAccessibleInterfaces();

// For a window buildForm made: top-level windows are reported as frames, so a
// screen reader names them by their titles, and a one-line box that gets the
// focus by Tab is read once, by its label and its text.
void prepareForScreenReader(QWidget *form);

// After the program writes a box: the caret at the start of its text, the
// view where the write left it. Tab into a filled box then reads its first
// line rather than the empty line after the last line end.
void caretToStart(QWidget *box);

// A message box whose title and text Ctrl+C copies as plain text, and whose
// text can be selected with the mouse.
void makeCopyable(QMessageBox &box);

// What Ctrl+C in such a box puts on the clipboard.
QString messageBoxCopy(const QString &title, const QString &text);

} // namespace desktop

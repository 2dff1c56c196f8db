#pragma once

// What a screen reader needs from the windows beyond what Qt's widgets give
// by themselves; nothing of it shows on screen, and Tab into a one-line box
// selects nothing.

class QWidget;

namespace desktop {

// Makes Qt report windows, announcements and one-line boxes the way a screen
// reader reads them. Once, after the application object is made and before
// any window; prepareForScreenReader does it too.
void installAccessibleInterfaces();

// For a window made from a form: top-level windows are reported as frames, so a
// screen reader names them by their titles, and a one-line box that gets the
// focus by Tab is read once, by its label and its text.
void prepareForScreenReader(QWidget *form);

} // namespace desktop

#pragma once

#include <QString>

class QWidget;

namespace desktop {

// Has the screen reader speak sentence, the outcome of an action, while the
// focus stays where it is: the way every window tells what a button did.
// Nothing of it shows on screen.
void announce(QWidget *window, const QString &sentence);

} // namespace desktop

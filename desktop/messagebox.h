#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace desktop {

// Tells the user of a problem the program goes on after: a message box over
// the window, modal to it, with «ОК» to answer. Windows take it as a
// parameter, so tests can answer it.
using ProblemReport = std::function<void(QWidget *window, const QString &text)>;
void showProblemBox(QWidget *window, const QString &text);

} // namespace desktop

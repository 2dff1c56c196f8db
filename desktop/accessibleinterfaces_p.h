#pragma once

#include <QObject>
#include <QString>

class QAccessibleInterface;

namespace desktop {

// The accessibility factory of the programs: a top-level window class derived
// straight from QWidget is reported as a window named by its title, an
// announcer as a notification, a one-line box with its text as one
// attribute run, a multi-line box with each character where it is drawn.
// Null for every other object, which Qt's own factory serves.
QAccessibleInterface *programInterfaces(const QString &className, QObject *object);

// A one-line box selects its text when Tab brings the focus in, before Qt
// reports the focus: Orca then reads the text as selected, then the label
// and the text again, and «не выделен» on the way out, and nothing at all
// for an empty box. As an event filter of the box, this delivers focus by Tab
// or Shift+Tab as plain focus instead: no selection, and the box is read
// once, by its label and its text.
class TabWithoutSelection : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace desktop

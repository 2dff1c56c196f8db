#pragma once

#include <QTimer>
#include <QWidget>

namespace desktop {

// Qt 6.4 has no call that makes a screen reader speak. Of what it offers,
// Orca 43 ignores a changed name or description of the focused button
// (Qt sends the object instead of the new text), an alert or value event on
// it, and text inserted into a box without focus. It does speak a
// notification that appears: an object of role Notification whose
// "showing" state turns on is read out by its name. The role is given by an
// accessibility factory matched on this class's own name (Qt asks the
// factories class by class, most derived first). The widget is one pixel
// large, draws nothing and takes no focus.
//
// Once its showing has been reported the widget is hidden again, on the next
// turn of the event loop: Orca reads the sentence from the object when it
// takes up the event, and a hidden object still has its name, but flat
// review and say-all, which read what is showing, no longer meet the
// sentence after it has been said.
class Announcer : public QWidget
{
    Q_OBJECT

public:
    explicit Announcer(QWidget *window);

    // Shows sentence, and hides it again on the next turn.
    void say(const QString &sentence);

private:
    QTimer hideLater;
};

} // namespace desktop

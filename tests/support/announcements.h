#pragma once

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "testsupport.h"

// What a window has announced to a screen reader, read through the
// interfaces Qt hands to the accessibility bridge.

inline QAccessibleInterface *notificationOf(QWidget *window)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window);
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface *child = iface->child(i); child && child->role() == QAccessible::Notification)
            return child;
    return nullptr;
}

// The sentence showing now; empty when there is none.
inline QString announced(QWidget *window)
{
    QAccessibleInterface *note = notificationOf(window);
    return note && !note->state().invisible ? note->text(QAccessible::Name) : QString();
}

// Takes the last sentence away, so that the next action must show its own.
inline void forgetAnnouncement(QWidget *window)
{
    if (QAccessibleInterface *note = notificationOf(window))
        static_cast<QWidget *>(note->object())->hide();
}

// Presses a button with the space bar, as a screen reader's user does, and
// gives the sentence that press announced; the focus has to stay on the button.
inline QString pressByKeyboard(QWidget &window, const char *name)
{
    forgetAnnouncement(&window);
    auto *button = control<QPushButton>(window, name);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    if (QApplication::focusWidget() != button)
        return QStringLiteral("<the focus left %1>").arg(QLatin1String(name));
    return announced(&window);
}

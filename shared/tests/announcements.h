#pragma once

#include <QAccessible>
#include <QWidget>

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

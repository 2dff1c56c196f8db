#pragma once

#include <QTest>

// Types text into a widget key by key as a user would; QTest::keyClicks
// takes ASCII only.
inline void typeText(QWidget *widget, const QString &text)
{
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

#pragma once

#include <QStringList>
#include <QTest>

// Types text into a widget key by key as a user would; QTest::keyClicks
// takes ASCII only.
inline void typeText(QWidget *widget, const QString &text)
{
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The box text that holds these lines, each ended by CR LF.
inline QString lines(const QStringList &list)
{
    QString text;
    for (const QString &line : list)
        text += line + "\r\n";
    return text;
}

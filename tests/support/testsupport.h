#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <memory>

// A window's control by its object name; a test cannot go on without it.
template <typename T = QWidget> T *control(const QWidget &window, const char *name)
{
    T *widget = window.findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("the window has no control %s of the kind the test wants", name);
    return widget;
}

// A box's whole text as the programs write it, every line ended by CR LF:
// a multi-line box keeps paragraphs, not line ends.
inline QString boxText(const QWidget *box)
{
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(box))
        return edit->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    if (const auto *line = qobject_cast<const QLineEdit *>(box))
        return line->text();
    qFatal("%s is no text box", box ? qPrintable(box->objectName()) : "null");
}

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

// What a modal message box showed before the test pressed its button.
struct SeenBox {
    bool seen = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text;
    QStringList buttons;
};

// Watches for the next modal message box the program opens (it blocks the
// test's own code in exec()), notes what it shows and presses its only button.
inline std::shared_ptr<SeenBox> answerNextMessageBox()
{
    auto seen = std::make_shared<SeenBox>();
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [seen, timer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        QStringList buttons;
        for (const QAbstractButton *button : box->buttons())
            buttons << button->text();
        *seen = {true, box->icon(), box->windowTitle(), box->text(), buttons};
        timer->deleteLater();
        timer->stop();
        QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
    });
    timer->start(10);
    return seen;
}

#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>

#include <functional>

namespace desktop {

// The application object of both programs: Qt's own texts (the boxes' menus,
// the message boxes' buttons) come from its Russian translation whatever the
// locale.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
};

// Runs a click handler. A failure it throws stops here, before it can reach
// Qt's event delivery, which is not exception-safe. The user sees the failure
// report, a message box that blocks every window without a loop of its own,
// so the handler's caller goes on at once; when it is answered the windows
// close and the event loop returns 1. A failure while it is up adds none.
void runClick(const std::function<void()> &handler);

// Connects a button to a click handler of its window through runClick.
template <typename Window> void connectClick(QAbstractButton *button, Window *window, void (Window::*handler)())
{
    QObject::connect(
        button, &QAbstractButton::clicked, window, [window, handler] { runClick([&] { (window->*handler)(); }); });
}

// A program's icon from its resources, at 48 and 64 px: what task bars and
// window lists show; the desktop entry's icon serves larger sizes. Stored as
// raw pixels made at build time, so no image decoder or plug-in is loaded.
QIcon programIcon(const QString &program);

// Ends the program at once: every window closes and the running event loop
// returns 0. Outside an event loop only the windows close.
void endProgram();

} // namespace desktop

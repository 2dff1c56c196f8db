/*
 * Speaks a sentence by showing a one-pixel child widget that bears it as accessible name; the
 * window's first announcement creates the child, later ones reuse it.
 */
#include "announcer.h"

#include "announcer_p.h"

namespace desktop {

Announcer::Announcer(QWidget *window)
    : QWidget(window)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 1, 1);
    // Hidden explicitly, since showing the window would otherwise show this child too.
    hide();
    hideLater.setSingleShot(true);
    hideLater.setInterval(0);
    connect(&hideLater, &QTimer::timeout, this, &QWidget::hide);
}

void Announcer::say(const QString &sentence)
{
    // Hidden and shown again, so the same sentence twice is spoken twice.
    hide();
    setAccessibleName(sentence);
    show();
    hideLater.start();
}

void announce(QWidget *window, const QString &sentence)
{
    auto *announcer = window->findChild<Announcer *>(QString(), Qt::FindDirectChildrenOnly);
    if (!announcer)
        announcer = new Announcer(window);
    announcer->say(sentence);
}

} // namespace desktop

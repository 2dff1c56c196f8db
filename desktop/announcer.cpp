#include "announcer.h"

#include "announcer_p.h"

namespace desktop {

Announcer::Announcer(QWidget *window)
    : QWidget(window)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 1, 1);
}

void announce(QWidget *window, const QString &sentence)
{
    auto *announcer = window->findChild<Announcer *>(QString(), Qt::FindDirectChildrenOnly);
    if (!announcer)
        announcer = new Announcer(window);
    // Hidden and shown again, so the same sentence twice is spoken twice.
    announcer->hide();
    announcer->setAccessibleName(sentence);
    announcer->show();
}

} // namespace desktop

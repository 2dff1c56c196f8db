#pragma once

#include <QString>

namespace desktop {

// The failure report: «Ошибка программы», a message box that blocks every
// window without a loop of its own, so its caller goes on at once, with
// detail, what the failure said, if anything. When it is answered the
// windows close and the event loop returns 1. While one is up, another
// failure adds none.
void showFailureReport(const QString &detail);

} // namespace desktop

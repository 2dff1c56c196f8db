#include "accessibility_p.h"

#include <QAccessible>
#include <QLineEdit>

#include "accessibleinterfaces_p.h"

namespace desktop {

void installAccessibleInterfaces()
{
    // Qt asks the factory installed last first: this one must come after
    // the one QApplication installs for its own widgets.
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(programInterfaces);
        installed = true;
    }
}

void prepareForScreenReader(QWidget *form)
{
    installAccessibleInterfaces();
    auto *filter = new TabWithoutSelection(form);
    for (QLineEdit *box : form->findChildren<QLineEdit *>())
        box->installEventFilter(filter);
}

} // namespace desktop

#include "formwindow.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVariant>
#include <QWidget>

#include <algorithm>

#include "accessibility_p.h"
#include "framecontrast_p.h"

namespace desktop {

namespace {

// The family that draws a design font here, and the weight it is drawn at.
// Neither design family ships with Linux. Liberation Sans has the metrics of
// the narrow sans-serif "MS Sans Serif" names, and is preferred to it; DejaVu
// Sans covers Cyrillic in every weight and is on every Debian desktop.
// "Arial Black" is a face of weight 900, which fontconfig would hand out
// regular unless asked for that weight. Only the first of these that is
// installed is asked for: each family the system lacks, and each further
// family of a list, has fontconfig sort every installed font for fallbacks
// at each start, and the face that comes out is the same. With none of them
// installed, fontconfig's generic sans-serif is all there is.
void useInstalledFamily(QFont &font, const QStringList &installed)
{
    const QString design = font.families().value(0, font.family());
    QStringList families;
    if (design == QLatin1String("MS Sans Serif"))
        families << QStringLiteral("Liberation Sans");
    families << design << QStringLiteral("DejaVu Sans");
    const auto first = std::find_if(families.cbegin(), families.cend(),
        [&](const QString &name) { return installed.contains(name, Qt::CaseInsensitive); });
    font.setFamily(first != families.cend() ? *first : QStringLiteral("sans-serif"));
    if (design == QLatin1String("Arial Black"))
        font.setWeight(QFont::Black);
}

void useDesignFont(QWidget *widget, const QStringList &installed)
{
    QFont font = widget->font();
    useInstalledFamily(font, installed);
    if (const QVariant points = widget->property("pointSizeF"); points.isValid())
        font.setPointSizeF(points.toDouble());
    // A fresh font with only what the form chose, so that everything else
    // (hinting, style strategy) stays the desktop's.
    QFont chosen;
    chosen.setFamily(font.family());
    chosen.setPointSizeF(font.pointSizeF());
    chosen.setWeight(font.weight());
    widget->setFont(chosen);
}

// A caption that wraps is made smaller, a quarter point at a time, until its
// lines fit its label and keep clear of the controls beside it (a family
// taller or wider than the form's would reach the box below it).
void fitCaption(QLabel *label)
{
    if (!label->wordWrap() || label->text().isEmpty())
        return;
    QRect room = label->contentsRect();
    for (const QWidget *sibling : label->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (sibling == label || qobject_cast<const QLabel *>(sibling))
            continue;
        const QRect other = sibling->geometry().translated(-label->pos()).adjusted(-1, -1, 1, 1);
        if (!other.intersects(room))
            continue;
        // What of the label lies above the control, or else below it.
        if (other.top() > room.top())
            room.setBottom(other.top() - 1);
        else
            room.setTop(other.bottom() + 1);
    }
    QFont font = label->font();
    const int flags = int(label->alignment()) | Qt::TextWordWrap;
    const auto fits = [&] { return room.contains(QFontMetrics(font, label).boundingRect(room, flags, label->text())); };
    while (!fits() && font.pointSizeF() > 1)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    if (font != label->font())
        label->setFont(font);
}

} // namespace

void prepareFormWindow(QWidget *window)
{
    // The names as installed, asked once: not QFontDatabase::hasFamily, which
    // runs fontconfig's substitution rules for each name it is asked about.
    const QStringList installed = QFontDatabase::families();
    // The window first: its children that name no font of their own take
    // the family it resolves to.
    useDesignFont(window, installed);
    for (QWidget *widget : window->findChildren<QWidget *>())
        if (widget->testAttribute(Qt::WA_SetFont))
            useDesignFont(widget, installed);

    for (QPlainTextEdit *box : window->findChildren<QPlainTextEdit *>()) {
        // Changing the margin is an undo step of its own; the user must not
        // find it in a fresh box.
        QTextDocument *document = box->document();
        document->setUndoRedoEnabled(false);
        document->setDocumentMargin(0);
        document->setUndoRedoEnabled(true);
    }
    for (QLabel *label : window->findChildren<QLabel *>())
        fitCaption(label);

    auto *frames = new FrameContrastStyle;
    frames->setParent(window);
    for (QWidget *widget : window->findChildren<QWidget *>())
        if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget)
            || qobject_cast<QPlainTextEdit *>(widget))
            widget->setStyle(frames);
    prepareForScreenReader(window);
}

} // namespace desktop

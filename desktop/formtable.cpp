#include "formtable.h"

#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#include "accessibility.h"

int pixels(int twips)
{
    return static_cast<int>(std::lround(twips / double(twipsPerPixel)));
}

QFont fontFor(const FontChoice &choice)
{
    QFont font;
    if (!choice.family)
        return font;
    const QString family = QString::fromLatin1(choice.family);
    // Neither family ships with Linux. Liberation Sans has the metrics of the
    // narrow sans-serif the first is drawn in, and is preferred to it; DejaVu
    // Sans covers Cyrillic in every weight and is on every Debian desktop.
    // Only the first of these that is installed is asked for: each family the
    // system lacks, and each further family of a list, has fontconfig sort
    // every installed font for fallbacks at each start, and the face that
    // comes out is the same. With none of them installed, fontconfig's
    // generic sans-serif is all there is.
    QStringList families;
    if (family == QLatin1String("MS Sans Serif"))
        families << QStringLiteral("Liberation Sans");
    families << family << QStringLiteral("DejaVu Sans");
    // The names as installed, not QFontDatabase::hasFamily: that runs
    // fontconfig's substitution rules for each name it is asked about.
    const QStringList installed = QFontDatabase::families();
    const auto first = std::find_if(families.cbegin(), families.cend(),
        [&](const QString &name) { return installed.contains(name, Qt::CaseInsensitive); });
    font.setFamily(first != families.cend() ? *first : QStringLiteral("sans-serif"));
    font.setPointSizeF(choice.points);
    // Set the weight explicitly: fontconfig has no heavy face for these names
    // and would otherwise hand out a regular one.
    font.setWeight(QFont::Weight(choice.weight));
    return font;
}

namespace {

// The text colour for text on a background the layout fixes: the colours
// were picked for black text.
constexpr QRgb textOnFixedColour = qRgb(0, 0, 0);

// Sets a background role from the layout. A fixed colour brings its text
// colour along, so a dark desktop palette cannot put pale text on it; a
// system colour of the same role is left to the palette, so it follows the
// desktop, also when the desktop's theme changes later.
void applyColour(QWidget *widget, QPalette::ColorRole role, QPalette::ColorRole textRole, const Colour &colour)
{
    if (!colour.isSet() || colour.systemRole == role)
        return;
    QPalette palette = widget->palette();
    if (colour.systemRole != QPalette::NoRole) {
        palette.setColor(role, palette.color(colour.systemRole));
    } else {
        palette.setColor(role, QColor(*colour.rgb));
        palette.setColor(textRole, QColor(textOnFixedColour));
    }
    widget->setPalette(palette);
}

QWidget *makeControl(const Control &control, QWidget *form)
{
    switch (control.kind) {
    case ControlKind::Label: {
        auto *label = new QLabel(control.caption, form);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case ControlKind::Button: {
        auto *button = new QPushButton(control.caption, form);
        // Enter and Return press the focused button, as Space does. Outside a
        // dialog that makes no button the default for Enter pressed elsewhere.
        button->setAutoDefault(true);
        return button;
    }
    case ControlKind::LineBox:
        return new QLineEdit(control.caption, form);
    case ControlKind::TextBox: {
        auto *box = new QPlainTextEdit(control.caption, form);
        box->setTabChangesFocus(true);
        // Shown from the start, so the box does not re-flow when the lines
        // outgrow it.
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The text starts right inside the border: with Qt's 4 px on each
        // side the lines the programs write would wrap in the boxes sized
        // for them.
        // Changing the margin is an undo step of its own; the user must not
        // find it in a fresh box.
        QTextDocument *document = box->document();
        document->setUndoRedoEnabled(false);
        document->setDocumentMargin(0);
        document->setUndoRedoEnabled(true);
        return box;
    }
    }
    throw std::logic_error("unknown control kind");
}

} // namespace

FormControls buildForm(QWidget *form, const WindowLayout &layout)
{
    form->setWindowTitle(layout.caption);
    form->resize(pixels(layout.width), pixels(layout.height));
    form->setFont(fontFor(layout.font));
    if (layout.back.isSet()) {
        applyColour(form, QPalette::Window, QPalette::WindowText, layout.back);
        form->setAutoFillBackground(true);
    }

    std::vector<std::pair<const Control *, QWidget *>> tabOrder;
    for (const Control &c : layout.controls) {
        QWidget *widget = makeControl(c, form);
        widget->setObjectName(QLatin1String(c.name));
        widget->setGeometry(pixels(c.place.left), pixels(c.place.top), pixels(c.place.width), pixels(c.place.height));
        if (c.font.family)
            widget->setFont(fontFor(c.font));
        applyColour(widget, QPalette::Base, QPalette::Text, c.back);
        if (c.kind != ControlKind::Label)
            tabOrder.emplace_back(&c, widget);
    }

    const FormControls controls(form);
    for (const Control &c : layout.controls)
        if (c.names)
            controls.get<QLabel>(c.name)->setBuddy(controls.get<QWidget>(c.names));

    std::stable_sort(tabOrder.begin(), tabOrder.end(),
        [](const auto &a, const auto &b) { return a.first->tabIndex < b.first->tabIndex; });
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    if (!tabOrder.empty())
        tabOrder.front().second->setFocus();
    desktop::prepareForScreenReader(form);
    return controls;
}

#pragma once

#include <QColor>
#include <QHash>
#include <QPalette>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

class QWidget;

// A window written as data: the list of its controls, each with a kind, a
// name, a rectangle in twips, a caption, a font and a tab index, read the way
// a layout table reads. buildForm makes the widgets from it.

inline constexpr int twipsPerPixel = 15; // 1440 twips an inch at 96 dots an inch

enum class ControlKind {
    Label, // centred caption, wraps at its width, takes no focus
    Button,
    LineBox, // one-line text box
    TextBox, // multi-line text box with a vertical scroll bar
};

struct Twips {
    int left = 0, top = 0, width = 0, height = 0;
};

struct FontSpec {
    const char *family = nullptr; // nullptr: the toolkit's default font
    double points = 0;
    int weight = 400; // 100 to 900, as in the layout tables
};

// A colour as the layout tables write it: &H00BBGGRR, blue in the high byte.
constexpr QRgb fromBgr(unsigned bgr)
{
    return qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

struct Colour {
    QPalette::ColorRole systemRole = QPalette::NoRole; // a colour of the desktop's palette
    std::optional<QRgb> rgb; // otherwise this fixed colour
    bool isSet() const { return systemRole != QPalette::NoRole || rgb.has_value(); }
};

inline Colour bgrColour(unsigned bgr)
{
    return {QPalette::NoRole, fromBgr(bgr)};
}
inline Colour systemColour(QPalette::ColorRole role)
{
    return {role, std::nullopt};
}

struct ControlSpec {
    ControlKind kind;
    const char *name;
    Twips place;
    QString caption;
    FontSpec font = {};
    int tabIndex = 0;
    Colour back = {};
    const char *names = nullptr; // a label: the box it names for assistive technology
};

// The classic desktop's default for windows, buttons and boxes: small enough
// that the lines the programs write fit the boxes they were laid out for.
inline constexpr FontSpec windowDefaultFont{"MS Sans Serif", 8, 400};

struct FormSpec {
    QString caption;
    int width = 0, height = 0; // client area, twips
    Colour back;
    std::vector<ControlSpec> controls;
    FontSpec font = windowDefaultFont; // for controls whose font is not given
};

// The widgets buildForm made, by name.
class FormControls
{
public:
    template <typename T> T *get(const char *name) const
    {
        auto *widget = qobject_cast<T *>(widgets.value(QLatin1String(name)));
        if (!widget)
            throw std::logic_error(std::string("no control of that kind: ") + name);
        return widget;
    }

    QHash<QString, QWidget *> widgets;
};

int pixels(int twips);

// The font a table names, with families that exist on a stock Linux desktop
// behind it, so that sizes, weights and Cyrillic glyphs hold when it is missing.
QFont tableFont(const FontSpec &spec);

// Creates the controls as children of form, sets the caption, client size,
// background, tab order and first focus.
FormControls buildForm(QWidget *form, const FormSpec &spec);

#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <optional>
#include <stdexcept>
#include <vector>

// A window written as data: the list of its controls, each with a kind, a
// name, a rectangle in twips, a caption, a font and a tab index, one control
// a line, so that a window reads as its design and no program repeats the
// code that makes widgets. buildForm makes the widgets from it.

// Rectangles are kept in twips (1440 an inch), the unit the windows were
// designed in, and turned into pixels only when the widgets are made.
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

// The font a window or a control asks for; what the system draws it in is
// decided when the widgets are made (fontFor).
struct FontChoice {
    const char *family = nullptr; // nullptr: the toolkit's default font
    double points = 0;
    int weight = 400; // 100 to 900, the scale of QFont::Weight
};

// The windows' colours are written 0x00BBGGRR, blue in the high byte, the
// order they were picked in; Qt wants red first.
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

// One control of a window.
struct Control {
    ControlKind kind;
    const char *name;
    Twips place;
    QString caption;
    FontChoice font = {};
    int tabIndex = 0;
    Colour back = {};
    const char *names = nullptr; // a label: the box it names for assistive technology
};

// The font the windows were designed with, for the window and every control
// that names none: small enough that the lines the programs write fit the
// boxes they were sized for.
inline constexpr FontChoice windowDefaultFont{"MS Sans Serif", 8, 400};

// A window's layout: its caption, client size, background and controls.
struct WindowLayout {
    QString caption;
    int width = 0, height = 0; // client area, twips
    Colour back;
    std::vector<Control> controls;
    FontChoice font = windowDefaultFont; // for controls whose font is not given
};

// The widgets buildForm made, found by their names among the window's
// children.
class FormControls
{
public:
    explicit FormControls(const QWidget *form)
        : form(form)
    { }

    template <typename T> T *get(const char *name) const
    {
        auto *widget = form->findChild<T *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        if (!widget)
            throw std::logic_error(std::string("no control of that kind: ") + name);
        return widget;
    }

private:
    const QWidget *form;
};

// Twips to pixels at 96 dots an inch, to the nearest pixel.
int pixels(int twips);

// The font a window or a control asks for, named by one installed family
// that stands in for it where it is missing, so that sizes, weights and
// Cyrillic glyphs hold and fontconfig sorts no fallbacks for it.
QFont fontFor(const FontChoice &choice);

// Creates the controls as children of form, sets the caption, client size,
// background, tab order and first focus.
FormControls buildForm(QWidget *form, const WindowLayout &layout);

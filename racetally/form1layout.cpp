/*
 * Holds the race window's layout as one table, built on the first call and shared by reference
 * afterwards. Places are left, top, width and height in units of 15 to a pixel: the window's 8040
 * by 4575 is 536 by 305, and Label1 at 600, 240 lands at 40, 16. The number after the font is the
 * place in the tab order, and a label's last entry names the box it is buddy to, which must match
 * that box's own name.
 */
#include "form1layout.h"

namespace racetally {

const WindowLayout &form1Layout()
{
    using enum ControlKind;
    const FontChoice black975{"Arial Black", 9.75, 900};
    // clang-format off
    static const WindowLayout layout{
        QStringLiteral("РЕЗУЛЬТАТЫ  кросса"), 8040, 4575, systemColour(QPalette::Window),
        {
            {Label, "Label1", {600, 240, 1455, 615}, QStringLiteral("Фамилии бегунов"), black975, 0, {}, "Text1"},
            {Label, "Label2", {2520, 840, 1575, 255}, QStringLiteral("Зачет "), black975, 1, {}, "Text2"},
            {Button, "Command2", {3360, 3720, 1455, 375}, QStringLiteral("Сброс"), {}, 2},
            {Button, "Command3", {1800, 3720, 1455, 375}, QStringLiteral("Пуск"), {}, 3},
            {Button, "Command4", {4920, 3720, 1335, 375}, QStringLiteral("Выход"), {}, 4},
            {Label, "Label5", {2760, 360, 3615, 375}, QStringLiteral("Результаты кросса"), {"Arial Black", 12, 900}, 5},
            {Label, "Label6", {4560, 840, 1455, 255}, QStringLiteral("Н/З"), black975, 6, {}, "Text3"},
            {TextBox, "Text2", {2400, 1200, 1695, 2055}, {}, {}, 7},
            {TextBox, "Text3", {4320, 1200, 1815, 2055}, {}, {}, 8},
            {TextBox, "Text1", {360, 840, 1815, 2535}, {}, {}, 9},
            {LineBox, "Text4", {6480, 1440, 1095, 495}, {}, {}, 10},
            {Label, "Label3", {6360, 720, 1455, 495}, QStringLiteral("Количество зачёт"), {"MS Sans Serif", 9.75, 400}, 11, {}, "Text4"},
        }};
    // clang-format on
    return layout;
}

} // namespace racetally

/*
 * Describes the word window as one table, built on the first call and shared by later ones. Being
 * static, it outlives each call, so the returned reference stays valid.
 */
#include "form1layout.h"

namespace vowelsort {

// Rectangles read left, top, width, height: Text1 ends at 240 + 2655 = 2895 and Text2 starts at
// 3120, a gap of 225.
const WindowLayout &form1Layout()
{
    using enum ControlKind;
    const FontChoice box{"MS Sans Serif", 12, 700};
    const FontChoice button{"MS Sans Serif", 13.5, 700};
    const FontChoice label{"MS Sans Serif", 9.75, 700};
    // clang-format off
    static const WindowLayout layout{
        QStringLiteral("Form1"), 8145, 6045, bgrColour(0x00E0E0E0),
        {
            {TextBox, "Text1", {240, 720, 2655, 3615}, {}, box, 0, bgrColour(0x00C0FFC0)},
            {TextBox, "Text2", {3120, 720, 2655, 3615}, {}, box, 1, bgrColour(0x00FFFFC0)},
            {Button, "Command1", {6000, 1200, 2055, 495}, QStringLiteral("Пуск"), button, 2},
            {Button, "Command2", {6000, 2640, 2055, 495}, QStringLiteral("Выход"), button, 3},
            {Button, "Command3", {6000, 1920, 2055, 495}, QStringLiteral("Сортировка"), button, 4},
            {Label, "Label1", {840, 240, 1695, 495}, QStringLiteral("Исходный массив"), label, 5, {}, "Text1"},
            {Label, "Label2", {3480, 240, 1695, 495}, QStringLiteral("Сортировка"), label, 6, {}, "Text2"},
        }};
    // clang-format on
    return layout;
}

} // namespace vowelsort

#pragma once

#include <QProxyStyle>

namespace desktop {

// The frames of boxes and buttons, drawn so that they stand out from what
// surrounds them by at least 3:1, and a box or button with the keyboard
// focus by at least 3:1 from itself without it, under any palette.
//
// The style draws first. Where its frame is fainter than that against the
// colour around the control (Fusion darkens the window colour by 40%: 1.7:1
// and less), the frame is drawn again in the palette's window text colour,
// which any usable palette sets well apart from its window colour. The frame
// of the focused control takes the palette's highlight colour, made lighter
// or darker until it is 3:1 from both the plain frame and the surround.
// Everything is decided from the palette each control paints with, so a
// palette changed at run time is followed at the next paint.
class FrameContrastStyle : public QProxyStyle
{
    Q_OBJECT

public:
    FrameContrastStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;

    // The frame's colour without and with the focus for a control drawn
    // with `palette` on a background of `surround`.
    struct FrameColours {
        QColor plain;
        QColor focused;
    };
    static FrameColours frameColours(const QPalette &palette, const QColor &surround);
};

// The contrast ratio of two colours, 1 to 21, as WCAG 2 defines it.
double contrastRatio(const QColor &a, const QColor &b);

} // namespace desktop

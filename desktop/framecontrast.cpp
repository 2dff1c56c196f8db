/*
 * Paints a one-pixel frame over the one the proxied style has just drawn, in a colour computed at
 * each paint from the control's palette and its parent's background. drawPrimitive picks out the
 * primitives that count, and frameColours turns the two inputs into an unfocused and a focused
 * colour. Both rest on contrastRatio, and no colour is kept between paints.
 */
#include "framecontrast_p.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace desktop {

namespace {

constexpr double frameMinimum = 3; // WCAG 2.1, 1.4.11: what identifies a control

double relativeLuminance(const QColor &colour)
{
    // Undoes the sRGB transfer curve, since luminance adds up only in linear light: a channel of
    // 0.5 gives about 0.21.
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// What the control stands on: the background its parent paints.
QColor surroundOf(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return parent ? parent->palette().color(parent->backgroundRole()) : widget->palette().color(QPalette::Window);
}

// The colour nearest to `wanted` in lightness, of its hue, that is at least
// 3:1 from both `a` and `b`; failing that, the one farthest from the nearer
// of the two.
QColor apartFromBoth(const QColor &wanted, const QColor &a, const QColor &b)
{
    const QColor hsl = wanted.toHsl();
    QColor best = wanted, nearest;
    double bestWorst = 0;
    // One more than the largest possible distance, 255, so the first candidate that passes is
    // taken.
    int nearestDistance = 256;
    for (int lightness = 0; lightness <= 255; ++lightness) {
        const QColor candidate = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness).toRgb();
        const double worst = std::min(contrastRatio(candidate, a), contrastRatio(candidate, b));
        if (worst >= frameMinimum && std::abs(lightness - hsl.lightness()) < nearestDistance) {
            nearestDistance = std::abs(lightness - hsl.lightness());
            nearest = candidate;
        }
        if (worst > bestWorst) {
            bestWorst = worst;
            best = candidate;
        }
    }
    // No lightness may pass: with luminances 0 and 0.35, a colour between them needs a ratio of 9
    // but has 8, and one above would need more than white gives.
    return nearest.isValid() ? nearest : best;
}

// The boxes' and buttons' frames this style draws, and where.
bool isControlFrame(QStyle::PrimitiveElement element, const QWidget *widget)
{
    switch (element) {
    case QStyle::PE_Frame:
        // Other framed widgets, such as labels, draw this element too and keep the style's frame.
        return qobject_cast<const QAbstractScrollArea *>(widget) != nullptr;
    case QStyle::PE_FrameLineEdit:
    case QStyle::PE_PanelButtonCommand:
        return true;
    default:
        return false;
    }
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // The 0.05 keeps the divisor above zero; black and white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

FrameContrastStyle::FrameContrastStyle() = default;

FrameContrastStyle::FrameColours FrameContrastStyle::frameColours(const QPalette &palette, const QColor &surround)
{
    QColor plain = palette.color(QPalette::WindowText);
    // The ratios to black and to white multiply to 21, so the larger is at least 4.58 on any
    // surround.
    if (contrastRatio(plain, surround) < frameMinimum)
        plain = contrastRatio(Qt::black, surround) >= contrastRatio(Qt::white, surround) ? QColor(Qt::black)
                                                                                         : QColor(Qt::white);
    return {plain, apartFromBoth(palette.color(QPalette::Highlight), plain, surround)};
}

void FrameContrastStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (!widget || !isControlFrame(element, widget))
        return;
    const QColor surround = surroundOf(widget);
    const FrameColours colours = frameColours(option->palette, surround);
    const QColor wanted = option->state & State_HasFocus ? colours.focused : colours.plain;

    painter->save();
    painter->setBrush(Qt::NoBrush);
    QPen pen(wanted, 1);
    pen.setCosmetic(false);
    painter->setPen(pen);
    // The pen straddles its path, so half a pixel inwards keeps the stroke inside the rectangle:
    // for a width of 80 it runs from 0.5 to 79.5.
    const QRectF ring = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (element == PE_Frame) {
        painter->drawRect(ring);
    } else {
        // The rounded corners of the style's buttons and line boxes.
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->drawRoundedRect(ring, 2, 2);
    }
    painter->restore();
}

} // namespace desktop

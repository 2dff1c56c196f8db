/*
 * Shrinks the box's font until the widest of the expected lines fits one row. Each fit starts
 * again from the chosen font, whether new lines, a resize or a font set from outside calls for it,
 * so a box that grows gets its size back.
 */
#include "textbox.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QTextDocument>

#include <algorithm>

namespace desktop {

TextBox::TextBox(QWidget *parent)
    : QPlainTextEdit(parent)
    , chosen(font())
{
    setViewportMargins(1, 1, 0, 0);
}

void TextBox::keepOnOneRow(const QStringList &lines)
{
    this->lines = lines;
    fitLines();
}

void TextBox::changeEvent(QEvent *event)
{
    // setFont in fitLines sends FontChange back here at once; without the flag the narrowed font
    // would be stored as the chosen one.
    if (event->type() == QEvent::FontChange && !fitting) {
        chosen = font();
        fitLines();
    }
    QPlainTextEdit::changeEvent(event);
}

void TextBox::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    fitLines();
}

void TextBox::fitLines()
{
    // Until the box is first laid out its viewport has no size to go by.
    if (lines.isEmpty() || testAttribute(Qt::WA_PendingResizeEvent))
        return;
    const qreal room = viewport()->width() - 2 * document()->documentMargin();
    QFont font = chosen;
    const auto widest = [&] {
        const QFontMetricsF metrics(font, viewport());
        qreal width = 0;
        for (const QString &line : std::as_const(lines))
            width = std::max(width, metrics.horizontalAdvance(line));
        return width;
    };
    while (widest() > room && font.pointSizeF() > 1)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    if (font == this->font())
        return;
    fitting = true;
    setFont(font);
    fitting = false;
}

} // namespace desktop

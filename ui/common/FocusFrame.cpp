/*
 * Strokes a two-pixel rectangle on a path set in by one pixel, so the whole pen stays inside rect.
 */
#include "FocusFrame.h"

#include <QPainter>
#include <QPalette>
#include <QPen>

namespace ui
{

void drawFocusFrame(QPainter& painter, const QRect& rect, const QPalette& palette)
{
    painter.save();
    QPen pen(palette.color(QPalette::Highlight));
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(1, 1, -1, -1));
    painter.restore();
}

} // namespace ui

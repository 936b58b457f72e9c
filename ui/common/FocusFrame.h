#pragma once
// The frame that marks the control with the keyboard focus in the lists,
// the detail views and their column headings: two pixels in the palette's
// highlight colour, drawn whatever the style draws (or does not) for focus.

class QPainter;
class QPalette;
class QRect;

namespace ui
{

void drawFocusFrame(QPainter& painter, const QRect& rect, const QPalette& palette);

} // namespace ui

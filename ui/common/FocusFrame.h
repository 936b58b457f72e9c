#pragma once
// The frame that marks the control with the keyboard focus in the lists,
// the detail views and their column headings: two pixels in the palette's
// highlight colour, drawn whatever the style draws (or does not) for focus.

#include <QPainter>

class QFocusEvent;
class QPaintEvent;
class QPalette;
class QRect;

namespace ui
{

void drawFocusFrame(QPainter& painter, const QRect& rect, const QPalette& palette);

// An item view that draws the frame over its rows while it has the focus.
template <class View>
class FocusFramed : public View
{
public:
    using View::View;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        View::focusInEvent(event);
        this->viewport()->update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        View::focusOutEvent(event);
        this->viewport()->update();
    }
    void paintEvent(QPaintEvent* event) override
    {
        View::paintEvent(event);
        if (!this->hasFocus())
            return;
        QPainter painter(this->viewport());
        drawFocusFrame(painter, this->viewport()->rect(), this->palette());
    }
};

} // namespace ui

#pragma once
// Taking a window down: Qt deletes a widget's children in the base class's
// destructor, when the window is no longer its own class, and their last
// signals (a focus moving, a selection model going, a list hidden) would
// reach handlers of a window that is no longer whole.

class QObject;

namespace ui
{

// Cuts the window off from every object below it and from the application:
// none of their signals reaches its slots or the functions connected in its
// name any more.  Called first thing in a window's destructor.
void detachFromParts(QObject* window);

} // namespace ui

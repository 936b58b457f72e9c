#pragma once
// The ten small menu pictures, by index: 0 wipe (also the warning of the
// reversed commands), 1 select folder 1, 2 select folder 2, 3 exit,
// 4 recycle, 5 about, 6 move, 7 delete, 8 copy, 9 compare.  They come from
// the desktop's icon theme, with the style's standard icons as fallback.

#include <QIcon>

class QAction;

namespace images
{

constexpr int kCount = 10;
QIcon icon(int index);

// Gives an action the picture; the index stays readable as its "imageIndex"
// property.
void setImage(QAction* action, int index);
int imageOf(const QAction* action); // -1 when none

// The program's own picture (window icon and About box).
QIcon programIcon();

} // namespace images

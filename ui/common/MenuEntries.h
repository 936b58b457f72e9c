#pragma once
// What assistive technology finds in the program's menus: every plain entry
// (one without a submenu) is read by its caption, or by a given name while
// its caption is empty (the file commands before a list is chosen), and its
// press action returns at once and runs the entry afterwards, so that a
// command that raises a box or a dialog does not hold the screen reader's
// call until that box is answered.

#include <QString>

class QAction;
class QMenu;

namespace ui
{

// The menu the entry is in, or null.
QMenu* menuShowing(QAction* entry);

// Makes every plain menu entry present itself as described above.  Call
// before the entries are first read; later calls do nothing.
void presentMenuEntries();

// While the entry's caption is empty, assistive technology reads `name`
// instead; with a caption it reads the caption.  Call before the entry is
// first shown.
void setNameWhileUncaptioned(QAction* entry, const QString& name);

} // namespace ui

#pragma once
// The Ctrl key commands and the popup keys shared by the category lists and
// the detail views, and the controls that keep Enter for themselves.

class QAbstractItemView;
class QEvent;
class QKeyEvent;

namespace ui
{

enum class SelectionCommand { None, SelectAll, Invert, Clear };

// The command a key event gives: Ctrl (keypad allowed) with A or Page Up,
// I or Select, N or Delete.
SelectionCommand selectionCommand(const QKeyEvent* event);

// The keys that open a list's popup menu: the menu key, or Shift+F10.
bool isPopupKey(const QKeyEvent* event);

// Delete alone (the keypad's too): the removal of the list's or view's
// selection, as the Action menu's removal entry.
bool isRemovalKey(const QKeyEvent* event);

// Space alone, as a click on the current entry: it alone is selected and
// Shift ranges start from it (a view's own Space adds it to the selection
// and leaves the range's start where it was).  False for any other key.
bool selectCurrentAsClick(QAbstractItemView& view, const QKeyEvent* event);

// For a control whose Enter is its own even while the window gives Enter to
// a default button: accepts the shortcut override of a plain Enter and says
// so (the control's event() then returns true).
bool claimEnter(QEvent* event);

} // namespace ui

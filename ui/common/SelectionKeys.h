#pragma once
// The Ctrl key commands and the popup keys shared by the category lists and
// the detail views.

class QKeyEvent;

namespace ui
{

enum class SelectionCommand { None, SelectAll, Invert, Clear };

// The command a key event gives: Ctrl (keypad allowed) with A or Page Up,
// I or Select, N or Delete.
SelectionCommand selectionCommand(const QKeyEvent* event);

// The keys that open a list's popup menu: the menu key, or Shift+F10.
bool isPopupKey(const QKeyEvent* event);

} // namespace ui

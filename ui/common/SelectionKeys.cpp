/*
 * Classifies key events by their exact modifiers, so an extra Shift or Alt makes a key no match.
 * The first three functions only read the event and leave the action to the caller.
 * selectCurrentAsClick() changes the view itself, and claimEnter() accepts the event it
 * recognises.
 */
#include "SelectionKeys.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace ui
{

SelectionCommand selectionCommand(const QKeyEvent* event)
{
    // Masking the keypad flag lets Ctrl with the keypad's Delete count as Ctrl+Delete, while
    // Ctrl+Shift+A still gives None.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return SelectionCommand::None;
    switch (event->key()) {
    case Qt::Key_A:
    case Qt::Key_PageUp:
        return SelectionCommand::SelectAll;
    case Qt::Key_I:
    case Qt::Key_Select:
        return SelectionCommand::Invert;
    case Qt::Key_N:
    case Qt::Key_Delete:
        return SelectionCommand::Clear;
    default:
        return SelectionCommand::None;
    }
}

bool isPopupKey(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
           (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

bool isRemovalKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Delete &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool selectCurrentAsClick(QAbstractItemView& view, const QKeyEvent* event)
{
    const QModelIndex current = view.currentIndex();
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier ||
        !current.isValid() || !view.selectionModel())
        return false;
    // setCurrentIndex moves the start of Shift ranges; the select makes sure
    // of the selection whatever modifier state it read.
    view.setCurrentIndex(current);
    // Rows widens the selection from the current cell to its whole row.
    view.selectionModel()->select(current, QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows);
    return true;
}

bool claimEnter(QEvent* event)
{
    // The type is checked before the cast, since other events need not be a QKeyEvent.
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // An accepted override makes Qt deliver the key to the control as an ordinary key press
    // instead of triggering a shortcut.
    event->accept();
    return true;
}

} // namespace ui

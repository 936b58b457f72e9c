#pragma once
// A multi-select list of file names whose key-release and mouse-press events
// go to CategoryLists' handlers: the Ctrl key commands act on release
// only, and a right click never changes the selection by itself.  It is a
// tab stop that shows its focus; Space selects the current entry as a click
// does, and the menu key or Shift+F10 asks for the popup menu.  Names longer
// than the list is wide are shortened in the middle, whole in the tooltip.

#include <ui/common/FocusFrame.h>

#include <QListView>

class QKeyEvent;

class CategoryListView : public ui::FocusFramed<QListView>
{
    Q_OBJECT
public:
    explicit CategoryListView(QWidget* parent = nullptr);

Q_SIGNALS:
    // The selection changed: by the mouse, the keyboard or an assistive
    // tool's select action.  The window marks the changes it makes itself
    // and leaves those out.
    void selectionChangedByUser();
    void keyReleased(QKeyEvent* event);
    void mousePressed(QMouseEvent* event);
    // The menu key or Shift+F10.
    void popupKeyPressed();
    // Delete alone: the removal of the selection.
    void removalKeyPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
};

#pragma once
// The table of a detail view.  A left click, a key release and a mouse press
// go to the handlers of the views' place; the Ctrl key commands act on release
// only, and a right click never changes the selection by itself.  Tab leaves
// the table (for its column headings, which sort from the keyboard too), and
// the menu key or Shift+F10 asks for the popup menu.  A selection made with
// no key or mouse event (a screen reader's select action) is told apart.

#include <ui/common/FocusFrame.h>

#include <QTableView>

class DetailListView : public ui::FocusFramed<QTableView>
{
    Q_OBJECT
public:
    explicit DetailListView(QWidget* parent = nullptr);

Q_SIGNALS:
    // A left click in the rows, once the selection has followed it.
    void leftClicked();
    void keyReleased(QKeyEvent* event);
    void mousePressed(QMouseEvent* event);
    // The menu key or Shift+F10.
    void popupKeyPressed();
    // Delete alone: the removal of the selection.
    void removalKeyPressed();
    // The selection changed outside any key or mouse event of the table.
    void selectionChangedByTool();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    bool m_leftPressed = false;
    int m_inputDepth = 0; // inside a key or mouse handler of the table
};

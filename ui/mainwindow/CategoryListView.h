#pragma once
// A multi-select list of file names whose key-release and mouse-press events
// go to the main window's handlers: the Ctrl key commands act on release
// only, and a right click never changes the selection by itself.

#include <QListView>

class QKeyEvent;

class CategoryListView : public QListView
{
    Q_OBJECT
public:
    explicit CategoryListView(QWidget* parent = nullptr);

Q_SIGNALS:
    // The user changed the selection with the mouse or the keyboard; changes
    // made by the program do not count.
    void selectionChangedByUser();
    void keyReleased(QKeyEvent* event);
    void mousePressed(QMouseEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    int m_userInput = 0;
};

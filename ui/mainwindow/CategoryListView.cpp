#include "CategoryListView.h"

#include <ui/common/SelectionKeys.h>

#include <QKeyEvent>
#include <QMouseEvent>

CategoryListView::CategoryListView(QWidget* parent) : QListView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setFocusPolicy(Qt::ClickFocus);
}

void CategoryListView::keyPressEvent(QKeyEvent* event)
{
    // The list's own Ctrl+A (and the cursor moves of Ctrl+Page Up) would act
    // on the press; these commands belong to the release.
    if (ui::selectionCommand(event) != ui::SelectionCommand::None) {
        event->accept();
        return;
    }
    ++m_userInput;
    QListView::keyPressEvent(event);
    --m_userInput;
}

void CategoryListView::keyReleaseEvent(QKeyEvent* event)
{
    Q_EMIT keyReleased(event);
    QListView::keyReleaseEvent(event);
}

void CategoryListView::mousePressEvent(QMouseEvent* event)
{
    Q_EMIT mousePressed(event);
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    ++m_userInput;
    QListView::mousePressEvent(event);
    --m_userInput;
}

void CategoryListView::mouseMoveEvent(QMouseEvent* event)
{
    ++m_userInput;
    QListView::mouseMoveEvent(event);
    --m_userInput;
}

void CategoryListView::mouseReleaseEvent(QMouseEvent* event)
{
    ++m_userInput;
    QListView::mouseReleaseEvent(event);
    --m_userInput;
}

void CategoryListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    ++m_userInput;
    QListView::mouseDoubleClickEvent(event);
    --m_userInput;
}

void CategoryListView::selectionChanged(const QItemSelection& selected,
                                        const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    if (m_userInput)
        Q_EMIT selectionChangedByUser();
}

#include "CategoryListView.h"

#include <ui/common/SelectionKeys.h>

#include <QKeyEvent>
#include <QMouseEvent>

CategoryListView::CategoryListView(QWidget* parent) : ui::FocusFramed<QListView>(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setFocusPolicy(Qt::StrongFocus);
}

void CategoryListView::keyPressEvent(QKeyEvent* event)
{
    // The list's own Ctrl+A (and the cursor moves of Ctrl+Page Up) would act
    // on the press; these commands belong to the release.
    if (ui::selectionCommand(event) != ui::SelectionCommand::None) {
        event->accept();
        return;
    }
    if (ui::isPopupKey(event)) {
        event->accept();
        Q_EMIT popupKeyPressed();
        return;
    }
    if (ui::selectCurrentAsClick(*this, event))
        event->accept();
    else
        QListView::keyPressEvent(event);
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
    QListView::mousePressEvent(event);
}

void CategoryListView::selectionChanged(const QItemSelection& selected,
                                        const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    // Told whatever made the change: a screen reader's select action reaches
    // the selection model without any mouse or key event.
    Q_EMIT selectionChangedByUser();
}

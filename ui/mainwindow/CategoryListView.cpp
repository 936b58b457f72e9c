#include "CategoryListView.h"

#include <ui/common/SelectionKeys.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace
{

// Every entry is as wide as the list shows: a longer name is shortened in
// the middle (the list's elide mode), never cut at the right or scrolled to.
class ViewWidthDelegate : public QStyledItemDelegate
{
public:
    explicit ViewWidthDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setWidth(std::max(1, m_view->viewport()->width() - 2 * m_view->spacing()));
        return s;
    }

private:
    QListView* m_view;
};

} // namespace

CategoryListView::CategoryListView(QWidget* parent) : ui::FocusFramed<QListView>(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setFocusPolicy(Qt::StrongFocus);
    setTextElideMode(Qt::ElideMiddle);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setItemDelegate(new ViewWidthDelegate(this));
}

void CategoryListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // The entries' width follows the list's: lay them out again.
    scheduleDelayedItemsLayout();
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
    if (ui::isRemovalKey(event)) {
        event->accept();
        // Held down, the key asks once.
        if (!event->isAutoRepeat())
            Q_EMIT removalKeyPressed();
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

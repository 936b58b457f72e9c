#include "DetailListView.h"

#include "DetailHeader.h"

#include <ui/common/SelectionKeys.h>

#include <QKeyEvent>
#include <QMouseEvent>

DetailListView::DetailListView(QWidget* parent) : ui::FocusFramed<QTableView>(parent)
{
    setContextMenuPolicy(Qt::PreventContextMenu);
    setTabKeyNavigation(false);
    setHorizontalHeader(new DetailHeader(this));
}

void DetailListView::keyPressEvent(QKeyEvent* event)
{
    // The table's own Ctrl+A would select on the press; these commands
    // belong to the release.
    if (ui::selectionCommand(event) != ui::SelectionCommand::None) {
        event->accept();
        return;
    }
    if (ui::isPopupKey(event)) {
        event->accept();
        Q_EMIT popupKeyPressed();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DetailListView::keyReleaseEvent(QKeyEvent* event)
{
    Q_EMIT keyReleased(event);
    QTableView::keyReleaseEvent(event);
}

void DetailListView::mousePressEvent(QMouseEvent* event)
{
    Q_EMIT mousePressed(event);
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    m_leftPressed = event->button() == Qt::LeftButton;
    QTableView::mousePressEvent(event);
}

void DetailListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_leftPressed) {
        m_leftPressed = false;
        Q_EMIT leftClicked();
    }
}

/*
 * Sorts the table's key and mouse input into what the base table handles and what goes out as
 * signals. Each input handler holds an InInput guard while it runs, and selectionChanged reads the
 * shared depth: at zero, no handler of the table caused the change, so it is reported as a tool's.
 */
#include "DetailListView.h"

#include "DetailHeader.h"

#include <ui/common/SelectionKeys.h>

#include <QKeyEvent>
#include <QMouseEvent>

DetailListView::DetailListView(QWidget* parent) : ui::FocusFramed<QTableView>(parent)
{
    setContextMenuPolicy(Qt::PreventContextMenu);
    setTabKeyNavigation(false);
    // Set here so that code which later connects to the horizontal header gets this one.
    setHorizontalHeader(new DetailHeader(this));
}

namespace
{

// Counts the handler in progress for as long as it runs.
struct InInput {
    // A count rather than a flag: a handler called from within another must not end the outer
    // one's mark. The destructor also covers the early returns.
    explicit InInput(int& depth) : depth(depth) { ++depth; }
    ~InInput() { --depth; }
    InInput(const InInput&) = delete;
    InInput& operator=(const InInput&) = delete;
    int& depth;
};

} // namespace

void DetailListView::keyPressEvent(QKeyEvent* event)
{
    const InInput input(m_inputDepth);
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
    if (ui::isRemovalKey(event)) {
        event->accept();
        // Held down, the key asks once.
        if (!event->isAutoRepeat())
            Q_EMIT removalKeyPressed();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DetailListView::keyReleaseEvent(QKeyEvent* event)
{
    const InInput input(m_inputDepth);
    Q_EMIT keyReleased(event);
    QTableView::keyReleaseEvent(event);
}

void DetailListView::mousePressEvent(QMouseEvent* event)
{
    const InInput input(m_inputDepth);
    Q_EMIT mousePressed(event);
    // The base never sees a right press, so it cannot move the selection.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    m_leftPressed = event->button() == Qt::LeftButton;
    QTableView::mousePressEvent(event);
}

void DetailListView::mouseReleaseEvent(QMouseEvent* event)
{
    const InInput input(m_inputDepth);
    QTableView::mouseReleaseEvent(event);
    // A release counts as a click only after a left press in this table. The base runs first, so
    // listeners find the selection already updated.
    if (event->button() == Qt::LeftButton && m_leftPressed) {
        m_leftPressed = false;
        Q_EMIT leftClicked();
    }
}

void DetailListView::mouseMoveEvent(QMouseEvent* event)
{
    const InInput input(m_inputDepth);
    QTableView::mouseMoveEvent(event);
}

void DetailListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const InInput input(m_inputDepth);
    QTableView::mouseDoubleClickEvent(event);
}

void DetailListView::selectionChanged(const QItemSelection& selected,
                                      const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (m_inputDepth == 0)
        Q_EMIT selectionChangedByTool();
}

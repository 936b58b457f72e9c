// Selection feedback of the five category lists: the active list's marking,
// the selection summary, the Ctrl key commands and the right-click popup.

#include "Zelvaran1.h"

#include "CategoryListModel.h"
#include "CategoryListView.h"

#include <ui/common/SelectionKeys.h>

#include <util/StrUtil.h>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <utility>
#include <vector>

namespace
{

struct SelectionSize {
    std::int64_t count = 0;
    std::int64_t bytes = 0;
};

// Count and bytes of a list's selection, from its ranges: a selection of
// every entry is one range, whatever the list's length.
SelectionSize selectionSize(const CategoryListView* list, const CategoryListModel* model)
{
    std::vector<std::pair<int, int>> spans;
    const QItemSelection selection = list->selectionModel()->selection();
    spans.reserve(static_cast<std::size_t>(selection.size()));
    for (const QItemSelectionRange& r : selection)
        if (r.isValid())
            spans.emplace_back(r.top(), r.bottom());
    std::sort(spans.begin(), spans.end());
    SelectionSize s;
    int next = 0; // first row not yet counted
    for (auto [top, bottom] : spans) {
        top = std::max(top, next);
        if (top > bottom)
            continue;
        s.count += bottom - top + 1;
        s.bytes += model->bytes(top, bottom);
        next = bottom + 1;
    }
    return s;
}

} // namespace

QString TForm1::selectionSummaryText() const
{
    return SelectionPanel->text();
}

void TForm1::writeSelectionSummary(CategoryRow& r)
{
    const SelectionSize s = selectionSize(r.list, r.model);
    SelectionPanel->setText(QString::number(s.count) + QStringLiteral(" selected  (") +
                            QString::fromStdString(util::addcommas(s.bytes)) +
                            QStringLiteral(" bytes)"));
}

void TForm1::clearListSelection(CategoryRow& r)
{
    if (!r.list->selectionModel()->hasSelection())
        return;
    ++m_quietSelection;
    r.list->selectionModel()->clearSelection();
    --m_quietSelection;
}

void TForm1::listClick(CategoryRow& r)
{
    if (m_quietSelection)
        return;
    for (CategoryRow& other : m_rows) {
        if (&other == &r) {
            r.captionPanel->setMark(r.redWhenReversed && m_reversed ? CaptionPanel::Mark::Reversed
                                                                    : CaptionPanel::Mark::Active);
            r.detailsButton->setText(r.activeDetailsCaption);
        } else {
            other.captionPanel->setMark(CaptionPanel::Mark::None);
            other.detailsButton->setText(other.detailsCaption);
        }
    }
    for (CategoryRow& other : m_rows)
        if (&other != &r)
            clearListSelection(other);
    writeSelectionSummary(r);
    SelectionSource = engine::categoryInfo(r.category).selectionSource;
}

void TForm1::listKeyUp(CategoryRow& r, QKeyEvent* e)
{
    if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return;
    const auto command = ui::selectionCommand(e);
    QItemSelectionModel* sm = r.list->selectionModel();
    const int n = r.model->rowCount();
    const QItemSelection all =
        n > 0 ? QItemSelection(r.model->index(0), r.model->index(n - 1)) : QItemSelection();
    ++m_quietSelection;
    switch (command) {
    case ui::SelectionCommand::SelectAll:
        sm->select(all, QItemSelectionModel::ClearAndSelect);
        break;
    case ui::SelectionCommand::Invert:
        sm->select(all, QItemSelectionModel::Toggle);
        break;
    case ui::SelectionCommand::Clear:
        sm->clearSelection();
        break;
    case ui::SelectionCommand::None:
        break;
    }
    --m_quietSelection;
    // A selection command makes this list the one acted on, as a click on
    // an entry does: the list a command uses is the one that looks selected.
    if (command != ui::SelectionCommand::None)
        listClick(r);
    else
        writeSelectionSummary(r);
}

QPoint TForm1::popupPoint(const CategoryRow& r, QPoint pos) const
{
    const QPoint global = r.list->viewport()->mapToGlobal(pos);
    // The identical list's menu opens at its left edge, 15 pixels lower.
    if (r.category == engine::Category::Identical)
        return QPoint(r.list->mapToGlobal(QPoint(0, 0)).x(), global.y() + 15);
    return global;
}

void TForm1::listMouseDown(CategoryRow& r, QMouseEvent* e)
{
    if (e->button() != Qt::RightButton || e->buttons() != Qt::RightButton ||
        e->modifiers() != Qt::NoModifier)
        return;
    const QPoint pos = e->position().toPoint();
    const QPoint at = popupPoint(r, pos);
    if (!r.list->selectionModel()->hasSelection()) {
        const QModelIndex index = r.list->indexAt(pos);
        if (!index.isValid())
            return;
        ++m_quietSelection;
        r.list->selectionModel()->select(index, QItemSelectionModel::Select);
        --m_quietSelection;
        listClick(r);
    }
    PopupMenu1Popup();
    PopupMenu1->popup(at);
}

void TForm1::listPopupKey(CategoryRow& r)
{
    // As a right click on the current entry: an entry is selected first when
    // the list has no selection; nothing opens in a list without entries.
    QModelIndex at = r.list->currentIndex();
    QItemSelectionModel* sm = r.list->selectionModel();
    if (!sm->hasSelection()) {
        if (!at.isValid())
            return;
        ++m_quietSelection;
        sm->select(at, QItemSelectionModel::Select);
        --m_quietSelection;
        listClick(r);
    } else if (!at.isValid() || !sm->isSelected(at)) {
        int first = r.model->rowCount();
        for (const QItemSelectionRange& range : sm->selection())
            if (range.isValid())
                first = std::min(first, range.top());
        at = r.model->index(first);
    }
    r.list->scrollTo(at);
    const QRect item = r.list->visualRect(at);
    PopupMenu1Popup();
    PopupMenu1->popup(popupPoint(r, QPoint(item.left() + item.height() / 2, item.bottom())));
}

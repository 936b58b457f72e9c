/*
 * Shows the result of a folder comparison as five lists and keeps track of which one the file
 * commands act on. Mouse, key and button events reach the handlers through connectRow, and a
 * change of selection ends in activateList, which marks the list, empties the other selections,
 * then sends the summary and the activated signal. Code that changes a selection itself raises
 * m_quietSelection meanwhile, so that the change does not come back as the user's. The rows of
 * m_rows are filled in by makeList during construction, and the other methods rely on that having
 * happened for every category.
 */
#include "CategoryLists.h"

#include "CaptionPanel.h"
#include "CategoryListModel.h"
#include "CategoryListView.h"
#include "ControlHint.h"

#include <ui/common/Contrast.h>
#include <ui/common/ElidedLabel.h>
#include <ui/common/NativeText.h>
#include <ui/common/SelectionKeys.h>
#include <ui/details/DetailModels.h>

#include <engine/Comparison.h>
#include <util/StrUtil.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <utility>
#include <vector>

using engine::Category;
using ui::setHint;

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
    // Ranges of a selection need not arrive in row order and may overlap, so they are sorted by
    // first row before counting; otherwise a row in two ranges would add its bytes twice.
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
        // Cuts off the part already counted. With spans 2-5 and 4-8 the first adds 4 rows and sets
        // next to 6; the second then starts at 6 and adds 3, giving 7 rows in all. A span 3-4
        // after 2-5 would start at 6, past its end, and is skipped.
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

// The order matters: makeList fills a category's row, and the signals are connected after the last
// list and the toggle exist, so no handler can meet a row that is half built. The widgets are
// created with Qt parents, which own them; the local structs just carry pointers within one pass
// of the loop.
CategoryLists::CategoryLists(QWidget* mainPanel, QBoxLayout* columns,
                             const engine::Comparison& comparison)
    : m_comparison(comparison)
{
    // The captions are in the user's font; a caption longer than its column
    // is shortened in the middle, whole in its tooltip.
    // The two lists of files found in one folder only.
    const struct {
        Category category;
        const char* prefix;
        const char* buttonName;
    } only[2] = {
        {Category::OnlyIn1, "FilesOnFolder1", "Folder1OnlyButton"},
        {Category::OnlyIn2, "FilesOnFolder2", "Folder2OnlyButton"},
    };
    for (const auto& column : only) {
        struct {
            QFrame* panel;
            CaptionPanel* caption;
            ui::ElidedLabel* label1;
            ui::ElidedLabel* label2;
            QPushButton* button;
            CategoryListView* list;
        } o;
        const QString prefix = QLatin1String(column.prefix);
        o.panel = new QFrame(mainPanel);
        o.panel->setObjectName(prefix + QStringLiteral("Panel"));
        o.caption = new CaptionPanel(o.panel);
        o.caption->setObjectName(prefix + QStringLiteral("CaptionPanel"));
        o.label1 = new ui::ElidedLabel(o.caption);
        o.label1->setObjectName(prefix + QStringLiteral("Label1"));
        o.label2 = new ui::ElidedLabel(o.caption);
        o.label2->setObjectName(prefix + QStringLiteral("Label2"));
        o.button = new QPushButton(QStringLiteral("Details"), o.caption);
        o.button->setObjectName(QLatin1String(column.buttonName));
        setHint(o.button, QStringLiteral("Show size and date/time information"));
        o.button->setFocusPolicy(Qt::StrongFocus);
        o.button->setAutoDefault(false);
        o.button->setFixedHeight(o.button->fontMetrics().height() + 6);
        // Measured without the ampersand that activateList puts before the caption. The ampersand
        // marks the shortcut letter and is not drawn as a character, so one fixed width serves
        // both captions.
        o.button->setFixedWidth(
            o.button->fontMetrics().horizontalAdvance(QStringLiteral("Details")) + 16);
        auto* g = new QGridLayout(o.caption);
        g->setContentsMargins(3, 2, 3, 2);
        g->setSpacing(1);
        // The upper label spans both grid columns; the lower one shares its line with the button.
        // The stretch on column 0 gives spare width to the labels and keeps the button at the
        // right edge.
        g->addWidget(o.label1, 0, 0, 1, 2);
        g->addWidget(o.label2, 1, 0);
        g->addWidget(o.button, 1, 1);
        g->setColumnStretch(0, 1);
        o.caption->setMinimumHeight(2 * o.label1->fontMetrics().height() + 6);

        o.list = makeList(column.category, o.panel, o.caption, o.button, QStringLiteral("Details"));
        // A row with a title is a list of one folder. fill and clear test this pointer to decide
        // whether the caption goes into the label or into the strip, so title and total have to be
        // set together.
        row(column.category).title = o.label1;
        row(column.category).total = o.label2;

        auto* v = new QVBoxLayout(o.panel);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->addWidget(o.caption);
        v->addWidget(o.list, 1);
        columns->addWidget(o.panel, 1);
    }

    // The three lists of files found in both folders, under one heading.
    auto* inBothPanel = new QFrame(mainPanel);
    inBothPanel->setObjectName(QStringLiteral("FilesOnBothPanel"));
    auto* inBothCaption = new CaptionPanel(inBothPanel);
    inBothCaption->setObjectName(QStringLiteral("FilesOnBothCaptionPanel"));
    inBothCaption->setText(QStringLiteral("Files In Both Folder 1 AND Folder 2"));
    inBothCaption->captionLabel()->setAlignment(Qt::AlignCenter);
    m_reverse = new QToolButton(inBothCaption);
    m_reverse->setObjectName(QStringLiteral("ReverseSpeedButton"));
    m_reverse->setCheckable(true);
    m_reverse->setFocusPolicy(Qt::StrongFocus);
    m_reverse->setToolButtonStyle(Qt::ToolButtonTextOnly);
    setHint(m_reverse, QStringLiteral("Copy/move OLDER files instead of NEWER"));
    // Gives the button its first caption, colour and fixed size. The toggled signal reports
    // changes of state and would not do this for a button that starts unchecked.
    setReverseButtonLook(false);
    {
        auto* h = new QHBoxLayout(inBothCaption);
        h->setContentsMargins(10, 1, 4, 1);
        h->setSpacing(6);
        h->addWidget(m_reverse);
        h->addWidget(inBothCaption->captionLabel(), 1);
    }

    const struct {
        Category category;
        const char* captionName;
        const char* buttonName;
    } both[3] = {
        {Category::NewerIn1, "FilesNewerOnFolder1CaptionPanel", "Folder1NewerButton"},
        {Category::NewerIn2, "FilesNewerOnFolder2CaptionPanel", "Folder2NewerButton"},
        {Category::Identical, "FilesIdenticalOnBothCaptionPanel", "IdenticalButton"},
    };
    auto* bothColumns = new QHBoxLayout;
    bothColumns->setContentsMargins(0, 0, 0, 0);
    bothColumns->setSpacing(0);
    for (const auto& names : both) {
        struct {
            CaptionPanel* caption;
            QToolButton* button;
            CategoryListView* list;
        } b;
        auto* column = new QWidget(inBothPanel);
        b.caption = new CaptionPanel(column);
        b.caption->setObjectName(QLatin1String(names.captionName));
        b.caption->setText(QString());
        b.button = new QToolButton(b.caption);
        b.button->setObjectName(QLatin1String(names.buttonName));
        b.button->setText(QStringLiteral("D"));
        {
            const QFontMetrics m = b.button->fontMetrics();
            // The button is square unless its letter needs more width. With a font 15 pixels high
            // the side is max(16, 19) = 19; a D of 10 pixels asks for 18, so the button becomes 19
            // by 19.
            const int side = std::max(16, m.height() + 4);
            b.button->setFixedSize(std::max(side, m.horizontalAdvance(QStringLiteral("D")) + 8),
                                   side);
        }
        b.button->setFocusPolicy(Qt::StrongFocus);
        setHint(b.button, QStringLiteral("Show size and date/time information"));
        auto* h = new QHBoxLayout(b.caption);
        h->setContentsMargins(3, 1, 2, 1);
        h->setSpacing(2);
        h->addWidget(b.caption->captionLabel(), 1);
        h->addWidget(b.button);

        b.list = makeList(names.category, column, b.caption, b.button, QStringLiteral("D"));

        auto* v = new QVBoxLayout(column);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->addWidget(b.caption);
        v->addWidget(b.list, 1);
        bothColumns->addWidget(column, 1);
    }
    auto* bothBox = new QVBoxLayout(inBothPanel);
    bothBox->setContentsMargins(0, 0, 0, 0);
    bothBox->setSpacing(0);
    bothBox->addWidget(inBothCaption);
    bothBox->addLayout(bothColumns, 1);
    // A stretch of 3 against 1 for each one-folder panel: this panel holds three columns, so the
    // five lists get about equal widths.
    columns->addWidget(inBothPanel, 3);

    for (Row& r : m_rows)
        connectRow(r);
    // Toggled, not clicked: a screen reader's toggle action checks the
    // button without a click, and the functions must follow what it reads.
    connect(m_reverse, &QToolButton::toggled, this, &CategoryLists::followReverseButton);
}

// The handlers capture the category and look the row up when they run. Delete and the Details
// button pass the category on as a signal without making the list active; what follows is up to
// the receiver.
void CategoryLists::connectRow(Row& r)
{
    CategoryListView* list = r.list;
    const Category category = r.category;
    connect(list, &CategoryListView::selectionChangedByUser, this,
            [this, category] { activateList(row(category)); });
    connect(list, &CategoryListView::keyReleased, this,
            [this, category](QKeyEvent* e) { applySelectionKey(row(category), e); });
    connect(list, &CategoryListView::mousePressed, this,
            [this, category](QMouseEvent* e) { openPopup(row(category), e); });
    connect(list, &CategoryListView::popupKeyPressed, this,
            [this, category] { popupKey(row(category)); });
    connect(list, &CategoryListView::removalKeyPressed, this,
            [this, category] { Q_EMIT removalWanted(category); });
    connect(r.detailsButton, &QAbstractButton::clicked, this,
            [this, category] { Q_EMIT detailsWanted(category); });
}

// The argument supplies the captions and totals, while refill takes none and works from the
// comparison the model was built on. Both should therefore describe the same scan result.
void CategoryLists::fill(const engine::PaneContents& panes)
{
    // If a list reports a selection change during the refill, activateList finds the counter above
    // zero and returns. It is a counter and not a flag so that one quiet stretch may lie within
    // another without ending it early.
    ++m_quietSelection;
    for (Row& r : m_rows)
        r.model->refill();
    --m_quietSelection;
    for (Row& r : m_rows) {
        const QString caption =
            ui::displayText(panes.countCaption[engine::categoryIndex(r.category)]);
        if (r.title)
            r.title->setText(caption);
        else
            r.captionPanel->setText(caption);
    }
    // Totals exist for the two one-folder lists, so a row that gets here and is not OnlyIn1 is
    // OnlyIn2, whose text is at index 1.
    for (Row& r : m_rows)
        if (r.total)
            r.total->setText(
                ui::displayText(panes.bytesCaption[r.category == Category::OnlyIn1 ? 0 : 1]));
}

// Uses the same refill as fill, so the rows shown afterwards are whatever the comparison holds at
// that moment. The captions and totals are blanked here, as the models do not reach them.
void CategoryLists::clear()
{
    ++m_quietSelection;
    for (Row& r : m_rows)
        r.model->refill();
    --m_quietSelection;
    for (Row& r : m_rows) {
        if (r.title) {
            r.title->clear();
            r.total->clear();
        }
    }
    for (Row& r : m_rows)
        if (!r.title)
            r.captionPanel->setText(QString());
}

// No signal is sent from here: the caption marks and the last summary text stay until a list is
// activated again.
void CategoryLists::clearSelections()
{
    for (Row& r : m_rows)
        clearSelection(r);
}

// Has no effect while m_quietSelection is above zero, like any other route into activateList.
void CategoryLists::activate(Category c)
{
    activateList(row(c));
}

// Moves the mark and nothing else. Unlike activateList it leaves the selections and button
// captions alone and emits no signal.
void CategoryLists::markOpened(Category c)
{
    for (Row& o : m_rows) {
        if (o.category == c)
            o.captionPanel->setMark(o.redWhenReversed && m_reversed ? CaptionPanel::Mark::Reversed
                                                                    : CaptionPanel::Mark::Active);
        else
            o.captionPanel->setMark(CaptionPanel::Mark::None);
    }
}

void CategoryLists::focus(Category c)
{
    row(c).list->setFocus(Qt::OtherFocusReason);
}

int CategoryLists::rowCount(Category c) const
{
    return row(c).model->rowCount();
}

const QAbstractItemModel* CategoryLists::model(Category c) const
{
    return row(c).model;
}

const QItemSelectionModel* CategoryLists::selection(Category c) const
{
    return row(c).list->selectionModel();
}

// Meant for a category found in both folders, because the entries are taken as indexes into folder
// 1's listing. A row past the end of the category's entries is left out, so the result can be
// shorter than the selection.
std::vector<ui::ComparePair> CategoryLists::selectedPairs(Category c) const
{
    // selectedRows promises no order, so the indexes are sorted by row to give the pairs the order
    // the user sees.
    QModelIndexList lines = row(c).list->selectionModel()->selectedRows(0);
    std::sort(lines.begin(), lines.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    const engine::FolderListing& one = m_comparison.folder1Listing;
    const engine::FolderListing& two = m_comparison.folder2Listing;
    const auto& items = m_comparison.panes.lists[engine::categoryIndex(c)].items;
    std::vector<ui::ComparePair> pairs;
    pairs.reserve(static_cast<std::size_t>(lines.size()));
    for (const QModelIndex& line : lines) {
        const auto item = static_cast<std::size_t>(line.row());
        if (item >= items.size())
            continue;
        const std::string& name1 = one[items[item]].Name;
        // A negative partner means that no entry of folder 2 was found, and folder 1's name then
        // stands for both sides. Otherwise each side keeps its own spelling of the name.
        const std::ptrdiff_t j = ui::folder2Partner(m_comparison, c, item);
        const std::string& name2 = j >= 0 ? two[static_cast<std::size_t>(j)].Name : name1;
        pairs.push_back(ui::ComparePair{ui::displayText(name1), name1, name2});
    }
    return pairs;
}

// The row number is the entry's index within the category, as in selectedPairs. A plain count does
// not depend on the order, so nothing is sorted.
int CategoryLists::selectedSizeDifferences(Category c) const
{
    int differing = 0;
    for (const QModelIndex& r : row(c).list->selectionModel()->selectedRows(0))
        if (m_comparison.itemEntry(c, static_cast<std::size_t>(r.row())).sizeDiffers)
            ++differing;
    return differing;
}

// The caption colour was worked out against the former button face and set on the button itself,
// so it does not adapt by itself and has to be computed again.
void CategoryLists::paletteChanged()
{
    if (m_reverse)
        setReverseButtonLook(m_reverse->isChecked());
}

// Follows the order of m_rows, which is that of categoryIndex. The result has 11 widgets: a button
// and a list for each of the five categories, and the toggle just before the NewerIn1 pair.
QList<QWidget*> CategoryLists::tabOrder() const
{
    QList<QWidget*> order;
    for (const Row& r : m_rows) {
        if (r.category == Category::NewerIn1)
            order << m_reverse;
        order << r.detailsButton << r.list;
    }
    return order;
}

CategoryListView* CategoryLists::makeList(Category c, QWidget* parent, CaptionPanel* caption,
                                          QAbstractButton* details, const QString& detailsCaption)
{
    // Indexed by categoryIndex, so the names must stay in the order of the categories.
    static const char* const kNames[engine::kCategoryCount] = {
        "FilesOnFolder1ListBox", "FilesOnFolder2ListBox", "FilesNewerOnFolder1ListBox",
        "FilesNewerOnFolder2ListBox", "FilesIdenticalOnBothListBox"};
    // Row's category has no default value and its pointers start out null. The constructor calls
    // makeList once for each category, which is what makes the rows usable.
    Row& r = row(c);
    r.category = c;
    r.captionPanel = caption;
    r.detailsButton = details;
    r.detailsCaption = detailsCaption;
    // The ampersand gives the button the shortcut Alt+D. All five captions begin with D, so
    // activateList grants it to the active list alone and the shortcut stays unambiguous.
    r.activeDetailsCaption = u'&' + detailsCaption;
    r.list = new CategoryListView(parent);
    r.list->setObjectName(QLatin1String(kNames[engine::categoryIndex(c)]));
    r.model = new CategoryListModel(m_comparison, c, r.list);
    r.list->setModel(r.model);
    // The caption without its count, "Files Only in Folder 1" and so on.
    const QString name = ui::displayText(engine::categoryInfo(c).caption).trimmed();
    r.list->setAccessibleName(name);
    details->setAccessibleName(QStringLiteral("Details of ") + name);
    // For these three categories activateList and markOpened choose the red mark while the
    // functions are reversed.
    r.redWhenReversed =
        c == Category::NewerIn1 || c == Category::NewerIn2 || c == Category::Identical;
    return r.list;
}

// The text is built from the current selection, so it has to run after the selection has changed.
// With nothing selected the count reads 0.
void CategoryLists::writeSummary(Row& r)
{
    const SelectionSize s = selectionSize(r.list, r.model);
    Q_EMIT summaryChanged(QString::number(s.count) + QStringLiteral(" selected  (") +
                          QString::fromStdString(util::addcommas(s.bytes)) +
                          QStringLiteral(" bytes)"));
}

void CategoryLists::clearSelection(Row& r)
{
    if (!r.list->selectionModel()->hasSelection())
        return;
    // Without the counter, emptying this list could count as the user's act and activate it, which
    // in turn would empty the list just chosen.
    ++m_quietSelection;
    r.list->selectionModel()->clearSelection();
    --m_quietSelection;
}

// The marks, the button captions and the other selections are settled before the two signals go
// out, so a receiver finds at most one list with a selection. The summary is sent first, then
// activated.
void CategoryLists::activateList(Row& r)
{
    if (m_quietSelection)
        return;
    for (Row& other : m_rows) {
        if (&other == &r) {
            r.captionPanel->setMark(r.redWhenReversed && m_reversed ? CaptionPanel::Mark::Reversed
                                                                    : CaptionPanel::Mark::Active);
            r.detailsButton->setText(r.activeDetailsCaption);
        } else {
            other.captionPanel->setMark(CaptionPanel::Mark::None);
            other.detailsButton->setText(other.detailsCaption);
        }
    }
    for (Row& other : m_rows)
        if (&other != &r)
            clearSelection(other);
    writeSummary(r);
    Q_EMIT activated(r.category);
}

// Acts when Ctrl is the one modifier held; the keypad flag is masked out so that keypad keys count
// as well. A key that is no selection command still rewrites the summary, but does not change
// which list is active.
void CategoryLists::applySelectionKey(Row& r, QKeyEvent* e)
{
    if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return;
    const auto command = ui::selectionCommand(e);
    QItemSelectionModel* sm = r.list->selectionModel();
    const int n = r.model->rowCount();
    // One range from the first to the last row covers a list of any length. An empty list gets an
    // empty selection, since index(n - 1) would ask for row -1.
    const QItemSelection all =
        n > 0 ? QItemSelection(r.model->index(0), r.model->index(n - 1)) : QItemSelection();
    // The selection changes quietly, and activateList runs once afterwards. It has to run after
    // the counter is lowered, or it would return at once.
    ++m_quietSelection;
    switch (command) {
    case ui::SelectionCommand::SelectAll:
        sm->select(all, QItemSelectionModel::ClearAndSelect);
        break;
    case ui::SelectionCommand::Invert:
        // Toggle flips each row of the range: with rows 1 and 3 of five selected, rows 0, 2 and 4
        // are selected afterwards.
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
        activateList(r);
    else
        writeSummary(r);
}

QPoint CategoryLists::popupPoint(const Row& r, QPoint pos) const
{
    // pos is in the coordinates of the viewport, not of the list. For an identical list whose left
    // edge is at 600 on the screen, a click at (640, 300) gives (600, 315); the other lists return
    // (640, 300).
    const QPoint global = r.list->viewport()->mapToGlobal(pos);
    // The identical list's menu opens at its left edge, 15 pixels lower.
    if (r.category == engine::Category::Identical)
        return QPoint(r.list->mapToGlobal(QPoint(0, 0)).x(), global.y() + 15);
    return global;
}

// Asks for the right button alone, with no other button down and no modifier. A selection that
// exists is kept wherever the click lands; with none, the entry under the pointer is selected
// first, and a click on empty space opens nothing.
void CategoryLists::openPopup(Row& r, QMouseEvent* e)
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
        // Selecting quietly and then calling activateList makes the activation happen once, and
        // before the popup is asked for.
        ++m_quietSelection;
        r.list->selectionModel()->select(index, QItemSelectionModel::Select);
        --m_quietSelection;
        activateList(r);
    }
    Q_EMIT popupWanted(at);
}

void CategoryLists::popupKey(Row& r)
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
        activateList(r);
    } else if (!at.isValid() || !sm->isSelected(at)) {
        // Starts one past the last row, so any valid range lowers it. Ranges 7-9 and 3-4 give 3:
        // the menu opens at the topmost selected entry when the current one is not part of the
        // selection.
        int first = r.model->rowCount();
        for (const QItemSelectionRange& range : sm->selection())
            if (range.isValid())
                first = std::min(first, range.top());
        at = r.model->index(first);
    }
    // Scrolling comes first, because visualRect gives the place of the entry at the present scroll
    // position.
    r.list->scrollTo(at);
    const QRect item = r.list->visualRect(at);
    // Half a row height in from the left, at the entry's lower edge: left 0, height 18 and bottom
    // 53 give (9, 53).
    Q_EMIT popupWanted(popupPoint(r, QPoint(item.left() + item.height() / 2, item.bottom())));
}

void CategoryLists::setReverseButtonLook(bool down)
{
    // The user's font, bold while down; the button is as wide as the
    // wider of its two captions needs, so it keeps its size when toggled.
    const QFont windowFont = m_reverse->window()->font();
    QFont f = windowFont;
    f.setBold(down);
    m_reverse->setFont(f);
    QFont bold = f;
    bold.setBold(true);
    const QFontMetrics plainMetrics(windowFont);
    const QFontMetrics boldMetrics(bold);
    // With 110 pixels for the plain caption and 120 for the bold one the width is 132 in both
    // states. The height below is likewise taken from the bold font whichever state is set.
    const int width =
        std::max(plainMetrics.horizontalAdvance(QStringLiteral("Reverse Functions")),
                 boldMetrics.horizontalAdvance(QStringLiteral("Functions Reversed"))) +
        12;
    // Blue up, red down, each as dark or light as the button's face needs
    // for the caption to read.
    QPalette p = m_reverse->palette();
    // The face comes from the application's palette, so the new colour is seen after a palette
    // change; the button's own palette is changed in its text colour alone.
    const QColor face = QApplication::palette().color(QPalette::Button);
    p.setColor(QPalette::ButtonText,
               ui::readableHue(down ? QColor(255, 0, 0) : QColor(0, 0, 255), face));
    m_reverse->setPalette(p);
    m_reverse->setText(down ? QStringLiteral("Functions Reversed")
                            : QStringLiteral("Reverse Functions"));
    m_reverse->setFixedSize(width, boldMetrics.height() + 2);
}

// Updates m_reversed, which reversed() reports and which activateList and markOpened read for
// later marks. A call that finds the state unchanged does nothing.
void CategoryLists::followReverseButton()
{
    const bool down = m_reverse->isChecked();
    if (down == m_reversed)
        return;
    m_reversed = down;
    setReverseButtonLook(down);
    // The marked caption panel moves between the highlight and red.
    const auto from = down ? CaptionPanel::Mark::Active : CaptionPanel::Mark::Reversed;
    const auto to = down ? CaptionPanel::Mark::Reversed : CaptionPanel::Mark::Active;
    for (Row& r : m_rows) {
        if (r.captionPanel->mark() == from) {
            r.captionPanel->setMark(to);
            break;
        }
    }
}

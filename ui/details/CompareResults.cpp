/*
 * Fills a two-column grid with one name and verdict per pair of files, in a panel that stays
 * hidden until a run succeeds. A run compares the pairs in order and writes each through writeRow,
 * which can only grow the grid; setRowCount then cuts it to the rows written and picks the panel's
 * width. Rows left by a longer earlier run therefore disappear only at that last step.
 */
#include "CompareResults.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui {

namespace {
constexpr int kHeight = 238;
constexpr int kStripHeight = 24;
constexpr int kRowHeight = 17;
} // namespace

CompareResults::CompareResults(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ComparePanel"));
    setFrameStyle(QFrame::Box | QFrame::Raised);
    setLineWidth(1);
    setGeometry(352, 48, 353, kHeight);
    // It stands in front of the lists and views: nothing behind shows through.
    setAutoFillBackground(true);

    m_heading = new QLabel(QStringLiteral("File Comparison Results"), this);
    m_heading->setObjectName(QStringLiteral("CompareLabelPanel"));
    m_heading->setFixedHeight(kStripHeight);
    m_heading->setIndent(4);
    m_heading->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_heading->setAutoFillBackground(true);

    // A child of the strip, outside the layout, so its place is fixed: it ends at 4 + 17 = 21 of
    // the strip's 24 pixels.
    m_closeButton = new QPushButton(QStringLiteral("&Close"), m_heading);
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    m_closeButton->setToolTip(QStringLiteral("Close this window"));
    m_closeButton->setGeometry(280, 4, 57, 17);
    m_closeButton->setDefault(true);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("CompareStringGrid"));
    m_grid->setColumnCount(2);
    m_grid->setColumnWidth(0, 223);
    m_grid->setColumnWidth(1, 119);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->horizontalHeader()->setFixedHeight(kRowHeight);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->setShowGrid(false);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    // Tab leaves the grid instead of walking its cells.
    m_grid->setTabKeyNavigation(false);
    m_grid->setRowCount(11);
    setHeadings();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_heading);
    layout->addWidget(m_grid);

    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::hide);
    // An explicit hide keeps the panel out of sight when its parent is shown; run() brings it up.
    hide();
}

void CompareResults::setHeadings()
{
    m_grid->setHorizontalHeaderLabels({QStringLiteral(" FileName"), QStringLiteral(" Comparison")});
}

// Both callers pass the number of rows written as k. For 12 rows a list counts 13 and gets 367,
// while the details view counts 12 and stays at 353.
int CompareResults::panelWidth(int k, CompareSource source)
{
    // From a list the count is taken after the last row was written (k + 1),
    // from the details view it is the number of pairs.
    const int count = source == CompareSource::CategoryList ? k + 1 : k;
    return count > 12 ? 367 : 353;
}

void CompareResults::setRowCount(int k, CompareSource source)
{
    // The heading row is the grid's header: k data rows make k + 1 rows.
    m_grid->setRowCount(k);
    setHeadings();
    resize(panelWidth(k, source), kHeight);
}

void CompareResults::writeRow(int k, const QString& name, const QString& verdict)
{
    // The row must exist before setItem can fill it. The grid owns its items and deletes the ones
    // replaced here.
    if (m_grid->rowCount() < k + 1)
        m_grid->setRowCount(k + 1);
    m_grid->setItem(k, 0, new QTableWidgetItem(name));
    m_grid->setItem(k, 1, new QTableWidgetItem(verdict));
}

bool CompareResults::run(const std::string& dir1, const std::string& dir2, const std::vector<ComparePair>& pairs,
                         CompareSource source, bool folder2First, util::CompareError* error)
{
    int k = 0;
    for (const ComparePair& pair : pairs) {
        // The names are joined without a separator, so dir1 and dir2 must end with their own.
        const std::string path1 = dir1 + pair.name1, path2 = dir2 + pair.name2;
        util::CompareError failure;
        const int result = folder2First ? util::CompareFiles(path2, path1, &failure)
                                        : util::CompareFiles(path1, path2, &failure);
        if (result == util::CompareIoFailure) {
            // Written only on failure; a caller that passes null learns just the false result.
            if (error)
                *error = failure;
            return false;
        }
        writeRow(k, pair.shownName, QString::fromLatin1(util::CompareVerdict(result)));
        ++k;
    }
    setRowCount(k, source);
    show();
    // Showing does not change the stacking order, so the panel is also lifted above its sibling
    // widgets.
    raise();
    return true;
}

void CompareResults::setRows(const std::vector<CompareRow>& rows, CompareSource source)
{
    int k = 0;
    for (const CompareRow& row : rows)
        writeRow(k++, row.name, row.verdict);
    // Unlike run(), this leaves the panel shown or hidden as it was.
    setRowCount(k, source);
}

int CompareResults::gridRowCount() const
{
    return m_grid->rowCount() + 1;
}

QString CompareResults::cellText(int row, int column) const
{
    // Row 0 is the heading, so data row 0 is read as row 1. A cell without an item gives the empty
    // text.
    if (row == 0) {
        const QTableWidgetItem* h = m_grid->horizontalHeaderItem(column);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem* item = m_grid->item(row - 1, column);
    return item ? item->text() : QString();
}

} // namespace ui

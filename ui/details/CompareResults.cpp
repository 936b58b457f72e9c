/*
 * Compares pairs of files and lists one verdict per pair in a grid inside a floating panel. run()
 * writes a row after each comparison; setRowCount() then cuts the grid to the rows written and
 * fits the panel's width, and the panel is shown. setRows() fills the grid the same way from
 * verdicts already known, without comparing files or changing whether the panel is visible. Data
 * rows count from 0 under the grid's own header, while gridRowCount() and cellText() count that
 * header as row 0.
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

    CompareLabelPanel = new QLabel(QStringLiteral("File Comparison Results"), this);
    CompareLabelPanel->setObjectName(QStringLiteral("CompareLabelPanel"));
    CompareLabelPanel->setFixedHeight(kStripHeight);
    CompareLabelPanel->setIndent(4);
    CompareLabelPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    CompareLabelPanel->setAutoFillBackground(true);

    // The button is a child of the caption strip and in no layout, so it keeps its place when the
    // panel widens from 353 to 367.
    CloseButton = new QPushButton(QStringLiteral("&Close"), CompareLabelPanel);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setToolTip(QStringLiteral("Close this window"));
    CloseButton->setGeometry(280, 4, 57, 17);
    CloseButton->setDefault(true);

    CompareStringGrid = new QTableWidget(this);
    CompareStringGrid->setObjectName(QStringLiteral("CompareStringGrid"));
    CompareStringGrid->setColumnCount(2);
    CompareStringGrid->setColumnWidth(0, 223);
    CompareStringGrid->setColumnWidth(1, 119);
    CompareStringGrid->verticalHeader()->hide();
    CompareStringGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    CompareStringGrid->horizontalHeader()->setFixedHeight(kRowHeight);
    CompareStringGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    CompareStringGrid->setShowGrid(false);
    CompareStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CompareStringGrid->setSelectionMode(QAbstractItemView::NoSelection);
    // Tab leaves the grid instead of walking its cells.
    CompareStringGrid->setTabKeyNavigation(false);
    CompareStringGrid->setRowCount(11);
    // The labels go to columns that exist already, so the column count has to be set first.
    setHeadings();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(CompareLabelPanel);
    layout->addWidget(CompareStringGrid);

    connect(CloseButton, &QPushButton::clicked, this, &CompareResults::CloseButtonClick);
    // Hidden explicitly, so that showing the parent does not bring up the empty panel; run() shows
    // it.
    hide();
}

void CompareResults::CloseButtonClick()
{
    hide();
}

void CompareResults::setHeadings()
{
    CompareStringGrid->setHorizontalHeaderLabels({QStringLiteral(" FileName"), QStringLiteral(" Comparison")});
}

// For k = 12 a category list gives a count of 13 and so 367, the details view a count of 12 and so
// 353.
int CompareResults::panelWidth(int k, CompareSource source)
{
    // From a list the count is taken after the last row was written (k + 1),
    // from the details view it is the number of pairs.
    const int count = source == CompareSource::CategoryList ? k + 1 : k;
    return count > 12 ? 367 : 353;
}

// Called after the rows are written: shrinking drops what a longer earlier run left from row k on,
// and the cells above keep their items.
void CompareResults::setRowCount(int k, CompareSource source)
{
    // The heading row is the grid's header: k data rows make k + 1 rows.
    CompareStringGrid->setRowCount(k);
    setHeadings();
    resize(panelWidth(k, source), kHeight);
}

void CompareResults::writeRow(int k, const QString& name, const QString& verdict)
{
    // Grows the grid when row k does not exist yet, since setItem() ignores a cell outside it.
    if (CompareStringGrid->rowCount() < k + 1)
        CompareStringGrid->setRowCount(k + 1);
    // The grid owns its items and deletes the ones replaced here.
    CompareStringGrid->setItem(k, 0, new QTableWidgetItem(name));
    CompareStringGrid->setItem(k, 1, new QTableWidgetItem(verdict));
}

bool CompareResults::run(const std::string& dir1, const std::string& dir2, const std::vector<ComparePair>& pairs,
                         CompareSource source, bool folder2First, util::CompareError* error)
{
    int k = 0;
    for (const ComparePair& pair : pairs) {
        // Folder and name are joined as they are, so dir1 and dir2 must end with their separator.
        const std::string path1 = dir1 + pair.name1, path2 = dir2 + pair.name2;
        util::CompareError failure;
        const int result = folder2First ? util::CompareFiles(path2, path1, &failure)
                                        : util::CompareFiles(path1, path2, &failure);
        if (result == util::CompareIoFailure) {
            if (error)
                *error = failure;
            return false;
        }
        writeRow(k, pair.shownName, QString::fromLatin1(util::CompareVerdict(result)));
        ++k;
    }
    setRowCount(k, source);
    show();
    raise();
    return true;
}

void CompareResults::setRows(const std::vector<CompareRow>& rows, CompareSource source)
{
    int k = 0;
    for (const CompareRow& row : rows)
        writeRow(k++, row.name, row.verdict);
    setRowCount(k, source);
}

int CompareResults::gridRowCount() const
{
    return CompareStringGrid->rowCount() + 1;
}

QString CompareResults::cellText(int row, int column) const
{
    // Row 1 is data row 0. A heading or cell without an item reads as empty text.
    if (row == 0) {
        const QTableWidgetItem* h = CompareStringGrid->horizontalHeaderItem(column);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem* item = CompareStringGrid->item(row - 1, column);
    return item ? item->text() : QString();
}

} // namespace ui

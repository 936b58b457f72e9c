#pragma once
// The results of a byte-wise comparison of file pairs: the panel
// `compareResults` with its caption strip, its Close button and the grid
// `m_grid` of one name and verdict per compared pair.

#include <util/FileCompare.h>

#include <QFrame>
#include <QString>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace ui {

// One pair to compare: the name as the list or view shows it, and each
// folder's file by its own name from its own listing.
struct ComparePair {
    QString shownName;
    std::string name1; // in folder 1
    std::string name2; // in folder 2
};

// Where the selection came from; the panel's width rule differs.
enum class CompareSource { CategoryList, DetailsView };

struct CompareRow {
    QString name;
    QString verdict;
};

class CompareResults : public QFrame {
    Q_OBJECT
public:
    explicit CompareResults(QWidget* parent = nullptr);

    // Compares every pair, dir1 + name1 against dir2 + name2 (the folder 2
    // file opened first when folder2First), fills the grid with one row per
    // pair, sizes the panel and shows it.  On an input/output failure the
    // rows so far stay, the panel is not shown, *error describes the failure
    // and the result is false.
    bool run(const std::string& dir1, const std::string& dir2, const std::vector<ComparePair>& pairs,
             CompareSource source, bool folder2First, util::CompareError* error = nullptr);

    // Shows given rows as a run would leave them.
    void setRows(const std::vector<CompareRow>& rows, CompareSource source);

    // Rows of the grid, the heading row included.
    int gridRowCount() const;
    QString cellText(int row, int column) const;
    // Width of the panel for k compared pairs (367 leaves room for the scroll bar).
    static int panelWidth(int k, CompareSource source);

    QTableWidget* grid() const { return m_grid; }
    QPushButton* closeButton() const { return m_closeButton; }

private:
    void setHeadings();
    void setRowCount(int k, CompareSource source);
    void writeRow(int k, const QString& name, const QString& verdict);

    QLabel* m_heading = nullptr;
    QPushButton* m_closeButton = nullptr;
    QTableWidget* m_grid = nullptr;
};

} // namespace ui

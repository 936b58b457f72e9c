// The detail views in the main window: the "Details" and "D" buttons open
// them over the lists, Back (and Esc, Enter) closes them keeping rows and
// selection, clicks and Ctrl keys in a view make it the source of the next
// command, and both views share one sort state.
#include "common/WindowFixture.h"

#include <ui/details/DetailListView.h>
#include <ui/details/DetailModels.h>

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <memory>

using namespace fixture;
using engine::Category;

namespace
{

// Categories 0 and 1 hold files found in one folder and use the single-folder view; 2 to 4 hold
// pairs and share the two-folder view.
bool isOnly(int category)
{
    return category < 2;
}

// Makes n files of one category, f00 to f(n-1): folder 1's copy holds
// 100 + i bytes, folder 2's 1000 + i.
void makeCategory(const QString& root, int category, int n)
{
    // Names are padded to two digits so that sorting by name is also sorting by number: f09 comes
    // before f10. This holds up to 100 files.
    for (int i = 0; i < n; ++i) {
        const QByteArray name = QByteArray("f") + QByteArray::number(i).rightJustified(2, '0');
        // Named variables, because makeFiles is given raw pointers into them; they have to outlive
        // the calls below.
        const QByteArray p1 = "one/" + name, p2 = "two/" + name;
        // Equal times are the default and give an Identical pair, although the sizes of its two
        // copies differ. Only the time of the newer side is moved, by a year.
        const char* t1 = "2002-01-01 00:00:00";
        const char* t2 = "2002-01-01 00:00:00";
        if (category == int(Category::NewerIn1))
            t1 = "2003-01-01 00:00:00";
        if (category == int(Category::NewerIn2))
            t2 = "2003-01-01 00:00:00";
        // Each copy is left out only for the category that lives solely in the other folder; the
        // three pair categories get both.
        if (category != int(Category::OnlyIn2))
            makeFiles(root, {{p1.constData(), 100 + i, t1}});
        if (category != int(Category::OnlyIn1))
            makeFiles(root, {{p2.constData(), 1000 + i, t2}});
    }
}
} // namespace

// Each test fills the folders first and calls start() afterwards, because it relies on the lists
// being filled when start() returns. Row contents come from makeCategory where the exact names do
// not matter, so the expected byte totals can be worked out from 100 + i and 1000 + i.
class TestDetailViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void opensFromButton_data();
    void opensFromButton();
    void emptyList_data();
    void emptyList();
    void backKeepsRowsAndSelection_data();
    void backKeepsRowsAndSelection();
    void selectionInView_data();
    void selectionInView();
    void rightClickLeavesSummary();
    void copyFromView();
    void sortSharedBetweenViews();
    void caseDifferentPartner_data();
    void caseDifferentPartner();
    void datesInTheWindow();

private:
    void start();
    // The category number is the index into the fixture's name tables, so it must be 0 to 4.
    QAbstractButton* button(int category) const
    {
        return child<QAbstractButton>(m_window, kButtons[category]);
    }
    // Both views belong to the window and are found by object name. One view serves several
    // categories, so a pointer to it stays usable after Back and after another category is opened.
    DetailListView* view(bool only) const
    {
        return child<DetailListView>(m_window,
                                     only ? "OnlyDetailsListView" : "BothDetailsListView");
    }
    // The panel around a view is what gets shown and hidden; visibility is tested here, not on the
    // view.
    QWidget* panel(bool only) const
    {
        return child<QWidget>(m_window, only ? "OnlyDetailsPanel" : "BothDetailsPanel");
    }
    void clickRow(DetailListView* v, int row, Qt::KeyboardModifiers mods = Qt::NoModifier);
    int selectedCount(DetailListView* v) const
    {
        // Counts rows rather than cells, so a selected row counts once however many columns the
        // view has.
        return int(v->selectionModel()->selectedRows().size());
    }
    QString one() const { return m_dir->path() + "/one"; }
    QString two() const { return m_dir->path() + "/two"; }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Set by start() and null outside a running window. It is not deleted here; cleanup() ends it
    // through stopWindows().
    MainWindow* m_window = nullptr;
};

void TestDetailViews::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir().mkpath(one());
    QDir().mkpath(two());
}

void TestDetailViews::cleanup()
{
    // A test that fails before start() has no window, and cleanup still runs for it.
    if (m_window)
        stopWindows();
    m_window = nullptr;
    // The folder goes last, so the window is not left working on files that have been removed.
    m_dir.reset();
}

void TestDetailViews::start()
{
    const QByteArray root = QFile::encodeName(m_dir->path());
    // The histories are stored before the window is created, so that it comes up with these two
    // folders.
    storeHistories({root + "/one/*.*"}, {root + "/two/*.*"});
    m_window = startWindows(m_dir->path());
    // Drops whatever was reported during start-up; the tests count messages and must see only
    // their own.
    ui::MessageService::instance().clearShown();
}

// Sends a real mouse click, so the handlers of the window run, which a change made through the
// selection model would not guarantee. visualRect is in viewport coordinates, hence the viewport
// as target.
void TestDetailViews::clickRow(DetailListView* v, int row, Qt::KeyboardModifiers mods)
{
    QTest::mouseClick(v->viewport(), Qt::LeftButton, mods,
                      v->visualRect(v->model()->index(row, 0)).center());
}

void TestDetailViews::opensFromButton_data()
{
    // Nine and ten rows lie on either side of a layout change: the tenth row makes the panel 14
    // pixels wider, from 432 to 446 and from 656 to 670.
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("source");
    // The total is 100 + 101 + ... + 108 = 936. Folder 2's nine files give 9,036, and ten files
    // give 1,045 and 10,045.
    QTest::newRow("only in 1, nine rows")
        << 0 << 9 << 432 << "  Details of 9 Files in Folder 1 NOT in Folder 2   (936 bytes)" << 12;
    QTest::newRow("only in 2, ten rows")
        << 1 << 10 << 446 << "  Details of 10 Files in Folder 2 NOT in Folder 1   (10,045 bytes)"
        << 21;
    QTest::newRow("newer in 1, nine rows") << 2 << 9 << 656
                                           << "  Details of 9 Files Newer in Folder 1 than in "
                                              "Folder 2   (Folder 1: 936 bytes,  Folder 2: "
                                              "9,036 bytes)"
                                           << 121;
    QTest::newRow("newer in 2, ten rows") << 3 << 10 << 670
                                          << "  Details of 10 Files Newer in Folder 2 than in "
                                             "Folder 1   (Folder 1: 1,045 bytes,  Folder 2: "
                                             "10,045 bytes)"
                                          << 212;
    // The copies in folder 2 add up to 10,045 bytes, but an identical pair is reported with folder
    // 1's total alone.
    QTest::newRow("identical, ten rows")
        << 4 << 10 << 670
        << "  Details of 10 Files Identical in Folder 1 and Folder 2   (1,045 bytes)" << 31;
}

void TestDetailViews::opensFromButton()
{
    QFETCH(int, category);
    QFETCH(int, rows);
    QFETCH(int, width);
    QFETCH(QString, caption);
    QFETCH(int, source);
    makeCategory(m_dir->path(), category, rows);
    start();
    // A selection in another list is cleared by the opening.
    auto* list = child<CategoryListView>(m_window, kLists[category]);
    // Gives the opening something to clear; it is done through the model so that no click handler
    // takes part.
    list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
    // Reversing comes before the opening because the colour expected for the two-folder
    // categories, red instead of active, depends on it.
    controls::reverseButton(m_window)->click();

    QTest::mouseClick(button(category), Qt::LeftButton);

    const bool only = isOnly(category);
    QVERIFY(panel(only)->isVisible());
    QVERIFY(!panel(!only)->isVisible());
    // The counterpart of emptyList: with rows to show, no message may appear.
    QCOMPARE(ui::MessageService::instance().shown().size(), 0);
    QCOMPARE(view(only)->model()->rowCount(), rows);
    // The sort state of a new window is name ascending, so the first file made is on top.
    QCOMPARE(view(only)->model()->index(0, 0).data().toString(), QString("f00"));
    QCOMPARE(
        child<CaptionPanel>(m_window, only ? "OnlyDetailsCaptionPanel" : "BothDetailsCaptionPanel")
            ->text(),
        caption);
    QCOMPARE(panel(only)->width(), width);
    QCOMPARE(m_window->selectionSource(), source);
    QVERIFY(!list->selectionModel()->hasSelection());
    auto* back =
        child<QPushButton>(m_window, only ? "OnlyDetailsClearButton" : "BothDetailsClearButton");
    QCOMPARE(back->text(), QString("&Back"));
    QVERIFY(back->hasFocus());
    // Reversed, the lists of files in both folders are marked red.
    for (int c = 0; c < 5; ++c)
        QCOMPARE(child<CaptionPanel>(m_window, kPanels[c])->color(),
                 c != category ? CaptionPanel::buttonFace()
                 : only        ? CaptionPanel::active()
                               : CaptionPanel::red());
    if (!only) {
        const QString header = child<QLabel>(m_window, "Folder1Folder2Panel")->text();
        // The header is one padded line of text and grows with the wider panel, by five characters
        // from the tenth row on.
        QCOMPARE(header.size(), rows <= 9 ? 127 : 132);
        QVERIFY(header.startsWith("Folder 1 Properties"));
    }
    // Every control of the views carries a name a screen reader can say.
    for (const char* name : {"OnlyDetailsListView", "BothDetailsListView", "OnlyDetailsClearButton",
                             "BothDetailsClearButton", "CompareStringGrid", "CloseButton"})
        QVERIFY2(!child<QWidget>(m_window, name)->accessibleName().isEmpty(), name);
}

void TestDetailViews::emptyList_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("source"); // afterwards; the list clicked first gives 31
    // The two single-folder categories leave the source alone, while the two newer ones set the
    // same value as a successful opening does, though no view appears.
    QTest::newRow("only in 1: nothing changes") << 0 << 31;
    QTest::newRow("only in 2: nothing changes") << 1 << 31;
    QTest::newRow("newer in 1: the list is the source") << 2 << 121;
    QTest::newRow("newer in 2: the list is the source") << 3 << 212;
}

void TestDetailViews::emptyList()
{
    QFETCH(int, category);
    QFETCH(int, source);
    // Only identical pairs exist, so the other four lists are empty; the table goes through all
    // four.
    makeCategory(m_dir->path(), int(Category::Identical), 2);
    start();
    auto* identical = child<CategoryListView>(m_window, kLists[4]);
    // Puts a known source and a selected row in place, so that a change made by the failed opening
    // would show.
    QTest::mouseClick(identical->viewport(), Qt::LeftButton, {},
                      identical->visualRect(identical->model()->index(1, 0)).center());
    QCOMPARE(m_window->selectionSource(), 31);

    QTest::mouseClick(button(category), Qt::LeftButton);

    const QList<ui::ShownMessage>& shown = ui::MessageService::instance().shown();
    // One click gives exactly one message, an information box with OK alone.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, QString("No Files to Show"));
    QCOMPARE(shown.first().icon, QMessageBox::Information);
    QCOMPARE(shown.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!panel(true)->isVisible());
    QVERIFY(!panel(false)->isVisible());
    QCOMPARE(m_window->selectionSource(), source);
    // Colours and selections are left as they were.
    QCOMPARE(identical->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(child<CaptionPanel>(m_window, kPanels[4])->color(), CaptionPanel::active());
}

void TestDetailViews::backKeepsRowsAndSelection_data()
{
    QTest::addColumn<bool>("only");
    // Zero works as the marker for the mouse because it is not one of the key codes used here.
    QTest::addColumn<int>("key"); // 0: a click on Back
    QTest::newRow("single-folder view, Back") << true << 0;
    QTest::newRow("single-folder view, Esc") << true << int(Qt::Key_Escape);
    QTest::newRow("two-folder view, Enter") << false << int(Qt::Key_Return);
    QTest::newRow("two-folder view, Esc") << false << int(Qt::Key_Escape);
}

void TestDetailViews::backKeepsRowsAndSelection()
{
    QFETCH(bool, only);
    QFETCH(int, key);
    // Category 0 stands for the single-folder view and category 4 for the two-folder view.
    makeCategory(m_dir->path(), only ? 0 : 4, 4);
    start();
    QTest::mouseClick(button(only ? 0 : 4), Qt::LeftButton);
    DetailListView* v = view(only);
    // The plain click selects row 1 alone and the Ctrl click adds row 3, giving two separate rows
    // that must both survive the closing.
    clickRow(v, 1);
    clickRow(v, 3, Qt::ControlModifier);
    // These are the values after a click inside the view; the opening alone sets 12 and 31.
    const int source = only ? 112 : 32;
    QCOMPARE(m_window->selectionSource(), source);

    // The keys are sent to the view, not to the Back button, so they must close it from there as
    // well.
    if (key == 0)
        QTest::mouseClick(child<QPushButton>(m_window, only ? "OnlyDetailsClearButton"
                                                            : "BothDetailsClearButton"),
                          Qt::LeftButton);
    else
        QTest::keyClick(v, Qt::Key(key));

    QVERIFY(!panel(only)->isVisible());
    // Closing only hides the panel: the model keeps its rows, and the selection and source remain
    // available to the next command.
    QCOMPARE(v->model()->rowCount(), 4);
    QCOMPARE(selectedCount(v), 2);
    QCOMPARE(m_window->selectionSource(), source);
    // With the view hidden, Enter and Esc are the controls' own again.
    controls::folder1Edit(m_window)->setFocus();
    // Enter in the first edit moves the focus to the second. If the view's handling of Enter were
    // still active, the key would not get that far.
    QTest::keyClick(controls::folder1Edit(m_window), Qt::Key_Return);
    QVERIFY(controls::folder2Edit(m_window)->hasFocus());
}

void TestDetailViews::selectionInView_data()
{
    QTest::addColumn<bool>("only");
    QTest::addColumn<QList<int>>("keys"); // Ctrl with each, after a click on row 1
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("source");
    // Row 1 is f01 with 101 bytes. All four files make 100 + 101 + 102 + 103 = 406.
    QTest::newRow("single: click") << true << QList<int>{} << "1 selected  (101 bytes)" << 112;
    QTest::newRow("single: Ctrl+A")
        << true << QList<int>{Qt::Key_A} << "4 selected  (406 bytes)" << 112;
    // Inverting drops row 1 and takes the other three: 100 + 102 + 103 = 305.
    QTest::newRow("single: Ctrl+I")
        << true << QList<int>{Qt::Key_I} << "3 selected  (305 bytes)" << 112;
    QTest::newRow("single: Ctrl+N")
        << true << QList<int>{Qt::Key_N} << "0 selected  (0 bytes)" << 112;
    QTest::newRow("single: Ctrl+N, Ctrl+I selects all")
        << true << QList<int>{Qt::Key_N, Qt::Key_I} << "4 selected  (406 bytes)" << 112;
    QTest::newRow("two: click") << false << QList<int>{} << "1 selected  (101 bytes)" << 1121;
    // Ctrl+Page Up selects all rows here and Ctrl+Delete none, like Ctrl+A and Ctrl+N in the rows
    // above. For this category the bytes are those of folder 1's copies.
    QTest::newRow("two: Ctrl+Page Up")
        << false << QList<int>{Qt::Key_PageUp} << "4 selected  (406 bytes)" << 1121;
    QTest::newRow("two: Ctrl+Delete")
        << false << QList<int>{Qt::Key_Delete} << "0 selected  (0 bytes)" << 1121;
}

void TestDetailViews::selectionInView()
{
    QFETCH(bool, only);
    QFETCH(QList<int>, keys);
    QFETCH(QString, summary);
    QFETCH(int, source);
    makeCategory(m_dir->path(), only ? 0 : 2, 4);
    start();
    QTest::mouseClick(button(only ? 0 : 2), Qt::LeftButton);
    // Opening already sets a source, but a different one from the click below, so the two steps
    // can be told apart.
    QCOMPARE(m_window->selectionSource(), only ? 12 : 121);
    DetailListView* v = view(only);
    clickRow(v, 1);
    QCOMPARE(m_window->selectionSource(), source);
    // Cleared so that the value found after the keys must have been set by them and not by the
    // earlier click.
    m_window->setSelectionSource(0);
    for (int k : keys)
        QTest::keyClick(v, Qt::Key(k), Qt::ControlModifier);
    // Without keys the source is still the zero set above, so there is nothing to check.
    if (!keys.isEmpty())
        QCOMPARE(m_window->selectionSource(), source);
    QCOMPARE(m_window->selectionSummaryText(), summary);
    // Arrow keys move the selection without a summary or a source.
    m_window->setSelectionSource(0);
    // Down moves the selection from the keyboard, yet the summary keeps describing the earlier
    // selection until a click or a Ctrl key renews it.
    QTest::keyClick(v, Qt::Key_Down);
    QCOMPARE(m_window->selectionSource(), 0);
    QCOMPARE(m_window->selectionSummaryText(), summary);
}

void TestDetailViews::rightClickLeavesSummary()
{
    makeCategory(m_dir->path(), 2, 3);
    start();
    QTest::mouseClick(button(2), Qt::LeftButton);
    DetailListView* v = view(false);
    clickRow(v, 0);
    // Kept from the selection of row 0, to be compared after the right click on row 2.
    const QString summary = m_window->selectionSummaryText();
    QTest::mouseClick(v->viewport(), Qt::RightButton, {},
                      v->visualRect(v->model()->index(2, 0)).center());
    // The menu may open only once events are processed, so its appearance is waited for.
    QTRY_VERIFY(controls::popupMenu(m_window)->isVisible());
    controls::popupMenu(m_window)->hide();
    // The right click may not extend the selection to a second row.
    QCOMPARE(selectedCount(v), 1);
    QCOMPARE(m_window->selectionSummaryText(), summary);
    // The files are newer in folder 1, so the copy goes to folder 2. Comparing is offered because
    // each row has a copy on both sides.
    QCOMPARE(controls::popupCopyAction(m_window)->text(), QString("&Copy Newer to Folder 2"));
    QVERIFY(controls::popupCompareAction(m_window)->isVisible());
}

void TestDetailViews::copyFromView()
{
    makeCategory(m_dir->path(), 0, 3);
    start();
    QTest::mouseClick(button(0), Qt::LeftButton);
    DetailListView* v = view(true);
    // Sorted by name descending, the view's second row is f01.
    QTest::mouseClick(v->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(v->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    // Column 0 is already the sort column, so the single header click reverses it and the rows run
    // f02, f01, f00.
    QCOMPARE(v->model()->index(0, 0).data().toString(), QString("f02"));
    clickRow(v, 1);
    QCOMPARE(m_window->selectionSource(), 112);
    // The menu is shown and hidden before the action is triggered, so anything done on its opening
    // has already happened, as it would for a user.
    controls::actionMenu(m_window)->popup(m_window->mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(controls::actionMenu(m_window)->isVisible());
    controls::actionMenu(m_window)->hide();
    controls::menuCopyAction(m_window)->trigger();

    QCOMPARE(ui::MessageService::instance().shown().size(), 0);
    // Only the selected row is copied, and the copy also closes the view.
    QVERIFY(QFile::exists(two() + "/f01"));
    QVERIFY(!QFile::exists(two() + "/f00"));
    QVERIFY(!panel(true)->isVisible());
}

// The files a, b and c exist only in folder 1, and their orders differ by column: dates give a, c,
// b and sizes (3, 1, 2 bytes) give b, c, a. The pairs x and y are identical and fill the
// two-folder view, with x the older.
void TestDetailViews::sortSharedBetweenViews()
{
    // Column 2 is the modified date in the single-folder view, the folder 1
    // modified date in the two-folder view: one index for both.
    makeFiles(m_dir->path(), {{"one/a", 3, "2001-01-01 00:00:00"},
                              {"one/b", 1, "2003-01-01 00:00:00"},
                              {"one/c", 2, "2002-01-01 00:00:00"},
                              {"one/x", 5, "2001-06-01 00:00:00"},
                              {"two/x", 5, "2001-06-01 00:00:00"},
                              {"one/y", 6, "2004-06-01 00:00:00"},
                              {"two/y", 6, "2004-06-01 00:00:00"}});
    start();
    // Reads the names in model order, so a sort has to move the rows of the model to be seen here.
    auto names = [](DetailListView* v) {
        QStringList out;
        for (int r = 0; r < v->model()->rowCount(); ++r)
            out << v->model()->index(r, 0).data().toString();
        return out;
    };
    // Aims five pixels into the section and at half the header's height, so that the click falls
    // inside the wanted column and not on its left edge.
    auto clickHeader = [](DetailListView* v, int column) {
        QHeaderView* h = v->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
    };
    QTest::mouseClick(button(0), Qt::LeftButton);
    QCOMPARE(names(view(true)), (QStringList{"a", "b", "c"}));
    clickHeader(view(true), 2);
    QCOMPARE(names(view(true)), (QStringList{"a", "c", "b"}));
    // A change of column starts ascending, with the smallest size first; the second click turns it
    // round to 3, 2, 1 bytes.
    clickHeader(view(true), 1);
    QCOMPARE(names(view(true)), (QStringList{"b", "c", "a"}));
    clickHeader(view(true), 1);
    QCOMPARE(names(view(true)), (QStringList{"a", "c", "b"}));
    // Returning to column 2 does not recall its earlier use as a repeat click: the direction is
    // ascending again, which the two-folder view then takes over.
    clickHeader(view(true), 2);
    QCOMPARE(m_window->detailSort().sortColumn, 2);
    QVERIFY(m_window->detailSort().sortAscending);

    // Opened, the two-folder view is ordered by the remembered column; a
    // first click on column 2 there reverses it.
    QTest::mouseClick(button(4), Qt::LeftButton);
    QCOMPARE(names(view(false)), (QStringList{"x", "y"}));
    clickHeader(view(false), 2);
    QCOMPARE(names(view(false)), (QStringList{"y", "x"}));
    QVERIFY(!m_window->detailSort().sortAscending);
    // A selected row stays selected through a sort.
    clickRow(view(false), 0);
    // Row 0 is y at this point. A click on the name column sorts ascending and moves y to row 1,
    // so the selection has to follow the file and not the row number.
    clickHeader(view(false), 0);
    QCOMPARE(view(false)->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(view(false)->selectionModel()->selectedRows().first().data().toString(), QString("y"));
}

void TestDetailViews::caseDifferentPartner_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("time1");
    QTest::addColumn<QString>("time2");
    QTest::addColumn<QString>("summary");
    QTest::newRow("newer in 1") << 2 << "2003-01-01 00:00:00"
                                << "2001-01-01 00:00:00"
                                << "1 selected  (100 bytes)";
    // The summary counts the newer copy, here folder 2's 2,000 bytes; the other two categories
    // count folder 1's 100.
    QTest::newRow("newer in 2, by folder 2's copy") << 3 << "2001-01-01 00:00:00"
                                                    << "2003-01-01 00:00:00"
                                                    << "1 selected  (2,000 bytes)";
    QTest::newRow("identical") << 4 << "2002-01-01 00:00:00"
                               << "2002-01-01 00:00:00"
                               << "1 selected  (100 bytes)";
}

void TestDetailViews::caseDifferentPartner()
{
    QFETCH(int, category);
    QFETCH(QString, time1);
    QFETCH(QString, time2);
    QFETCH(QString, summary);
    // Both arrays are named so that the pointers handed to makeFiles stay valid during the call.
    const QByteArray t1 = time1.toLatin1(), t2 = time2.toLatin1();
    makeFiles(m_dir->path(),
              {{"one/ReadMe.txt", 100, t1.constData()}, {"two/README.TXT", 2000, t2.constData()}});
    start();
    QTest::mouseClick(button(category), Qt::LeftButton);
    DetailListView* v = view(false);
    // Names that differ only in case form one pair, hence a single row. It shows folder 1's
    // spelling even where folder 2's file is the newer, with the sizes in columns 1 and 3.
    QCOMPARE(v->model()->rowCount(), 1);
    QCOMPARE(v->model()->index(0, 0).data().toString(), QString("ReadMe.txt"));
    QCOMPARE(v->model()->index(0, 1).data().toString(), QString("100"));
    QCOMPARE(v->model()->index(0, 3).data().toString(), QString("2,000"));
    clickRow(v, 0);
    QCOMPARE(m_window->selectionSummaryText(), summary);
}

// The window's two-folder view shows a pair across the autumn clock change
// with its zones, in columns wide enough for them, and a 1910 pair in full.
void TestDetailViews::datesInTheWindow()
{
    // Comes before the files and the window, so that both are made under this zone, and stays in
    // scope for the whole test.
    const ZoneSetting prague("Europe/Prague");
    QVERIFY(makeDatedFolders(QFile::encodeName(m_dir->path()).toStdString()));
    start();
    QTest::mouseClick(button(int(Category::NewerIn2)), Qt::LeftButton);
    DetailListView* v = view(false);
    int r = 0;
    // The row is searched by name, so the test does not depend on its position in the list; the
    // check after the loop guards the reads below against a missing row.
    while (r < v->model()->rowCount() &&
           v->model()->index(r, 0).data().toString() != QStringLiteral("autumn.txt"))
        ++r;
    QVERIFY(r < v->model()->rowCount());
    // Columns 2 and 4 hold the dates of folder 1 and folder 2. Inside this test the local names
    // hide the path helpers one() and two().
    const QString one = v->model()->index(r, 2).data().toString(),
                  two = v->model()->index(r, 4).data().toString();
    // On that night the clock in Prague went back from 03:00 to 02:00, so 02:30 came twice. Folder
    // 2's CET time is one hour after folder 1's CEST time, which is why the pair is newer in 2;
    // without the zones the two texts would look the same.
    QCOMPARE(one, QStringLiteral("27 Oct 2024 02:30:00 CEST"));
    QCOMPARE(two, QStringLiteral("27 Oct 2024 02:30:00 CET"));
    // The longer CEST text is the measure for both columns, and the column must be wider than the
    // text alone.
    for (int c : {2, 4})
        QVERIFY2(v->columnWidth(c) > v->fontMetrics().horizontalAdvance(one),
                 qPrintable(QString::number(c)));

    QTest::mouseClick(child<QPushButton>(m_window, "BothDetailsClearButton"), Qt::LeftButton);
    QTest::mouseClick(button(int(Category::Identical)), Qt::LeftButton);
    // The same view is filled anew for the next category, so v still applies. Sorted by name, the
    // 1910 pair is on top.
    QCOMPARE(v->model()->index(0, 0).data().toString(), QStringLiteral("1910.txt"));
    // The year appears with four digits, since two could not tell 1910 from 2010.
    QCOMPARE(v->model()->index(0, 2).data().toString(), QStringLiteral("1 May 1910 12:00:00"));
}

// These tests need widgets and real events, hence the main function with a full application
// object.
QTEST_MAIN(TestDetailViews)
#include "tst_detailviews.moc"

// The main window without a mouse: the Tab walk, the focused list's frame,
// arrow keys and Space selecting as a click does, the menu key's popup, the
// Ctrl key commands making their list the one acted on, a removal run from
// the menus by keys alone, the detail views' headings and the comparison
// results by keys, and a key letter for every menu entry.
#include "common/WindowFixture.h"

#include <ui/details/CompareResults.h>

#include <fileops/FileCommands.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QToolButton>

#include <functional>

using namespace fixture;

namespace
{

QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
}

// Presses and releases a key where the keyboard focus is, as a user does.
void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(key), mods);
}
} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void tabWalk();
    void focusedListShowsIt();
    void arrowsAndSpaceSelect();
    void popupKey_data();
    void popupKey();
    void selectionCommandMakesTheSource_data();
    void selectionCommandMakesTheSource();
    void removalByKeysAlone();
    void detailViewByKeys();
    void compareResultsByKeys();
    void everyMenuEntryHasAKey();
    void deleteKey_data();
    void deleteKey();
    // Last: it quits the program.
    void desktopKeys_data();
    void desktopKeys();

private:
    CategoryListView* list(int i) const { return child<CategoryListView>(m_window, kLists[i]); }
    CaptionPanel* panel(int i) const { return child<CaptionPanel>(m_window, kPanels[i]); }
    QList<int> selectedRows(int i) const;
    void tabTo(const char* name);

    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindow* m_window = nullptr;
};

void TestKeyboard::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Only in 1 (3), only in 2 (2), newer in 1 (1), none newer in 2,
    // identical (2).
    makeFiles(m_dir->path(), {{"one/o1.txt", 100, "2001-01-01 00:00:00"},
                              {"one/o2.txt", 1000, "2001-01-01 00:00:00"},
                              {"one/o3.txt", 10000, "2001-01-01 00:00:00"},
                              {"two/t1.txt", 7, "2001-01-01 00:00:00"},
                              {"two/t2.txt", 8, "2001-01-01 00:00:00"},
                              {"one/n1.txt", 11, "2003-01-01 00:00:00"},
                              {"two/n1.txt", 12, "2001-01-01 00:00:00"},
                              {"one/i1.txt", 19, "2002-01-01 00:00:00"},
                              {"two/i1.txt", 20, "2002-01-01 00:00:00"},
                              {"one/i2.txt", 21, "2002-01-01 00:00:00"},
                              {"two/i2.txt", 22, "2002-01-01 00:00:00"}});
    const QByteArray root = QFile::encodeName(m_dir->path());
    storeHistories({root + "/one/*.*"}, {root + "/two/*.*"});
    m_window = startWindows(m_dir->path());
}

void TestKeyboard::cleanup()
{
    QWidget* popup = QApplication::activePopupWidget();
    while (popup) {
        popup->close();
        popup = QApplication::activePopupWidget();
    }
    if (m_window)
        stopWindows();
    m_window = nullptr;
    m_dir.reset();
}

QList<int> TestKeyboard::selectedRows(int i) const
{
    QList<int> out;
    for (int r = 0; r < list(i)->model()->rowCount(); ++r)
        if (list(i)->selectionModel()->isSelected(list(i)->model()->index(r, 0)))
            out << r;
    return out;
}

// Tabs from the first field until the named control has the focus.
void TestKeyboard::tabTo(const char* name)
{
    child<FolderEdit>(m_window, "Folder1Edit")->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 20 && focusName() != QLatin1String(name); ++i)
        press(Qt::Key_Tab);
    QCOMPARE(focusName(), QLatin1String(name));
}

void TestKeyboard::tabWalk()
{
    const QStringList order{"Folder1Edit",
                            "Folder2Edit",
                            "Folder1OnlyButton",
                            "FilesOnFolder1ListBox",
                            "Folder2OnlyButton",
                            "FilesOnFolder2ListBox",
                            "ReverseSpeedButton",
                            "Folder1NewerButton",
                            "FilesNewerOnFolder1ListBox",
                            "Folder2NewerButton",
                            "FilesNewerOnFolder2ListBox",
                            "IdenticalButton",
                            "FilesIdenticalOnBothListBox"};
    child<FolderEdit>(m_window, "Folder1Edit")->setFocus(Qt::TabFocusReason);
    QCOMPARE(focusName(), order.first());
    for (int round = 0; round < 2; ++round) {
        for (qsizetype i = 1; i <= order.size(); ++i) {
            press(Qt::Key_Tab);
            QCOMPARE(focusName(), order[i % order.size()]);
        }
    }
    // Shift+Tab walks back the same way.
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusName(), order[i]);
    }
    // Reaching a list by Tab changes no selection and no source.
    QCOMPARE(m_window->selectionSource(), 0);
    for (int i = 0; i < 5; ++i)
        QVERIFY(selectedRows(i).isEmpty());

    // The toggle and the buttons work from the keyboard.
    tabTo("ReverseSpeedButton");
    press(Qt::Key_Space);
    QVERIFY(m_window->reversed());
    press(Qt::Key_Space);
    QVERIFY(!m_window->reversed());
    tabTo("IdenticalButton");
    press(Qt::Key_Space);
    QVERIFY(controls::bothDetailsPanel(m_window)->isVisible());
    QCOMPARE(m_window->selectionSource(), 31); // opening makes its list the source
    press(Qt::Key_Escape);
    QVERIFY(!controls::bothDetailsPanel(m_window)->isVisible());
}

void TestKeyboard::focusedListShowsIt()
{
    tabTo("FilesOnFolder2ListBox");
    const QColor highlight = list(1)->palette().color(QPalette::Highlight);
    auto edgePixel = [](CategoryListView* l) {
        const QImage image = l->viewport()->grab().toImage();
        return image.pixelColor(1, image.height() / 2);
    };
    QCOMPARE(edgePixel(list(1)), highlight);
    QVERIFY(edgePixel(list(0)) != highlight);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QVERIFY(edgePixel(list(1)) != highlight);
}

void TestKeyboard::arrowsAndSpaceSelect()
{
    // Another list is active, with a selection.
    const QRect r = list(4)->visualRect(list(4)->model()->index(0, 0));
    QTest::mouseClick(list(4)->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(m_window->selectionSource(), 31);

    tabTo("FilesOnFolder1ListBox");
    press(Qt::Key_Space);
    QCOMPARE(selectedRows(0), QList<int>{0});
    QCOMPARE(m_window->selectionSource(), kSources[0]);
    QCOMPARE(panel(0)->color(), CaptionPanel::active());
    QCOMPARE(panel(4)->color(), CaptionPanel::buttonFace());
    QVERIFY(selectedRows(4).isEmpty());
    QCOMPARE(m_window->selectionSummaryText(), QStringLiteral("1 selected  (100 bytes)"));

    press(Qt::Key_Down);
    QCOMPARE(selectedRows(0), QList<int>{1});
    QCOMPARE(m_window->selectionSummaryText(), QStringLiteral("1 selected  (1,000 bytes)"));
    press(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(selectedRows(0), (QList<int>{1, 2}));
    QCOMPARE(m_window->selectionSummaryText(), QStringLiteral("2 selected  (11,000 bytes)"));
    // Space alone keeps only the current entry, as a click on it does, and
    // Shift ranges start from it.
    press(Qt::Key_Space);
    QCOMPARE(selectedRows(0), QList<int>{2});
    press(Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(selectedRows(0), (QList<int>{1, 2}));
    // Ctrl moves without selecting; Ctrl+Space adds or takes away one entry.
    press(Qt::Key_Home, Qt::ControlModifier);
    press(Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(selectedRows(0), (QList<int>{0, 1, 2}));
    QCOMPARE(m_window->selectionSummaryText(), QStringLiteral("3 selected  (11,100 bytes)"));
    press(Qt::Key_Space);
    QCOMPARE(selectedRows(0), QList<int>{0});

    // Moving to another list by Tab and selecting there moves the source.
    tabTo("FilesOnFolder2ListBox");
    press(Qt::Key_Down);
    QCOMPARE(m_window->selectionSource(), kSources[1]);
    QVERIFY(selectedRows(0).isEmpty());
    QCOMPARE(panel(1)->color(), CaptionPanel::active());
    QCOMPARE(panel(0)->color(), CaptionPanel::buttonFace());
}

void TestKeyboard::popupKey_data()
{
    QTest::addColumn<int>("listIndex");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("preselect"); // row selected before, -1 none
    QTest::addColumn<int>("current");   // row the cursor is on
    QTest::addColumn<bool>("menu");
    QTest::addColumn<QList<int>>("selected");
    const int shift = Qt::ShiftModifier;
    QTest::newRow("menu key, no selection: the current entry")
        << 0 << int(Qt::Key_Menu) << 0 << -1 << 1 << true << QList<int>{1};
    QTest::newRow("Shift+F10, no selection")
        << 0 << int(Qt::Key_F10) << shift << -1 << 2 << true << QList<int>{2};
    QTest::newRow("menu key keeps a selection")
        << 0 << int(Qt::Key_Menu) << 0 << 0 << 2 << true << QList<int>{0};
    QTest::newRow("identical list")
        << 4 << int(Qt::Key_Menu) << 0 << -1 << 0 << true << QList<int>{0};
    QTest::newRow("empty list: no menu")
        << 3 << int(Qt::Key_Menu) << 0 << -1 << -1 << false << QList<int>{};
    QTest::newRow("F10 alone: no menu")
        << 0 << int(Qt::Key_F10) << 0 << -1 << 1 << false << QList<int>{};
}

void TestKeyboard::popupKey()
{
    QFETCH(int, listIndex);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, preselect);
    QFETCH(int, current);
    QFETCH(bool, menu);
    QFETCH(QList<int>, selected);
    tabTo(kLists[listIndex]);
    CategoryListView* l = list(listIndex);
    if (preselect >= 0) {
        for (int i = 0; i < preselect; ++i)
            press(Qt::Key_Down, Qt::ControlModifier);
        press(Qt::Key_Space);
        press(Qt::Key_Home, Qt::ControlModifier);
    }
    for (int i = 0; i < current; ++i)
        press(Qt::Key_Down, Qt::ControlModifier);
    if (current >= 0)
        QCOMPARE(l->currentIndex().row(), current);

    press(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(controls::popupMenu(m_window)->isVisible(), menu);
    QCOMPARE(selectedRows(listIndex), selected);
    if (!menu)
        return;
    QCOMPARE(m_window->selectionSource(), kSources[listIndex]);
    QVERIFY(!controls::popupCopyAction(m_window)->text().isEmpty());
    // At the entry the menu is about: below its line, at its left in the
    // identical list (which opens 15 pixels lower).
    const int row = preselect >= 0 ? preselect : current;
    const QRect item = l->visualRect(l->model()->index(row, 0));
    const QPoint below = l->viewport()->mapToGlobal(item.bottomLeft());
    const QPoint at = controls::popupMenu(m_window)->pos();
    if (listIndex == 4) {
        // At the window's right edge the menu may be moved left to fit.
        QVERIFY(at.x() <= l->mapToGlobal(QPoint(0, 0)).x());
        QCOMPARE(at.y(), below.y() + 15);
    } else {
        QVERIFY2(qAbs(at.x() - below.x()) <= item.height() && at.y() == below.y(),
                 qPrintable(QStringLiteral("menu at %1,%2, line ends at %3,%4")
                                .arg(at.x())
                                .arg(at.y())
                                .arg(below.x())
                                .arg(below.y())));
    }
    press(Qt::Key_Escape);
    QVERIFY(!controls::popupMenu(m_window)->isVisible());
}

void TestKeyboard::selectionCommandMakesTheSource_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("selectedAfter");
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << 2;
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << 2;
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << 0;
}

// A click on the empty area of a list gives it the focus but selects
// nothing; the selection command that follows makes it the list acted on.
void TestKeyboard::selectionCommandMakesTheSource()
{
    QFETCH(int, key);
    QFETCH(int, selectedAfter);
    const QRect first = list(0)->visualRect(list(0)->model()->index(0, 0));
    QTest::mouseClick(list(0)->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(m_window->selectionSource(), kSources[0]);
    const QRect last = list(1)->visualRect(list(1)->model()->index(1, 0));
    QTest::mouseClick(list(1)->viewport(), Qt::LeftButton, {},
                      QPoint(last.center().x(), last.bottom() + 3 * last.height()));
    QCOMPARE(focusName(), QLatin1String(kLists[1]));
    QCOMPARE(m_window->selectionSource(), kSources[0]);

    press(key, Qt::ControlModifier);
    QCOMPARE(selectedRows(1).size(), selectedAfter);
    QCOMPARE(m_window->selectionSource(), kSources[1]);
    QVERIFY(selectedRows(0).isEmpty());
    QCOMPARE(panel(1)->color(), CaptionPanel::active());
    QCOMPARE(panel(0)->color(), CaptionPanel::buttonFace());
    QCOMPARE(child<QPushButton>(m_window, "Folder2OnlyButton")->text(), QStringLiteral("&Details"));
    QCOMPARE(child<QPushButton>(m_window, "Folder1OnlyButton")->text(), QStringLiteral("Details"));
}

// The removal acts on the list that looks selected, and every step is a key.
void TestKeyboard::removalByKeysAlone()
{
    // Config, Delete Options, Delete (opening the Config menu clears the
    // lists' selection, so this comes first).
    press(Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(controls::configMenu(m_window)->isVisible());
    press(Qt::Key_D);
    QTRY_VERIFY(controls::deleteOptionsMenu(m_window)->isVisible());
    press(Qt::Key_D);
    QTRY_VERIFY(!controls::configMenu(m_window)->isVisible());
    QVERIFY(controls::deleteModeAction(m_window)->isChecked());

    const QRect first = list(0)->visualRect(list(0)->model()->index(0, 0));
    QTest::mouseClick(list(0)->viewport(), Qt::LeftButton, {}, first.center());
    const QRect last = list(1)->visualRect(list(1)->model()->index(1, 0));
    QTest::mouseClick(list(1)->viewport(), Qt::LeftButton, {},
                      QPoint(last.center().x(), last.bottom() + 3 * last.height()));
    press(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_window->selectionSource(), kSources[1]);

    // Action, "&Delete from Folder 2".
    press(Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(controls::actionMenu(m_window)->isVisible());
    QCOMPARE(controls::menuDeleteAction(m_window)->text(), QStringLiteral("&Delete from Folder 2"));
    ui::MessageService::instance().queueAnswer(QMessageBox::Yes); // "Delete 2 files permanently?"
    press(Qt::Key_D);
    QTRY_VERIFY(!QFileInfo::exists(m_dir->path() + QStringLiteral("/two/t1.txt")));
    QTRY_VERIFY(!fileops::operationRunning());
    QVERIFY(!QFileInfo::exists(m_dir->path() + QStringLiteral("/two/t2.txt")));
    for (const char* kept : {"o1.txt", "o2.txt", "o3.txt"})
        QVERIFY(QFileInfo::exists(m_dir->path() + QStringLiteral("/one/") + QLatin1String(kept)));
    QVERIFY(rows(list(1)).isEmpty());
    QCOMPARE(rows(list(0)).size(), 3);
}

void TestKeyboard::detailViewByKeys()
{
    tabTo("Folder1OnlyButton");
    press(Qt::Key_Space);
    QVERIFY(controls::onlyDetailsPanel(m_window)->isVisible());
    QCOMPARE(focusName(), QStringLiteral("OnlyDetailsClearButton"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("OnlyDetailsListView"));
    auto* table = child<QAbstractItemView>(m_window, "OnlyDetailsListView");
    // The focused table shows the frame of a focused list.
    const QColor highlight = table->palette().color(QPalette::Highlight);
    auto edgePixel = [table] {
        const QImage image = table->viewport()->grab().toImage();
        return image.pixelColor(1, image.height() - 4);
    };
    QCOMPARE(edgePixel(), highlight);
    // Arrow keys select; a key released with Ctrl alone makes the view the
    // source and writes its summary, as in the view's own rules.
    press(Qt::Key_Down);
    press(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(table->selectionModel()->selectedRows().size(), 2);
    QCOMPARE(m_window->selectionSource(), 12);
    press(Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(m_window->selectionSource(), 112);
    QVERIFY(m_window->selectionSummaryText().startsWith(QStringLiteral("2 selected")));
    press(Qt::Key_Menu);
    QVERIFY(controls::popupMenu(m_window)->isVisible());
    QVERIFY(!controls::popupCopyAction(m_window)->text().isEmpty());
    press(Qt::Key_Escape);
    QVERIFY(!controls::popupMenu(m_window)->isVisible());
    QCOMPARE(table->selectionModel()->selectedRows().size(), 2);
    // Tab leaves the table instead of walking its cells, for its headings:
    // Right moves to "Size", Space sorts by it as a click does (ascending,
    // where a Space on "Filename" would have reversed the names), Enter
    // reverses and leaves the view open.
    press(Qt::Key_Tab);
    QVERIFY(focusName() != QStringLiteral("OnlyDetailsListView"));
    QHeaderView* header = static_cast<QTableView*>(table)->horizontalHeader();
    QCOMPARE(QApplication::focusWidget(), header);
    QVERIFY(edgePixel() != highlight);
    auto firstRow = [table] { return table->model()->index(0, 0).data().toString(); };
    QCOMPARE(firstRow(), QStringLiteral("o1.txt"));
    press(Qt::Key_Right);
    press(Qt::Key_Space);
    QCOMPARE(firstRow(), QStringLiteral("o1.txt"));
    // The heading sorted by shows its arrow, whichever way it was sorted.
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    press(Qt::Key_Return);
    QCOMPARE(firstRow(), QStringLiteral("o3.txt"));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QVERIFY(controls::onlyDetailsPanel(m_window)->isVisible());
    const QImage image = header->viewport()->grab().toImage();
    const int sizeLeft = header->sectionViewportPosition(1);
    QCOMPARE(image.pixelColor(sizeLeft + 1, image.height() / 2),
             header->palette().color(QPalette::Highlight));
    press(Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != header);
    // Esc is Back, and the focus goes back to the list the view came from.
    press(Qt::Key_Escape);
    QVERIFY(!controls::onlyDetailsPanel(m_window)->isVisible());
    QCOMPARE(m_window->selectionSource(), 112);
    QCOMPARE(focusName(), QStringLiteral("FilesOnFolder1ListBox"));
}

void TestKeyboard::desktopKeys_data()
{
    QTest::addColumn<QString>("from"); // where Ctrl+W is pressed
    QTest::newRow("the rows") << "BothDetailsListView";
    QTest::newRow("Back") << "BothDetailsClearButton";
}

// Ctrl+W closes a view back to its list, Ctrl+R compares again as F5 does,
// Ctrl+Q quits.
void TestKeyboard::desktopKeys()
{
    QFETCH(QString, from);
    tabTo("Folder1NewerButton");
    press(Qt::Key_Space);
    QVERIFY(controls::bothDetailsPanel(m_window)->isVisible());
    child<QWidget>(m_window, from.toLatin1().constData())->setFocus();
    press(Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!controls::bothDetailsPanel(m_window)->isVisible());
    QCOMPARE(focusName(), QStringLiteral("FilesNewerOnFolder1ListBox"));

    makeFiles(m_dir->path(), {{"one/late.txt", 3, "2001-01-01 00:00:00"}});
    press(Qt::Key_R, Qt::ControlModifier);
    QTRY_VERIFY(rows(list(0)).contains(QStringLiteral("late.txt")));

    press(Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!m_window->isVisible());
}

void TestKeyboard::deleteKey_data()
{
    QTest::addColumn<bool>("inView");
    QTest::newRow("in the list") << false;
    QTest::newRow("in the detail view") << true;
}

// Delete runs the removal of the list's or the view's selection, as the
// removal entry of the Action menu does, with its questions.
void TestKeyboard::deleteKey()
{
    QFETCH(bool, inView);
    controls::deleteModeAction(m_window)->trigger();
    if (inView) {
        tabTo("Folder2OnlyButton");
        press(Qt::Key_Space);
        QVERIFY(controls::onlyDetailsPanel(m_window)->isVisible());
        child<QWidget>(m_window, "OnlyDetailsListView")->setFocus();
    } else {
        tabTo("FilesOnFolder2ListBox");
    }
    press(Qt::Key_A, Qt::ControlModifier);
    ui::MessageService::instance().clearShown();
    ui::MessageService::instance().queueAnswer(QMessageBox::Yes);
    press(Qt::Key_Delete);
    QTRY_VERIFY(!fileops::operationRunning());
    // The removal's own question was asked, and answered Yes.
    QCOMPARE(ui::MessageService::instance().shown().size(), 1);
    QCOMPARE(ui::MessageService::instance().shown().first().buttons,
             QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
    for (const char* gone : {"t1.txt", "t2.txt"})
        QVERIFY(!QFileInfo::exists(m_dir->path() + QStringLiteral("/two/") + QLatin1String(gone)));
    for (const char* kept : {"o1.txt", "o2.txt", "o3.txt", "n1.txt"})
        QVERIFY(QFileInfo::exists(m_dir->path() + QStringLiteral("/one/") + QLatin1String(kept)));
    QVERIFY(rows(list(1)).isEmpty());
    // Delete with nothing selected says so, as the menu entry does, and
    // removes nothing (the progress window had the focus meanwhile).
    QApplication::setActiveWindow(m_window);
    tabTo("FilesOnFolder1ListBox");
    ui::MessageService::instance().clearShown();
    press(Qt::Key_Delete);
    QCOMPARE(ui::MessageService::instance().shown().size(), 1);
    QCOMPARE(ui::MessageService::instance().shown().first().text,
             QStringLiteral("No files selected"));
    QCOMPARE(rows(list(0)).size(), 3);
}

void TestKeyboard::compareResultsByKeys()
{
    tabTo("FilesIdenticalOnBothListBox");
    press(Qt::Key_Space);
    // Action, "Compare &Files".
    press(Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(controls::actionMenu(m_window)->isVisible());
    press(Qt::Key_F);
    QTRY_VERIFY(controls::compareResults(m_window)->isVisible());
    QTRY_COMPARE(focusName(), QStringLiteral("FilesIdenticalOnBothListBox"));
    // Tab reaches Close and the verdicts, and leaves the verdicts again.
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("CloseButton"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("CompareStringGrid"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Folder1Edit"));
    // Enter in a field stays the field's: it moves to the other field.
    press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("Folder2Edit"));
    QVERIFY(controls::compareResults(m_window)->isVisible());
    // Esc leaves the results; Enter elsewhere presses Close, the default button.
    tabTo("FilesOnFolder1ListBox");
    press(Qt::Key_Escape);
    QVERIFY(controls::compareResults(m_window)->isVisible());
    press(Qt::Key_Return);
    QVERIFY(!controls::compareResults(m_window)->isVisible());
}

// Alt and a letter open each menu, and a letter chooses each entry in it:
// no entry lacks one, and no two entries of a menu share one.  The
// histories' numbered entries are reached by the arrow keys.
void TestKeyboard::everyMenuEntryHasAKey()
{
    // A chosen list gives the file commands their captions as the menus open.
    const QRect first = list(0)->visualRect(list(0)->model()->index(0, 0));
    QTest::mouseClick(list(0)->viewport(), Qt::LeftButton, {}, first.center());
    for (QMenu* menu : {controls::actionMenu(m_window), controls::popupMenu(m_window)}) {
        menu->popup(m_window->mapToGlobal(QPoint(20, 20)));
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
    }
    QStringList faults;
    std::function<void(const QString&, const QList<QAction*>&)> walk =
        [&](const QString& where, const QList<QAction*>& actions) {
            QSet<QChar> keys;
            for (QAction* a : actions) {
                if (a->isSeparator() || !a->isVisible() || a->property("historyText").isValid())
                    continue;
                const QString text = a->text();
                const QString path = where + QStringLiteral(" > ") + text;
                const qsizetype amp = text.indexOf(QLatin1Char('&'));
                if (amp < 0 || amp + 1 >= text.size())
                    faults << path + QStringLiteral(": no key");
                else if (keys.contains(text.at(amp + 1).toLower()))
                    faults << path + QStringLiteral(": key shared");
                else
                    keys.insert(text.at(amp + 1).toLower());
                if (a->menu())
                    walk(path, a->menu()->actions());
            }
        };
    walk(QStringLiteral("menu bar"), m_window->menuBar()->actions());
    walk(QStringLiteral("popup"), controls::popupMenu(m_window)->actions());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"

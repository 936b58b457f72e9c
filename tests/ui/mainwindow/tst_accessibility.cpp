// What a screen reader finds in the window: the status bar's hint, summary
// and free-space values by their text, the file commands' entries named even
// without a caption, the progress window as a dialog with a named bar, and
// the two-folder view's headings naming their folder, and what a screen
// reader's actions do: a menu press that returns before its command raises a
// box, the Reverse Functions toggle, a selection in a detail view.
#include "common/WindowFixture.h"

#include <fileops/FileCommands.h>
#include <ui/details/DetailListView.h>
#include <ui/details/DetailModels.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QStatusTipEvent>
#include <QToolButton>

using namespace fixture;

namespace
{

// Gives the accessible name a screen reader would read. An object without an interface yields a
// marker text instead of a null dereference, so a comparison fails with a readable reason and
// can't be confused with an empty name.
QString nameOf(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("(no interface)");
}

} // namespace

// Qt Test calls init and cleanup around every test function, and around each data row of a
// function with a _data partner, so each starts with fresh folders and a fresh window and may
// change both freely.
class TestAccessibility : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void statusBarReadsItsText();
    void entriesNamedBeforeAListIsChosen();
    void selectActionChoosesTheList();
    void progressWindowIsADialog();
    void bothViewHeadingsNameTheirFolder_data();
    void bothViewHeadingsNameTheirFolder();
    void headingsInTheWindow();
    void menuPressReturnsBeforeItsBox_data();
    void menuPressReturnsBeforeItsBox();
    void pressInAMenuThatDeletesItself();
    void reverseToggleThroughItsAction();
    void detailViewSelectionByTool();

private:
    // Holds both compared folders. Destroying it removes them from disk, so it has to outlive the
    // window that works on them.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Null whenever no window is running, which is how cleanup knows if there is one to stop.
    MainWindow* m_window = nullptr;
};

// Makes the six files whose sizes the tests count on. The o files exist only in folder 1 and add
// up to 1500 + 2500 = 4,000 bytes. The i1 pair has equal dates but sizes 19 and 20, so it lands in
// the identical list while its size still tells which folder a copy came from.
void TestAccessibility::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check returns from init at once, leaving m_window null for cleanup.
    QVERIFY(m_dir->isValid());
    makeFiles(m_dir->path(), {{"one/o1.txt", 1500, "2001-01-01 00:00:00"},
                              {"one/o2.txt", 2500, "2001-01-01 00:00:00"},
                              {"one/n1.txt", 11, "2003-01-01 00:00:00"},
                              {"two/n1.txt", 12, "2001-01-01 00:00:00"},
                              {"one/i1.txt", 19, "2002-01-01 00:00:00"},
                              {"two/i1.txt", 20, "2002-01-01 00:00:00"}});
    // The stored histories hold paths as bytes in the file system's encoding, so the folder name
    // is encoded before the patterns are appended. They are stored before the window starts, so
    // that it comes up on these two folders.
    const QByteArray root = QFile::encodeName(m_dir->path());
    storeHistories({root + "/one/*.*"}, {root + "/two/*.*"});
    m_window = startWindows(m_dir->path());
}

// Undoes init in reverse order: the window is stopped first, and only then are the folders it
// shows removed.
void TestAccessibility::cleanup()
{
    if (m_window)
        stopWindows();
    // Cleared so that, if the next init fails before it starts a window, cleanup doesn't try to
    // stop this one a second time.
    m_window = nullptr;
    m_dir.reset();
}

void TestAccessibility::statusBarReadsItsText()
{
    // The free space of both folders, as shown.
    for (const char* name : {"Folder1FreeSpaceLabel", "Folder2FreeSpaceLabel"}) {
        auto* label = child<QLabel>(m_window, name);
        QVERIFY(!label->text().isEmpty());
        QCOMPARE(nameOf(label), label->text());
        // The name is exactly the figure on screen, so whatever else there is to say about it must
        // come from the description.
        QVERIFY(!label->accessibleDescription().isEmpty());
    }

    // The selection summary.
    auto* list = child<CategoryListView>(m_window, kLists[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    // Shift extends the selection from row 0 to row 1, giving both o files and their 4,000 bytes.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      list->visualRect(list->model()->index(1, 0)).center());
    QCOMPARE(m_window->selectionSummaryText(), QStringLiteral("2 selected  (4,000 bytes)"));
    QCOMPARE(nameOf(controls::selectionPanel(m_window)), m_window->selectionSummaryText());

    // The hint of the control under the pointer.
    QStatusTipEvent tip(QStringLiteral("Select folder 1"));
    // sendEvent delivers before it returns, so the hint can be read on the next line with no
    // waiting, and the event may live on the stack.
    QCoreApplication::sendEvent(m_window, &tip);
    QCOMPARE(controls::hintPanel(m_window)->text(), QStringLiteral("Select folder 1"));
    QCOMPARE(nameOf(controls::hintPanel(m_window)), QStringLiteral("Select folder 1"));
}

// Follows the entries through both states, generic names before a list is clicked and
// folder-specific ones after, and then presses one. The order matters: the first click on a list
// ends the generic state.
void TestAccessibility::entriesNamedBeforeAListIsChosen()
{
    // Before any list is chosen the entries say what they act on.
    controls::actionMenu(m_window)->popup(m_window->mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(controls::actionMenu(m_window)->isVisible());
    QCOMPARE(controls::menuCopyAction(m_window)->text(), QStringLiteral("&Copy Selected Files"));
    QAccessibleInterface* menu =
        QAccessible::queryAccessibleInterface(controls::actionMenu(m_window));
    QVERIFY(menu);
    QStringList names;
    // Keeps only visible entries with the menu item role, so separators and hidden entries don't
    // disturb the expected list.
    for (int i = 0; i < menu->childCount(); ++i)
        if (menu->child(i)->role() == QAccessible::MenuItem && !menu->child(i)->state().invisible)
            names << menu->child(i)->text(QAccessible::Name);
    QCOMPARE(names, (QStringList{"Copy Selected Files", "Move Selected Files",
                                 "Move Selected Files to Trash"}));
    // Checks that the tree can be walked both ways, from menu to entry and back, and that the
    // entry has a place on screen. This is done before the menu is hidden, while its entries are
    // laid out.
    QCOMPARE(menu->child(0)->object(), controls::menuCopyAction(m_window));
    QCOMPARE(menu->child(0)->parent()->object(), controls::actionMenu(m_window));
    QVERIFY(menu->child(0)->rect().isValid());
    controls::actionMenu(m_window)->hide();
    // The popup menu was never opened here, so its entry must have a name without being shown
    // first.
    QCOMPARE(nameOf(controls::popupDeleteAction(m_window)),
             QStringLiteral("Move Selected Files to Trash"));

    // Once a list is chosen they read their caption, without the mnemonic.
    auto* list = child<CategoryListView>(m_window, kLists[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    // Opened again after the click because the captions are refreshed when the menu opens. List 0
    // belongs to folder 1, so its copy entry now names folder 2 as the target.
    controls::actionMenu(m_window)->popup(m_window->mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(controls::actionMenu(m_window)->isVisible());
    QCOMPARE(controls::menuCopyAction(m_window)->text(), QStringLiteral("&Copy to Folder 2"));
    QCOMPARE(nameOf(controls::menuCopyAction(m_window)), QStringLiteral("Copy to Folder 2"));
    QCOMPARE(nameOf(controls::menuDeleteAction(m_window)),
             QStringLiteral("Move to Trash from Folder 1"));
    // A press through the interface runs the command as a click does.
    QAccessibleActionInterface* press =
        QAccessible::queryAccessibleInterface(controls::menuCopyAction(m_window))
            ->actionInterface();
    QVERIFY(press);
    QCOMPARE(press->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    controls::actionMenu(m_window)->hide();
    // The menu is already hidden, so the press must work on a closed menu too. The result is
    // waited for since a press may return before its command has run; o1.txt was missing from
    // folder 2 at the start, so its appearance proves the copy.
    press->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(QFileInfo::exists(m_dir->path() + QStringLiteral("/two/o1.txt")));
}

void TestAccessibility::selectActionChoosesTheList()
{
    // Another list is the active one and has a selection.
    auto* identical = child<CategoryListView>(m_window, kLists[4]);
    QTest::mouseClick(identical->viewport(), Qt::LeftButton, {},
                      identical->visualRect(identical->model()->index(0, 0)).center());
    // Confirms the starting point; without it the later switch to the first list would prove
    // nothing.
    QCOMPARE(m_window->selectionSource(), kSources[4]);

    // A screen reader selects two entries of the first list through their
    // toggle action, with no mouse or key event.
    auto* list = child<CategoryListView>(m_window, kLists[0]);
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    QVERIFY(view && view->tableInterface());
    // Each toggle must add its row to the selection. If the second replaced the first, one row
    // would be left instead of two.
    for (int row : {0, 1}) {
        QAccessibleInterface* cell = view->tableInterface()->cellAt(row, 0);
        QVERIFY(cell && cell->actionInterface());
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    }
    QCOMPARE(list->selectionModel()->selectedRows().size(), 2);
    // The selection change alone must make this list the source, clear the other list and move the
    // active colour, as no click or focus change took place.
    QCOMPARE(m_window->selectionSource(), kSources[0]);
    QVERIFY(!identical->selectionModel()->hasSelection());
    QCOMPARE(m_window->selectionSummaryText(), QStringLiteral("2 selected  (4,000 bytes)"));
    QCOMPARE(child<CaptionPanel>(m_window, kPanels[0])->color(), CaptionPanel::active());
    QCOMPARE(child<CaptionPanel>(m_window, kPanels[4])->color(), CaptionPanel::buttonFace());

    // The command acts on the list that reads as selected.
    controls::menuCopyAction(m_window)->trigger();
    QTRY_VERIFY(QFileInfo::exists(m_dir->path() + QStringLiteral("/two/o1.txt")));
    QVERIFY(QFileInfo::exists(m_dir->path() + QStringLiteral("/two/o2.txt")));
    // Had the command still acted on the identical list, i1.txt would have been copied over and
    // folder 2's file would be 19 bytes. The sizes 19 and 20 show that neither side was touched.
    QCOMPARE(QFileInfo(m_dir->path() + QStringLiteral("/one/i1.txt")).size(), 19);
    QCOMPARE(QFileInfo(m_dir->path() + QStringLiteral("/two/i1.txt")).size(), 20);
}

// No command is started here, so the form and its bar must already have their role and name while
// no operation is running.
void TestAccessibility::progressWindowIsADialog()
{
    QWidget* status = m_window->findChild<QWidget*>(QStringLiteral("StatusForm"));
    QVERIFY(status);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(status);
    QCOMPARE(iface->role(), QAccessible::Dialog);
    auto* bar = child<QProgressBar>(status, "ProgressBar1");
    QAccessibleInterface* barIface = QAccessible::queryAccessibleInterface(bar);
    QCOMPARE(barIface->role(), QAccessible::ProgressBar);
    QCOMPARE(barIface->text(QAccessible::Name), QStringLiteral("Progress"));
}

// Each row pairs a filename mode with the headings in column order: five columns for mode 1, seven
// for mode 0, which adds a long filename for each folder.
void TestAccessibility::bothViewHeadingsNameTheirFolder_data()
{
    QTest::addColumn<int>("filenameMode");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("long names") << 1
                                << QStringList{"Filename", "Folder 1 Size", "Folder 1 Modified",
                                               "Folder 2 Size", "Folder 2 Modified"};
    QTest::newRow("DOS names") << 0
                               << QStringList{"DOS Filename",           "Folder 1 Long Filename",
                                              "Folder 1 Size",          "Folder 1 Modified",
                                              "Folder 2 Long Filename", "Folder 2 Size",
                                              "Folder 2 Modified"};
}

// Asks the model class directly, without opening a view. The last check picks the Size column of
// the single-folder view by mode: index 1 when five names are expected, otherwise 2, since the
// long filename column comes before it.
void TestAccessibility::bothViewHeadingsNameTheirFolder()
{
    QFETCH(int, filenameMode);
    QFETCH(QStringList, names);
    QStringList got;
    for (int c = 0; c < names.size(); ++c)
        got << ui::DetailModel::accessibleColumnName(ui::DetailView::Both, filenameMode, c);
    QCOMPARE(got, names);
    // The single-folder view's headings stay as shown.
    QCOMPARE(ui::DetailModel::accessibleColumnName(ui::DetailView::Only, filenameMode,
                                                   names.size() == 5 ? 1 : 2),
             QStringLiteral("Size"));
}

void TestAccessibility::headingsInTheWindow()
{
    QTest::mouseClick(child<QToolButton>(m_window, "IdenticalButton"), Qt::LeftButton);
    QVERIFY(controls::bothDetailsPanel(m_window)->isVisible());
    QAccessibleInterface* table =
        QAccessible::queryAccessibleInterface(controls::bothDetailsView(m_window));
    QVERIFY(table);
    QStringList headings;
    // The table's children include data cells as well as headings, and a child may be null, so
    // each is tested and filtered by role. The order found must be the column order.
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface* cell = table->child(i);
        if (cell && cell->role() == QAccessible::ColumnHeader)
            headings << cell->text(QAccessible::Name);
    }
    QCOMPARE(headings, (QStringList{"Filename", "Folder 1 Size", "Folder 1 Modified",
                                    "Folder 2 Size", "Folder 2 Modified"}));
    // The strip above them reads its text, which names the two groups.
    QVERIFY(controls::columnGroupsLabel(m_window)->text().contains(QStringLiteral("Folder 2")));
    QCOMPARE(nameOf(controls::columnGroupsLabel(m_window)),
             controls::columnGroupsLabel(m_window)->text());

    // The headings reached from the keyboard read the one in focus.
    QHeaderView* header = controls::bothDetailsView(m_window)->horizontalHeader();
    // The view needs focus first, as Tab is expected to lead from it into its header. From there
    // the header reads as its focused section: column 0 at first, column 1 after Right, and column
    // 4 after End.
    controls::bothDetailsView(m_window)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(controls::bothDetailsView(m_window), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), header);
    QCOMPARE(QAccessible::queryAccessibleInterface(header)->role(), QAccessible::ColumnHeader);
    QCOMPARE(nameOf(header), QStringLiteral("Filename"));
    QTest::keyClick(header, Qt::Key_Right);
    QCOMPARE(nameOf(header), QStringLiteral("Folder 1 Size"));
    QTest::keyClick(header, Qt::Key_End);
    QCOMPARE(nameOf(header), QStringLiteral("Folder 2 Modified"));
}

// Both columns hold object names, the action's and that of the menu containing it. The first row
// needs no setup, because a fresh window has nothing selected and the copy command can only answer
// with a box.
void TestAccessibility::menuPressReturnsBeforeItsBox_data()
{
    // Entries whose command raises a box or a dialog at once.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("menu");
    QTest::newRow("file command, nothing selected") << "copyto2"
                                                    << "Action1";
    QTest::newRow("Select Folder 1") << "selectfolder1"
                                     << "Select1";
    QTest::newRow("Exclude...") << "Exclude1"
                                << "ComparisonOptions1";
    QTest::newRow("About") << "About1"
                           << "Help1";
}

// Proves that a press through the interface comes back before the command opens anything.
// Otherwise a screen reader's call would be stuck until the user closed the box.
void TestAccessibility::menuPressReturnsBeforeItsBox()
{
    QFETCH(QString, entry);
    QFETCH(QString, menu);
    auto* action = m_window->findChild<QAction*>(entry);
    auto* holder = m_window->findChild<QMenu*>(menu);
    QVERIFY(action && holder);
    bool pressing = false;
    int shown = 0;
    int shownWhilePressing = 0;
    // Counts boxes and dialogs alike, and separately those that appear while the press call is
    // still on the stack.
    auto seen = [&] {
        ++shown;
        shownWhilePressing += pressing ? 1 : 0;
    };
    ui::MessageService::instance().onShown = [&](const ui::ShownMessage&) { seen(); };
    // Answers a dialog as if it had been cancelled, so the test never waits for a user and the
    // command changes nothing.
    ui::MessageService::instance().dialogHandler = [&](QDialog*) {
        seen();
        return int(QDialog::Rejected);
    };

    holder->popup(m_window->mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(holder->isVisible());
    // The entry as a screen reader reaches it: through its menu.
    QAccessibleInterface* menuIface = QAccessible::queryAccessibleInterface(holder);
    QAccessibleInterface* iface = nullptr;
    // Matches by the underlying action rather than by name, since captions change with the
    // window's state.
    for (int i = 0; menuIface && i < menuIface->childCount(); ++i)
        if (menuIface->child(i)->object() == action)
            iface = menuIface->child(i);
    QVERIFY(iface && iface->actionInterface());
    pressing = true;
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    pressing = false;
    // The call came back at once; the menu closes and the command runs next.
    QCOMPARE(shown, 0);
    // The command runs once the event loop turns, which this macro does while it waits. The count
    // has to go from 0 to 1, with the menu closed by then.
    QTRY_COMPARE(shown, 1);
    QVERIFY(!holder->isVisible());
    QCOMPARE(shownWhilePressing, 0);
    ui::MessageService::instance().onShown = nullptr;
}

void TestAccessibility::pressInAMenuThatDeletesItself()
{
    // A field's own context menu goes away when it closes; its entry still runs.
    QLineEdit* field = controls::folder1Edit(m_window);
    // With an empty field the closing comparison would match two empty strings and prove nothing.
    QVERIFY(!field->text().isEmpty());
    // Clears any selection the field already had, so the one found at the end can only come from
    // the entry.
    field->deselect();
    // The menu deletes itself on close, so the guarded pointer is what shows that it is gone: it
    // turns null on deletion, where a plain pointer would dangle.
    QPointer<QMenu> menu = field->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(field->mapToGlobal(QPoint(5, 5)));
    QTRY_VERIFY(menu->isVisible());
    QAccessibleInterface* menuIface = QAccessible::queryAccessibleInterface(menu.data());
    QAccessibleInterface* selectAll = nullptr;
    // Compares only the start of the name, so anything following the caption, such as a shortcut,
    // doesn't matter.
    for (int i = 0; menuIface && i < menuIface->childCount(); ++i)
        if (menuIface->child(i)->text(QAccessible::Name).startsWith(QLatin1String("Select All")))
            selectAll = menuIface->child(i);
    QVERIFY(selectAll && selectAll->actionInterface());
    selectAll->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Waits for the deletion before looking at the field, so the entry is shown to have taken
    // effect even though its menu no longer exists.
    QTRY_VERIFY(menu.isNull());
    QCOMPARE(field->selectedText(), field->text());
}

void TestAccessibility::reverseToggleThroughItsAction()
{
    auto* toggle = child<QToolButton>(m_window, "ReverseSpeedButton");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(toggle);
    QVERIFY(iface && iface->actionInterface());
    QVERIFY(iface->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
    // The window starts unreversed, so the first toggle must switch on and the second back off.
    // The button's state, the window's state and the spoken name have to agree after both.
    for (bool reversed : {true, false}) {
        iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(iface->state().checked, reversed);
        QCOMPARE(m_window->reversed(), reversed);
        QCOMPARE(nameOf(toggle), reversed ? QStringLiteral("Functions Reversed")
                                          : QStringLiteral("Reverse Functions"));
    }
}

void TestAccessibility::detailViewSelectionByTool()
{
    // A list had a selection before the view opened.
    auto* identical = child<CategoryListView>(m_window, kLists[4]);
    QTest::mouseClick(identical->viewport(), Qt::LeftButton, {},
                      identical->visualRect(identical->model()->index(0, 0)).center());
    // Only folder 1's file of the pair is counted: 19 bytes, not 20 or 39.
    QCOMPARE(m_window->selectionSummaryText(), QStringLiteral("1 selected  (19 bytes)"));
    QTest::mouseClick(child<QAbstractButton>(m_window, kButtons[0]), Qt::LeftButton);
    QVERIFY(controls::onlyDetailsPanel(m_window)->isVisible());

    // A screen reader selects both rows of the view, with no mouse or key.
    QAccessibleInterface* table =
        QAccessible::queryAccessibleInterface(controls::onlyDetailsView(m_window));
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->tableInterface()->rowCount(), 2);
    // Selecting the second row must keep the first, so the summary reaches 4,000 bytes instead of
    // stopping at 2,500.
    for (int row : {0, 1})
        QVERIFY(table->tableInterface()->selectRow(row));
    QCOMPARE(m_window->selectionSummaryText(), QStringLiteral("2 selected  (4,000 bytes)"));
    QCOMPARE(nameOf(controls::selectionPanel(m_window)), m_window->selectionSummaryText());
    // The source must now be the detail view and no longer the list selected earlier, since
    // commands act on whatever this names.
    const fileops::SelectionSourceInfo* source =
        fileops::selectionSourceInfo(m_window->selectionSource());
    QVERIFY(source && source->detail);

    // The arrow keys still only move the selection, as before.
    controls::onlyDetailsView(m_window)->setFocus(Qt::OtherFocusReason);
    controls::onlyDetailsView(m_window)->setCurrentIndex(
        controls::onlyDetailsView(m_window)->model()->index(0, 0));
    QCOMPARE(m_window->selectionSummaryText(), QStringLiteral("1 selected  (1,500 bytes)"));
    // Down moves the selection to o2.txt, which has 2,500 bytes, yet the summary must stay at the
    // 1,500 of o1.txt. A change that makes the view report every selection change would break
    // this.
    QTest::keyClick(controls::onlyDetailsView(m_window), Qt::Key_Down);
    QCOMPARE(controls::onlyDetailsView(m_window)->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(m_window->selectionSummaryText(), QStringLiteral("1 selected  (1,500 bytes)"));
}

// Supplies main with a QApplication, which the widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"

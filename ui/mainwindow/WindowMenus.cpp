/*
 * Builds the main window's menu bar and the right-click menu of the file lists, and passes the
 * entries chosen on as signals. The constructor makes the entries, captions the file commands and
 * then connects everything. The captions come from a table searched by selection source and
 * reverse state; the removal mode then picks one of three texts in the row found. That state is
 * fetched through a callback when a menu with file commands opens, so no copy is kept here that
 * could go stale. The remaining methods read or set check marks and enable or disable entries on
 * the owner's behalf.
 */
#include "WindowMenus.h"

#include <ui/common/ImageList.h>
#include <ui/common/MenuEntries.h>
#include <ui/options/StoredOptions.h>

#include <engine/Comparison.h>

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <array>
#include <utility>

namespace
{

// The menu is the action's parent and so owns it; callers keep the pointer without deleting it. An
// empty hint leaves the status tip and tooltip unset, and a negative image number leaves the entry
// without an image. Image 0 is a real image, which is why -1 stands for none.
QAction* addEntry(QMenu* menu, const char* name, const QString& caption, const QString& hint,
                  int image)
{
    auto* a = new QAction(caption, menu);
    a->setObjectName(QLatin1String(name));
    if (!hint.isEmpty()) {
        a->setStatusTip(hint);
        a->setToolTip(hint);
    }
    if (image >= 0)
        images::setImage(a, image);
    menu->addAction(a);
    return a;
}

// The parent given here only owns the menu. It does not show it: the caller still has to call
// addMenu on the bar or the parent menu, and the place of that call decides the position. The
// entry that opens the menu gets a name of its own, so "Select1" yields "Select1Entry" and the two
// can be looked up separately.
QMenu* addMenu(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* m = new QMenu(caption, parent);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Entry"));
    if (!hint.isEmpty())
        m->menuAction()->setStatusTip(hint);
    // addEntry gives entries a tooltip as well as a status tip. With tooltips off in the menu, the
    // hint is shown through the status tip alone.
    m->setToolTipsVisible(false);
    return m;
}

// The captions and images of the three file commands for one selection
// source and reverse state; each entry by DeleteMode (recycle, delete, wipe).
struct CommandText {
    std::array<const char*, 3> caption;
    std::array<int, 3> image;
};
// One row of the caption table. It applies when the selection source equals either number in
// sources and the reverse state fits, where -1 fits both states. compareVisible says whether
// Compare is offered for that selection.
struct CommandLabels {
    std::array<int, 2> sources;
    int reversed; // -1 either, 0 off, 1 on
    CommandText copy, move, del;
    bool compareVisible;
};

// For commands whose wording does not depend on the removal mode: the text and image are repeated
// three times, so that relabel can index copy, move and removal alike.
constexpr CommandText same(const char* text, int image)
{
    return {{text, text, text}, {image, image, image}};
}

// The removal entry's caption by DeleteMode; each caption's accelerator
// letter differs from those of the other entries it is shown with.
constexpr CommandText removal(const char* trash, const char* del, const char* wipe)
{
    // The images follow the same order as the captions: 4 for trash, 7 for delete, 0 for wipe.
    // They are the images the Delete Options entries use for the same modes, so a change here
    // belongs there too.
    return {{trash, del, wipe}, {4, 7, 0}};
}

// Searched from the top, and the first fitting row wins. Sources whose wording depends on the
// reverse toggle need two rows, one with 0 and one with 1. For example, source 121 finds "Copy
// Newer to Folder 2" with the toggle off and "Copy OLDER to Folder 1" with it on. A source with a
// single number, such as 0, simply repeats it.
const CommandLabels kCommandLabels[] = {
    // No list chosen yet: the commands say what they act on, and answer
    // "No files selected".
    {{0, 0},
     -1,
     same("&Copy Selected Files", 8),
     same("&Move Selected Files", 6),
     removal("Move Selected Files to &Trash", "&Delete Selected Files", "&Wipe Selected Files"),
     false},
    {{12, 112},
     -1,
     same("&Copy to Folder 2", 8),
     same("&Move to Folder 2", 6),
     removal("Move to &Trash from Folder 1", "&Delete from Folder 1", "&Wipe from Folder 1"),
     false},
    {{21, 221},
     -1,
     same("&Copy to Folder 1", 8),
     same("&Move to Folder 1", 6),
     removal("Move to &Trash from Folder 2", "&Delete from Folder 2", "&Wipe from Folder 2"),
     false},
    {{121, 1121},
     0,
     same("&Copy Newer to Folder 2", 8),
     same("&Move Newer to Folder 2", 6),
     removal("Move Older to &Trash from Folder 2", "&Delete Older from Folder 2",
             "&Wipe Older from Folder 2"),
     true},
    {{121, 1121},
     1,
     same("&Copy OLDER to Folder 1", 0),
     same("&Move OLDER to Folder 1", 0),
     {{"Move NEWER to &Trash from Folder 1", "&Delete NEWER from Folder 1",
       "&Wipe NEWER from Folder 1"},
      {0, 0, 0}},
     true},
    {{212, 2212},
     0,
     same("&Copy Newer to Folder 1", 8),
     same("&Move Newer to Folder 1", 6),
     removal("Move Older to &Trash from Folder 1", "&Delete Older from Folder 1",
             "&Wipe Older from Folder 1"),
     true},
    {{212, 2212},
     1,
     same("&Copy OLDER to Folder 2", 0),
     same("&Move OLDER to Folder 2", 0),
     {{"Move NEWER to &Trash from Folder 2", "&Delete NEWER from Folder 2",
       "&Wipe NEWER from Folder 2"},
      {0, 0, 0}},
     true},
    // Identical files: copy and move remove from one folder, delete from
    // both; the folder is the accelerator.
    {{31, 32},
     -1,
     removal("Move to Trash from Folder &1", "Delete from Folder &1", "Wipe from Folder &1"),
     removal("Move to Trash from Folder &2", "Delete from Folder &2", "Wipe from Folder &2"),
     removal("Move to Trash from &Both", "Delete from &Both", "Wipe from &Both"),
     true},
};

// Returns a pointer into the static table, so it stays valid for the life of the program. A source
// that no row lists gives null, which the caller has to test.
const CommandLabels* labelsFor(int source, bool reversed)
{
    for (const CommandLabels& l : kCommandLabels) {
        if (source != l.sources[0] && source != l.sources[1])
            continue;
        if (l.reversed == -1 || l.reversed == (reversed ? 1 : 0))
            return &l;
    }
    return nullptr;
}

} // namespace

// The callback is called before the constructor returns, by the two relabel calls below, so
// whatever it reads in the owner must already be set up at that point.
WindowMenus::WindowMenus(QMainWindow* window, std::function<CommandContext()> context)
    : m_context(std::move(context))
{
    ui::presentMenuEntries();
    auto* mainMenu = new QMenuBar(window);
    mainMenu->setObjectName(QStringLiteral("MainMenu1"));
    window->setMenuBar(mainMenu);

    QMenu* selectMenu = addMenu(mainMenu, "Select1", QStringLiteral("&Select"),
                                QStringLiteral("Select Folder Items"));
    m_selectFolder[0] = addEntry(selectMenu, "selectfolder1", QStringLiteral("Select Folder &1"),
                                 QStringLiteral("Select Folder 1 for Comparison"), 1);
    m_selectFolder[1] = addEntry(selectMenu, "selectfolder2", QStringLiteral("Select Folder &2"),
                                 QStringLiteral("Select Folder 2 for Comparison"), 2);
    // Between the folder choices and the histories' group.
    selectMenu->addSeparator()->setObjectName(QStringLiteral("N2"));
    // The two history submenus are put in just ahead of this entry.
    m_clearHistory =
        addEntry(selectMenu, "ClearHistory1", QStringLiteral("&Clear History"), QString(), -1);
    // After the history group's anchor, so the submenus keep their places.
    m_refresh = addEntry(selectMenu, "Refresh1", QStringLiteral("&Refresh"),
                         QStringLiteral("Compare both folders again"), -1);
    // Both keys trigger the same action. Disabling the action in setHeld therefore switches off F5
    // and Ctrl+R together with the menu entry.
    m_refresh->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)});
    m_forgetMatchedFiles = addEntry(
        selectMenu, "ForgetMatchedFiles1", QStringLiteral("&Forget Matched Files"),
        QStringLiteral("Forget which files matched when these folders were last compared"), -1);
    // Before Exit.
    selectMenu->addSeparator()->setObjectName(QStringLiteral("N3"));

    QAction* exit =
        addEntry(selectMenu, "Exit1", QStringLiteral("E&xit"), QStringLiteral("Quit Zelvaran"), 3);
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mainMenu->addMenu(selectMenu);

    QMenu* actionMenu = addMenu(mainMenu, "Action1", QStringLiteral("&Action"),
                                QStringLiteral("Copy, Move, Delete, Compare Files"));
    // The three file commands start without a caption because relabel supplies it. The image
    // numbers given here are likewise replaced by those of the row that relabel finds.
    m_menuEntries.copy = addEntry(actionMenu, "copyto2", QString(),
                                  QStringLiteral("Copy files from one folder to the other"), 8);
    m_menuEntries.move = addEntry(actionMenu, "moveto2", QString(),
                                  QStringLiteral("Move Files from one folder to the other"), 6);
    m_menuEntries.remove =
        addEntry(actionMenu, "deletefrom2", QString(), QStringLiteral("Delete files"), 7);
    m_menuEntries.compare = addEntry(actionMenu, "Compare2", QStringLiteral("Compare &Files"),
                                     QStringLiteral("Compare files on both folders"), 9);
    // Hidden until relabel finds a row with compareVisible set, which the rows for files found in
    // both folders have.
    m_menuEntries.compare->setVisible(false);
    mainMenu->addMenu(actionMenu);

    QMenu* configMenu = addMenu(mainMenu, "Config1", QStringLiteral("&Config"),
                                QStringLiteral("Configure the delete / filename functions"));
    QMenu* deleteOptions = addMenu(configMenu, "DeleteOptions1", QStringLiteral("&Delete Options"),
                                   QStringLiteral("Configure the delete file function"));
    m_trashMode = addEntry(deleteOptions, "Recycle1", QStringLiteral("Move to &Trash"),
                           QStringLiteral("Move files to the Trash on delete"), 4);
    m_deleteMode = addEntry(deleteOptions, "Delete1", QStringLiteral("&Delete"),
                            QStringLiteral("Remove files from the folder on delete"), 7);
    m_wipeMode =
        addEntry(deleteOptions, "Wipe1", QStringLiteral("&Wipe"),
                 QStringLiteral("Wipe files so that they are not recoverable on delete"), 0);
    // A QActionGroup is exclusive by default, so checking one entry unchecks the others.
    // removesToTrash and removesByDeleting rely on this: at most one of them is true, and neither
    // is true when wipe is chosen.
    auto* deleteGroup = new QActionGroup(window);
    deleteGroup->setObjectName(QStringLiteral("DeleteOptionsGroup"));
    for (QAction* a : {m_trashMode, m_deleteMode, m_wipeMode}) {
        a->setCheckable(true);
        deleteGroup->addAction(a);
    }
    // Gives the group a checked entry from the start. Without it no mode would be checked, and the
    // two query methods would both answer false, which reads as wipe.
    m_trashMode->setChecked(true);
    configMenu->addMenu(deleteOptions);

    m_filenameOptions = addMenu(configMenu, "FilenameOptions1", QStringLiteral("&Filename Options"),
                                QStringLiteral("Configure the filename option"));
    m_longNames =
        addEntry(m_filenameOptions, "WindowsLongFilenames1", QStringLiteral("&Long Filenames"),
                 QStringLiteral("Compare folders based on Long Filenames"), -1);
    m_shortNames = addEntry(
        m_filenameOptions, "DOSShort83Filenames1", QStringLiteral("&DOS Short (8.3) Filenames"),
        QStringLiteral("Compare folders based on DOS Short (8.3) Filenames"), -1);
    auto* nameGroup = new QActionGroup(window);
    nameGroup->setObjectName(QStringLiteral("FilenameOptionsGroup"));
    for (QAction* a : {m_longNames, m_shortNames}) {
        a->setCheckable(true);
        nameGroup->addAction(a);
    }
    m_longNames->setChecked(true);
    configMenu->addMenu(m_filenameOptions);
    // The options kept between runs, in the settings file of the histories.
    m_storedOptions = new ui::StoredOptions(configMenu, QStringLiteral("Zelvaran History"), window);
    mainMenu->addMenu(configMenu);

    QMenu* helpMenu =
        addMenu(mainMenu, "Help1", QStringLiteral("&Help"), QStringLiteral("Help Items"));
    QAction* manual = addEntry(helpMenu, "Manual1", QStringLiteral("&Manual"),
                               QStringLiteral("Read the user's manual, zelvaran(1)"), -1);
    manual->setShortcut(QKeySequence::HelpContents);
    QAction* about = addEntry(helpMenu, "About1", QStringLiteral("&About"), QString(), 5);
    mainMenu->addMenu(helpMenu);

    // The file popup of the lists and the detail views.
    m_popup = new QMenu(window);
    // This menu belongs to the window but is not added to the bar; it appears when popup is
    // called.
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_popupEntries.copy = addEntry(m_popup, "Copyto1", QString(), QString(), 8);
    m_popupEntries.move = addEntry(m_popup, "Moveto1", QString(), QString(), 6);
    m_popupEntries.remove = addEntry(m_popup, "Deletefrom1", QString(), QString(), 7);
    m_popupEntries.compare =
        addEntry(m_popup, "compare1", QStringLiteral("Compare &Files"), QString(), 9);
    m_popupEntries.compare->setVisible(false);
    // Captioned from the start: none chosen yet.
    relabel(m_menuEntries);
    relabel(m_popupEntries);

    // The side is computed while connecting and stored by value in the lambda, so the two entries
    // keep their own side after the loop variable is gone.
    for (int s = 0; s < 2; ++s)
        connect(m_selectFolder[s], &QAction::triggered, this,
                [this, side = s == 0 ? engine::Side::One : engine::Side::Two] {
                    Q_EMIT selectFolderChosen(side);
                });
    connect(m_clearHistory, &QAction::triggered, this, &WindowMenus::clearHistoryChosen);
    connect(m_refresh, &QAction::triggered, this, &WindowMenus::refreshChosen);
    connect(m_forgetMatchedFiles, &QAction::triggered, this,
            &WindowMenus::forgetMatchedFilesChosen);
    connect(exit, &QAction::triggered, this, &WindowMenus::exitChosen);
    connect(about, &QAction::triggered, this, &WindowMenus::aboutChosen);
    connect(manual, &QAction::triggered, this, &WindowMenus::manualChosen);
    // The Action menu is left out of this list because its opening has to refresh the captions
    // instead, as the connections below do.
    for (QMenu* m : {selectMenu, configMenu, helpMenu})
        connect(m, &QMenu::aboutToShow, this, &WindowMenus::otherMenuOpening);
    connect(actionMenu, &QMenu::aboutToShow, this, [this] { relabel(m_menuEntries); });
    connect(m_popup, &QMenu::aboutToShow, this, [this] { relabel(m_popupEntries); });
    // Pairs the radio entries with the engine's constants, so that one lambda per row can send the
    // number. The signal used is triggered, which setChecked does not emit; showDeleteMode and
    // showFilenameMode can thus move the check mark without sending a choice back to the owner.
    const struct {
        QAction* action;
        int mode;
    } deleteModes[] = {{m_trashMode, engine::Recycle},
                       {m_deleteMode, engine::Delete},
                       {m_wipeMode, engine::Wipe}},
      filenameModes[] = {{m_longNames, engine::LongNames}, {m_shortNames, engine::DosNames}};
    for (const auto& m : deleteModes)
        connect(m.action, &QAction::triggered, this,
                [this, mode = m.mode] { Q_EMIT deleteModeChosen(mode); });
    for (const auto& m : filenameModes)
        connect(m.action, &QAction::triggered, this,
                [this, mode = m.mode] { Q_EMIT filenameModeChosen(mode); });
    // Both sets of entries lead to the same four signals, so a receiver cannot tell, and need not
    // know, which menu a command came from.
    for (const CommandEntries* e : {&m_menuEntries, &m_popupEntries}) {
        connect(e->copy, &QAction::triggered, this, &WindowMenus::copyChosen);
        connect(e->move, &QAction::triggered, this, &WindowMenus::moveChosen);
        connect(e->remove, &QAction::triggered, this, &WindowMenus::removeChosen);
        connect(e->compare, &QAction::triggered, this, &WindowMenus::compareChosen);
    }
}

// Brings one set of entries in line with the current selection. When the source has no row in the
// table, the entries keep the captions, images and Compare visibility they had.
void WindowMenus::relabel(const CommandEntries& e)
{
    const CommandContext c = m_context();
    const CommandLabels* l = labelsFor(c.selectionSource, c.reversed);
    if (!l)
        return;
    // DeleteMode 1 to 3; before the first pass it is 0 and reads as recycle.
    const int mode = qBound(1, c.deleteMode, 3) - 1;
    // The mode is now an index from 0 to 2. A deleteMode of 0 or 1 gives index 0, 2 gives 1, and 3
    // or more gives 2, so the array access stays in range.
    auto apply = [mode](QAction* a, const CommandText& t) {
        a->setText(QLatin1String(t.caption[static_cast<std::size_t>(mode)]));
        images::setImage(a, t.image[static_cast<std::size_t>(mode)]);
    };
    apply(e.copy, l->copy);
    apply(e.move, l->move);
    apply(e.remove, l->del);
    e.compare->setVisible(l->compareVisible);
}

// QMenu::popup returns at once instead of waiting for a choice; the choice arrives later through
// the signals connected in the constructor.
void WindowMenus::popup(QPoint at)
{
    relabel(m_popupEntries);
    m_popup->popup(at);
}

bool WindowMenus::removesToTrash() const
{
    return m_trashMode->isChecked();
}

bool WindowMenus::removesByDeleting() const
{
    return m_deleteMode->isChecked();
}

// Modes other than Recycle and Delete check the wipe entry. The caller should pass a mode that has
// been settled, not the 0 that stands before the first pass.
void WindowMenus::showDeleteMode(int mode)
{
    QAction* chosen = mode == engine::Recycle  ? m_trashMode
                      : mode == engine::Delete ? m_deleteMode
                                               : m_wipeMode;
    chosen->setChecked(true);
}

void WindowMenus::showFilenameMode(int mode)
{
    (mode == engine::LongNames ? m_longNames : m_shortNames)->setChecked(true);
}

// The three flags steer separate groups: free the entries that change what is compared, scanShown
// the file commands in both menus, commandRunning Refresh. Refresh stays enabled during a scan.
// Each call sets all three groups anew, so the caller passes the whole state and not just what
// changed.
void WindowMenus::setHeld(bool free, bool scanShown, bool commandRunning)
{
    // The lists, their selection, the options of removal and the reverse
    // toggle stay usable: the walk follows the selection and reads the rest
    // when it needs them.
    for (QAction* a :
         {m_selectFolder[0], m_selectFolder[1], m_filenameOptions->menuAction(),
          m_storedOptions->comparisonMenu()->menuAction(),
          m_storedOptions->action(ui::StoredOption::IgnoreHourShift),
          m_storedOptions->action(ui::StoredOption::IncludeSubfolders),
          m_storedOptions->action(ui::StoredOption::RememberMatchedFiles),
          m_storedOptions->excludeAction(), m_forgetMatchedFiles, m_longNames, m_shortNames})
        a->setEnabled(free);
    // A scan rebuilds the lists: no command may take a selection meanwhile.
    // A command refuses a second one itself, and F5 waits for it.
    for (const CommandEntries* e : {&m_menuEntries, &m_popupEntries})
        for (QAction* a : {e->copy, e->move, e->remove, e->compare})
            a->setEnabled(!scanShown);
    m_refresh->setEnabled(!commandRunning);
}

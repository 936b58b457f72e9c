// The main window's menus: building them, relabelling the file commands from
// the selection source, and the options of the Config menu and the reverse
// toggle.

#include "MainWindow.h"

#include "CategoryListView.h"

#include <ui/common/Contrast.h>
#include <ui/common/ImageList.h>
#include <ui/common/MenuEntries.h>
#include <ui/options/StoredOptions.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <array>

namespace
{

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

QMenu* addMenu(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* m = new QMenu(caption, parent);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Entry"));
    if (!hint.isEmpty())
        m->menuAction()->setStatusTip(hint);
    m->setToolTipsVisible(false);
    return m;
}

// The captions and images of the three file commands for one selection
// source and reverse state; each entry by DeleteMode (recycle, delete, wipe).
struct CommandText {
    std::array<const char*, 3> caption;
    std::array<int, 3> image;
};
struct CommandLabels {
    std::array<int, 2> sources;
    int reversed; // -1 either, 0 off, 1 on
    CommandText copy, move, del;
    bool compareVisible;
};

constexpr CommandText same(const char* text, int image)
{
    return {{text, text, text}, {image, image, image}};
}

// The removal entry's caption by DeleteMode; each caption's accelerator
// letter differs from those of the other entries it is shown with.
constexpr CommandText removal(const char* trash, const char* del, const char* wipe)
{
    return {{trash, del, wipe}, {4, 7, 0}};
}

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

void MainWindow::buildMenus()
{
    ui::presentMenuEntries();
    mainMenu = new QMenuBar(this);
    mainMenu->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(mainMenu);

    selectMenu = addMenu(mainMenu, "Select1", QStringLiteral("&Select"),
                         QStringLiteral("Select Folder Items"));
    selectFolder1Action = addEntry(selectMenu, "selectfolder1", QStringLiteral("Select Folder &1"),
                                   QStringLiteral("Select Folder 1 for Comparison"), 1);
    selectFolder2Action = addEntry(selectMenu, "selectfolder2", QStringLiteral("Select Folder &2"),
                                   QStringLiteral("Select Folder 2 for Comparison"), 2);
    // Between the folder choices and the histories' group.
    selectMenu->addSeparator()->setObjectName(QStringLiteral("N2"));
    // The two history submenus are put in just ahead of this entry.
    clearHistoryAction =
        addEntry(selectMenu, "ClearHistory1", QStringLiteral("&Clear History"), QString(), -1);
    // After the history group's anchor, so the submenus keep their places.
    refreshAction = addEntry(selectMenu, "Refresh1", QStringLiteral("&Refresh"),
                             QStringLiteral("Compare both folders again"), -1);
    refreshAction->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)});
    forgetMatchedFilesAction = addEntry(
        selectMenu, "ForgetMatchedFiles1", QStringLiteral("&Forget Matched Files"),
        QStringLiteral("Forget which files matched when these folders were last compared"), -1);
    // Before Exit.
    selectMenu->addSeparator()->setObjectName(QStringLiteral("N3"));

    exitAction =
        addEntry(selectMenu, "Exit1", QStringLiteral("E&xit"), QStringLiteral("Quit Zelvaran"), 3);
    exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mainMenu->addMenu(selectMenu);

    actionMenu = addMenu(mainMenu, "Action1", QStringLiteral("&Action"),
                         QStringLiteral("Copy, Move, Delete, Compare Files"));
    menuCopyAction = addEntry(actionMenu, "copyto2", QString(),
                              QStringLiteral("Copy files from one folder to the other"), 8);
    menuMoveAction = addEntry(actionMenu, "moveto2", QString(),
                              QStringLiteral("Move Files from one folder to the other"), 6);
    menuDeleteAction =
        addEntry(actionMenu, "deletefrom2", QString(), QStringLiteral("Delete files"), 7);
    menuCompareAction = addEntry(actionMenu, "Compare2", QStringLiteral("Compare &Files"),
                                 QStringLiteral("Compare files on both folders"), 9);
    menuCompareAction->setVisible(false);
    mainMenu->addMenu(actionMenu);

    configMenu = addMenu(mainMenu, "Config1", QStringLiteral("&Config"),
                         QStringLiteral("Configure the delete / filename functions"));
    deleteOptionsMenu = addMenu(configMenu, "DeleteOptions1", QStringLiteral("&Delete Options"),
                                QStringLiteral("Configure the delete file function"));
    trashModeAction = addEntry(deleteOptionsMenu, "Recycle1", QStringLiteral("Move to &Trash"),
                               QStringLiteral("Move files to the Trash on delete"), 4);
    deleteModeAction = addEntry(deleteOptionsMenu, "Delete1", QStringLiteral("&Delete"),
                                QStringLiteral("Remove files from the folder on delete"), 7);
    wipeModeAction =
        addEntry(deleteOptionsMenu, "Wipe1", QStringLiteral("&Wipe"),
                 QStringLiteral("Wipe files so that they are not recoverable on delete"), 0);
    auto* deleteGroup = new QActionGroup(this);
    deleteGroup->setObjectName(QStringLiteral("DeleteOptionsGroup"));
    for (QAction* a : {trashModeAction, deleteModeAction, wipeModeAction}) {
        a->setCheckable(true);
        deleteGroup->addAction(a);
    }
    trashModeAction->setChecked(true);
    configMenu->addMenu(deleteOptionsMenu);

    filenameOptionsMenu =
        addMenu(configMenu, "FilenameOptions1", QStringLiteral("&Filename Options"),
                QStringLiteral("Configure the filename option"));
    longNamesAction =
        addEntry(filenameOptionsMenu, "WindowsLongFilenames1", QStringLiteral("&Long Filenames"),
                 QStringLiteral("Compare folders based on Long Filenames"), -1);
    shortNamesAction = addEntry(
        filenameOptionsMenu, "DOSShort83Filenames1", QStringLiteral("&DOS Short (8.3) Filenames"),
        QStringLiteral("Compare folders based on DOS Short (8.3) Filenames"), -1);
    auto* nameGroup = new QActionGroup(this);
    nameGroup->setObjectName(QStringLiteral("FilenameOptionsGroup"));
    for (QAction* a : {longNamesAction, shortNamesAction}) {
        a->setCheckable(true);
        nameGroup->addAction(a);
    }
    longNamesAction->setChecked(true);
    configMenu->addMenu(filenameOptionsMenu);
    // The options kept between runs, in the settings file of the histories.
    m_storedOptions = new ui::StoredOptions(configMenu, QStringLiteral("Zelvaran History"), this);
    mainMenu->addMenu(configMenu);

    helpMenu = addMenu(mainMenu, "Help1", QStringLiteral("&Help"), QStringLiteral("Help Items"));
    manualAction = addEntry(helpMenu, "Manual1", QStringLiteral("&Manual"),
                            QStringLiteral("Read the user's manual, zelvaran(1)"), -1);
    manualAction->setShortcut(QKeySequence::HelpContents);
    aboutAction = addEntry(helpMenu, "About1", QStringLiteral("&About"), QString(), 5);
    mainMenu->addMenu(helpMenu);

    // The file popup of the lists; the lists' right-click handling opens it.
    popupMenu = new QMenu(this);
    popupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    popupCopyAction = addEntry(popupMenu, "Copyto1", QString(), QString(), 8);
    popupMoveAction = addEntry(popupMenu, "Moveto1", QString(), QString(), 6);
    popupDeleteAction = addEntry(popupMenu, "Deletefrom1", QString(), QString(), 7);
    popupCompareAction =
        addEntry(popupMenu, "compare1", QStringLiteral("Compare &Files"), QString(), 9);
    popupCompareAction->setVisible(false);
    // Captioned from the start: none chosen yet.
    relabel(menuCopyAction, menuMoveAction, menuDeleteAction, menuCompareAction);
    relabel(popupCopyAction, popupMoveAction, popupDeleteAction, popupCompareAction);
}

void MainWindow::relabel(QAction* copy, QAction* move, QAction* del, QAction* compare)
{
    const CommandLabels* l = labelsFor(selectionSource, m_reversed);
    if (!l)
        return;
    // DeleteMode 1 to 3; before the first pass it is 0 and reads as recycle.
    const int mode = qBound(1, m_comparison.DeleteMode, 3) - 1;
    auto apply = [mode](QAction* a, const CommandText& t) {
        a->setText(QLatin1String(t.caption[static_cast<std::size_t>(mode)]));
        images::setImage(a, t.image[static_cast<std::size_t>(mode)]);
    };
    apply(copy, l->copy);
    apply(move, l->move);
    apply(del, l->del);
    compare->setVisible(l->compareVisible);
}

void MainWindow::relabelActionMenu()
{
    relabel(menuCopyAction, menuMoveAction, menuDeleteAction, menuCompareAction);
}

void MainWindow::relabelPopupMenu()
{
    relabel(popupCopyAction, popupMoveAction, popupDeleteAction, popupCompareAction);
}

void MainWindow::closeViewsAndClearLists()
{
    onlyDetailsPanel->hide();
    bothDetailsPanel->hide();
    for (CategoryRow& r : m_rows)
        clearListSelection(r);
    selectionPanel->clear();
}

void MainWindow::setDeleteMode(int mode)
{
    m_comparison.DeleteMode = mode;
    QAction* chosen = mode == engine::Recycle  ? trashModeAction
                      : mode == engine::Delete ? deleteModeAction
                                               : wipeModeAction;
    chosen->setChecked(true);
}

void MainWindow::setFilenameMode(int mode)
{
    if (held())
        return;
    m_comparison.FilenameMode = mode;
    (mode == engine::LongNames ? longNamesAction : shortNamesAction)->setChecked(true);
    runPass();
}

void MainWindow::storedOptionChanged(ui::StoredOption option)
{
    // The hour-shift rule changes which pairs are identical; the subfolder
    // option what is compared; the contents option which pairs are marked;
    // the memory of matched files marks the lists, or no longer does.
    const bool compares = option == ui::StoredOption::IgnoreHourShift ||
                          option == ui::StoredOption::IncludeSubfolders ||
                          option == ui::StoredOption::CompareContents ||
                          option == ui::StoredOption::RememberMatchedFiles;
    if (compares && !m_commandRunning)
        runPass();
}

void MainWindow::setReverseButtonLook(bool down)
{
    // The user's font, bold while down; the button is as wide as the
    // wider of its two captions needs, so it keeps its size when toggled.
    QFont f = font();
    f.setBold(down);
    reverseButton->setFont(f);
    QFont bold = f;
    bold.setBold(true);
    const QFontMetrics plainMetrics(font());
    const QFontMetrics boldMetrics(bold);
    const int width =
        std::max(plainMetrics.horizontalAdvance(QStringLiteral("Reverse Functions")),
                 boldMetrics.horizontalAdvance(QStringLiteral("Functions Reversed"))) +
        12;
    // Blue up, red down, each as dark or light as the button's face needs
    // for the caption to read.
    QPalette p = reverseButton->palette();
    const QColor face = QApplication::palette().color(QPalette::Button);
    p.setColor(QPalette::ButtonText,
               ui::readableHue(down ? QColor(255, 0, 0) : QColor(0, 0, 255), face));
    reverseButton->setPalette(p);
    reverseButton->setText(down ? QStringLiteral("Functions Reversed")
                                : QStringLiteral("Reverse Functions"));
    reverseButton->setFixedSize(width, boldMetrics.height() + 2);
}

void MainWindow::followReverseButton()
{
    const bool down = reverseButton->isChecked();
    if (down == m_reversed)
        return;
    m_reversed = down;
    setReverseButtonLook(down);
    // The marked caption panel moves between the highlight and red.
    const auto from = down ? CaptionPanel::Mark::Active : CaptionPanel::Mark::Reversed;
    const auto to = down ? CaptionPanel::Mark::Reversed : CaptionPanel::Mark::Active;
    for (CategoryRow& r : m_rows) {
        if (r.captionPanel->mark() == from) {
            r.captionPanel->setMark(to);
            break;
        }
    }
}

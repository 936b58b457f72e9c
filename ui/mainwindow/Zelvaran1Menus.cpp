// The main window's menus: building them, relabelling the file commands from
// the selection source, and the options of the Config menu and the reverse
// toggle.

#include "Zelvaran1.h"

#include "CategoryListView.h"

#include <ui/common/Contrast.h>
#include <ui/common/ImageList.h>
#include <ui/options/StoredOptions.h>
#include <ui/common/MenuEntries.h>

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

// The menu is the action's parent, so the action is destroyed with it. An empty hint sets neither
// tip, and a negative image number means no picture; 0 is a picture like the others, which is why
// the test below is not "greater than 0". No handler is connected here.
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
        ImageList1::setImage(a, image);
    menu->addAction(a);
    return a;
}

// The menu gets a parent but is not yet shown in it: the caller fills it and then passes it to the
// parent's own addMenu. The hint goes on the menu's action, because that action is the entry seen
// in the parent.
QMenu* addMenu(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* m = new QMenu(caption, parent);
    m->setObjectName(QLatin1String(name));
    // The menu and its entry are separate objects, so they get separate names: the menu "Select1"
    // has the entry "Select1Entry".
    m->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Entry"));
    if (!hint.isEmpty())
        m->menuAction()->setStatusTip(hint);
    m->setToolTipsVisible(false);
    return m;
}

// The captions and images of the three file commands for one selection
// source and reverse state; each entry by DeleteMode (recycle, delete, wipe).
struct CommandText {
    // Both arrays are indexed by DeleteMode minus 1, so their order must stay recycle, delete,
    // wipe.
    std::array<const char*, 3> caption;
    std::array<int, 3> image;
};
// One row of the table below. It applies when the selection source equals either number in sources
// and the reverse state fits.
struct CommandLabels {
    std::array<int, 2> sources;
    int reversed; // -1 either, 0 off, 1 on
    CommandText copy, move, del;
    // Copied by relabel to the visibility of the compare entry; false in the two rows whose files
    // are offered for copying to the other folder without a newer or older choice.
    bool compareVisible;
};

// For a command whose wording does not depend on the delete mode. Filling all three slots lets
// relabel index every command the same way.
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

// Returns a pointer into the static table, so the caller does not own it, or null when no row
// lists the source.
const CommandLabels* labelsFor(int source, bool reversed)
{
    for (const CommandLabels& l : kCommandLabels) {
        if (source != l.sources[0] && source != l.sources[1])
            continue;
        // A row with -1 is taken in either state. A row with the right source but the wrong state
        // is passed over, and the search goes on to its counterpart.
        if (l.reversed == -1 || l.reversed == (reversed ? 1 : 0))
            return &l;
    }
    return nullptr;
}

} // namespace

void TForm1::buildMenus()
{
    ui::presentMenuEntries();
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    Select1 = addMenu(MainMenu1, "Select1", QStringLiteral("&Select"),
                      QStringLiteral("Select Folder Items"));
    selectfolder1 = addEntry(Select1, "selectfolder1", QStringLiteral("Select Folder &1"),
                             QStringLiteral("Select Folder 1 for Comparison"), 1);
    selectfolder2 = addEntry(Select1, "selectfolder2", QStringLiteral("Select Folder &2"),
                             QStringLiteral("Select Folder 2 for Comparison"), 2);
    N2 = Select1->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    // The two history submenus are put in just ahead of this entry.
    ClearHistory1 =
        addEntry(Select1, "ClearHistory1", QStringLiteral("&Clear History"), QString(), -1);
    // After the history group's anchor, so the submenus keep their places.
    Refresh1 = addEntry(Select1, "Refresh1", QStringLiteral("&Refresh"),
                        QStringLiteral("Compare both folders again"), -1);
    Refresh1->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)});
    ForgetMatchedFiles1 = addEntry(Select1, "ForgetMatchedFiles1", QStringLiteral("&Forget Matched Files"),
                                   QStringLiteral("Forget which files matched when these folders were last compared"),
                                   -1);
    N3 = Select1->addSeparator();
    N3->setObjectName(QStringLiteral("N3"));
    Exit1 = addEntry(Select1, "Exit1", QStringLiteral("E&xit"), QStringLiteral("Quit Zelvaran"), 3);
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    MainMenu1->addMenu(Select1);

    Action1 = addMenu(MainMenu1, "Action1", QStringLiteral("&Action"),
                      QStringLiteral("Copy, Move, Delete, Compare Files"));
    copyto2 = addEntry(Action1, "copyto2", QString(),
                       QStringLiteral("Copy files from one folder to the other"), 8);
    moveto2 = addEntry(Action1, "moveto2", QString(),
                       QStringLiteral("Move Files from one folder to the other"), 6);
    deletefrom2 = addEntry(Action1, "deletefrom2", QString(), QStringLiteral("Delete files"), 7);
    Compare2 = addEntry(Action1, "Compare2", QStringLiteral("Compare &Files"),
                        QStringLiteral("Compare files on both folders"), 9);
    Compare2->setVisible(false);
    MainMenu1->addMenu(Action1);

    Config1 = addMenu(MainMenu1, "Config1", QStringLiteral("&Config"),
                      QStringLiteral("Configure the delete / filename functions"));
    DeleteOptions1 = addMenu(Config1, "DeleteOptions1", QStringLiteral("&Delete Options"),
                             QStringLiteral("Configure the delete file function"));
    Recycle1 = addEntry(DeleteOptions1, "Recycle1", QStringLiteral("Move to &Trash"),
                        QStringLiteral("Move files to the Trash on delete"), 4);
    Delete1 = addEntry(DeleteOptions1, "Delete1", QStringLiteral("&Delete"),
                       QStringLiteral("Remove files from the folder on delete"), 7);
    Wipe1 = addEntry(DeleteOptions1, "Wipe1", QStringLiteral("&Wipe"),
                     QStringLiteral("Wipe files so that they are not recoverable on delete"), 0);
    auto* deleteGroup = new QActionGroup(this);
    deleteGroup->setObjectName(QStringLiteral("DeleteOptionsGroup"));
    for (QAction* a : {Recycle1, Delete1, Wipe1}) {
        a->setCheckable(true);
        deleteGroup->addAction(a);
    }
    Recycle1->setChecked(true);
    Config1->addMenu(DeleteOptions1);

    FilenameOptions1 = addMenu(Config1, "FilenameOptions1", QStringLiteral("&Filename Options"),
                               QStringLiteral("Configure the filename option"));
    WindowsLongFilenames1 = addEntry(
        FilenameOptions1, "WindowsLongFilenames1", QStringLiteral("&Long Filenames"),
        QStringLiteral("Compare folders based on Long Filenames"), -1);
    DOSShort83Filenames1 = addEntry(
        FilenameOptions1, "DOSShort83Filenames1", QStringLiteral("&DOS Short (8.3) Filenames"),
        QStringLiteral("Compare folders based on DOS Short (8.3) Filenames"), -1);
    auto* nameGroup = new QActionGroup(this);
    nameGroup->setObjectName(QStringLiteral("FilenameOptionsGroup"));
    for (QAction* a : {WindowsLongFilenames1, DOSShort83Filenames1}) {
        a->setCheckable(true);
        nameGroup->addAction(a);
    }
    WindowsLongFilenames1->setChecked(true);
    Config1->addMenu(FilenameOptions1);
    // The options kept between runs, in the settings file of the histories.
    m_storedOptions = new ui::StoredOptions(Config1, QStringLiteral("Zelvaran History"), this);
    MainMenu1->addMenu(Config1);

    Help1 = addMenu(MainMenu1, "Help1", QStringLiteral("&Help"), QStringLiteral("Help Items"));
    Manual1 = addEntry(Help1, "Manual1", QStringLiteral("&Manual"),
                       QStringLiteral("Read the user's manual, zelvaran(1)"), -1);
    Manual1->setShortcut(QKeySequence::HelpContents);
    About1 = addEntry(Help1, "About1", QStringLiteral("&About"), QString(), 5);
    MainMenu1->addMenu(Help1);

    // The file popup of the lists; the lists' right-click handling opens it.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copyto1 = addEntry(PopupMenu1, "Copyto1", QString(), QString(), 8);
    Moveto1 = addEntry(PopupMenu1, "Moveto1", QString(), QString(), 6);
    Deletefrom1 = addEntry(PopupMenu1, "Deletefrom1", QString(), QString(), 7);
    compare1 = addEntry(PopupMenu1, "compare1", QStringLiteral("Compare &Files"), QString(), 9);
    compare1->setVisible(false);
    // Captioned from the start: none chosen yet.
    relabel(copyto2, moveto2, deletefrom2, Compare2);
    relabel(Copyto1, Moveto1, Deletefrom1, compare1);
}

// The selection source and reverse state choose a table row, and the delete mode chooses the
// column within it. With source 12 and DeleteMode 3 the column is 2, so copy reads "Copy to Folder
// 2" and del reads "Wipe from Folder 1".
void TForm1::relabel(QAction* copy, QAction* move, QAction* del, QAction* compare)
{
    const CommandLabels* l = labelsFor(SelectionSource, m_reversed);
    // A source without a row leaves the captions, images and compare visibility as they were;
    // before the first choice that means empty captions.
    if (!l)
        return;
    // DeleteMode 1 to 3; before the first pass it is 0 and reads as recycle.
    const int mode = qBound(1, m_comparison.DeleteMode, 3) - 1;
    // Copy and move go through the mode column too, because for identical files they are removals.
    // With source 31 and DeleteMode 2 the three entries read "Delete from Folder 1", "Delete from
    // Folder 2" and "Delete from Both".
    auto apply = [mode](QAction* a, const CommandText& t) {
        a->setText(QLatin1String(t.caption[static_cast<std::size_t>(mode)]));
        ImageList1::setImage(a, t.image[static_cast<std::size_t>(mode)]);
    };
    apply(copy, l->copy);
    apply(move, l->move);
    apply(del, l->del);
    compare->setVisible(l->compareVisible);
}

void TForm1::Action1Click()
{
    relabel(copyto2, moveto2, deletefrom2, Compare2);
}

// Must run after listClick has set SelectionSource and before the popup opens, or the menu would
// show the wording of the previous list. The mouse and keyboard paths both keep this order.
void TForm1::PopupMenu1Popup()
{
    relabel(Copyto1, Moveto1, Deletefrom1, compare1);
}

// clearListSelection raises m_quietSelection while it clears, so listClick returns early and
// neither rewrites the summary nor changes SelectionSource. The summary text therefore has to be
// emptied separately at the end.
void TForm1::closeViewsAndClearLists()
{
    OnlyDetailsPanel->hide();
    BothDetailsPanel->hide();
    for (CategoryRow& r : m_rows)
        clearListSelection(r);
    SelectionPanel->clear();
}

// A mode other than Recycle or Delete marks the wipe entry. No pass is started here; the file
// commands pick up the new mode at the next relabel.
void TForm1::setDeleteMode(int mode)
{
    m_comparison.DeleteMode = mode;
    QAction* chosen = mode == engine::Recycle ? Recycle1 : mode == engine::Delete ? Delete1 : Wipe1;
    chosen->setChecked(true);
}

void TForm1::setFilenameMode(int mode)
{
    if (held())
        return;
    // Stored ahead of runPass, so the new mode is already in place when the pass starts.
    m_comparison.FilenameMode = mode;
    (mode == engine::LongNames ? WindowsLongFilenames1 : DOSShort83Filenames1)->setChecked(true);
    runPass();
}

void TForm1::storedOptionChanged(ui::StoredOption option)
{
    // The hour-shift rule changes which pairs are identical; the subfolder
    // option what is compared; the contents option which pairs are marked;
    // the memory of matched files marks the lists, or no longer does.
    const bool compares = option == ui::StoredOption::IgnoreHourShift
                          || option == ui::StoredOption::IncludeSubfolders
                          || option == ui::StoredOption::CompareContents
                          || option == ui::StoredOption::RememberMatchedFiles;
    if (compares && !m_commandRunning)
        runPass();
}

void TForm1::setReverseButtonLook(bool down)
{
    // The user's font, bold while down; the button is as wide as the
    // wider of its two captions needs, so it keeps its size when toggled.
    QFont f = font();
    f.setBold(down);
    ReverseSpeedButton->setFont(f);
    QFont bold = f;
    bold.setBold(true);
    const QFontMetrics plainMetrics(font());
    const QFontMetrics boldMetrics(bold);
    const int width = std::max(plainMetrics.horizontalAdvance(QStringLiteral("Reverse Functions")),
                               boldMetrics.horizontalAdvance(QStringLiteral("Functions Reversed"))) +
                      12;
    // Blue up, red down, each as dark or light as the button's face needs
    // for the caption to read.
    QPalette p = ReverseSpeedButton->palette();
    const QColor face = QApplication::palette().color(QPalette::Button);
    p.setColor(QPalette::ButtonText,
               ui::readableHue(down ? QColor(255, 0, 0) : QColor(0, 0, 255), face));
    ReverseSpeedButton->setPalette(p);
    ReverseSpeedButton->setText(down ? QStringLiteral("Functions Reversed")
                                     : QStringLiteral("Reverse Functions"));
    ReverseSpeedButton->setFixedSize(width, boldMetrics.height() + 2);
}

void TForm1::ReverseSpeedButtonClick()
{
    const bool down = ReverseSpeedButton->isChecked();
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

/*
 * Builds the main window, with its two folder fields, five file lists, status bar and histories,
 * and runs the comparison that fills them. The folder fields and the lists are described by
 * records in m_folders and m_rows, so most code loops over these instead of naming widgets. A pass
 * goes through runPass: it scans the folders, compares them and fills the lists, with the results
 * handed on in m_comparison. Flags for a running pass or command hold back a second pass and delay
 * closing. The constructor's order matters, since later steps use widgets and actions made by
 * earlier ones.
 */
#include "Zelvaran1.h"

#include "BackgroundScan.h"
#include "CategoryListModel.h"
#include "CategoryListView.h"
#include "FolderEdit.h"
#include "FolderText.h"
#include "Zelvaran1Commands.h"

#include <ui/about/About.h>
#include <ui/common/ElidedLabel.h>
#include <ui/common/ImageList.h>
#include <ui/common/MessageService.h>
#include <ui/common/NativeText.h>
#include <ui/common/Teardown.h>
#include <ui/common/UserManual.h>
#include <ui/details/DetailListView.h>
#include <ui/history/HistoryStore.h>
#include <ui/history/mnuHst.h>
#include <ui/options/StoredOptions.h>
#include <ui/picker/DirPickerForm.h>

#include <engine/MatchMemory.h>
#include <fileops/FileCommands.h>
#include <platform/UserFolders.h>
#include <util/LocaleStyle.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <cstdlib>

TForm1* Form1 = nullptr;

using engine::Category;
using engine::Side;
using ui::folderPart;
using ui::isDirectory;
using ui::joinMask;

namespace
{

// Plain text is set because QLabel otherwise guesses the format, and a text that looks like markup
// would be rendered instead of shown as it is.
QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The tooltip appears at the pointer, while the status tip reaches the window as an event and ends
// up in the hint panel; see event().
void setHint(QWidget* w, const QString& hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

} // namespace

// buildMenus comes first because the folder records store the select actions and the histories
// attach to the Clear History entry. connectHandlers and setKeyboardOrder need the finished
// widgets. FormCreate comes last, as it fills the fields and runs the first pass, which writes to
// the lists, the labels and the status bar.
TForm1::TForm1(QWidget* parent, const StartPatterns& start)
    : QMainWindow(parent), m_commandHost(std::make_unique<WindowCommandHost>(*this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zelvaran"));
    setWindowIcon(ImageList1::programIcon());
    // Naming the buttons one by one leaves out the maximize button. The size is worked out in
    // FormCreate and applied by applyOuterSize.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Nothing is known about the removal kind until the first pass.
    m_comparison.DeleteMode = 0;

    buildMenus();
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto* box = new QVBoxLayout(central);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    buildTopPanel();
    buildMainPanel();
    // The panels were built as children of the window; they move into the central widget here so
    // that its layout can manage them.
    TopPanel->setParent(central);
    MainPanel->setParent(central);
    box->addWidget(TopPanel);
    box->addWidget(MainPanel, 1);
    setCentralWidget(central);
    buildStatusBar();
    buildHistories();
    connectHandlers();
    setKeyboardOrder();
    FormCreate(start);
    // A damaged settings file was kept aside while the histories loaded:
    // said among the notices for as long as the window is open.
    m_settingsNotice = ui::HistoryStore::takeDamageNotice();
    // The first pass has already written the notices from within FormCreate. Without this second
    // call the settings notice would not appear until the next pass.
    showNotices();
}

// Everything that could call back into this object is cut off here, while the members still exist.
// The child widgets are deleted later, by the base class destructors, when the TForm1 part is
// already gone.
TForm1::~TForm1()
{
    // Losing the focus while the window is taken down is not leaving a field.
    disconnect(Folder1Edit, nullptr, this, nullptr);
    disconnect(Folder2Edit, nullptr, this, nullptr);
    // The histories save while the menus they live in still exist.
    delete mnuHst1;
    delete mnuHst2;
    // Cleared so that code reached during the rest of the teardown finds null pointers instead of
    // deleted histories.
    mnuHst1 = mnuHst2 = nullptr;
    // The parts go when this is no longer a TForm1.
    stopWatchingDetailPanels();
    ui::detachFromParts(this);
}

// Needs the menu actions, because the folder records filled at the end keep selectfolder1 and
// selectfolder2 next to the matching field, button and label.
void TForm1::buildTopPanel()
{
    TopPanel = new QFrame(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setFrameShape(QFrame::StyledPanel);
    TopPanel->setFrameShadow(QFrame::Raised);

    Folder1Button = new QPushButton(QStringLiteral("Select &1"), TopPanel);
    Folder1Button->setObjectName(QStringLiteral("Folder1Button"));
    setHint(Folder1Button, QStringLiteral("Select folder 1"));
    Folder2Button = new QPushButton(QStringLiteral("Select &2"), TopPanel);
    Folder2Button->setObjectName(QStringLiteral("Folder2Button"));
    setHint(Folder2Button, QStringLiteral("Select folder 2"));
    for (QPushButton* b : {Folder1Button, Folder2Button}) {
        b->setFocusPolicy(Qt::ClickFocus); // not a tab stop
        b->setAutoDefault(false);
    }

    Folder1Label = makeLabel(QStringLiteral("Folder1Label"), QStringLiteral("Folder 1:"), TopPanel);
    Folder2Label = makeLabel(QStringLiteral("Folder2Label"), QStringLiteral("Folder 2:"), TopPanel);
    AnimateLabel1 = makeLabel(QStringLiteral("AnimateLabel1"), QString(), TopPanel);

    Folder1Edit = new FolderEdit(TopPanel);
    Folder1Edit->setObjectName(QStringLiteral("Folder1Edit"));
    Folder2Edit = new FolderEdit(TopPanel);
    Folder2Edit->setObjectName(QStringLiteral("Folder2Edit"));
    Folder1Edit->setAccessibleName(QStringLiteral("Folder 1"));
    Folder2Edit->setAccessibleName(QStringLiteral("Folder 2"));
    Folder1Label->setBuddy(Folder1Edit);
    Folder2Label->setBuddy(Folder2Edit);
    Folder1Edit->setMinimumWidth(300);

    FreeSpaceLabel =
        makeLabel(QStringLiteral("FreeSpaceLabel"), QStringLiteral("FreeSpace"), TopPanel);
    FreeSpaceLabel->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    QFont small = FreeSpaceLabel->font();
    small.setPointSizeF(small.pointSizeF() - 1);
    FreeSpaceLabel->setFont(small);
    Folder1FreeSpaceLabel = makeLabel(QStringLiteral("Folder1FreeSpaceLabel"), QString(), TopPanel);
    Folder2FreeSpaceLabel = makeLabel(QStringLiteral("Folder2FreeSpaceLabel"), QString(), TopPanel);
    // Screen readers read these labels' text as their name; what they are
    // is the description.
    Folder1FreeSpaceLabel->setAccessibleDescription(QStringLiteral("Free space of folder 1"));
    Folder2FreeSpaceLabel->setAccessibleDescription(QStringLiteral("Free space of folder 2"));
    // The width is fixed from a sample text, with 57 pixels as the least, so that the column does
    // not move as the free space changes. A sample that measures 60 pixels gives 64, and one of 50
    // gives 57.
    for (QLabel* l : {Folder1FreeSpaceLabel, Folder2FreeSpaceLabel}) {
        l->setFixedWidth(
            qMax(57, l->fontMetrics().horizontalAdvance(QStringLiteral("1024.9MB")) + 4));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    // Row 0 holds just the free space heading, above column 4. Column 3, with the two fields, is
    // the one that stretches, so extra width goes to the paths.
    auto* grid = new QGridLayout(TopPanel);
    grid->setContentsMargins(6, 0, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    grid->addWidget(FreeSpaceLabel, 0, 4);
    grid->addWidget(Folder1Button, 1, 0);
    grid->addWidget(Folder1Label, 1, 1);
    grid->addWidget(AnimateLabel1, 1, 2);
    grid->addWidget(Folder1Edit, 1, 3);
    grid->addWidget(Folder1FreeSpaceLabel, 1, 4);
    grid->addWidget(Folder2Button, 2, 0);
    grid->addWidget(Folder2Label, 2, 1);
    grid->addWidget(Folder2Edit, 2, 3);
    grid->addWidget(Folder2FreeSpaceLabel, 2, 4);
    grid->setColumnStretch(3, 1);

    // Record 0 is folder 1 and record 1 is folder 2. Code that loops over m_folders relies on
    // side, field, label and history within one record belonging together.
    m_folders[0].side = Side::One;
    m_folders[0].button = Folder1Button;
    m_folders[0].edit = Folder1Edit;
    m_folders[0].freeSpace = Folder1FreeSpaceLabel;
    m_folders[0].pickerCaption = QStringLiteral("Select Folder 1");
    m_folders[0].selectAction = selectfolder1;
    m_folders[1].side = Side::Two;
    m_folders[1].button = Folder2Button;
    m_folders[1].edit = Folder2Edit;
    m_folders[1].freeSpace = Folder2FreeSpaceLabel;
    m_folders[1].pickerCaption = QStringLiteral("Select Folder 2");
    m_folders[1].selectAction = selectfolder2;
}

// Fills the row record of one category and creates its list and model. The caption panel and the
// button must exist already, since the record keeps them and the button gets its accessible name
// here. The model is a child of the list and is deleted with it.
CategoryListView* TForm1::makeList(Category c, QWidget* parent, CaptionPanel* caption, QAbstractButton* details,
                                   const QString& detailsCaption)
{
    // Indexed by categoryIndex, so the names have to stand in the order of those indices. A
    // further category would need its name added in the matching place.
    static const char* const kNames[engine::kCategoryCount] = {
        "FilesOnFolder1ListBox", "FilesOnFolder2ListBox", "FilesNewerOnFolder1ListBox",
        "FilesNewerOnFolder2ListBox", "FilesIdenticalOnBothListBox"};
    CategoryRow& r = row(c);
    r.category = c;
    r.captionPanel = caption;
    r.detailsButton = details;
    r.detailsCaption = detailsCaption;
    // The same text with an accelerator mark in front, so "Details" becomes "&Details" and "D"
    // becomes "&D". Both forms are kept, which lets the button switch between them.
    r.activeDetailsCaption = u'&' + detailsCaption;
    r.list = new CategoryListView(parent);
    r.list->setObjectName(QLatin1String(kNames[engine::categoryIndex(c)]));
    r.model = new CategoryListModel(m_comparison, c, r.list);
    r.list->setModel(r.model);
    // The caption without its count, "Files Only in Folder 1" and so on.
    const QString name = ui::displayText(engine::categoryInfo(c).caption).trimmed();
    r.list->setAccessibleName(name);
    details->setAccessibleName(QStringLiteral("Details of ") + name);
    // True for the three lists of files found in both folders, where the reverse toggle has a
    // meaning, and false for the two lists of files found in one folder.
    r.redWhenReversed =
        c == Category::NewerIn1 || c == Category::NewerIn2 || c == Category::Identical;
    return r.list;
}

// Lays out three columns: one for each list of files found in a single folder, and a wider one
// that holds the other three lists under a shared heading. The columns are made from small tables,
// so a change to a loop body affects its lists alike.
void TForm1::buildMainPanel()
{
    MainPanel = new QFrame(this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    auto* columns = new QHBoxLayout(MainPanel);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    // The captions are in the user's font; a caption longer than its column
    // is shortened in the middle, whole in its tooltip.
    // The two lists of files found in one folder only.
    struct OnlyColumn {
        // The members are references to the window's own pointers. Assigning to o.list or o.button
        // inside the loop therefore sets FilesOnFolder1ListBox, Folder1OnlyButton and so on; with
        // plain pointers those members would stay unset.
        Category category;
        QFrame*& panel;
        CaptionPanel*& caption;
        ui::ElidedLabel*& label1;
        ui::ElidedLabel*& label2;
        QPushButton*& button;
        CategoryListView*& list;
        const char* prefix;
        const char* buttonName;
    };
    OnlyColumn only[2] = {
        {Category::OnlyIn1, FilesOnFolder1Panel, FilesOnFolder1CaptionPanel, FilesOnFolder1Label1,
         FilesOnFolder1Label2, Folder1OnlyButton, FilesOnFolder1ListBox, "FilesOnFolder1",
         "Folder1OnlyButton"},
        {Category::OnlyIn2, FilesOnFolder2Panel, FilesOnFolder2CaptionPanel, FilesOnFolder2Label1,
         FilesOnFolder2Label2, Folder2OnlyButton, FilesOnFolder2ListBox, "FilesOnFolder2",
         "Folder2OnlyButton"},
    };
    for (OnlyColumn& o : only) {
        const QString prefix = QLatin1String(o.prefix);
        o.panel = new QFrame(MainPanel);
        o.panel->setObjectName(prefix + QStringLiteral("Panel"));
        o.caption = new CaptionPanel(o.panel);
        o.caption->setObjectName(prefix + QStringLiteral("CaptionPanel"));
        o.label1 = new ui::ElidedLabel(o.caption);
        o.label1->setObjectName(prefix + QStringLiteral("Label1"));
        o.label2 = new ui::ElidedLabel(o.caption);
        o.label2->setObjectName(prefix + QStringLiteral("Label2"));
        o.button = new QPushButton(QStringLiteral("Details"), o.caption);
        o.button->setObjectName(QLatin1String(o.buttonName));
        setHint(o.button, QStringLiteral("Show size and date/time information"));
        o.button->setFocusPolicy(Qt::StrongFocus);
        o.button->setAutoDefault(false);
        // The button is sized from the font instead of a fixed number, so that its caption fits
        // whichever font the user has. With a font height of 15 it is 21 pixels high.
        o.button->setFixedHeight(o.button->fontMetrics().height() + 6);
        o.button->setFixedWidth(
            o.button->fontMetrics().horizontalAdvance(QStringLiteral("Details")) + 16);
        auto* g = new QGridLayout(o.caption);
        g->setContentsMargins(3, 2, 3, 2);
        g->setSpacing(1);
        g->addWidget(o.label1, 0, 0, 1, 2);
        g->addWidget(o.label2, 1, 0);
        g->addWidget(o.button, 1, 1);
        g->setColumnStretch(0, 1);
        // Keeps room for the two label lines, the file count and the bytes, even while they are
        // empty. A font height of 16 gives at least 38 pixels.
        o.caption->setMinimumHeight(2 * o.label1->fontMetrics().height() + 6);

        // Called after the caption and button are assigned, because o.caption and o.button are
        // read here and stored in the category's record.
        o.list = makeList(o.category, o.panel, o.caption, o.button, QStringLiteral("Details"));

        auto* v = new QVBoxLayout(o.panel);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->addWidget(o.caption);
        v->addWidget(o.list, 1);
        columns->addWidget(o.panel, 1);
    }

    // The three lists of files found in both folders, under one heading.
    FilesOnBothPanel = new QFrame(MainPanel);
    FilesOnBothPanel->setObjectName(QStringLiteral("FilesOnBothPanel"));
    FilesOnBothCaptionPanel = new CaptionPanel(FilesOnBothPanel);
    FilesOnBothCaptionPanel->setObjectName(QStringLiteral("FilesOnBothCaptionPanel"));
    FilesOnBothCaptionPanel->setText(QStringLiteral("Files In Both Folder 1 AND Folder 2"));
    FilesOnBothCaptionPanel->captionLabel()->setAlignment(Qt::AlignCenter);
    ReverseSpeedButton = new QToolButton(FilesOnBothCaptionPanel);
    ReverseSpeedButton->setObjectName(QStringLiteral("ReverseSpeedButton"));
    ReverseSpeedButton->setCheckable(true);
    ReverseSpeedButton->setFocusPolicy(Qt::StrongFocus);
    ReverseSpeedButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    setHint(ReverseSpeedButton, QStringLiteral("Copy/move OLDER files instead of NEWER"));
    // The toggle starts unchecked, so its look is set for that state by hand; the toggled signal
    // fires on a change alone and is not connected yet.
    setReverseButtonLook(false);
    {
        auto* h = new QHBoxLayout(FilesOnBothCaptionPanel);
        h->setContentsMargins(10, 1, 4, 1);
        h->setSpacing(6);
        h->addWidget(ReverseSpeedButton);
        h->addWidget(FilesOnBothCaptionPanel->captionLabel(), 1);
    }

    // The same pattern as OnlyColumn: references to the window's members, filled in by the loop.
    struct BothColumn {
        Category category;
        CaptionPanel*& caption;
        QToolButton*& button;
        CategoryListView*& list;
        const char* captionName;
        const char* buttonName;
    };
    BothColumn both[3] = {
        {Category::NewerIn1, FilesNewerOnFolder1CaptionPanel, Folder1NewerButton,
         FilesNewerOnFolder1ListBox, "FilesNewerOnFolder1CaptionPanel", "Folder1NewerButton"},
        {Category::NewerIn2, FilesNewerOnFolder2CaptionPanel, Folder2NewerButton,
         FilesNewerOnFolder2ListBox, "FilesNewerOnFolder2CaptionPanel", "Folder2NewerButton"},
        {Category::Identical, FilesIdenticalOnBothCaptionPanel, IdenticalButton,
         FilesIdenticalOnBothListBox, "FilesIdenticalOnBothCaptionPanel", "IdenticalButton"},
    };
    auto* bothColumns = new QHBoxLayout;
    bothColumns->setContentsMargins(0, 0, 0, 0);
    bothColumns->setSpacing(0);
    for (BothColumn& b : both) {
        auto* column = new QWidget(FilesOnBothPanel);
        b.caption = new CaptionPanel(column);
        b.caption->setObjectName(QLatin1String(b.captionName));
        b.caption->setText(QString());
        b.button = new QToolButton(b.caption);
        b.button->setObjectName(QLatin1String(b.buttonName));
        b.button->setText(QStringLiteral("D"));
        {
            // The button is at least 16 pixels high and never narrower than high. With a font
            // height of 15 and a "D" of 14 pixels, side is 19 and the width is the larger of 19
            // and 22, so 22.
            const QFontMetrics m = b.button->fontMetrics();
            const int side = std::max(16, m.height() + 4);
            b.button->setFixedSize(std::max(side, m.horizontalAdvance(QStringLiteral("D")) + 8), side);
        }
        b.button->setFocusPolicy(Qt::StrongFocus);
        setHint(b.button, QStringLiteral("Show size and date/time information"));
        auto* h = new QHBoxLayout(b.caption);
        h->setContentsMargins(3, 1, 2, 1);
        h->setSpacing(2);
        h->addWidget(b.caption->captionLabel(), 1);
        h->addWidget(b.button);

        b.list = makeList(b.category, column, b.caption, b.button, QStringLiteral("D"));

        auto* v = new QVBoxLayout(column);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->addWidget(b.caption);
        v->addWidget(b.list, 1);
        bothColumns->addWidget(column, 1);
    }
    auto* bothBox = new QVBoxLayout(FilesOnBothPanel);
    bothBox->setContentsMargins(0, 0, 0, 0);
    bothBox->setSpacing(0);
    bothBox->addWidget(FilesOnBothCaptionPanel);
    bothBox->addLayout(bothColumns, 1);
    // This panel holds three lists and the others one each, so a stretch of 3 against 1 and 1 aims
    // at about a fifth of the width for each list.
    columns->addWidget(FilesOnBothPanel, 3);

    // The detail views and the comparison results live here, hidden until
    // their commands open them.
    buildDetailViews();
}

// The three panels are added as ordinary widgets of the status bar. A temporary QStatusBar message
// would cover them, so hints are written into the first panel by event() instead.
void TForm1::buildStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // Each panel asks for the room its text needs in the user's font and is
    // shortened in the middle only where the window is too narrow for all
    // three; the whole text is its tooltip.  The panels' text is their
    // accessible name, so that a screen reader reads the hint and the
    // summary themselves.
    HintPanel = new ui::ElidedLabel(StatusBar1);
    HintPanel->setObjectName(QStringLiteral("HintPanel"));
    HintPanel->setAccessibleDescription(QStringLiteral("Hint"));
    SelectionPanel = new ui::ElidedLabel(StatusBar1);
    SelectionPanel->setObjectName(QStringLiteral("SelectionPanel"));
    SelectionPanel->setAccessibleDescription(QStringLiteral("Selection"));
    NoticePanel = new ui::ElidedLabel(StatusBar1);
    NoticePanel->setObjectName(QStringLiteral("NoticePanel"));
    NoticePanel->setAccessibleDescription(QStringLiteral("Notices"));
    StatusBar1->addWidget(HintPanel);
    StatusBar1->addWidget(SelectionPanel);
    // The notices take what is left and grow with the window; they are
    // shortened first.
    NoticePanel->setYielding(true);
    StatusBar1->addWidget(NoticePanel, 1);
    StatusBar1->setMinimumHeight(22);
    setStatusBar(StatusBar1);
    buildScanPanel();
}

// Creates the two folder histories with the same settings apart from name and header, and stores
// them both in the named members and in the folder records. FormCreate reads their entries, so
// this has to run before it.
void TForm1::buildHistories()
{
    const THistoryOptions options = THistoryOptions(hsAutoOpen) | hsAutoSave | hsNumbers |
                                    hsCascade | hsFullPath | hsHint | hsFILO;
    const QString names[2] = {QStringLiteral("A"), QStringLiteral("B")};
    const QString headers[2] = {QStringLiteral("Folder 1 &History"),
                                QStringLiteral("Folder 2 H&istory")};
    // Pointers to the members, so that the loop can set mnuHst1 and mnuHst2 themselves.
    TmnuHst** histories[2] = {&mnuHst1, &mnuHst2};
    for (int s = 0; s < 2; ++s) {
        auto* h = new TmnuHst(this);
        h->setObjectName(s == 0 ? QStringLiteral("mnuHst1") : QStringLiteral("mnuHst2"));
        h->setSize(9);
        h->setMainHeader(QStringLiteral("Zelvaran History"));
        h->setSubHeader(headers[s]);
        h->setOptions(options);
        h->setItemName(names[s]);
        h->setHint(QString());
        h->setMenuItem(ClearHistory1);
        *histories[s] = h;
        m_folders[s].history = h;
    }
    // Called by hand, and after the settings above are complete, as the main header, item name and
    // options have to be in place before the histories load.
    mnuHst1->Loaded();
    mnuHst2->Loaded();
}

// Wires the widgets, actions and histories to the window's handlers. It needs them built, and it
// runs before FormCreate so that the handlers are in place when the fields are first filled.
void TForm1::connectHandlers()
{
    connect(Folder1Button, &QPushButton::clicked, this, &TForm1::Folder1ButtonClick);
    connect(Folder2Button, &QPushButton::clicked, this, &TForm1::Folder2ButtonClick);
    connect(selectfolder1, &QAction::triggered, this, &TForm1::Folder1ButtonClick);
    connect(selectfolder2, &QAction::triggered, this, &TForm1::Folder2ButtonClick);
    connect(Folder1Edit, &FolderEdit::exited, this, &TForm1::Folder1EditExit);
    connect(Folder2Edit, &FolderEdit::exited, this, &TForm1::Folder2EditExit);
    connect(Folder1Edit, &FolderEdit::enterPressed, this, &TForm1::Folder1EditKeyPress);
    connect(Folder2Edit, &FolderEdit::enterPressed, this, &TForm1::Folder2EditKeyPress);
    connect(Folder1Edit, &FolderEdit::pathDropped, this,
            [this](const QByteArray& path) { folderDropped(Side::One, path); });
    connect(Folder2Edit, &FolderEdit::pathDropped, this,
            [this](const QByteArray& path) { folderDropped(Side::Two, path); });
    // onClick is a plain callback member and not a signal, so disconnect does not remove it. It
    // captures this, and stops mattering when the destructor deletes the histories.
    mnuHst1->onClick = [this](QObject* sender, const QByteArray& item) {
        mnuHst1Click(sender, item);
    };
    mnuHst2->onClick = [this](QObject* sender, const QByteArray& item) {
        mnuHst2Click(sender, item);
    };
    connect(ClearHistory1, &QAction::triggered, this, &TForm1::ClearHistory1Click);
    connect(Refresh1, &QAction::triggered, this, &TForm1::Refresh1Click);
    connect(ForgetMatchedFiles1, &QAction::triggered, this, &TForm1::ForgetMatchedFiles1Click);

    // Pairs a list with its handlers through member function pointers, which lets the loop below
    // connect the five lists in the same way.
    struct ListHandlers {
        Category category;
        void (TForm1::*click)();
        void (TForm1::*keyUp)(QKeyEvent*);
        void (TForm1::*mouseDown)(QMouseEvent*);
    };
    const ListHandlers lists[] = {
        {Category::OnlyIn1, &TForm1::FilesOnFolder1ListBoxClick,
         &TForm1::FilesOnFolder1ListBoxKeyUp, &TForm1::FilesOnFolder1ListBoxMouseDown},
        {Category::OnlyIn2, &TForm1::FilesOnFolder2ListBoxClick,
         &TForm1::FilesOnFolder2ListBoxKeyUp, &TForm1::FilesOnFolder2ListBoxMouseDown},
        {Category::NewerIn1, &TForm1::FilesNewerOnFolder1ListBoxClick,
         &TForm1::FilesNewerOnFolder1ListBoxKeyUp, &TForm1::FilesNewerOnFolder1ListBoxMouseDown},
        {Category::NewerIn2, &TForm1::FilesNewerOnFolder2ListBoxClick,
         &TForm1::FilesNewerOnFolder2ListBoxKeyUp, &TForm1::FilesNewerOnFolder2ListBoxMouseDown},
        {Category::Identical, &TForm1::FilesIdenticalOnBothListBoxClick,
         &TForm1::FilesIdenticalOnBothListBoxKeyUp, &TForm1::FilesIdenticalOnBothListBoxMouseDown},
    };
    for (const ListHandlers& h : lists) {
        CategoryListView* list = row(h.category).list;
        connect(list, &CategoryListView::selectionChangedByUser, this, h.click);
        connect(list, &CategoryListView::keyReleased, this, h.keyUp);
        connect(list, &CategoryListView::mousePressed, this, h.mouseDown);
        // The category is captured by value and the row looked up when the key is pressed, because
        // h belongs to the loop.
        connect(list, &CategoryListView::popupKeyPressed, this,
                [this, c = h.category] { listPopupKey(row(c)); });
        // Delete removes what this list selects: it is made the list acted
        // on first, as a click in it does.
        connect(list, &CategoryListView::removalKeyPressed, this, [this, c = h.category] {
            CategoryRow& r = row(c);
            if (SelectionSource != engine::categoryInfo(c).selectionSource)
                listClick(r);
            Deletefrom1Click();
        });
    }

    connect(Select1, &QMenu::aboutToShow, this, &TForm1::Select1Click);
    connect(Action1, &QMenu::aboutToShow, this, &TForm1::Action1Click);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TForm1::PopupMenu1Popup);
    connect(Config1, &QMenu::aboutToShow, this, &TForm1::Config1Click);
    connect(Help1, &QMenu::aboutToShow, this, &TForm1::Help1Click);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    connect(About1, &QAction::triggered, this, &TForm1::About1Click);
    connect(Manual1, &QAction::triggered, this, &TForm1::Manual1Click);
    connect(Recycle1, &QAction::triggered, this, &TForm1::Recycle1Click);
    connect(Delete1, &QAction::triggered, this, &TForm1::Delete1Click);
    connect(Wipe1, &QAction::triggered, this, &TForm1::Wipe1Click);
    connect(WindowsLongFilenames1, &QAction::triggered, this, &TForm1::WindowsLongFilenames1Click);
    connect(DOSShort83Filenames1, &QAction::triggered, this, &TForm1::DOSShort83Filenames1Click);
    // Toggled, not clicked: a screen reader's toggle action checks the
    // button without a click, and the functions must follow what it reads.
    connect(ReverseSpeedButton, &QToolButton::toggled, this, &TForm1::ReverseSpeedButtonClick);
    connect(m_storedOptions, &ui::StoredOptions::changed, this, &TForm1::storedOptionChanged);
    // Changed masks take effect through a new pass. While a file command runs no pass is started
    // from here; readdirs fetches the masks afresh, so the next pass takes them up.
    connect(m_storedOptions, &ui::StoredOptions::excludeChanged, this, [this] {
        if (!m_commandRunning)
            runPass();
    });
    // The Action menu's entry and the right-click menu's entry share one handler per command, so
    // the two menus cannot drift apart in what they do.
    connect(copyto2, &QAction::triggered, this, &TForm1::Copyto1Click);
    connect(Copyto1, &QAction::triggered, this, &TForm1::Copyto1Click);
    connect(moveto2, &QAction::triggered, this, &TForm1::Moveto1Click);
    connect(Moveto1, &QAction::triggered, this, &TForm1::Moveto1Click);
    connect(deletefrom2, &QAction::triggered, this, &TForm1::Deletefrom1Click);
    connect(Deletefrom1, &QAction::triggered, this, &TForm1::Deletefrom1Click);
    connectDetailHandlers();
}

// Tab walks the window as it reads, top to bottom and left to right: the
// two fields, then each column's Details or "D" button above its list, the
// "Reverse Functions" toggle before the three columns under it, then the
// detail views while one is shown (Back, the rows, the column headings).
void TForm1::setKeyboardOrder()
{
    const QList<QWidget*> order = {
        Folder1Edit,
        Folder2Edit,
        Folder1OnlyButton,
        FilesOnFolder1ListBox,
        Folder2OnlyButton,
        FilesOnFolder2ListBox,
        ReverseSpeedButton,
        Folder1NewerButton,
        FilesNewerOnFolder1ListBox,
        Folder2NewerButton,
        FilesNewerOnFolder2ListBox,
        IdenticalButton,
        FilesIdenticalOnBothListBox,
        OnlyDetailsClearButton,
        OnlyDetailsListView,
        OnlyDetailsListView->horizontalHeader(),
        BothDetailsClearButton,
        BothDetailsListView,
        BothDetailsListView->horizontalHeader(),
    };
    // setTabOrder links two widgets at a time, so the chain is built from neighbours: the 19
    // widgets in the list take 18 calls, in this order. Starting at 1 keeps order[i - 1] in range.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Gives the outer window size for a screen density p. At 120 the laid-out size is used as it is.
// At 96 the result is 946 * 96 / 118 = 769.6 by 614 * 96 / 118 = 499.5, truncated to 769 by 499.
QSize TForm1::outerSizeForDpi(qreal p, QSize laidOut)
{
    if (p == 120)
        return laidOut;
    // Divided in floating point by 118 and truncated toward zero.
    return QSize(static_cast<int>(std::trunc(p * 946.0 / 118.0)),
                 static_cast<int>(std::trunc(p * 614.0 / 118.0)));
}

// Sets the size and place, fills the two fields and runs the first pass. The steps build on each
// other: the fallback to the working folder has to see what the command line or the history put
// into a field, and the pass reads the finished fields.
void TForm1::FormCreate(const StartPatterns& start)
{
    // 1. Window size from the screen's logical pixels per inch.
    QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const qreal p = scr ? scr->logicalDotsPerInch() : 96;
    // This size matters when p is 120, where it comes to 946 by 614; for other densities
    // outerSizeForDpi works out its own.
    const QSize laidOut(static_cast<int>(946 * p / 120), static_cast<int>(614 * p / 120));
    m_outerSize = outerSizeForDpi(p, laidOut);
    applyOuterSize();
    // Centred by the outer size, since the frame is part of what the user sees. Without a screen
    // the window system chooses the place.
    if (scr)
        move(scr->availableGeometry().center() -
             QPoint(m_outerSize.width() / 2, m_outerSize.height() / 2));

    // 2. The working folder.
    const std::string c = platform::workingFolder();

    // 3. Two-digit years, number separators.
    util::InitLocaleStyle();
    attachDetailViews();

    // 4. The fields from the command line, else from the newest history
    // entries.  A folder given on the command line is recorded in its
    // history, as a folder chosen in the window is.
    for (FolderRow& f : m_folders) {
        // The two sides are settled separately, so one field can come from the command line and
        // the other from its history.
        const std::string& given = start[engine::sideIndex(f.side)];
        const QList<QByteArray> items = f.history->items();
        if (!given.empty()) {
            // The text goes into the field first, because the history records what the field then
            // holds. A folder that does not exist is shown but not recorded.
            setFieldText(f, given);
            if (platform::missingFolder(given, {}).empty())
                f.history->AddHistory(f.edit->nativeText());
        } else if (!items.isEmpty()) {
            f.edit->setNativeText(items.first());
        }
    }

    // 5. A field from the history whose folder does not exist falls back to
    // the working folder.  A folder given on the command line stays as given
    // even when it does not exist: the pass then says so.
    for (FolderRow& f : m_folders) {
        if (start[engine::sideIndex(f.side)].empty() && !isDirectory(folderPart(fieldText(f))))
            setFieldText(f, joinMask(c, "*.*"));
    }

    // 6. The first pass.
    runPass();
}

// resize() takes the size without the frame, so the frame is subtracted. An outer size of 769 by
// 499 with a frame adding 2 by 30 gives 767 by 469. Before the window is shown the frame may still
// measure zero, which is why showEvent calls this again.
void TForm1::applyOuterSize()
{
    // The size step is about the outer size, frame included; the frame is
    // known once the window system has the window.
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(m_outerSize - frame);
}

// The size is corrected on the first showing alone. Doing it on later ones would undo a size the
// user has set since.
void TForm1::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        applyOuterSize();
    }
}

// Returning true ends the handling here. Passed on, the event would make QMainWindow show the tip
// as a temporary message, which hides the status bar's ordinary panels. An empty tip, sent when
// the pointer leaves, clears the hint.
bool TForm1::event(QEvent* e)
{
    // Hints go to the first panel only, so the selection summary stays.
    if (e->type() == QEvent::StatusTip) {
        HintPanel->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

// The base class handles the change first. The button is tested for null because change events can
// reach the window before the button is built.
void TForm1::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // The toggle's caption colour is worked out against the palette's face.
    if (e->type() == QEvent::PaletteChange && ReverseSpeedButton)
        setReverseButtonLook(ReverseSpeedButton->isChecked());
}

// A close request during a pass or a command is refused for the moment and remembered in a flag.
// runPass picks up the flag for a pass and closes the window itself, so the user need not ask
// again.
void TForm1::closeEvent(QCloseEvent* e)
{
    // Closing while a pass runs stops it; the window closes once it has
    // ended.
    if (m_passRunning) {
        // Set before the pass is told to stop, so that the request is on record however soon the
        // pass ends.
        m_closeAfterPass = true;
        stopPass();
        e->ignore();
        return;
    }
    // Closing while a command runs cancels it; the window closes once the
    // command has ended and its lists are whole again.
    if (m_commandRunning) {
        fileops::CancelRequested = true;
        m_closeAfterCommand = true;
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}

// ---------------------------------------------------------------- the pass

void TForm1::runPass()
{
    // A call can arrive while an earlier pass is still under way. It must not start a second one,
    // since both would write to the same m_comparison and lists.
    if (m_passRunning) {
        // The newest request wins: the running scan stops and starts again.
        m_passAgain = true;
        // A pass goes on after its scan with comparing and filling, so there may be no scan to
        // stop.
        if (m_scan)
            m_scan->stop();
        return;
    }
    // The three steps hand their results on in m_comparison: the scan supplies what compdirs
    // compares, and fillpanes shows what came of it. Their order is therefore fixed.
    m_passRunning = true;
    readdirs();
    compdirs();
    fillpanes();
    // Lowered before the delayed close below. With the flag still up, closeEvent would take the
    // pass for running and refuse again.
    m_passRunning = false;
    if (m_closeAfterPass) {
        m_closeAfterPass = false;
        // The close waits for the event loop, so the window is not closed underneath the code that
        // called runPass, which may be the constructor.
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

// Clears the selection, copies the fields and stored options into m_comparison and scans both
// folders. Options are read here anew, so a change made since the last pass needs no other way in.
void TForm1::readdirs()
{
    // A counter and not a flag, so that stretches in which the program itself changes selections
    // can nest. It must be lowered as often as it is raised.
    ++m_quietSelection;
    for (CategoryRow& r : m_rows)
        r.list->clearSelection();
    --m_quietSelection;
    SelectionPanel->clear();
    // Taken before m_comparison is overwritten; at the end it is compared with the new basis to
    // tell whether the detail views still fit.
    const PassBasis before = passBasis();
    // A field keeps a missing folder as typed, "~" included; the scan and
    // the commands take it with the home folder in place of "~".
    for (const FolderRow& f : m_folders)
        m_comparison.pattern[engine::sideIndex(f.side)] = platform::expandHome(fieldText(f));
    m_comparison.IgnoreHourShift = m_storedOptions->value(ui::StoredOption::IgnoreHourShift);
    m_comparison.scanOptions.subfolders = m_storedOptions->value(ui::StoredOption::IncludeSubfolders);
    m_comparison.scanOptions.exclude =
        platform::splitMaskList(ui::nativeString(m_storedOptions->excludeMasks()));
    scanFolders();
    // A missing folder is named as the field spells it.
    for (const FolderRow& f : m_folders) {
        // A reference into m_comparison, so the assignment below replaces the scan's spelling.
        // With "~/photos" in the field, the notice then names the folder with "~" and not with the
        // home folder's full path. If the second look finds nothing missing, for instance because
        // the folder has appeared meanwhile, the scan's name stays.
        std::string& missing = m_comparison.missingFolder[std::size_t(engine::sideIndex(f.side))];
        if (!missing.empty()) {
            const std::string& other = m_comparison.pattern[std::size_t(engine::sideIndex(engine::otherSide(f.side)))];
            std::string typed = platform::missingFolder(
                fieldText(f), other.empty() ? std::string() : platform::splitPattern(other).mask);
            if (!typed.empty())
                missing = std::move(typed);
        }
    }
    // Open detail views survive a refresh of the same folders under the same settings and are
    // dropped when the basis has changed. The test has to follow the scan, because the folders'
    // identities are part of it.
    if (passBasis() != before)
        dropDetailViews();
}

// Gathers what a pass was run on, for comparison before and after. Device and inode are included
// because a folder may be replaced by another of the same name, which the pattern alone would not
// show.
TForm1::PassBasis TForm1::passBasis() const
{
    PassBasis b;
    b.pattern = m_comparison.pattern;
    for (std::size_t s = 0; s < 2; ++s) {
        b.device[s] = m_comparison.folderId[s].device;
        b.inode[s] = m_comparison.folderId[s].inode;
    }
    b.filenameMode = m_comparison.FilenameMode;
    b.ignoreHourShift = m_comparison.IgnoreHourShift;
    b.subfolders = m_comparison.scanOptions.subfolders;
    b.compareContents = m_storedOptions->value(ui::StoredOption::CompareContents);
    b.exclude = m_comparison.scanOptions.exclude;
    return b;
}

// The memory is updated after the comparison, since it is worked out from its result, and before
// fillpanes, whose notices include m_memoryNotice.
void TForm1::compdirs()
{
    m_comparison.compdirs();
    rememberPass();
}

void TForm1::rememberPass()
{
    // An earlier write's failure is collected even when the option is now off. The assignment also
    // clears the previous pass's notice when there is no error to report.
    m_memoryNotice = ui::displayText(m_memoryWriter.takeError());
    if (!m_storedOptions->value(ui::StoredOption::RememberMatchedFiles))
        return;
    // The memory the last pass posted is read back whole.
    m_memoryWriter.wait();
    // A notice from this step replaces the write error fetched above, so a single memory notice is
    // shown per pass.
    engine::MemoryPass pass = engine::rememberPass(m_comparison);
    if (!pass.notice.empty())
        m_memoryNotice = ui::displayText(pass.notice);
    // Nothing is posted when the memory is unchanged, which saves a write on a plain refresh. The
    // data is moved to the writer, so pass.updated must not be used after this.
    if (pass.changed)
        m_memoryWriter.post(std::move(pass.updated));
}

// Removes the remembered matches of the current pair of folders and compares again. Nothing
// happens while held() is true.
void TForm1::ForgetMatchedFiles1Click()
{
    if (held())
        return;
    // A write still under way could finish after the removal and bring the memory back, so it is
    // waited for first.
    m_memoryWriter.wait();
    const engine::MemoryKey key = engine::memoryKeyOf(m_comparison);
    // The result is an error number, with 0 for success. On failure the reason goes to the notice
    // panel and no pass is run, which would overwrite that message.
    if (const int e = engine::forgetMatchMemory(key)) {
        NoticePanel->setText(QStringLiteral("The memory of matched files could not be removed: %1.")
                                 .arg(QString::fromLocal8Bit(std::strerror(e))));
        return;
    }
    // Compared again: the marks go, and what matches now is the new memory.
    runPass();
}

// Shows the result of the comparison: the lists are refilled first, then the captions, byte
// totals, free space and notices are taken from the same panes, so that they agree with each
// other.
void TForm1::fillpanes()
{
    // Two flags stand for three removal modes: when neither Recycle1 nor Delete1 is checked, wipe
    // is the one chosen.
    m_comparison.fillpanes(Recycle1->isChecked(), Delete1->isChecked());
    const engine::PaneContents& panes = m_comparison.panes;
    // Refilling a model can disturb its list's selection, so this too is counted as a change of
    // the program's own.
    ++m_quietSelection;
    for (CategoryRow& r : m_rows)
        r.model->refill();
    --m_quietSelection;

    auto caption = [&panes](Category c) {
        return ui::displayText(panes.countCaption[engine::categoryIndex(c)]);
    };
    FilesOnFolder1Label1->setText(caption(Category::OnlyIn1));
    FilesOnFolder2Label1->setText(caption(Category::OnlyIn2));
    FilesNewerOnFolder1CaptionPanel->setText(caption(Category::NewerIn1));
    FilesNewerOnFolder2CaptionPanel->setText(caption(Category::NewerIn2));
    FilesIdenticalOnBothCaptionPanel->setText(caption(Category::Identical));
    FilesOnFolder1Label2->setText(ui::displayText(panes.bytesCaption[0]));
    FilesOnFolder2Label2->setText(ui::displayText(panes.bytesCaption[1]));
    Folder1FreeSpaceLabel->setText(ui::displayText(panes.freeSpaceText[0]));
    Folder2FreeSpaceLabel->setText(ui::displayText(panes.freeSpaceText[1]));
    showNotices();
}

// Writes the notices twice, joined into one line for the panel and one a line for its tooltip. The
// settings notice is kept apart from the pass's own and put in front at each call, so it outlasts
// later passes.
void TForm1::showNotices()
{
    QStringList notices = passNotices();
    if (!m_settingsNotice.isEmpty())
        notices.prepend(m_settingsNotice);
    // One line; where it is shortened, the tooltip holds every notice, one
    // a line, and names the folders that could not be read.
    NoticePanel->setText(notices.join(u' '));
    QStringList tip = notices;
    const QStringList unread = unreadableFolders();
    // After a stopped scan the list of unreadable folders is left out, matching passNotices, which
    // then gives no count either.
    if (!unread.isEmpty() && !m_comparison.stopped) {
        // Keeps the tooltip to a readable length. With 23 unread folders, 20 are named and the
        // last line says "and 3 more".
        constexpr qsizetype kNamed = 20;
        tip << QStringLiteral("Not read:");
        for (qsizetype i = 0; i < std::min(kNamed, unread.size()); ++i)
            tip << QStringLiteral("  ") + unread[i];
        if (unread.size() > kNamed)
            tip << QStringLiteral("  and %1 more").arg(unread.size() - kNamed);
    }
    NoticePanel->setFullToolTip(tip.join(u'\n'));
}

// Lists folder 1's entries before folder 2's, sorted within each side. The names are sorted in a
// copy, so the scan report stays as it was. Folder and name are joined with nothing in between, so
// the folder part has to end in its separator.
QStringList TForm1::unreadableFolders() const
{
    QStringList folders;
    for (std::size_t s = 0; s < 2; ++s) {
        const std::string dir = platform::splitPattern(m_comparison.pattern[s]).folder;
        std::vector<std::string> names = m_comparison.scanReport[s].unreadable;
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            folders << ui::displayText(dir + name);
    }
    return folders;
}

// Works out the notices afresh from m_comparison and changes nothing. The order of the tests is
// the order on screen, so what concerns the folders themselves comes before the findings about
// files.
QStringList TForm1::passNotices() const
{
    QStringList notices;
    // One folder on both sides: each file is its own "other copy".
    const platform::FileIdentity& one = m_comparison.folderId[0];
    const platform::FileIdentity& two = m_comparison.folderId[1];
    // known() is tested first because two folders without an identity, such as two missing ones,
    // could otherwise compare as equal.
    if (one.known() && one.device == two.device && one.inode == two.inode)
        notices << QStringLiteral("Both fields name the same folder.");
    for (const FolderRow& f : m_folders)
        if (const std::string& missing = m_comparison.missingFolder[std::size_t(engine::sideIndex(f.side))];
            !missing.empty())
            notices << ui::displayText(engine::missingFolderText(f.side, missing));
    // A stopped scan has not seen everything, so a count of unreadable folders would mislead; the
    // stop is reported in its place.
    if (m_comparison.stopped)
        notices << QStringLiteral("Comparison stopped.");
    else if (const std::size_t n = m_comparison.unreadableCount())
        notices << (n == 1 ? QStringLiteral("1 folder could not be read.")
                           : QStringLiteral("%1 folders could not be read.").arg(n));
    // Each side's scan left the other folder out where it lies inside.
    if (!m_comparison.stopped) {
        if (m_comparison.holdsOther(Side::One))
            notices << QStringLiteral("Folder 2 is inside Folder 1.");
        if (m_comparison.holdsOther(Side::Two))
            notices << QStringLiteral("Folder 1 is inside Folder 2.");
    }
    const engine::PaneContents& panes = m_comparison.panes;
    if (panes.sizeDiffersCount > 0)
        notices << ui::displayText(engine::sizeDiffersText(panes.sizeDiffersCount));
    if (panes.contentDiffersCount > 0)
        notices << ui::displayText(engine::contentDiffersText(panes.contentDiffersCount));
    // Reported per side, so two notices can appear when both folders are affected.
    for (const FolderRow& f : m_folders)
        if (panes.caseTwins[static_cast<std::size_t>(engine::sideIndex(f.side))])
            notices << ui::displayText(engine::caseTwinsText(f.side));
    for (const std::string& text : engine::sinceLastMatchTexts(panes.sinceLastMatchCount))
        notices << ui::displayText(text);
    if (!m_memoryNotice.isEmpty())
        notices << m_memoryNotice;
    return notices;
}

// Goes through closeEvent like the window's own close button, so a running pass or command is
// ended first here too.
void TForm1::Exit1Click()
{
    close();
}

void TForm1::Manual1Click()
{
    ui::openUserManual(this);
}

void TForm1::About1Click()
{
    // Without an about box the entry does nothing.
    if (m_aboutBox)
        ui::MessageService::instance().execDialog(m_aboutBox);
}

#include "MainWindow.h"

#include "BackgroundScan.h"
#include "CategoryListModel.h"
#include "CategoryListView.h"
#include "FolderEdit.h"
#include "FolderText.h"
#include "MainWindowCommands.h"

#include <ui/about/AboutBox.h>
#include <ui/common/ElidedLabel.h>
#include <ui/common/ImageList.h>
#include <ui/common/MessageService.h>
#include <ui/common/NativeText.h>
#include <ui/common/Teardown.h>
#include <ui/common/UserManual.h>
#include <ui/details/DetailListView.h>
#include <ui/history/HistoryMenu.h>
#include <ui/history/HistoryStore.h>
#include <ui/options/StoredOptions.h>
#include <ui/picker/FolderPicker.h>

#include <engine/MatchMemory.h>
#include <fileops/FileCommands.h>
#include <platform/UserFolders.h>
#include <util/LocaleStyle.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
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
#include <cstdlib>
#include <cstring>

MainWindow* theMainWindow = nullptr;

using engine::Category;
using engine::Side;
using ui::folderPart;
using ui::isDirectory;
using ui::joinMask;

namespace
{

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

void setHint(QWidget* w, const QString& hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

} // namespace

MainWindow::MainWindow(QWidget* parent, const StartPatterns& start)
    : QMainWindow(parent), m_commandHost(std::make_unique<WindowCommandHost>(*this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zelvaran"));
    setWindowIcon(images::programIcon());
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
    topPanel->setParent(central);
    mainPanel->setParent(central);
    box->addWidget(topPanel);
    box->addWidget(mainPanel, 1);
    setCentralWidget(central);
    buildStatusBar();
    buildHistories();
    connectHandlers();
    setKeyboardOrder();
    startUp(start);
    // A damaged settings file was kept aside while the histories loaded:
    // said among the notices for as long as the window is open.
    m_settingsNotice = ui::HistoryStore::takeDamageNotice();
    showNotices();
}

MainWindow::~MainWindow()
{
    // Losing the focus while the window is taken down is not leaving a field.
    disconnect(folder1Edit, nullptr, this, nullptr);
    disconnect(folder2Edit, nullptr, this, nullptr);
    // The histories save while the menus they live in still exist.
    delete folder1History;
    delete folder2History;
    folder1History = folder2History = nullptr;
    // The parts go when this is no longer a MainWindow.
    stopWatchingDetailPanels();
    ui::detachFromParts(this);
}

void MainWindow::buildTopPanel()
{
    topPanel = new QFrame(this);
    topPanel->setObjectName(QStringLiteral("TopPanel"));
    topPanel->setFrameShape(QFrame::StyledPanel);
    topPanel->setFrameShadow(QFrame::Raised);

    folder1Button = new QPushButton(QStringLiteral("Select &1"), topPanel);
    folder1Button->setObjectName(QStringLiteral("Folder1Button"));
    setHint(folder1Button, QStringLiteral("Select folder 1"));
    folder2Button = new QPushButton(QStringLiteral("Select &2"), topPanel);
    folder2Button->setObjectName(QStringLiteral("Folder2Button"));
    setHint(folder2Button, QStringLiteral("Select folder 2"));
    for (QPushButton* b : {folder1Button, folder2Button}) {
        b->setFocusPolicy(Qt::ClickFocus); // not a tab stop
        b->setAutoDefault(false);
    }

    folder1Label = makeLabel(QStringLiteral("Folder1Label"), QStringLiteral("Folder 1:"), topPanel);
    folder2Label = makeLabel(QStringLiteral("Folder2Label"), QStringLiteral("Folder 2:"), topPanel);
    animationLabel = makeLabel(QStringLiteral("AnimateLabel1"), QString(), topPanel);

    folder1Edit = new FolderEdit(topPanel);
    folder1Edit->setObjectName(QStringLiteral("Folder1Edit"));
    folder2Edit = new FolderEdit(topPanel);
    folder2Edit->setObjectName(QStringLiteral("Folder2Edit"));
    folder1Edit->setAccessibleName(QStringLiteral("Folder 1"));
    folder2Edit->setAccessibleName(QStringLiteral("Folder 2"));
    folder1Label->setBuddy(folder1Edit);
    folder2Label->setBuddy(folder2Edit);
    folder1Edit->setMinimumWidth(300);

    freeSpaceHeading =
        makeLabel(QStringLiteral("FreeSpaceLabel"), QStringLiteral("FreeSpace"), topPanel);
    freeSpaceHeading->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    QFont small = freeSpaceHeading->font();
    small.setPointSizeF(small.pointSizeF() - 1);
    freeSpaceHeading->setFont(small);
    folder1FreeSpace = makeLabel(QStringLiteral("Folder1FreeSpaceLabel"), QString(), topPanel);
    folder2FreeSpace = makeLabel(QStringLiteral("Folder2FreeSpaceLabel"), QString(), topPanel);
    // Screen readers read these labels' text as their name; what they are
    // is the description.
    folder1FreeSpace->setAccessibleDescription(QStringLiteral("Free space of folder 1"));
    folder2FreeSpace->setAccessibleDescription(QStringLiteral("Free space of folder 2"));
    for (QLabel* l : {folder1FreeSpace, folder2FreeSpace}) {
        l->setFixedWidth(
            qMax(57, l->fontMetrics().horizontalAdvance(QStringLiteral("1024.9MB")) + 4));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    auto* grid = new QGridLayout(topPanel);
    grid->setContentsMargins(6, 0, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    grid->addWidget(freeSpaceHeading, 0, 4);
    grid->addWidget(folder1Button, 1, 0);
    grid->addWidget(folder1Label, 1, 1);
    grid->addWidget(animationLabel, 1, 2);
    grid->addWidget(folder1Edit, 1, 3);
    grid->addWidget(folder1FreeSpace, 1, 4);
    grid->addWidget(folder2Button, 2, 0);
    grid->addWidget(folder2Label, 2, 1);
    grid->addWidget(folder2Edit, 2, 3);
    grid->addWidget(folder2FreeSpace, 2, 4);
    grid->setColumnStretch(3, 1);

    m_folders[0].side = Side::One;
    m_folders[0].button = folder1Button;
    m_folders[0].edit = folder1Edit;
    m_folders[0].freeSpace = folder1FreeSpace;
    m_folders[0].pickerCaption = QStringLiteral("Select Folder 1");
    m_folders[0].selectAction = selectFolder1Action;
    m_folders[1].side = Side::Two;
    m_folders[1].button = folder2Button;
    m_folders[1].edit = folder2Edit;
    m_folders[1].freeSpace = folder2FreeSpace;
    m_folders[1].pickerCaption = QStringLiteral("Select Folder 2");
    m_folders[1].selectAction = selectFolder2Action;
}

CategoryListView* MainWindow::makeList(Category c, QWidget* parent, CaptionPanel* caption,
                                       QAbstractButton* details, const QString& detailsCaption)
{
    static const char* const kNames[engine::kCategoryCount] = {
        "FilesOnFolder1ListBox", "FilesOnFolder2ListBox", "FilesNewerOnFolder1ListBox",
        "FilesNewerOnFolder2ListBox", "FilesIdenticalOnBothListBox"};
    CategoryRow& r = row(c);
    r.category = c;
    r.captionPanel = caption;
    r.detailsButton = details;
    r.detailsCaption = detailsCaption;
    r.activeDetailsCaption = u'&' + detailsCaption;
    r.list = new CategoryListView(parent);
    r.list->setObjectName(QLatin1String(kNames[engine::categoryIndex(c)]));
    r.model = new CategoryListModel(m_comparison, c, r.list);
    r.list->setModel(r.model);
    // The caption without its count, "Files Only in Folder 1" and so on.
    const QString name = ui::displayText(engine::categoryInfo(c).caption).trimmed();
    r.list->setAccessibleName(name);
    details->setAccessibleName(QStringLiteral("Details of ") + name);
    r.redWhenReversed =
        c == Category::NewerIn1 || c == Category::NewerIn2 || c == Category::Identical;
    return r.list;
}

void MainWindow::buildMainPanel()
{
    mainPanel = new QFrame(this);
    mainPanel->setObjectName(QStringLiteral("MainPanel"));
    auto* columns = new QHBoxLayout(mainPanel);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    // The captions are in the user's font; a caption longer than its column
    // is shortened in the middle, whole in its tooltip.
    // The two lists of files found in one folder only.
    struct OnlyColumn {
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
        {Category::OnlyIn1, onlyIn1Panel, onlyIn1Caption, onlyIn1Title, onlyIn1Total,
         onlyIn1DetailsButton, onlyIn1List, "FilesOnFolder1", "Folder1OnlyButton"},
        {Category::OnlyIn2, onlyIn2Panel, onlyIn2Caption, onlyIn2Title, onlyIn2Total,
         onlyIn2DetailsButton, onlyIn2List, "FilesOnFolder2", "Folder2OnlyButton"},
    };
    for (OnlyColumn& o : only) {
        const QString prefix = QLatin1String(o.prefix);
        o.panel = new QFrame(mainPanel);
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
        o.caption->setMinimumHeight(2 * o.label1->fontMetrics().height() + 6);

        o.list = makeList(o.category, o.panel, o.caption, o.button, QStringLiteral("Details"));

        auto* v = new QVBoxLayout(o.panel);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->addWidget(o.caption);
        v->addWidget(o.list, 1);
        columns->addWidget(o.panel, 1);
    }

    // The three lists of files found in both folders, under one heading.
    inBothPanel = new QFrame(mainPanel);
    inBothPanel->setObjectName(QStringLiteral("FilesOnBothPanel"));
    inBothCaption = new CaptionPanel(inBothPanel);
    inBothCaption->setObjectName(QStringLiteral("FilesOnBothCaptionPanel"));
    inBothCaption->setText(QStringLiteral("Files In Both Folder 1 AND Folder 2"));
    inBothCaption->captionLabel()->setAlignment(Qt::AlignCenter);
    reverseButton = new QToolButton(inBothCaption);
    reverseButton->setObjectName(QStringLiteral("ReverseSpeedButton"));
    reverseButton->setCheckable(true);
    reverseButton->setFocusPolicy(Qt::StrongFocus);
    reverseButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    setHint(reverseButton, QStringLiteral("Copy/move OLDER files instead of NEWER"));
    setReverseButtonLook(false);
    {
        auto* h = new QHBoxLayout(inBothCaption);
        h->setContentsMargins(10, 1, 4, 1);
        h->setSpacing(6);
        h->addWidget(reverseButton);
        h->addWidget(inBothCaption->captionLabel(), 1);
    }

    struct BothColumn {
        Category category;
        CaptionPanel*& caption;
        QToolButton*& button;
        CategoryListView*& list;
        const char* captionName;
        const char* buttonName;
    };
    BothColumn both[3] = {
        {Category::NewerIn1, newerIn1Caption, newerIn1DetailsButton, newerIn1List,
         "FilesNewerOnFolder1CaptionPanel", "Folder1NewerButton"},
        {Category::NewerIn2, newerIn2Caption, newerIn2DetailsButton, newerIn2List,
         "FilesNewerOnFolder2CaptionPanel", "Folder2NewerButton"},
        {Category::Identical, identicalCaption, identicalDetailsButton, identicalList,
         "FilesIdenticalOnBothCaptionPanel", "IdenticalButton"},
    };
    auto* bothColumns = new QHBoxLayout;
    bothColumns->setContentsMargins(0, 0, 0, 0);
    bothColumns->setSpacing(0);
    for (BothColumn& b : both) {
        auto* column = new QWidget(inBothPanel);
        b.caption = new CaptionPanel(column);
        b.caption->setObjectName(QLatin1String(b.captionName));
        b.caption->setText(QString());
        b.button = new QToolButton(b.caption);
        b.button->setObjectName(QLatin1String(b.buttonName));
        b.button->setText(QStringLiteral("D"));
        {
            const QFontMetrics m = b.button->fontMetrics();
            const int side = std::max(16, m.height() + 4);
            b.button->setFixedSize(std::max(side, m.horizontalAdvance(QStringLiteral("D")) + 8),
                                   side);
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
    auto* bothBox = new QVBoxLayout(inBothPanel);
    bothBox->setContentsMargins(0, 0, 0, 0);
    bothBox->setSpacing(0);
    bothBox->addWidget(inBothCaption);
    bothBox->addLayout(bothColumns, 1);
    columns->addWidget(inBothPanel, 3);

    // The detail views and the comparison results live here, hidden until
    // their commands open them.
    buildDetailViews();
}

void MainWindow::buildStatusBar()
{
    mainStatusBar = new QStatusBar(this);
    mainStatusBar->setObjectName(QStringLiteral("StatusBar1"));
    // Each panel asks for the room its text needs in the user's font and is
    // shortened in the middle only where the window is too narrow for all
    // three; the whole text is its tooltip.  The panels' text is their
    // accessible name, so that a screen reader reads the hint and the
    // summary themselves.
    hintPanel = new ui::ElidedLabel(mainStatusBar);
    hintPanel->setObjectName(QStringLiteral("HintPanel"));
    hintPanel->setAccessibleDescription(QStringLiteral("Hint"));
    selectionPanel = new ui::ElidedLabel(mainStatusBar);
    selectionPanel->setObjectName(QStringLiteral("SelectionPanel"));
    selectionPanel->setAccessibleDescription(QStringLiteral("Selection"));
    noticePanel = new ui::ElidedLabel(mainStatusBar);
    noticePanel->setObjectName(QStringLiteral("NoticePanel"));
    noticePanel->setAccessibleDescription(QStringLiteral("Notices"));
    mainStatusBar->addWidget(hintPanel);
    mainStatusBar->addWidget(selectionPanel);
    // The notices take what is left and grow with the window; they are
    // shortened first.
    noticePanel->setYielding(true);
    mainStatusBar->addWidget(noticePanel, 1);
    mainStatusBar->setMinimumHeight(22);
    setStatusBar(mainStatusBar);
    buildScanPanel();
}

void MainWindow::buildHistories()
{
    const HistoryOptions options = HistoryOptions(HistoryOption::AutoBuild) |
                                   HistoryOption::AutoSave | HistoryOption::Numbered |
                                   HistoryOption::Submenu | HistoryOption::FullPath |
                                   HistoryOption::Hints | HistoryOption::ChosenFirst;
    const QString names[2] = {QStringLiteral("A"), QStringLiteral("B")};
    const QString headers[2] = {QStringLiteral("Folder 1 &History"),
                                QStringLiteral("Folder 2 H&istory")};
    HistoryMenu** histories[2] = {&folder1History, &folder2History};
    for (int s = 0; s < 2; ++s) {
        auto* h = new HistoryMenu(this);
        h->setObjectName(s == 0 ? QStringLiteral("mnuHst1") : QStringLiteral("mnuHst2"));
        h->setSize(9);
        h->setMainHeader(QStringLiteral("Zelvaran History"));
        h->setSubHeader(headers[s]);
        h->setOptions(options);
        h->setItemName(names[s]);
        h->setHint(QString());
        h->setAnchor(clearHistoryAction);
        *histories[s] = h;
        m_folders[s].history = h;
    }
    folder1History->load();
    folder2History->load();
}

void MainWindow::connectHandlers()
{
    for (FolderRow& f : m_folders) {
        const Side side = f.side;
        connect(f.button, &QPushButton::clicked, this, [this, side] { pickFolder(side); });
        connect(f.selectAction, &QAction::triggered, this, [this, side] { pickFolder(side); });
        connect(f.edit, &FolderEdit::exited, this, [this, side] { acceptFolderField(side); });
        connect(f.edit, &FolderEdit::enterPressed, this, [this, side] { leaveFolderField(side); });
        connect(f.edit, &FolderEdit::pathDropped, this,
                [this, side](const QByteArray& path) { folderDropped(side, path); });
        f.history->onChoose = [this, side](QObject*, const QByteArray& item) {
            useHistoryEntry(side, item);
        };
    }
    connect(clearHistoryAction, &QAction::triggered, this, &MainWindow::clearHistories);
    connect(refreshAction, &QAction::triggered, this, &MainWindow::refresh);
    connect(forgetMatchedFilesAction, &QAction::triggered, this, &MainWindow::forgetMatchedFiles);

    for (CategoryRow& r : m_rows) {
        CategoryListView* list = r.list;
        const Category category = r.category;
        connect(list, &CategoryListView::selectionChangedByUser, this,
                [this, category] { activateList(row(category)); });
        connect(list, &CategoryListView::keyReleased, this,
                [this, category](QKeyEvent* e) { applyListSelectionKey(row(category), e); });
        connect(list, &CategoryListView::mousePressed, this,
                [this, category](QMouseEvent* e) { openListPopup(row(category), e); });
        connect(list, &CategoryListView::popupKeyPressed, this,
                [this, category] { listPopupKey(row(category)); });
        // Delete removes what this list selects: it is made the list acted
        // on first, as a click in it does.
        connect(list, &CategoryListView::removalKeyPressed, this, [this, category] {
            if (selectionSource != engine::categoryInfo(category).selectionSource)
                activateList(row(category));
            removeSelection();
        });
    }

    // Opening the Select, Config or Help menu closes the detail views and
    // clears the lists' selection.
    for (QMenu* m : {selectMenu, configMenu, helpMenu})
        connect(m, &QMenu::aboutToShow, this, &MainWindow::closeViewsAndClearLists);
    connect(actionMenu, &QMenu::aboutToShow, this, &MainWindow::relabelActionMenu);
    connect(popupMenu, &QMenu::aboutToShow, this, &MainWindow::relabelPopupMenu);
    connect(exitAction, &QAction::triggered, this, [this] { close(); });
    connect(aboutAction, &QAction::triggered, this, &MainWindow::showAboutBox);
    connect(manualAction, &QAction::triggered, this, &MainWindow::showManual);
    const struct {
        QAction* action;
        int mode;
    } deleteModes[] = {{trashModeAction, engine::Recycle},
                       {deleteModeAction, engine::Delete},
                       {wipeModeAction, engine::Wipe}},
      filenameModes[] = {{longNamesAction, engine::LongNames},
                         {shortNamesAction, engine::DosNames}};
    for (const auto& m : deleteModes)
        connect(m.action, &QAction::triggered, this,
                [this, mode = m.mode] { setDeleteMode(mode); });
    for (const auto& m : filenameModes)
        connect(m.action, &QAction::triggered, this,
                [this, mode = m.mode] { setFilenameMode(mode); });

    // Toggled, not clicked: a screen reader's toggle action checks the
    // button without a click, and the functions must follow what it reads.
    connect(reverseButton, &QToolButton::toggled, this, &MainWindow::followReverseButton);
    connect(m_storedOptions, &ui::StoredOptions::changed, this, &MainWindow::storedOptionChanged);
    connect(m_storedOptions, &ui::StoredOptions::excludeChanged, this, [this] {
        if (!m_commandRunning)
            runPass();
    });
    connect(menuCopyAction, &QAction::triggered, this, &MainWindow::copySelection);
    connect(popupCopyAction, &QAction::triggered, this, &MainWindow::copySelection);
    connect(menuMoveAction, &QAction::triggered, this, &MainWindow::moveSelection);
    connect(popupMoveAction, &QAction::triggered, this, &MainWindow::moveSelection);
    connect(menuDeleteAction, &QAction::triggered, this, &MainWindow::removeSelection);
    connect(popupDeleteAction, &QAction::triggered, this, &MainWindow::removeSelection);
    connectDetailHandlers();
}

// Tab walks the window as it reads, top to bottom and left to right: the
// two fields, then each column's Details or "D" button above its list, the
// "Reverse Functions" toggle before the three columns under it, then the
// detail views while one is shown (Back, the rows, the column headings).
void MainWindow::setKeyboardOrder()
{
    const QList<QWidget*> order = {
        folder1Edit,
        folder2Edit,
        onlyIn1DetailsButton,
        onlyIn1List,
        onlyIn2DetailsButton,
        onlyIn2List,
        reverseButton,
        newerIn1DetailsButton,
        newerIn1List,
        newerIn2DetailsButton,
        newerIn2List,
        identicalDetailsButton,
        identicalList,
        onlyDetailsBackButton,
        onlyDetailsView,
        onlyDetailsView->horizontalHeader(),
        bothDetailsBackButton,
        bothDetailsView,
        bothDetailsView->horizontalHeader(),
    };
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

QSize MainWindow::outerSizeForDpi(qreal p, QSize laidOut)
{
    if (p == 120)
        return laidOut;
    // Divided in floating point by 118 and truncated toward zero.
    return QSize(static_cast<int>(std::trunc(p * 946.0 / 118.0)),
                 static_cast<int>(std::trunc(p * 614.0 / 118.0)));
}

void MainWindow::startUp(const StartPatterns& start)
{
    // 1. Window size from the screen's logical pixels per inch.
    QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const qreal p = scr ? scr->logicalDotsPerInch() : 96;
    const QSize laidOut(static_cast<int>(946 * p / 120), static_cast<int>(614 * p / 120));
    m_outerSize = outerSizeForDpi(p, laidOut);
    applyOuterSize();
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
        const std::string& given = start[engine::sideIndex(f.side)];
        const QList<QByteArray> items = f.history->items();
        if (!given.empty()) {
            setFieldText(f, given);
            if (platform::missingFolder(given, {}).empty())
                f.history->addEntry(f.edit->nativeText());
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

void MainWindow::applyOuterSize()
{
    // The size step is about the outer size, frame included; the frame is
    // known once the window system has the window.
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(m_outerSize - frame);
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        applyOuterSize();
    }
}

bool MainWindow::event(QEvent* e)
{
    // Hints go to the first panel only, so the selection summary stays.
    if (e->type() == QEvent::StatusTip) {
        hintPanel->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

void MainWindow::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // The toggle's caption colour is worked out against the palette's face.
    if (e->type() == QEvent::PaletteChange && reverseButton)
        setReverseButtonLook(reverseButton->isChecked());
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // Closing while a pass runs stops it; the window closes once it has
    // ended.
    if (m_passRunning) {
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

void MainWindow::runPass()
{
    if (m_passRunning) {
        // The newest request wins: the running scan stops and starts again.
        m_passAgain = true;
        if (m_scan)
            m_scan->stop();
        return;
    }
    m_passRunning = true;
    scan();
    classify();
    fillLists();
    m_passRunning = false;
    if (m_closeAfterPass) {
        m_closeAfterPass = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void MainWindow::scan()
{
    ++m_quietSelection;
    for (CategoryRow& r : m_rows)
        r.list->clearSelection();
    --m_quietSelection;
    selectionPanel->clear();
    const PassBasis before = passBasis();
    // A field keeps a missing folder as typed, "~" included; the scan and
    // the commands take it with the home folder in place of "~".
    for (const FolderRow& f : m_folders)
        m_comparison.pattern[engine::sideIndex(f.side)] = platform::expandHome(fieldText(f));
    m_comparison.IgnoreHourShift = m_storedOptions->value(ui::StoredOption::IgnoreHourShift);
    m_comparison.scanOptions.subfolders =
        m_storedOptions->value(ui::StoredOption::IncludeSubfolders);
    m_comparison.scanOptions.exclude =
        platform::splitMaskList(ui::nativeString(m_storedOptions->excludeMasks()));
    scanFolders();
    // A missing folder is named as the field spells it.
    for (const FolderRow& f : m_folders) {
        std::string& missing = m_comparison.missingFolder[std::size_t(engine::sideIndex(f.side))];
        if (!missing.empty()) {
            const std::string& other =
                m_comparison.pattern[std::size_t(engine::sideIndex(engine::otherSide(f.side)))];
            std::string typed = platform::missingFolder(
                fieldText(f), other.empty() ? std::string() : platform::splitPattern(other).mask);
            if (!typed.empty())
                missing = std::move(typed);
        }
    }
    if (passBasis() != before)
        dropDetailViews();
}

MainWindow::PassBasis MainWindow::passBasis() const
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

void MainWindow::classify()
{
    m_comparison.classify();
    rememberPass();
}

void MainWindow::rememberPass()
{
    m_memoryNotice = ui::displayText(m_memoryWriter.takeError());
    if (!m_storedOptions->value(ui::StoredOption::RememberMatchedFiles))
        return;
    // The memory the last pass posted is read back whole.
    m_memoryWriter.wait();
    engine::MemoryPass pass = engine::rememberPass(m_comparison);
    if (!pass.notice.empty())
        m_memoryNotice = ui::displayText(pass.notice);
    if (pass.changed)
        m_memoryWriter.post(std::move(pass.updated));
}

void MainWindow::forgetMatchedFiles()
{
    if (held())
        return;
    m_memoryWriter.wait();
    const engine::MemoryKey key = engine::memoryKeyOf(m_comparison);
    if (const int e = engine::forgetMatchMemory(key)) {
        noticePanel->setText(QStringLiteral("The memory of matched files could not be removed: %1.")
                                 .arg(QString::fromLocal8Bit(std::strerror(e))));
        return;
    }
    // Compared again: the marks go, and what matches now is the new memory.
    runPass();
}

void MainWindow::fillLists()

{
    m_comparison.fillLists(trashModeAction->isChecked(), deleteModeAction->isChecked());
    const engine::PaneContents& panes = m_comparison.panes;
    ++m_quietSelection;
    for (CategoryRow& r : m_rows)
        r.model->refill();
    --m_quietSelection;

    auto caption = [&panes](Category c) {
        return ui::displayText(panes.countCaption[engine::categoryIndex(c)]);
    };
    onlyIn1Title->setText(caption(Category::OnlyIn1));
    onlyIn2Title->setText(caption(Category::OnlyIn2));
    newerIn1Caption->setText(caption(Category::NewerIn1));
    newerIn2Caption->setText(caption(Category::NewerIn2));
    identicalCaption->setText(caption(Category::Identical));
    onlyIn1Total->setText(ui::displayText(panes.bytesCaption[0]));
    onlyIn2Total->setText(ui::displayText(panes.bytesCaption[1]));
    folder1FreeSpace->setText(ui::displayText(panes.freeSpaceText[0]));
    folder2FreeSpace->setText(ui::displayText(panes.freeSpaceText[1]));
    showNotices();
}

void MainWindow::showNotices()
{
    QStringList notices = passNotices();
    if (!m_settingsNotice.isEmpty())
        notices.prepend(m_settingsNotice);
    // One line; where it is shortened, the tooltip holds every notice, one
    // a line, and names the folders that could not be read.
    noticePanel->setText(notices.join(u' '));
    QStringList tip = notices;
    const QStringList unread = unreadableFolders();
    if (!unread.isEmpty() && !m_comparison.stopped) {
        constexpr qsizetype kNamed = 20;
        tip << QStringLiteral("Not read:");
        for (qsizetype i = 0; i < std::min(kNamed, unread.size()); ++i)
            tip << QStringLiteral("  ") + unread[i];
        if (unread.size() > kNamed)
            tip << QStringLiteral("  and %1 more").arg(unread.size() - kNamed);
    }
    noticePanel->setFullToolTip(tip.join(u'\n'));
}

QStringList MainWindow::unreadableFolders() const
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

QStringList MainWindow::passNotices() const
{
    QStringList notices;
    // One folder on both sides: each file is its own "other copy".
    const platform::FileIdentity& one = m_comparison.folderId[0];
    const platform::FileIdentity& two = m_comparison.folderId[1];
    if (one.known() && one.device == two.device && one.inode == two.inode)
        notices << QStringLiteral("Both fields name the same folder.");
    for (const FolderRow& f : m_folders)
        if (const std::string& missing =
                m_comparison.missingFolder[std::size_t(engine::sideIndex(f.side))];
            !missing.empty())
            notices << ui::displayText(engine::missingFolderText(f.side, missing));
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
    for (const FolderRow& f : m_folders)
        if (panes.caseTwins[static_cast<std::size_t>(engine::sideIndex(f.side))])
            notices << ui::displayText(engine::caseTwinsText(f.side));
    for (const std::string& text : engine::sinceLastMatchTexts(panes.sinceLastMatchCount))
        notices << ui::displayText(text);
    if (!m_memoryNotice.isEmpty())
        notices << m_memoryNotice;
    return notices;
}

void MainWindow::showManual()
{
    ui::openUserManual(this);
}

void MainWindow::showAboutBox()
{
    if (m_aboutBox)
        ui::MessageService::instance().execDialog(m_aboutBox);
}

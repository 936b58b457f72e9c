#pragma once
// MainWindow, the main window: the two folder fields, the five category lists
// with their captions and totals, the menus and the status bar.  It owns the
// comparison (the two folder listings and the five lists' contents) and every
// setting of the run.  Its code is split by concern: MainWindow.cpp (building
// the window, the pass), MainWindowFolders.cpp, MainWindowLists.cpp,
// MainWindowMenus.cpp, MainWindowScan.cpp, MainWindowCommands.cpp and
// MainWindowDetails.cpp.


#include "CaptionPanel.h"

#include <ui/common/ElidedLabel.h>
#include <ui/details/DetailSort.h>

#include <engine/Comparison.h>
#include <engine/MatchMemoryWriter.h>
#include <fileops/CommandHost.h>
#include <platform/FindFiles.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BackgroundScan;
class CategoryListModel;
class CategoryListView;
class FolderEdit;
class QAbstractButton;
class QAction;
class QActionGroup;
class QFrame;
class QItemSelectionModel;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolButton;
class AboutBox;
class FolderPicker;
class ProgressWindow;
class HistoryMenu;
class WindowCommandHost;
class DetailListView;
class QKeyEvent;
class QModelIndex;
class QMouseEvent;
namespace ui
{
enum class StoredOption;
class StoredOptions;
class CompareResults;
class DetailModel;
class OnlyDetailsModel;
class BothDetailsModel;
} // namespace ui

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // start: the patterns given on the command line for the two fields, in
    // place of the histories' newest entries (empty: none).
    using StartPatterns = std::array<std::string, 2>;
    explicit MainWindow(QWidget* parent = nullptr, const StartPatterns& start = {});
    ~MainWindow() override;

    // The dialogs the window opens; set by the program entry once created.
    void setFolderPicker(FolderPicker* picker) { m_folderPicker = picker; }
    void setAboutBox(AboutBox* box) { m_aboutBox = box; }

    // The outer window size for a screen of p logical pixels per inch; at
    // exactly 120 the size laid out is kept.
    static QSize outerSizeForDpi(qreal p, QSize laidOut);

    // The comparison pass: scan, classify, fillLists.  The scan runs on
    // worker threads while the window goes on handling its events; a pass
    // asked for meanwhile replaces the running one, which is dropped.
    void runPass();
    // True while a pass runs: the commands, folder fields and buttons, the
    // histories and the options that change what is compared are held.
    bool passRunning() const { return m_passRunning; }
    // Stops the running scan before its next file: the lists stay empty and
    // the status bar says so.
    void stopPass();
    // Reads both folders (on worker threads, see scanFolders).
    void scan();
    // Pairs the two listings into the five categories.
    void classify();
    // Fills the five lists, their captions and totals from the comparison.
    void fillLists();
    // The sentences the status bar's third panel shows after a pass.
    QStringList passNotices() const;
    // Every notice in the third panel: the settings file's, then the pass's.
    void showNotices();
    // The folders below both folders that the last pass could not read,
    // whole paths in name order.
    QStringList unreadableFolders() const;

    // Writes both histories to the settings file now (the halt path uses it).
    void saveHistories();

    engine::Comparison& comparison() { return m_comparison; }
    const engine::FolderListing& folder1Listing() const { return m_comparison.folder1Listing; }
    const engine::FolderListing& folder2Listing() const { return m_comparison.folder2Listing; }
    // The control whose selection the file commands act on (a
    // fileops::SelectionSourceInfo code).
    int selectionSource = 0;
    bool reversed() const { return m_reversed; }
    int deleteMode() const { return m_comparison.DeleteMode; }
    int filenameMode() const { return m_comparison.FilenameMode; }

    QString selectionSummaryText() const;
    // The Config menu's options kept between runs.
    ui::StoredOptions& storedOptions() const { return *m_storedOptions; }

    // Controls.  Their objectNames (the older names) are what the tests, the
    // accessibility check and the screenshots find them by.
    QMenuBar* mainMenu = nullptr;
    QMenu* selectMenu = nullptr;
    QAction* selectFolder1Action = nullptr;
    QAction* selectFolder2Action = nullptr;
    QAction* clearHistoryAction = nullptr;
    QAction* refreshAction = nullptr;
    QAction* forgetMatchedFilesAction = nullptr;
    QAction* exitAction = nullptr;
    QMenu* actionMenu = nullptr;
    QAction* menuCopyAction = nullptr;
    QAction* menuMoveAction = nullptr;
    QAction* menuDeleteAction = nullptr;
    QAction* menuCompareAction = nullptr;
    QMenu* configMenu = nullptr;
    QMenu* deleteOptionsMenu = nullptr;
    QAction* trashModeAction = nullptr;
    QAction* deleteModeAction = nullptr;
    QAction* wipeModeAction = nullptr;
    QMenu* filenameOptionsMenu = nullptr;
    QAction* longNamesAction = nullptr;
    QAction* shortNamesAction = nullptr;
    QMenu* helpMenu = nullptr;
    QAction* manualAction = nullptr;
    QAction* aboutAction = nullptr;
    QMenu* popupMenu = nullptr;
    QAction* popupCopyAction = nullptr;
    QAction* popupMoveAction = nullptr;
    QAction* popupDeleteAction = nullptr;
    QAction* popupCompareAction = nullptr;

    HistoryMenu* folder1History = nullptr;
    HistoryMenu* folder2History = nullptr;

    QFrame* topPanel = nullptr;
    QPushButton* folder1Button = nullptr;
    QLabel* folder1Label = nullptr;
    QLabel* animationLabel = nullptr;
    FolderEdit* folder1Edit = nullptr;
    QPushButton* folder2Button = nullptr;
    QLabel* folder2Label = nullptr;
    FolderEdit* folder2Edit = nullptr;
    QLabel* freeSpaceHeading = nullptr;
    QLabel* folder1FreeSpace = nullptr;
    QLabel* folder2FreeSpace = nullptr;

    QFrame* mainPanel = nullptr;
    QFrame* onlyIn1Panel = nullptr;
    CaptionPanel* onlyIn1Caption = nullptr;
    ui::ElidedLabel* onlyIn1Title = nullptr;
    ui::ElidedLabel* onlyIn1Total = nullptr;
    QPushButton* onlyIn1DetailsButton = nullptr;
    CategoryListView* onlyIn1List = nullptr;
    QFrame* onlyIn2Panel = nullptr;
    CaptionPanel* onlyIn2Caption = nullptr;
    ui::ElidedLabel* onlyIn2Title = nullptr;
    ui::ElidedLabel* onlyIn2Total = nullptr;
    QPushButton* onlyIn2DetailsButton = nullptr;
    CategoryListView* onlyIn2List = nullptr;
    QFrame* inBothPanel = nullptr;
    CaptionPanel* inBothCaption = nullptr;
    QToolButton* reverseButton = nullptr;
    CaptionPanel* newerIn1Caption = nullptr;
    QToolButton* newerIn1DetailsButton = nullptr;
    CategoryListView* newerIn1List = nullptr;
    CaptionPanel* newerIn2Caption = nullptr;
    QToolButton* newerIn2DetailsButton = nullptr;
    CategoryListView* newerIn2List = nullptr;
    CaptionPanel* identicalCaption = nullptr;
    QToolButton* identicalDetailsButton = nullptr;
    CategoryListView* identicalList = nullptr;
    QFrame* onlyDetailsPanel = nullptr;
    CaptionPanel* onlyDetailsCaption = nullptr;
    QPushButton* onlyDetailsBackButton = nullptr;
    DetailListView* onlyDetailsView = nullptr;
    QFrame* bothDetailsPanel = nullptr;
    CaptionPanel* bothDetailsCaption = nullptr;
    QPushButton* bothDetailsBackButton = nullptr;
    QLabel* columnGroupsLabel = nullptr;
    DetailListView* bothDetailsView = nullptr;
    ui::CompareResults* compareResults = nullptr;

    QStatusBar* mainStatusBar = nullptr;
    ui::ElidedLabel* hintPanel = nullptr;      // first panel: the hint under the pointer
    ui::ElidedLabel* selectionPanel = nullptr; // second panel: the selection summary
    ui::ElidedLabel* noticePanel = nullptr;    // third panel: what the last pass found worth saying
    // Shown while a scan has run for more than half a second.
    QWidget* scanPanel = nullptr;
    QProgressBar* scanProgressBar = nullptr;
    QPushButton* scanCancelButton = nullptr;
    QAction* stopPassAction = nullptr; // Esc while a scan runs

    // File commands (MainWindowCommands.cpp).  The progress window is set by
    // the program entry.  The detail views' selection models, null while a
    // view does not exist, give their rows in display order with each row's
    // native name in column 0 under Qt::UserRole.
    void setProgressWindow(ProgressWindow* form);
    ProgressWindow* progressWindow() const;
    WindowCommandHost& commandHost() { return *m_commandHost; }
    CategoryListView* categoryList(engine::Category c) const;
    void setDetailSelection(fileops::DetailView view, QItemSelectionModel* selection);
    QItemSelectionModel* detailSelection(fileops::DetailView view) const;
    // True while a file command runs: the folder buttons, fields, history
    // entries and filename options are held, and a second command is refused.
    bool commandRunning() const { return m_commandRunning; }
    void setCommandRunning(bool running);

    // Detail views (MainWindowDetails.cpp): the shared sort state and the
    // views' rows.
    ui::DetailSort& detailSort() const;
    ui::OnlyDetailsModel* onlyDetailsModel() const { return m_onlyDetails; }
    ui::BothDetailsModel* bothDetailsModel() const { return m_bothDetails; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private Q_SLOTS:
    // Select menu.
    void clearHistories();
    void refresh();
    void forgetMatchedFiles();

    // Menus: the Action menu and the popup name their entries by the list
    // acted on before they open.
    void relabelActionMenu();
    void relabelPopupMenu();
    void showAboutBox();
    void showManual();
    void followReverseButton();

    // File commands, run by the Action menu's and the popup's entries alike.
    void copySelection();
    void moveSelection();
    void removeSelection();

    // The byte comparison of the selected pairs.
    void compareSelectedFiles();

private:
    // What differs between the two folders.
    struct FolderRow {
        engine::Side side;
        QPushButton* button = nullptr;
        QAction* selectAction = nullptr;
        FolderEdit* edit = nullptr;
        QLabel* freeSpace = nullptr;
        HistoryMenu* history = nullptr;
        QString pickerCaption;
    };
    // What differs between the five category lists.
    struct CategoryRow {
        engine::Category category;
        CaptionPanel* captionPanel = nullptr;
        QAbstractButton* detailsButton = nullptr;
        QString detailsCaption;       // "Details" or "D"
        QString activeDetailsCaption; // "&Details" or "&D"
        bool redWhenReversed = false;
        CategoryListView* list = nullptr;
        CategoryListModel* model = nullptr;
    };

    void buildMenus();
    void buildTopPanel();
    void buildMainPanel();
    void buildStatusBar();
    void buildHistories();
    void connectHandlers();
    void startUp(const StartPatterns& start);
    void applyOuterSize();

    CategoryRow& row(engine::Category c) { return m_rows[engine::categoryIndex(c)]; }
    FolderRow& folder(engine::Side s) { return m_folders[engine::sideIndex(s)]; }
    FolderRow& otherFolder(engine::Side s) { return folder(engine::otherSide(s)); }
    // A category's list, with its caption strip and Details button (captioned
    // detailsCaption, "&" before it while the list is the active one).
    CategoryListView* makeList(engine::Category c, QWidget* parent, CaptionPanel* caption,
                               QAbstractButton* details, const QString& detailsCaption);

    void pickFolder(engine::Side side);
    void acceptFolderField(engine::Side side);
    void leaveFolderField(engine::Side side);
    void folderDropped(engine::Side side, const QByteArray& path);
    void useHistoryEntry(engine::Side side, const QByteArray& item);
    void setFieldText(FolderRow& f, const std::string& text);
    std::string fieldText(const FolderRow& f) const;
    // The field names, as a whole, a folder the last pass found missing: it
    // has no mask of its own to share or to be replaced.
    bool namesMissingFolder(const FolderRow& f) const;
    // The field's mask as the other field takes it over.
    std::string sharedMask(const FolderRow& f) const;
    QByteArray rememberedMask() const;
    void setRememberedMask(const std::string& mask);

    void activateList(CategoryRow& r);
    void applyListSelectionKey(CategoryRow& r, QKeyEvent* e);
    void openListPopup(CategoryRow& r, QMouseEvent* e);
    void listPopupKey(CategoryRow& r);
    void setKeyboardOrder();
    void writeSelectionSummary(CategoryRow& r);
    void clearListSelection(CategoryRow& r);
    QPoint popupPoint(const CategoryRow& r, QPoint pos) const;

    void closeViewsAndClearLists();

    // What a pass compares: both patterns, the folders they lead to (device
    // and inode, not the folders' times, which every command changes), the
    // kind of names, the hour-shift rule, and how far the scan reaches and
    // what it leaves out.  Rows of a detail view filled under another basis
    // name files of another comparison.
    struct PassBasis {
        std::array<std::string, 2> pattern;
        std::array<std::uint64_t, 2> device{};
        std::array<std::uint64_t, 2> inode{};
        int filenameMode = 0;
        bool ignoreHourShift = false;
        bool subfolders = false;
        bool compareContents = false;
        std::vector<std::string> exclude;
        bool operator==(const PassBasis&) const = default;
    };
    PassBasis passBasis() const;
    void relabel(QAction* copy, QAction* move, QAction* del, QAction* compare);
    void setDeleteMode(int mode);
    void setFilenameMode(int mode);
    void storedOptionChanged(ui::StoredOption option);
    void setReverseButtonLook(bool down);

    platform::DirectoryFinder m_finder;
    engine::Comparison m_comparison{m_finder};
    std::array<FolderRow, 2> m_folders;
    std::array<CategoryRow, engine::kCategoryCount> m_rows;
    FolderPicker* m_folderPicker = nullptr;
    AboutBox* m_aboutBox = nullptr;
    bool m_reversed = false;
    ui::StoredOptions* m_storedOptions = nullptr;
    QSize m_outerSize; // the window's size with its frame, from the start-up step
    bool m_shownOnce = false;
    QByteArray m_rememberedMask = QByteArrayLiteral("*.*"); // until a picker is set
    int m_quietSelection = 0; // selection changes made by the window itself
    QString m_settingsNotice; // what happened to a damaged settings file

    // The pass (MainWindowScan.cpp).
    void buildScanPanel();
    // scan's reading of both folders off the window's thread: the window
    // handles its events until the scan ends, and a newer request starts it
    // again.
    void scanFolders();
    void showScanning();
    void hideScanning();
    void clearPanes();
    bool held() const { return m_commandRunning || m_passRunning; }
    BackgroundScan* m_scan = nullptr; // the scan running now
    QTimer* m_scanTicker = nullptr;   // the status bar's count of files found
    QTimer* m_scanBarDelay = nullptr; // shows scanPanel after half a second
    QElapsedTimer m_passClock;        // since the running pass began
    bool m_passRunning = false;
    bool m_scanShown = false;                 // the scan has run long enough to be shown
    bool m_passAgain = false;                 // a pass was asked for while one ran
    std::function<void()> m_detailKeysUpdate; // the detail views' Esc and Enter follow the scan
    bool m_closeAfterPass = false;            // the window was closed while a pass ran
    // The memory of matched files: judged against after each pass, written
    // off the window's thread; the notice of the last pass about it.
    void rememberPass();
    engine::MatchMemoryWriter m_memoryWriter;
    QString m_memoryNotice;

    // File commands.
    void applyCommandState();
    // Before a command on identical files: true when no selected pair
    // differs in size, or the user answers Yes to going on all the same.
    bool sizeDifferencesAccepted();
    std::unique_ptr<WindowCommandHost> m_commandHost;
    QPointer<ProgressWindow> m_progressWindow;
    std::array<QPointer<QItemSelectionModel>, 2> m_detailSelections; // Only, Both
    bool m_commandRunning = false;
    bool m_closeAfterCommand = false; // the window was closed while a command ran

    // Detail views.  What differs between the two.
    struct DetailViewRow {
        ui::DetailView view;
        QFrame* panel = nullptr;
        CaptionPanel* caption = nullptr;
        QPushButton* back = nullptr;
        DetailListView* list = nullptr;
        ui::DetailModel* model = nullptr;
        int height = 0;
        engine::Category from = engine::Category::OnlyIn1; // the list it was opened from
    };
    DetailViewRow& detailRow(ui::DetailView v);
    void buildDetailViews();
    void attachDetailViews();
    void connectDetailHandlers();
    // Removes the watchers that follow the panels' visibility.
    void stopWatchingDetailPanels();
    void openDetails(engine::Category c);
    void closeDetails(ui::DetailView v);
    // Back (the button, Esc or Ctrl+W): closes the view and gives the focus
    // to the list it was opened from.
    void backFromDetails(ui::DetailView v);
    // The heading the rows are sorted by shows the sort arrow.
    void showSortArrow(DetailViewRow& d);
    // Closes both views, clears their selection and takes selectionSource
    // off them, so that no command acts on rows of an earlier comparison.
    void dropDetailViews();
    void fitDateColumns(DetailViewRow& d);
    QList<QModelIndex> selectedDetailRows(ui::DetailView v) const;
    std::int64_t onlySelectedBytes();
    std::int64_t bothSelectedBytes();
    void writeDetailSummary(ui::DetailView v);
    void activateDetailView(ui::DetailView v);
    void applyDetailSelectionKey(ui::DetailView v, QKeyEvent* e);
    void openDetailPopup(ui::DetailView v, QMouseEvent* e);
    void detailPopupKey(ui::DetailView v);
    void sortDetailsBy(ui::DetailView v, int column);
    std::array<DetailViewRow, 2> m_details; // Only, Both
    std::unique_ptr<ui::DetailSort> m_detailSort;
    ui::OnlyDetailsModel* m_onlyDetails = nullptr;
    ui::BothDetailsModel* m_bothDetails = nullptr;
};

extern MainWindow* theMainWindow;

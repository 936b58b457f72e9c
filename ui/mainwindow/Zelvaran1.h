#pragma once
// The main window: the two folder fields, the five category lists with their
// captions and totals, the menus and the status bar.  It owns the comparison
// (the two folder listings and the five lists' contents) and every setting of
// the run.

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
#include <functional>
#include <cstdint>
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
class TAboutBox;
class TDirPicker;
class TStatusForm;
class TmnuHst;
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

class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    // start: the patterns given on the command line for the two fields, in
    // place of the histories' newest entries (empty: none).
    using StartPatterns = std::array<std::string, 2>;
    explicit TForm1(QWidget* parent = nullptr, const StartPatterns& start = {});
    ~TForm1() override;

    // The dialogs the window opens; set by the program entry once created.
    void setDirPicker(TDirPicker* picker) { m_dirPicker = picker; }
    void setAboutBox(TAboutBox* box) { m_aboutBox = box; }

    // The outer window size for a screen of p logical pixels per inch; at
    // exactly 120 the size laid out is kept.
    static QSize outerSizeForDpi(qreal p, QSize laidOut);

    // The comparison pass: readdirs, compdirs, fillpanes.  The scan runs on
    // worker threads while the window goes on handling its events; a pass
    // asked for meanwhile replaces the running one, which is dropped.
    void runPass();
    // True while a pass runs: the commands, folder fields and buttons, the
    // histories and the options that change what is compared are held.
    bool passRunning() const { return m_passRunning; }
    // Stops the running scan before its next file: the lists stay empty and
    // the status bar says so.
    void stopPass();
    void readdirs();
    void compdirs();
    void fillpanes();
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
    const engine::FolderListing& Folder1ListView() const { return m_comparison.Folder1ListView; }
    const engine::FolderListing& Folder2ListView() const { return m_comparison.Folder2ListView; }
    int SelectionSource = 0;
    bool reversed() const { return m_reversed; }
    int DeleteMode() const { return m_comparison.DeleteMode; }
    int FilenameMode() const { return m_comparison.FilenameMode; }
    QString selectionSummaryText() const;
    // The Config menu's options kept between runs.
    ui::StoredOptions& storedOptions() const { return *m_storedOptions; }

    // Controls, named as their objectName.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Select1 = nullptr;
    QAction* selectfolder1 = nullptr;
    QAction* selectfolder2 = nullptr;
    QAction* N2 = nullptr;
    QAction* ClearHistory1 = nullptr;
    QAction* Refresh1 = nullptr;
    QAction* ForgetMatchedFiles1 = nullptr;
    QAction* N3 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Action1 = nullptr;
    QAction* copyto2 = nullptr;
    QAction* moveto2 = nullptr;
    QAction* deletefrom2 = nullptr;
    QAction* Compare2 = nullptr;
    QMenu* Config1 = nullptr;
    QMenu* DeleteOptions1 = nullptr;
    QAction* Recycle1 = nullptr;
    QAction* Delete1 = nullptr;
    QAction* Wipe1 = nullptr;
    QMenu* FilenameOptions1 = nullptr;
    QAction* WindowsLongFilenames1 = nullptr;
    QAction* DOSShort83Filenames1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* Manual1 = nullptr;
    QAction* About1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copyto1 = nullptr;
    QAction* Moveto1 = nullptr;
    QAction* Deletefrom1 = nullptr;
    QAction* compare1 = nullptr;

    TmnuHst* mnuHst1 = nullptr;
    TmnuHst* mnuHst2 = nullptr;

    QFrame* TopPanel = nullptr;
    QPushButton* Folder1Button = nullptr;
    QLabel* Folder1Label = nullptr;
    QLabel* AnimateLabel1 = nullptr;
    FolderEdit* Folder1Edit = nullptr;
    QPushButton* Folder2Button = nullptr;
    QLabel* Folder2Label = nullptr;
    FolderEdit* Folder2Edit = nullptr;
    QLabel* FreeSpaceLabel = nullptr;
    QLabel* Folder1FreeSpaceLabel = nullptr;
    QLabel* Folder2FreeSpaceLabel = nullptr;

    QFrame* MainPanel = nullptr;
    QFrame* FilesOnFolder1Panel = nullptr;
    CaptionPanel* FilesOnFolder1CaptionPanel = nullptr;
    ui::ElidedLabel* FilesOnFolder1Label1 = nullptr;
    ui::ElidedLabel* FilesOnFolder1Label2 = nullptr;
    QPushButton* Folder1OnlyButton = nullptr;
    CategoryListView* FilesOnFolder1ListBox = nullptr;
    QFrame* FilesOnFolder2Panel = nullptr;
    CaptionPanel* FilesOnFolder2CaptionPanel = nullptr;
    ui::ElidedLabel* FilesOnFolder2Label1 = nullptr;
    ui::ElidedLabel* FilesOnFolder2Label2 = nullptr;
    QPushButton* Folder2OnlyButton = nullptr;
    CategoryListView* FilesOnFolder2ListBox = nullptr;
    QFrame* FilesOnBothPanel = nullptr;
    CaptionPanel* FilesOnBothCaptionPanel = nullptr;
    QToolButton* ReverseSpeedButton = nullptr;
    CaptionPanel* FilesNewerOnFolder1CaptionPanel = nullptr;
    QToolButton* Folder1NewerButton = nullptr;
    CategoryListView* FilesNewerOnFolder1ListBox = nullptr;
    CaptionPanel* FilesNewerOnFolder2CaptionPanel = nullptr;
    QToolButton* Folder2NewerButton = nullptr;
    CategoryListView* FilesNewerOnFolder2ListBox = nullptr;
    CaptionPanel* FilesIdenticalOnBothCaptionPanel = nullptr;
    QToolButton* IdenticalButton = nullptr;
    CategoryListView* FilesIdenticalOnBothListBox = nullptr;
    QFrame* OnlyDetailsPanel = nullptr;
    CaptionPanel* OnlyDetailsCaptionPanel = nullptr;
    QPushButton* OnlyDetailsClearButton = nullptr;
    DetailListView* OnlyDetailsListView = nullptr;
    QFrame* BothDetailsPanel = nullptr;
    CaptionPanel* BothDetailsCaptionPanel = nullptr;
    QPushButton* BothDetailsClearButton = nullptr;
    QLabel* Folder1Folder2Panel = nullptr;
    DetailListView* BothDetailsListView = nullptr;
    ui::CompareResults* ComparePanel = nullptr;

    QStatusBar* StatusBar1 = nullptr;
    ui::ElidedLabel* HintPanel = nullptr;      // first panel: the hint under the pointer
    ui::ElidedLabel* SelectionPanel = nullptr; // second panel: the selection summary
    ui::ElidedLabel* NoticePanel = nullptr;    // third panel: what the last pass found worth saying
    // Shown while a scan has run for more than half a second.
    QWidget* ScanPanel = nullptr;
    QProgressBar* ScanProgressBar = nullptr;
    QPushButton* ScanCancelButton = nullptr;
    QAction* StopPass1 = nullptr; // Esc while a scan runs

    // File commands (Zelvaran1Commands.cpp).  The progress window is set by
    // the program entry.  The detail views' selection models, null while a
    // view does not exist, give their rows in display order with each row's
    // native name in column 0 under Qt::UserRole.
    void setStatusForm(TStatusForm* form);
    TStatusForm* statusForm() const;
    WindowCommandHost& commandHost() { return *m_commandHost; }
    CategoryListView* categoryList(engine::Category c) const;
    void setDetailSelection(fileops::DetailView view, QItemSelectionModel* selection);
    QItemSelectionModel* detailSelection(fileops::DetailView view) const;
    // True while a file command runs: the folder buttons, fields, history
    // entries and filename options are held, and a second command is refused.
    bool commandRunning() const { return m_commandRunning; }
    void setCommandRunning(bool running);

    // Detail views (Zelvaran1Details.cpp): the shared sort state and the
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
    // Folder choice.
    void Folder1ButtonClick() { folderButtonClick(engine::Side::One); }
    void Folder2ButtonClick() { folderButtonClick(engine::Side::Two); }
    void Folder1EditExit() { folderEditExit(engine::Side::One); }
    void Folder2EditExit() { folderEditExit(engine::Side::Two); }
    void Folder1EditKeyPress() { folderEditKeyPress(engine::Side::One); }
    void Folder2EditKeyPress() { folderEditKeyPress(engine::Side::Two); }
    void mnuHst1Click(QObject*, const QByteArray& item) { historyClick(engine::Side::One, item); }
    void mnuHst2Click(QObject*, const QByteArray& item) { historyClick(engine::Side::Two, item); }
    void ClearHistory1Click();
    void Refresh1Click();
    void ForgetMatchedFiles1Click();

    // Category lists.
    void FilesOnFolder1ListBoxClick() { listClick(row(engine::Category::OnlyIn1)); }
    void FilesOnFolder2ListBoxClick() { listClick(row(engine::Category::OnlyIn2)); }
    void FilesNewerOnFolder1ListBoxClick() { listClick(row(engine::Category::NewerIn1)); }
    void FilesNewerOnFolder2ListBoxClick() { listClick(row(engine::Category::NewerIn2)); }
    void FilesIdenticalOnBothListBoxClick() { listClick(row(engine::Category::Identical)); }
    void FilesOnFolder1ListBoxKeyUp(QKeyEvent* e) { listKeyUp(row(engine::Category::OnlyIn1), e); }
    void FilesOnFolder2ListBoxKeyUp(QKeyEvent* e) { listKeyUp(row(engine::Category::OnlyIn2), e); }
    void FilesNewerOnFolder1ListBoxKeyUp(QKeyEvent* e)
    {
        listKeyUp(row(engine::Category::NewerIn1), e);
    }
    void FilesNewerOnFolder2ListBoxKeyUp(QKeyEvent* e)
    {
        listKeyUp(row(engine::Category::NewerIn2), e);
    }
    void FilesIdenticalOnBothListBoxKeyUp(QKeyEvent* e)
    {
        listKeyUp(row(engine::Category::Identical), e);
    }
    void FilesOnFolder1ListBoxMouseDown(QMouseEvent* e)
    {
        listMouseDown(row(engine::Category::OnlyIn1), e);
    }
    void FilesOnFolder2ListBoxMouseDown(QMouseEvent* e)
    {
        listMouseDown(row(engine::Category::OnlyIn2), e);
    }
    void FilesNewerOnFolder1ListBoxMouseDown(QMouseEvent* e)
    {
        listMouseDown(row(engine::Category::NewerIn1), e);
    }
    void FilesNewerOnFolder2ListBoxMouseDown(QMouseEvent* e)
    {
        listMouseDown(row(engine::Category::NewerIn2), e);
    }
    void FilesIdenticalOnBothListBoxMouseDown(QMouseEvent* e)
    {
        listMouseDown(row(engine::Category::Identical), e);
    }

    // Menus.
    void Select1Click() { closeViewsAndClearLists(); }
    void Config1Click() { closeViewsAndClearLists(); }
    void Help1Click() { closeViewsAndClearLists(); }
    void Action1Click();
    void PopupMenu1Popup();
    void Exit1Click();
    void About1Click();
    void Manual1Click();

    // Options.
    void Recycle1Click() { setDeleteMode(engine::Recycle); }
    void Delete1Click() { setDeleteMode(engine::Delete); }
    void Wipe1Click() { setDeleteMode(engine::Wipe); }
    void WindowsLongFilenames1Click() { setFilenameMode(engine::LongNames); }
    void DOSShort83Filenames1Click() { setFilenameMode(engine::DosNames); }
    void ReverseSpeedButtonClick();

    // File commands, run by the Action menu's and the popup's entries alike.
    void Copyto1Click();
    void Moveto1Click();
    void Deletefrom1Click();

    // Detail views and the byte comparison.
    void Folder1OnlyButtonClick() { openDetails(engine::Category::OnlyIn1); }
    void Folder2OnlyButtonClick() { openDetails(engine::Category::OnlyIn2); }
    void Folder1NewerButtonClick() { openDetails(engine::Category::NewerIn1); }
    void Folder2NewerButtonClick() { openDetails(engine::Category::NewerIn2); }
    void IdenticalButtonClick() { openDetails(engine::Category::Identical); }
    void OnlyDetailsClearButtonClick() { backFromDetails(ui::DetailView::Only); }
    void BothDetailsClearButtonClick() { backFromDetails(ui::DetailView::Both); }
    void OnlyDetailsListViewClick() { detailClick(ui::DetailView::Only); }
    void BothDetailsListViewClick() { detailClick(ui::DetailView::Both); }
    void OnlyDetailsListViewKeyUp(QKeyEvent* e) { detailKeyUp(ui::DetailView::Only, e); }
    void BothDetailsListViewKeyUp(QKeyEvent* e) { detailKeyUp(ui::DetailView::Both, e); }
    void OnlyDetailsListViewMouseDown(QMouseEvent* e) { detailMouseDown(ui::DetailView::Only, e); }
    void BothDetailsListViewMouseDown(QMouseEvent* e) { detailMouseDown(ui::DetailView::Both, e); }
    void OnlyDetailsListViewColumnClick(int column)
    {
        detailColumnClick(ui::DetailView::Only, column);
    }
    void BothDetailsListViewColumnClick(int column)
    {
        detailColumnClick(ui::DetailView::Both, column);
    }
    void compare1Click();

private:
    // What differs between the two folders.
    struct FolderRow {
        engine::Side side;
        QPushButton* button = nullptr;
        QAction* selectAction = nullptr;
        FolderEdit* edit = nullptr;
        QLabel* freeSpace = nullptr;
        TmnuHst* history = nullptr;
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
    void FormCreate(const StartPatterns& start);
    void applyOuterSize();

    CategoryRow& row(engine::Category c) { return m_rows[engine::categoryIndex(c)]; }
    FolderRow& folder(engine::Side s) { return m_folders[engine::sideIndex(s)]; }
    FolderRow& otherFolder(engine::Side s) { return folder(engine::otherSide(s)); }
    // A category's list, with its caption strip and Details button (captioned
    // detailsCaption, "&" before it while the list is the active one).
    CategoryListView* makeList(engine::Category c, QWidget* parent, CaptionPanel* caption, QAbstractButton* details,
                               const QString& detailsCaption);

    void folderButtonClick(engine::Side side);
    void folderEditExit(engine::Side side);
    void folderEditKeyPress(engine::Side side);
    void folderDropped(engine::Side side, const QByteArray& path);
    void historyClick(engine::Side side, const QByteArray& item);
    void setFieldText(FolderRow& f, const std::string& text);
    std::string fieldText(const FolderRow& f) const;
    // The field names, as a whole, a folder the last pass found missing: it
    // has no mask of its own to share or to be replaced.
    bool namesMissingFolder(const FolderRow& f) const;
    // The field's mask as the other field takes it over.
    std::string sharedMask(const FolderRow& f) const;
    QByteArray rememberedMask() const;
    void setRememberedMask(const std::string& mask);

    void listClick(CategoryRow& r);
    void listKeyUp(CategoryRow& r, QKeyEvent* e);
    void listMouseDown(CategoryRow& r, QMouseEvent* e);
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
    TDirPicker* m_dirPicker = nullptr;
    TAboutBox* m_aboutBox = nullptr;
    bool m_reversed = false;
    ui::StoredOptions* m_storedOptions = nullptr;
    QSize m_outerSize; // the window's size with its frame, from the start-up step
    bool m_shownOnce = false;
    QByteArray m_rememberedMask = QByteArrayLiteral("*.*"); // until a picker is set
    int m_quietSelection = 0; // selection changes made by the window itself
    QString m_settingsNotice; // what happened to a damaged settings file

    // The pass (Zelvaran1Scan.cpp).
    void buildScanPanel();
    // readdirs' scan of both folders off the window's thread: the window
    // handles its events until the scan ends, and a newer request starts it
    // again.
    void scanFolders();
    void showScanning();
    void hideScanning();
    void clearPanes();
    bool held() const { return m_commandRunning || m_passRunning; }
    BackgroundScan* m_scan = nullptr; // the scan running now
    QTimer* m_scanTicker = nullptr;   // the status bar's count of files found
    QTimer* m_scanBarDelay = nullptr; // shows ScanPanel after half a second
    QElapsedTimer m_passClock;        // since the running pass began
    bool m_passRunning = false;
    bool m_scanShown = false;      // the scan has run long enough to be shown
    bool m_passAgain = false;      // a pass was asked for while one ran
    std::function<void()> m_detailKeysUpdate; // the detail views' Esc and Enter follow the scan
    bool m_closeAfterPass = false; // the window was closed while a pass ran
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
    QPointer<TStatusForm> m_statusForm;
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
    // Closes both views, clears their selection and takes SelectionSource
    // off them, so that no command acts on rows of an earlier comparison.
    void dropDetailViews();
    void fitDateColumns(DetailViewRow& d);
    QList<QModelIndex> selectedDetailRows(ui::DetailView v) const;
    std::int64_t OLVselsize();
    std::int64_t BLVselsize();
    void writeDetailSummary(ui::DetailView v);
    void detailClick(ui::DetailView v);
    void detailKeyUp(ui::DetailView v, QKeyEvent* e);
    void detailMouseDown(ui::DetailView v, QMouseEvent* e);
    void detailPopupKey(ui::DetailView v);
    void detailColumnClick(ui::DetailView v, int column);
    std::array<DetailViewRow, 2> m_details; // Only, Both
    std::unique_ptr<ui::DetailSort> m_detailSort;
    ui::OnlyDetailsModel* m_onlyDetails = nullptr;
    ui::BothDetailsModel* m_bothDetails = nullptr;
};

extern TForm1* Form1;

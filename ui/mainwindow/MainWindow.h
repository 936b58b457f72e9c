#pragma once
// MainWindow, the main window, built of parts that each own their widgets
// and state: the folder rows (FolderRows), the five category lists
// (CategoryLists), the detail views' place (DetailPlace), the status bar
// (WindowStatusBar), the menus (WindowMenus) and the comparison pass
// (PassControl).  The window builds and wires them, keeps which control's
// selection the file commands act on, and runs those commands in fileops
// through its adapter WindowCommandHost.  Beside them live the widgets they
// are made of (CategoryListView with CategoryListModel, CaptionPanel,
// FolderEdit with FolderText.h) and BackgroundScan, the pass's scan off the
// window's thread.

#include <ui/details/DetailSort.h>

#include <engine/Categories.h>
#include <fileops/CommandHost.h>

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>

#include <array>
#include <memory>
#include <string>

class AboutBox;
class CategoryLists;
class DetailPlace;
class FolderPicker;
class FolderRows;
class PassControl;
class ProgressWindow;
class QItemSelectionModel;
class WindowCommandHost;
class WindowMenus;
class WindowStatusBar;
namespace engine
{
struct Comparison;
struct FolderListing;
} // namespace engine
namespace ui
{
class StoredOptions;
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
    void setFolderPicker(FolderPicker* picker);
    void setAboutBox(AboutBox* box) { m_aboutBox = box; }
    void setProgressWindow(ProgressWindow* window);
    ProgressWindow* progressWindow() const;

    // The outer window size for a screen of p logical pixels per inch; at
    // exactly 120 the size laid out is kept.
    static QSize outerSizeForDpi(qreal p, QSize laidOut);

    // The comparison pass: scan, classify, fill the lists.  The scan runs on
    // worker threads while the window goes on handling its events; a pass
    // asked for meanwhile replaces the running one, which is dropped.
    void runPass();
    // True while a pass runs: the commands, folder fields and buttons, the
    // histories and the options that change what is compared are held.
    bool passRunning() const;
    // Stops the running scan before its next file: the lists stay empty and
    // the status bar says so.
    void stopPass();

    engine::Comparison& comparison();
    const engine::Comparison& comparison() const;
    const engine::FolderListing& folder1Listing() const;
    const engine::FolderListing& folder2Listing() const;

    // The control whose selection the file commands act on (a
    // fileops::SelectionSourceInfo code).
    int selectionSource() const { return m_selectionSource; }
    void setSelectionSource(int source) { m_selectionSource = source; }
    bool reversed() const;
    int deleteMode() const;
    int filenameMode() const;
    // The status bar's selection summary.
    QString selectionSummaryText() const;
    // The Config menu's options kept between runs.
    ui::StoredOptions& storedOptions() const;
    // Writes both histories to the settings file now (the halt path uses it).
    void saveHistories();

    // The file commands' view of the window.
    WindowCommandHost& commandHost() { return *m_commandHost; }
    // Where the commands read a detail view's selection: its rows in display
    // order with each row's native name in column 0 under Qt::UserRole;
    // tests put their own there.
    void setDetailSelection(fileops::DetailView view, QItemSelectionModel* selection);
    // True while a file command runs: the folder buttons, fields, history
    // entries and filename options are held, and a second command is refused.
    bool commandRunning() const { return m_commandRunning; }
    void setCommandRunning(bool running);
    // The detail views' shared sort state.
    ui::DetailSort& detailSort() const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void connectParts();
    void setKeyboardOrder();
    void startUp(const StartPatterns& start);
    void applyOuterSize();
    bool held() const;

    void fillLists();
    // Every notice in the status bar: the settings file's, then the pass's.
    void showNotices();
    void refresh();
    void forgetMatchedFiles();
    void setDeleteMode(int mode);
    void setFilenameMode(int mode);
    void closeViewsAndClearLists();
    void openDetails(engine::Category c);
    void activateDetailView(ui::DetailView v);
    void writeDetailSummary(ui::DetailView v);
    // Closes both views, clears their selection and takes the selection
    // source off them.
    void dropDetailViews();

    // File commands, run by the Action menu's and the popup's entries alike.
    void copySelection();
    void moveSelection();
    void removeSelection();
    // Before a command on identical files: true when no selected pair
    // differs in size, or the user answers Yes to going on all the same.
    bool sizeDifferencesAccepted();
    // The byte comparison of the selected pairs.
    void compareSelectedFiles();
    void applyCommandState();

    std::unique_ptr<PassControl> m_pass;
    std::unique_ptr<WindowMenus> m_menus;
    std::unique_ptr<FolderRows> m_folders;
    std::unique_ptr<CategoryLists> m_lists;
    std::unique_ptr<DetailPlace> m_details;
    std::unique_ptr<WindowStatusBar> m_status;
    std::unique_ptr<WindowCommandHost> m_commandHost;
    int m_selectionSource = 0;
    AboutBox* m_aboutBox = nullptr;
    QPointer<ProgressWindow> m_progressWindow;
    bool m_commandRunning = false;
    bool m_closeAfterCommand = false; // the window was closed while a command ran
    QSize m_outerSize;                // the window's size with its frame, from the start-up step
    bool m_shownOnce = false;
    QString m_settingsNotice; // what happened to a damaged settings file
};

extern MainWindow* theMainWindow;

#pragma once
// WindowMenus, the main window's menu bar and the lists' right-click menu:
// their entries, the file commands' captions by what is selected, and the
// Config menu's removal and filename options with the options kept between
// runs.

#include <engine/Categories.h>

#include <QObject>
#include <QPoint>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
namespace ui
{
class StoredOptions;
}

class WindowMenus : public QObject
{
    Q_OBJECT
public:
    // What the file commands' captions follow.
    struct CommandContext {
        int selectionSource = 0;
        bool reversed = false;
        int deleteMode = 0; // 0 before the first pass, then 1 to 3
    };
    // Builds the menus and makes the bar the window's menu bar.
    WindowMenus(QMainWindow* window, std::function<CommandContext()> context);

    ui::StoredOptions& storedOptions() const { return *m_storedOptions; }
    // The Select menu's entry the two histories are put in just ahead of.
    QAction* historyAnchor() const { return m_clearHistory; }

    // Opens the right-click menu at a global point, captioned first.
    void popup(QPoint at);

    // The removal option chosen in the Config menu.
    bool removesToTrash() const;
    bool removesByDeleting() const;
    // Checks the entry of a removal or filename option.
    void showDeleteMode(int mode);
    void showFilenameMode(int mode);

    // free: no command or shown scan holds the folders; the entries that
    // change what is compared wait otherwise.  While a scan is shown no
    // file command may take a selection, and while a command runs Refresh
    // waits.
    void setHeld(bool free, bool scanShown, bool commandRunning);

Q_SIGNALS:
    void selectFolderChosen(engine::Side side);
    void clearHistoryChosen();
    void refreshChosen();
    void forgetMatchedFilesChosen();
    void exitChosen();
    void copyChosen();
    void moveChosen();
    void removeChosen();
    void compareChosen();
    void deleteModeChosen(int mode);
    void filenameModeChosen(int mode);
    void manualChosen();
    void aboutChosen();
    // The Select, Config or Help menu is about to open.
    void otherMenuOpening();

private:
    // The captions of one set of the three command entries and Compare.
    struct CommandEntries {
        QAction* copy = nullptr;
        QAction* move = nullptr;
        QAction* remove = nullptr;
        QAction* compare = nullptr;
    };
    void relabel(const CommandEntries& e);

    std::function<CommandContext()> m_context;
    ui::StoredOptions* m_storedOptions = nullptr;
    QMenu* m_popup = nullptr;
    QMenu* m_filenameOptions = nullptr;
    QAction* m_selectFolder[2] = {};
    QAction* m_clearHistory = nullptr;
    QAction* m_refresh = nullptr;
    QAction* m_forgetMatchedFiles = nullptr;
    QAction* m_trashMode = nullptr;
    QAction* m_deleteMode = nullptr;
    QAction* m_wipeMode = nullptr;
    QAction* m_longNames = nullptr;
    QAction* m_shortNames = nullptr;
    CommandEntries m_menuEntries;  // the Action menu's
    CommandEntries m_popupEntries; // the right-click menu's
};

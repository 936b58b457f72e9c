#pragma once
// WindowCommandHost, the main window as the file commands see it: the
// comparison behind its lists, the lists' and detail views' live selection,
// its options, the progress window and its message boxes.

#include <fileops/CommandHost.h>

#include <functional>
#include <memory>
#include <string>

class CategoryLists;
class DetailPlace;
class MainWindow;
class ProgressWindow;

class WindowCommandHost final : public fileops::CommandHost
{
public:
    WindowCommandHost(MainWindow& window, const CategoryLists& lists, DetailPlace& details);
    ~WindowCommandHost() override;

    void processEvents() override;
    int selectionSource() const override;
    bool reversed() const override;
    int deleteMode() const override;
    bool verifyCopies() const override;
    std::string folderField(engine::Side side) const override;
    const engine::Comparison& comparison() const override;

    int lineCount(engine::Category list) const override;
    bool lineSelected(engine::Category list, int line) const override;
    std::string lineName(engine::Category list, int line) const override;
    int selectedLineCount(engine::Category list) const override;

    int selectedRowCount(fileops::DetailView view) const override;
    int nextSelectedRow(fileops::DetailView view, int row) const override;
    std::string rowName(fileops::DetailView view, int row) const override;
    void hideDetailPanel(fileops::DetailView view) override;

    fileops::StatusDisplay& statusDisplay() override;
    void showError(const std::string& text) override;
    void showWarning(const std::string& text) override;
    bool confirm(const std::string& text) override;
    bool confirmWarning(const std::string& text) override;
    bool keepReplacedFiles() const override;
    const platform::StorageProbe& storageProbe() const override;
    void runPass() override;
    void setBusy(bool busy) override;

    // Runs between files, just before the window's pending events are
    // handled; tests act from here as a user would while a command runs.
    std::function<void()> beforeEvents;
    // Where a wipe learns the facts of a folder's storage; null: the
    // system's own.  Tests feed their own facts here.
    const platform::StorageProbe* storageFacts = nullptr;

private:
    MainWindow& m_window;
    const CategoryLists& m_lists;
    DetailPlace& m_details;
    // The progress window as the commands drive it.
    std::unique_ptr<fileops::StatusDisplay> m_placed;
    const ProgressWindow* m_placedFor = nullptr;
};

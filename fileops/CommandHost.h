#pragma once
// What the file commands need from the window.  The main window implements
// CommandHost in one adapter class; the progress window implements
// StatusDisplay; tests replace both with stand-ins.

#include <engine/Categories.h>
#include <engine/Comparison.h>
#include <engine/FileEntry.h>
#include <platform/StorageFacts.h>

#include <string>

namespace fileops {

class LeftAlone;

// The two detail views that can hold a selection.
enum class DetailView { Only, Both };

// Progress window modes.
enum StatusMode : int { CopyMode = 1, MoveMode = 2, DeleteStatusMode = 3, RecycleStatusMode = 4 };

// The progress window.
class StatusDisplay {
public:
    virtual ~StatusDisplay() = default;
    // Sets caption and animation by mode, shows the directory parts of from
    // and to (no "To:" line when to is empty), sets the bar to 0 and shows the
    // window without making it modal.
    virtual void showProgress(int mode, const std::string& from, const std::string& to) = 0;
    // Shows the name (bytes) of the file being processed and repaints at once.
    virtual void showFileName(const std::string& name) = 0;
    // Shows "From:" and this directory (bytes) and repaints at once.
    virtual void showFromDirectory(const std::string& directory) = 0;
    // Moves the progress bar to position (0 to 100).
    virtual void setProgress(int position) = 0;
    // Hides the progress window.
    virtual void hideProgress() = 0;
    // A file whose name was shown was given up before anything was done to
    // it: a failure of a file before it ended the command (several files
    // are under way at once).  Nothing by default.
    virtual void withdrawFileName(const std::string& name);
};

// A progress display that shows nothing (a run without a progress window).
class SilentStatusDisplay final : public StatusDisplay {
public:
    void showProgress(int, const std::string&, const std::string&) override {}
    void showFileName(const std::string&) override {}
    void showFromDirectory(const std::string&) override {}
    void setProgress(int) override {}
    void hideProgress() override {}
};

// The main window as the file commands see it.
class CommandHost {
public:
    virtual ~CommandHost() = default;

    // Handles all pending window events (how a Cancel click reaches a walk).
    virtual void processEvents() = 0;
    // The SelectionSource code naming the control whose selection is used.
    virtual int selectionSource() const = 0;
    // The reverse toggle's state.
    virtual bool reversed() const = 0;
    // The current DeleteMode (1 recycle, 2 delete, 3 wipe).
    virtual int deleteMode() const = 0;
    // "Verify Copies": every copy is read back from the device and compared
    // with its source before it takes its name.  Off by default.
    virtual bool verifyCopies() const;
    // "Keep Replaced Files in Trash": a replacing copy or move keeps the
    // older version in the desktop trash (unless removals wipe).  Off by
    // default.
    virtual bool keepReplacedFiles() const;
    // The current text (bytes) of Folder1Edit or Folder2Edit.
    virtual std::string folderField(engine::Side side) const = 0;
    // The last comparison pass: its listings give each folder's own names.
    virtual const engine::Comparison& comparison() const = 0;

    // Number of lines of a category list.
    virtual int lineCount(engine::Category list) const = 0;
    // Whether line of the list is selected now.
    virtual bool lineSelected(engine::Category list, int line) const = 0;
    // The native name (bytes) a line shows.
    virtual std::string lineName(engine::Category list, int line) const = 0;
    // Number of selected lines of a list (by default counted line by line).
    virtual int selectedLineCount(engine::Category list) const;

    // Number of selected rows of a detail view.
    virtual int selectedRowCount(DetailView view) const = 0;
    // The next selected row below row in display order (after -1: the first),
    // or -1 when there is none.
    virtual int nextSelectedRow(DetailView view, int row) const = 0;
    // The native name (bytes) in the Name column of a row.
    virtual std::string rowName(DetailView view, int row) const = 0;
    // Hides the panel of a detail view (OnlyDetailsPanel, BothDetailsPanel).
    virtual void hideDetailPanel(DetailView view) = 0;

    // The progress window.
    virtual StatusDisplay& statusDisplay() = 0;
    // A message box with the error icon and one OK button.
    virtual void showError(const std::string& text) = 0;
    // A message box with the warning icon and one OK button: what a command
    // left alone.  By default the error box.
    virtual void showWarning(const std::string& text);
    // At a command's end: the names it left alone, every one of them, by
    // reason.  By default the warning box with their text.
    virtual void showLeftAlone(const LeftAlone& names);
    // A Yes/No confirmation; true for Yes.
    virtual bool confirm(const std::string& text) = 0;
    // A Yes/No question with the warning icon, No the default; true for Yes.
    virtual bool confirmWarning(const std::string& text) = 0;
    // The question before a removal from one folder that cannot be undone
    // (Delete or Wipe); by default confirmWarning.
    virtual bool confirmRemoval(const std::string& text);
    // Where a wipe learns what the storage under a folder does with
    // overwritten data; the system's own facts unless replaced.
    virtual const platform::StorageProbe& storageProbe() const;
    // A comparison pass: scanFolders, classify, fillLists, and the lists refilled.
    virtual void runPass() = 0;
    // Called with true when a command starts its walk and false once it has
    // ended: while true the window lets no other command change folders,
    // files or lists (see also operationRunning()).
    virtual void setBusy(bool busy);
    // Whether a command asks before it replaces a file changed in both
    // folders since they last matched, brings back a file deleted since or
    // removes a file changed since (the memory of matched files): true for
    // a person at the window; a run planned beforehand has nobody to ask.
    virtual bool asksAboutMatches() const { return true; }
};

} // namespace fileops

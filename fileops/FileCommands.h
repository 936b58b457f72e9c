#pragma once
// The file commands of the main window and the frame they run in: count the
// selection, choose source and target by SelectionSource and the reverse
// state, show the progress window, walk the selection file by file (handling
// window events between files so that Cancel is seen), and end with a
// comparison pass.

#include "CommandHost.h"

#include <string>

namespace fileops {

// Set by the progress window's Cancel button, read before each file, cleared
// when every command ends.
extern bool CancelRequested;

// True from the start of a command's walk until its comparison pass has run.
// The window refuses every command that changes folders, files or lists
// meanwhile; the commands below refuse to start a second time.
bool operationRunning();

// The control a SelectionSource code names.
struct SelectionSourceInfo {
    int code;
    bool detail;              // a detail view rather than a category list
    DetailView view;          // the detail view, when detail
    engine::Category category; // the category the list or view shows
};
// The row for a code, or nullptr: nothing selected.
const SelectionSourceInfo* selectionSourceInfo(int code);

// Number of selected items of the control SelectionSource names; 0 for none.
int selectedCount(const CommandHost& host);

// The name under which folder wanted holds the entry that the listing of
// listSide calls name: the same name, or its partner's own spelling in the
// other folder (names that differ in letter case pair).
std::string ownName(const engine::Comparison& comparison, engine::Side listSide, const std::string& name,
                    engine::Side wanted);

// The commands.
void copySelection(CommandHost& host);
void moveSelection(CommandHost& host);
void removeSelection(CommandHost& host);

} // namespace fileops

#pragma once
// The program's windows, created once at start in a fixed order and kept
// until the end: the main window, the folder picker, the About box and the
// progress window.

#include <array>
#include <string>

class MainWindow;

namespace ui
{

// Creates the windows (the main window's start-up runs its first pass) and
// wires the main window to the dialogs.  Returns the main window.  start:
// the fields' patterns from the command line (empty: from the histories).
MainWindow* createProgramWindows(const std::array<std::string, 2>& start = {});
// Frees them in reverse order; the main window's histories are saved.
void destroyProgramWindows();

// Installs the "Program halted." box for fatal reports; the main window's
// histories are saved before the process ends.
void installProgramHaltBox();

} // namespace ui

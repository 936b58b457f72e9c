#pragma once
// Small files of the program's own state under $XDG_STATE_HOME/zelvaran/
// (by default ~/.local/state/zelvaran/): read whole, replaced crash-safely,
// set aside under a new name, removed.  Every call acts relative to the
// state folder it opened, never through a whole path given twice.

#include <string>
#include <string_view>

namespace platform
{

// The state folder's path, "$XDG_STATE_HOME/zelvaran" (a relative or empty
// XDG_STATE_HOME is ignored, as the base directory rules say).
std::string stateFolder();

// Reads the state file of that name whole into out; 0, or the errno
// (ENOENT when there is none).
int readStateFile(std::string_view name, std::string& out);

// Replaces the state file of that name by bytes: a new file is written
// beside it, made durable, renamed over the old one and the folder made
// durable, so a crash at any point leaves the old file or the new one.
// Makes the state folder (mode 0700) when missing.  0, or the errno.
int replaceStateFile(std::string_view name, std::string_view bytes);

// Renames the state file of that name to a new name that no file has
// ("NAME.set-aside-N"), which asideName receives; 0, or the errno.
int setStateFileAside(std::string_view name, std::string& asideName);

// Removes the state file of that name; 0 (also when there was none), or the
// errno.
int removeStateFile(std::string_view name);

} // namespace platform

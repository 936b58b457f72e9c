#pragma once
// The desktop trash (the freedesktop.org trash layout) through GIO, the
// desktop's own implementation: files on the home file system go to the
// user's trash, files on other mounts to that mount's .Trash-UID folder.  A
// name too long for the trash's record file (the record is the name plus
// ".trashinfo", at most 255 bytes) goes in under a shortened unique name; the
// record keeps the full original path, so restoring gives the name back.

#include <string>

namespace platform {

// Moves the file at the absolute byte path into the trash; 0 on success,
// otherwise an errno value (EIO when GIO gives no better one).
int trashFile(const std::string& absolutePath);

// The user's own trash folder: $XDG_DATA_HOME/Trash, by default
// ~/.local/share/Trash.
std::string homeTrashFolder();

} // namespace platform

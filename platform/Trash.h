#pragma once
// The desktop trash (the freedesktop.org trash layout), written through
// folder descriptors: files on the home file system go to the user's trash,
// files on other mounts to that mount's .Trash-UID folder.  The trash's own
// folders are opened one name at a time, never through a link, and the file
// goes in from the folder the command holds, so no name swapped on the way
// sends it elsewhere.  A name too long for the trash's record file (the
// record is the name plus ".trashinfo", at most 255 bytes) goes in under a
// shortened unique name; the record keeps the full original path, so
// restoring gives the name back.
// The records this program writes carry a line of its own; at its first use
// of a trash folder in a run it removes such records whose file is missing
// (a kill between the record and the file leaves one).

#include "HeldFolder.h"

#include <string>

namespace platform {

// Moves the name of the held folder into the trash; 0 on success,
// otherwise an errno value.
int trashAt(const Folder& folder, const std::string& name);
// The same for a path: its folder is opened first.
int trashFile(const std::string& path);

// The older version of a file kept in the trash while the file still has its
// own name: a second name (a hard link) in files/ of a trash folder on the
// file's own file system, and its record in info/.
struct TrashLink {
    Folder files, info;
    std::string name; // in files/; the record is name + ".trashinfo" in info/
    std::string file; // the path of the link, for messages; empty: no link
};
// Links the name of the held folder into the trash of its own file system
// (the user's trash when it lies there, else the mount's .Trash-UID folder)
// under a free name, with a record of its full path, so that renaming
// another file over its name leaves it in the trash.  0, or an errno value:
// EXDEV, EPERM or EMLINK when that file system takes no such link.
int linkIntoTrash(const Folder& folder, const std::string& name, TrashLink& made);
// Takes back a link whose replacement did not happen.
void removeTrashLink(const TrashLink& link);

// The user's own trash folder: $XDG_DATA_HOME/Trash, by default
// ~/.local/share/Trash.
std::string homeTrashFolder();

} // namespace platform

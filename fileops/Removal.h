#pragma once
// Removal of one file: into the desktop trash, by plain deletion, or by
// wiping (three passes over its bytes before it is deleted).

#include <platform/HeldFolder.h>

#include <string>

namespace engine {
struct FileEntry;
}

namespace fileops {

// What a removal inside a command knows beforehand and learns besides
// success.
struct RemovalCheck {
    // The scan's record of the file: a wipe overwrites only that file.
    const engine::FileEntry* recorded = nullptr;
    // The wipe found another file under the name and left it alone.
    bool changed = false;
    // The wipe only took the name away, overwriting nothing: the name was a
    // link, or the file has other names that still hold its data.
    bool unlinkedOnly = false;
};

// Why a wipe stopped: the errno of the failed step and the path the file is
// left under (its temporary name once it was renamed).
struct WipeFailure {
    int error = 0;
    bool writing = false;
    std::string path;
};

// Hands the file to the desktop trash; false when it is not present or the
// trash refused it.  No question is asked.
bool RecycleFile(const std::string& path);
bool RecycleFile(const platform::Folder& folder, const std::string& name);
// Deletes the file (a link itself, never its target); true when it went.
bool DeleteFile(const platform::Folder& folder, const std::string& name);
// Opens the file, renames it to a "TZP" name of its folder, overwrites
// every byte three times through the descriptor opened (pass bytes A, A xor 255 and B, each pass written through to the
// device before the next), and deletes it.  A symbolic link, and a file with
// more than one hard link, is only unlinked: overwriting it would destroy what
// its other names hold.  With check->recorded, a file that is not the
// recorded one is left alone.  True when done (or left alone); false with
// failure filled when an input/output step failed.
bool WipeFile(const std::string& path, WipeFailure& failure, RemovalCheck* check = nullptr);
bool WipeFile(const platform::Folder& folder, const std::string& name, WipeFailure& failure,
              RemovalCheck* check = nullptr);
// The wipe's pass bytes for a file: A from 0 to 254, C = A xor 255, B from 0 to 254.
struct WipeBytes {
    unsigned char a, c, b;
};
WipeBytes drawWipeBytes();

// Removes the file by deleteMode (1 recycle, 2 delete, 3 wipe).  True when
// removed.  A wipe that fails returns false with wipeFailure set; the caller
// ends the command.
bool RemoveFile(const std::string& path, int deleteMode, WipeFailure* wipeFailure,
                RemovalCheck* check = nullptr);
bool RemoveFile(const platform::Folder& folder, const std::string& name, int deleteMode, WipeFailure* wipeFailure,
                RemovalCheck* check = nullptr);

// The error box text of a failed wipe.
std::string wipeFailureText(const WipeFailure& failure);

} // namespace fileops

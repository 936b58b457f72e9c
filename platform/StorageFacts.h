#pragma once
// What the storage under a folder does with a file's blocks when the file is
// written again: whether overwriting can be trusted to reach the old data.

#include "HeldFolder.h"

#include <string>
#include <vector>

namespace platform {

struct StorageFacts {
    // The file system's type as the mount table names it ("ext4", "btrfs",
    // "overlay", "nfs4", "fuse.sshfs"); empty when the folder's mount was not found.
    std::string fsType;
    // A disk under the file system is non-rotational (an SSD, a flash card, a
    // USB stick): it remaps blocks, so old data may stay on the medium.
    bool solidState = false;
    // The file system lies on another machine (a network share), whatever
    // type it reports.
    bool remote = false;
};

// Reads the facts of the file system that holds folder from the mount table
// (/proc/self/mountinfo) and, for a file system on a block device, from
// /sys/dev/block: a partition leads to its disk, a device-mapper or md
// device to every device below it.
StorageFacts readStorageFacts(const std::string& folder);
// The same for a held folder: its device from its descriptor, its place in
// the mount table from the path the descriptor leads to now.
StorageFacts readStorageFacts(const Folder& folder);

// Why overwriting may not reach the old data, in this order: a copy-on-write
// or log-structured file system, a solid-state drive, a network file system,
// a file system in user space.  Empty when none applies.
std::vector<std::string> wipeCaveats(const StorageFacts& facts);

// Where the file commands get the facts of a folder: the system's own by
// default; tests feed their own.
class StorageProbe {
public:
    virtual ~StorageProbe() = default;
    virtual StorageFacts factsOf(const Folder& folder) const { return readStorageFacts(folder); }
};

} // namespace platform

#include "StorageFacts.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace platform {

namespace {

// File systems that write changed blocks to new places (copy-on-write,
// log-structured, or an upper layer over a lower one; ReFS allocates anew
// on write where its integrity streams are on): overwriting a file leaves
// its old blocks where they were.
constexpr std::array<std::string_view, 8> kCopyOnWrite = {"btrfs",     "zfs",     "f2fs", "nilfs2", "bcachefs",
                                                          "overlay", "overlayfs", "ReFS"};
constexpr std::array<std::string_view, 12> kNetwork = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs",
                                                       "afs", "ceph", "9p",   "coda", "lustre", "orangefs"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& types, std::string_view type)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

} // namespace

std::vector<std::string> wipeCaveats(const StorageFacts& facts)
{
    std::vector<std::string> reasons;
    const std::string_view type = facts.fsType;
    if (listed(kCopyOnWrite, type))
        reasons.push_back("copy-on-write file system (" + facts.fsType + ")");
    if (facts.solidState)
        reasons.push_back("solid-state drive");
    if (facts.remote || listed(kNetwork, type))
        reasons.push_back("network file system (" + facts.fsType + ")");
    if (type == "fuse" || type == "fuseblk" || type.starts_with("fuse."))
        reasons.push_back("user-space file system (" + facts.fsType + ")");
    return reasons;
}

} // namespace platform

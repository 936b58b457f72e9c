#pragma once
// The check a file command makes right before it touches a file: does the
// name still lead to the file the comparison recorded, and is each folder
// still the folder that was scanned?  And the names a command left alone for
// that reason, gathered for one box at its end.

#include <engine/FileEntry.h>
#include <platform/FileSystem.h>
#include <platform/FindFiles.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace fileops {

// The file behind status (links followed) is the one the scan recorded:
// a regular file with the same device, inode, size and modification time to
// the nanosecond.  An entry without a recorded identity always matches.
bool matchesRecord(const platform::FileStatus& status, const engine::FileEntry& recorded);

enum class NameState {
    Unchanged,
    Changed, // another file, another size or time, or a link where none was (or the reverse)
    Vanished // nothing has the name any more
};
// What the name at path leads to now, against the entry the scan recorded.
NameState recheckName(const std::string& path, const engine::FileEntry& recorded);

// The folder (a directory part ending in "/"; empty for the working folder)
// is still the one scanned: the same device and inode.  A folder the scan
// could not open has no identity and always passes.
bool sameFolder(const std::string& directory, const platform::FileIdentity& recorded);

// The names a command left alone (or removed in a safer way than asked,
// or whose copy failed its verification, or whose older version could not
// be kept), shown in one box at the end of the command.
class LeftAlone {
public:
    enum Reason { Changed, SameFile, OtherLinks, VerifyFailed, NotKept };

    // Adds the name once per reason.
    void add(Reason reason, const std::string& name);
    bool empty() const;
    // The names of one reason, in the order added.
    const std::vector<std::string>& names(Reason reason) const { return m_names[reason]; }
    // The box text: a section per reason that has names, at most kMaxLines
    // names each, then "and N more".
    std::string text() const;

    static constexpr std::size_t kMaxLines = 20;

private:
    std::array<std::vector<std::string>, 5> m_names;
    std::array<std::set<std::string>, 5> m_seen;
};

} // namespace fileops

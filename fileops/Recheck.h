#pragma once
// The check a file command makes right before it touches a file: does the
// name still lead to the file the comparison recorded, and is each folder
// still the folder that was scanned?  And the names a command left alone for
// that reason, gathered for one box at its end.

#include <engine/FileEntry.h>
#include <platform/FileSystem.h>
#include <platform/HeldFolder.h>
#include <platform/FindFiles.h>

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fileops {

// The file behind status (links followed) is the one the scan recorded:
// a regular file with the same device, inode, size, and modification and
// change times to the nanosecond (a rewrite whose modification time was set
// back still moves the change time).  An entry without a recorded identity
// always matches.
bool matchesRecord(const platform::FileStatus& status, const engine::FileEntry& recorded);

enum class NameState {
    Unchanged,
    Changed, // another file, another size or time, or a link where none was (or the reverse)
    Vanished // nothing has the name any more
};
// What the name at path leads to now, against the entry the scan recorded.
NameState recheckName(const std::string& path, const engine::FileEntry& recorded);
// The same for a name in a held folder.
NameState recheckName(const platform::Folder& folder, const std::string& name, const engine::FileEntry& recorded);

// Why a folder on a file's way keeps a command from the file.
enum class Way {
    Held,         // every folder is held, each the one scanned (or new)
    Changed,      // a folder is gone, renamed, or no longer the one scanned
    LinkToFolder, // a link to a folder stands where a folder should be, as it did at the scan
    NotAFolder,   // a file stands where a folder should be, as it did at the scan
    Failed,       // a folder could not be opened or made (error tells why)
};

// The folders from a top folder to a file's folder, held, and the names
// that lead from each to the next.
struct HeldWay {
    std::vector<platform::Folder> folders; // the top folder first
    std::vector<std::string> names;        // names[k] leads from folders[k] to folders[k + 1]
    const platform::Folder& last() const { return folders.back(); }
    bool nested() const { return !names.empty(); }
    // Each name still leads to the folder held: no folder on the way was
    // renamed, removed or swapped since it was opened.
    bool stillLeads() const;
};

// The folders of one side of a command: the top folder, opened once and
// checked against the scan, and the folders below it on the way to the
// last file reached, held so that the next file of the same folder costs a
// look per level.
class HeldSide {
public:
    // Opens the top folder (the directory part of a folder field) and checks
    // it against the identity the scan recorded; report holds the scan's
    // identities of the folders below it (none: nothing recorded).
    void open(const std::string& top, const platform::FileIdentity& recorded, const platform::ScanReport* report);
    bool topHeld() const { return m_top.isOpen(); }
    const platform::Folder& top() const { return m_top; }

    // Reaches the folder holding the file of the relative path rel
    // ("sub/deep/x.txt"): each folder is opened by name from the one above,
    // never through a link, and must be the folder the scan recorded under
    // that path.  With makeFrom, missing folders are made with the
    // permission bits of the folders at the same depth of makeFrom's last
    // way (a folder there of the same name in another letter case is used
    // under its own spelling).  folder gets the file's folder and name the
    // file's name; where, the relative path of the folder a reason is about;
    // error, the errno of a failure.
    Way reach(std::string_view rel, HeldWay& way, std::string& name, std::string& where, int& error,
              const HeldSide* makeFrom = nullptr);
    // The relative folder part (ending in "/") of the last way reached,
    // under the spelling found.
    const std::string& lastWay() const { return m_way; }

private:
    const platform::FileIdentity* recordOf(const std::string& way) const;
    platform::Folder m_top;
    bool m_topMatches = false;
    int m_topError = 0;
    const platform::ScanReport* m_report = nullptr;
    std::vector<std::string> m_parts;     // the names of the last way, as asked
    std::vector<platform::Folder> m_held; // the folders of the last way, below the top
    std::string m_way;
};

// The names a command left alone (or removed in a safer way than asked,
// or whose copy failed its verification, or whose older version could not
// be kept), shown in one box at the end of the command.
class LeftAlone {
public:
    enum Reason { Changed, SameFile, OtherLinks, VerifyFailed, NotKept, WrongWay };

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
    std::array<std::vector<std::string>, 6> m_names;
    std::array<std::set<std::string>, 6> m_seen;
};

} // namespace fileops

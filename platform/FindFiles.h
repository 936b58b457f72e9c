#pragma once
// Directory search over a pattern (a folder part and a mask), the file
// system's counterpart of a find-first/find-next walk.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

enum Attribute : std::uint32_t {
    AttrReadOnly = 1,
    AttrHidden = 2,
    AttrSystem = 4,
    AttrVolumeLabel = 8,
    AttrDirectory = 16,
    AttrArchive = 32,
};

// What a scan saw of a file or folder, so that a later command can tell
// whether the name still leads to the same thing, unchanged.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0; // 0: not known (entries that did not come from a real folder)
    std::int64_t mtimeSec = 0;
    std::uint32_t mtimeNsec = 0;
    bool viaLink = false; // the folder entry is a symbolic link that leads to the file

    bool known() const { return inode != 0; }
};

// One entry found by a search.
struct FindResult {
    std::string longName;
    std::string shortName; // 8.3 name; empty when the file has none
    std::int64_t size = 0;
    std::uint32_t dosTime = 0; // packed local date-time
    std::uint32_t attributes = 0;
    FileIdentity id;
};

// What the comparison engine reads its folders through, so that tests can feed
// entries that a real file system cannot give (short names, say).  find() may
// be called from two threads at once.
class FindSource
{
public:
    virtual ~FindSource() = default;
    virtual std::vector<FindResult> find(const std::string& pattern) = 0;
    // find(), also giving the identity of the folder that was read (left
    // unknown by sources that read no real folder).
    virtual std::vector<FindResult> findIn(const std::string& pattern, FileIdentity& folder)
    {
        folder = FileIdentity{};
        return find(pattern);
    }
};

// The real file system.  Lists regular files only: a link is listed as the
// regular file it leads to; folders, dangling links, devices, FIFOs and
// sockets are never listed, and no entry is ever opened.
class DirectoryFinder final : public FindSource
{
public:
    std::vector<FindResult> find(const std::string& pattern) override;
    std::vector<FindResult> findIn(const std::string& pattern, FileIdentity& folder) override;
};

// The folder part of a pattern (up to and including its last "/") and the mask
// after it.  A pattern without "/" is a mask in the working folder.
struct PatternParts {
    std::string folder;
    std::string mask;
};
PatternParts splitPattern(std::string_view pattern);

// Mask rules of the product's patterns: ASCII letters match without regard to
// case, "*" any run, "?" one character, "*.*" and "*" every name, and a mask
// ending in ".*" also matches the name without that extension.
bool maskMatches(std::string_view mask, std::string_view name);

} // namespace platform

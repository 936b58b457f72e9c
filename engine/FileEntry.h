#pragma once
// One plain file of one folder as scanned, and the ordered listing of a folder.

#include <platform/FindFiles.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

enum class Side : int { One = 0, Two = 1 };
constexpr int sideIndex(Side s)
{
    return static_cast<int>(s);
}
constexpr Side otherSide(Side s)
{
    return s == Side::One ? Side::Two : Side::One;
}

// Classification of an entry against the other folder.
enum class ClassCode : char {
    None = 0,
    Only = 'O',      // no entry of the other listing has a matching name
    Identical = 'I', // the partner was modified at the same time (see Comparison::classifyPair)
    Newer = 'N',     // later than its partner
    Older = 'D',     // earlier than its partner
};

// What became of an entry since its folders last matched, judged against
// the memory of matched files (MatchMemory.h).
enum class SinceLastMatch : char {
    None = 0,
    DeletedIn1,           // only in folder 2, unchanged there; folder 1's file was deleted
    DeletedIn2,           // only in folder 1, unchanged there; folder 2's file was deleted
    ChangedInBoth,        // newer in one folder, and both files changed: a conflict
    ChangedIn1DeletedIn2, // only in folder 1 and changed there: a conflict
    ChangedIn2DeletedIn1,
};
constexpr int kSinceLastMatchCount = 6;

struct FileEntry {
    std::string Name; // display name: the long name, or the 8.3 name in DOS mode
    std::int64_t Size = 0;
    std::uint32_t Time = 0; // packed local DOS date-time: what lists and views show and sort by
    ClassCode Code = ClassCode::None;
    // Warnings set by classify with Code (they sit in padding, so an entry
    // grows by nothing).  sizeDiffers: Identical, but its partner's size is
    // not its own (set on both entries of the pair).  caseTwin: another entry
    // of this listing differs from this one only in letter case.
    bool sizeDiffers = false;
    bool caseTwin = false;
    bool hasLongName = false; // entries made in DOS 8.3 mode carry LongName
    SinceLastMatch sinceLastMatch = SinceLastMatch::None; // set after classify when memory is on
    // Identical, but the two files' bytes differ (set on both entries of the
    // pair by a comparison of contents, which a pass makes only on request).
    bool contentDiffers = false;
    // Index of the entry of the other listing this one was paired with; -1
    // when it is only in this folder.  Among names that differ only in letter
    // case this is the one pairing chose, so every later step agrees with it.
    std::int32_t partner = -1;
    std::string LongName;
    // What the scan saw of the file: device, inode, exact modification time
    // and whether the name was a link, for the check a command makes before
    // it touches the file.
    platform::FileIdentity id;
};

// The entries of one folder in ascending compnames order of Name.  Kept in
// blocks rather than one array, so a listing that grows while a folder is
// read never needs room for two copies of itself.
class FolderListing
{
public:
    std::deque<FileEntry> entries;

    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    const FileEntry& operator[](std::size_t i) const { return entries[i]; }
    FileEntry& operator[](std::size_t i) { return entries[i]; }
    void clear() { entries.clear(); }

    // Sorts by name order once the listing is filled; equal names (which differ
    // in letter case only) keep a fixed order by their bytes.
    void sort();
    // The same order, quicker for the files of many folders: folderOf gives
    // each entry's folder, an index into folders, and each entry's Name
    // starts with its folder's path (relative, ending in "/").
    void sort(const std::vector<std::uint32_t>& folderOf, const std::vector<std::string>& folders);

    // Index of the first entry whose Name matches name without regard to
    // letter case, or -1.  Binary search over the sorted listing.
    std::ptrdiff_t find(std::string_view name) const;
    // Index of the entry whose Name is exactly name, or -1.
    std::ptrdiff_t findExact(std::string_view name) const;
};

} // namespace engine

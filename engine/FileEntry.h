#pragma once
// One plain file of one folder as scanned, and the ordered listing of a folder.

#include <platform/FindFiles.h>

#include <cstdint>
#include <deque>
#include <memory>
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

// Kept for every file of both folders, so it is small: its names live in
// the listing's store of names, its time sits in its identity's padding
// and its flags share a byte.
struct FileEntry {
    // The display name: the long name, or the 8.3 name in DOS mode; with
    // subfolders, the path relative to the pattern's folder.  It points into
    // the listing's store of names and lives as long as the listing's entries.
    std::string_view Name;
    std::int64_t Size = 0;
    // What the scan saw of the file: device, inode, exact modification time
    // and whether the name was a link, for the check a command makes before
    // it touches the file.
    [[no_unique_address]] platform::FileIdentity id;
    std::uint32_t Time = 0; // packed local DOS date-time: what lists and views show and sort by (in id's padding)
    // Index of the entry of the other listing this one was paired with; -1
    // when it is only in this folder.  Among names that differ only in letter
    // case this is the one pairing chose, so every later step agrees with it.
    std::int32_t partner = -1;
    ClassCode Code = ClassCode::None;
    SinceLastMatch sinceLastMatch = SinceLastMatch::None; // set after classify when memory is on
    // Warnings set by classify with Code.  sizeDiffers: Identical, but its
    // partner's size is not its own (set on both entries of the pair).
    // caseTwin: another entry of this listing differs from this one only in
    // letter case.
    bool sizeDiffers : 1 = false;
    bool caseTwin : 1 = false;
    bool hasLongName : 1 = false; // entries made in DOS 8.3 mode carry a long name
    // Identical, but the two files' bytes differ (set on both entries of the
    // pair by a comparison of contents, which a pass makes only on request).
    bool contentDiffers : 1 = false;

    // The long name of an entry made in DOS 8.3 mode (with its folder's
    // path), empty for others.  The store keeps it right after Name.
    std::string_view longName() const;
};
#ifndef _WIN32
static_assert(sizeof(FileEntry) == 72);
#endif

// The names of one listing, side by side in large blocks that never move,
// so a name costs its bytes and nothing more.
class NameStore
{
public:
    NameStore() = default;
    NameStore(NameStore&&) noexcept = default;
    NameStore& operator=(NameStore&&) noexcept = default;
    NameStore(const NameStore&) = delete;
    NameStore& operator=(const NameStore&) = delete;

    // Room for n bytes, kept until clear().
    char* take(std::size_t n);
    void clear();

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    std::size_t m_left = 0;
    std::size_t m_blockSize = 0;
};

// The entries of one folder in ascending compnames order of Name.  Kept in
// blocks rather than one array, so a listing that grows while a folder is
// read never needs room for two copies of itself.  Its entries point into
// its own store of names: a copy stores them anew.
class FolderListing
{
public:
    FolderListing() = default;
    FolderListing(FolderListing&&) noexcept = default;
    FolderListing& operator=(FolderListing&&) noexcept = default;
    FolderListing(const FolderListing& other);
    FolderListing& operator=(const FolderListing& other);

    std::deque<FileEntry> entries;

    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    const FileEntry& operator[](std::size_t i) const { return entries[i]; }
    FileEntry& operator[](std::size_t i) { return entries[i]; }
    void clear()
    {
        entries.clear();
        m_names.clear();
    }

    // Appends an entry named folder + name (a folder's path relative to
    // the pattern's folder, ending in "/", or empty); in DOS 8.3 mode with
    // the long name folder + longName beside it.
    FileEntry& add(std::string_view folder, std::string_view name);
    FileEntry& add(std::string_view folder, std::string_view name, std::string_view longName);

    // Sorts by name order once the listing is filled; equal names (which differ
    // in letter case only) keep a fixed order by their bytes.
    void sort();
    // The same order, quicker for the files of many folders: folderOf gives
    // each entry's folder, an index into folders (empty: all are in the
    // first), and each entry's Name starts with its folder's path (relative,
    // ending in "/").
    void sort(const std::vector<std::uint32_t>& folderOf, const std::vector<std::string>& folders);

    // Index of the first entry whose Name matches name without regard to
    // letter case, or -1.  Binary search over the sorted listing.
    std::ptrdiff_t find(std::string_view name) const;
    // Index of the entry whose Name is exactly name, or -1.
    std::ptrdiff_t findExact(std::string_view name) const;

private:
    NameStore m_names;
};

} // namespace engine

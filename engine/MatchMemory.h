#pragma once
// The memory of matched files: for a pair of folders and its options, the
// state both files of each identical pair had on the last pass that found
// them identical.  Against it each entry of a new pass is judged: a file
// only in one folder whose pair matched before was deleted from the other
// folder since, and a pair changed in both folders since is a conflict.
// The memory only marks; no command acts on it alone.

#include "Comparison.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

// The tooltip and accessible description of a mark ("Deleted from Folder 2
// since the folders last matched"); empty for None.
std::string_view sinceLastMatchNote(SinceLastMatch mark);
// The JSON value of a mark ("deleted_in_2"); empty for None.
std::string_view sinceLastMatchName(SinceLastMatch mark);
// The marks that mean a conflict: both sides changed, or one changed and
// the other deleted.
bool isConflict(SinceLastMatch mark);
// The status bar's and the report's sentences for the counts of each mark
// (PaneContents::sinceLastMatchCount), in a fixed order; none for a count of 0.
std::vector<std::string>
sinceLastMatchTexts(const std::array<std::int64_t, kSinceLastMatchCount>& counts);

// What names one memory: the two folders by path and identity, and the
// options that decide which files a pass lists.
struct MemoryKey {
    std::array<std::string, 2> folder; // absolute, ending in "/"
    std::array<std::string, 2> mask;
    std::array<std::uint64_t, 2> device{};
    std::array<std::uint64_t, 2> inode{};
    bool subfolders = false;
    int filenameMode = LongNames;
    std::vector<std::string> exclude;

    bool operator==(const MemoryKey&) const = default;
    // Both folders were opened and known: a memory can be kept.
    bool usable() const { return inode[0] != 0 && inode[1] != 0; }
    // The memory's file name in the state folder: a digest of the paths
    // and options (not the identities, so that a folder made anew under the
    // same path finds the old memory and sets it aside).
    std::string fileName() const;
};

// The key of the folders and options of a comparison's last pass.
MemoryKey memoryKeyOf(const Comparison& cmp);

// One file of a remembered pair as it was when the pair last matched.
struct RememberedFile {
    std::int64_t mtimeSec = 0;
    std::int64_t ctimeSec = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t mtimeNsec = 0;
    std::uint32_t ctimeNsec = 0;
    bool operator==(const RememberedFile&) const = default;
};

struct MemoryRecord {
    std::uint32_t nameAt = 0; // the name (folder 1's spelling) in MatchMemory::names
    std::uint32_t nameSize = 0;
    std::int64_t size = 0; // both files' size
    std::array<RememberedFile, 2> file;
};

class MatchMemory
{
public:
    MemoryKey key;
    std::string names;
    std::vector<MemoryRecord> records; // in name order (compnames), as the listings

    std::string_view name(const MemoryRecord& r) const
    {
        return {names.data() + r.nameAt, r.nameSize};
    }
    void add(std::string_view name, std::int64_t size, const RememberedFile& one,
             const RememberedFile& two);
    bool sameContents(const MatchMemory& other) const;

    // The memory as stored: a header with the key, then the records with
    // each name sharing its leading bytes with the one before, numbers as
    // differences from the record before, and a checksum at the end.
    std::string encode() const;
    enum class Decoded { Ok, Damaged, OtherVersion, OtherFolders };
    // Reads what encode wrote; anything else is Damaged, a memory of
    // another format version OtherVersion, one of another key OtherFolders.
    Decoded decode(std::string_view bytes, const MemoryKey& expected);
};

// Judges every entry of a comparison's last pass (after classify, which
// leaves them unmarked) against the memory before it, setting each entry's
// sinceLastMatch.  Returns false when the memory to keep is before as it
// is; otherwise fills after with it: the pairs identical now with their
// state now, and the remembered pairs whose name is still in a folder (or
// under a folder the pass could not read) as they were.
bool judgeAgainstMemory(Comparison& cmp, const MatchMemory& before, MatchMemory& after);

// The memory of a pass: read, judged against, brought up to date.
struct MemoryPass {
    bool used = false;    // the pass was whole and its folders known
    bool changed = false; // updated differs from what was read: it should be written
    MatchMemory updated;
    // Said once in the status bar when the stored memory could not be
    // used and was set aside under a new name.
    std::string notice;
};
// Reads the memory of cmp's folders and options from the state folder
// (setting a damaged one, one of another version or of other folders aside),
// marks cmp's entries and gives the memory to write.  A pass that was
// stopped or could not read a folder marks nothing and changes nothing.
MemoryPass rememberPass(Comparison& cmp);

// Writes the memory crash-safely into the state folder; 0 or the errno.
int writeMatchMemory(const MatchMemory& memory);
// Removes the memory of a key; 0 (also when there was none) or the errno.
int forgetMatchMemory(const MemoryKey& key);

} // namespace engine

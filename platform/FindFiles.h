#pragma once
// Directory search over a pattern (a folder part and a mask), the file
// system's counterpart of a find-first/find-next walk.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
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
#ifdef _WIN32
// A volume's serial folded with the high half of a 128-bit file id.
using DeviceNumber = std::uint64_t;
#else
// A Linux device number fits in 32 bits (12 of major, 20 of minor, as the
// kernel keeps it).
using DeviceNumber = std::uint32_t;
#endif

// Kept with every listed file, so it is small: the device takes no more
// than the system needs, and the nanoseconds and the link mark share words.
struct FileIdentity {
    std::uint64_t inode = 0; // 0: not known (entries that did not come from a real folder)
    std::int64_t mtimeSec = 0;
    // The inode's change time (set by every write, rename or change of
    // permissions); left 0 by sources that read no real folder.
    std::int64_t ctimeSec = 0;
    DeviceNumber device = 0;
    std::uint32_t mtimeNsec = 0;
    std::uint32_t ctimeNsec : 31 = 0;
    bool viaLink : 1 = false; // the folder entry is a symbolic link that leads to the file

    bool known() const { return inode != 0; }
};
#ifndef _WIN32
static_assert(sizeof(FileIdentity) == 40);
#endif

// One entry found by a search.
struct FindResult {
    std::string longName;
    std::string shortName; // 8.3 name; empty when the file has none
    std::int64_t size = 0;
    std::uint32_t dosTime = 0; // packed local date-time
    std::uint32_t attributes = 0;
    FileIdentity id;
};

// How far a scan reaches, what it leaves out, and how it is watched and
// stopped from another thread.
struct ScanOptions {
    // Enter every folder below the pattern's folder, whatever its name;
    // links to folders are never followed and no folder is entered twice.
    bool subfolders = false;
    // Masks of names left out: file names, and with subfolders folder names
    // too (an excluded folder is not entered).
    std::vector<std::string> exclude;
    // Folders below the pattern's folder that are not entered, by identity
    // (device and inode): the other folder of a comparison when it lies
    // inside this one, so that its files are not listed twice.
    std::vector<FileIdentity> leaveOut;
    const std::atomic<bool>* cancel = nullptr;      // set to stop the scan
    std::atomic<std::uint64_t>* progress = nullptr; // files found so far are added here
    // A pause after each file listed, to watch a slow scan (a network share,
    // say) on a fast disk; zero in normal use.
    std::chrono::microseconds delayPerFile{0};
};

// What a scan met besides its files.
struct ScanReport {
    FileIdentity folder;     // the pattern's folder; unknown when it could not be opened
    bool folderRead = false; // the pattern's own folder was opened and read
    // Folders below it that could not be read, relative to it, each ending
    // in "/"; they are skipped.
    std::vector<std::string> unreadable;
    // Folders of ScanOptions::leaveOut met below it, relative to it, each
    // ending in "/"; they were not entered.
    std::vector<std::string> leftOut;
    // The identity of every folder read, by its path relative to the
    // pattern's folder ("" for that folder itself, "sub/deep/" below it).
    std::unordered_map<std::string, FileIdentity> folders;
    bool cancelled = false; // stopped through ScanOptions::cancel: what was found is partial
};

// Takes the files a scan finds, a batch at a time, with the folder they are
// in: its path relative to the pattern's folder, ending in "/" (empty for
// the pattern's folder itself); the results carry the names within it.
// Never called by two threads at once; it may move the results out.
using FindSink = std::function<void(std::string_view folder, std::vector<FindResult>& batch)>;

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
    // The files of a pattern, to the sink, as the options say.  This default
    // reads one level through findIn and leaves out the excluded file names;
    // sources of a real file system walk subfolders.
    virtual void scan(const std::string& pattern, const ScanOptions& options, ScanReport& report,
                      const FindSink& sink);
    // The identity of a pattern's folder as it is now; unknown by default
    // (sources that read no real folder).
    virtual FileIdentity folderOf(const std::string& pattern)
    {
        (void)pattern;
        return {};
    }
    // The folder a pattern names that does not exist (missingFolder of
    // UserFolders.h); sources that read no real folder have none.
    virtual std::string missingFolder(const std::string& pattern, std::string_view otherMask);
};

struct PatternParts;

// The real file system.  Lists regular files only: a link is listed as the
// regular file it leads to; folders, dangling links, devices, FIFOs and
// sockets are never listed, nor our own temporary files (TemporaryFiles.h),
// and no entry is ever opened.
class DirectoryFinder final : public FindSource
{
public:
    std::vector<FindResult> find(const std::string& pattern) override;
    std::vector<FindResult> findIn(const std::string& pattern, FileIdentity& folder) override;
    // Works below each folder with openat, never with whole paths, so any
    // depth works.  Several threads stat a folder's files while it is still
    // being read; with subfolders, several folders are read at once.
    void scan(const std::string& pattern, const ScanOptions& options, ScanReport& report,
              const FindSink& sink) override;
    FileIdentity folderOf(const std::string& pattern) override;
    std::string missingFolder(const std::string& pattern, std::string_view otherMask) override;

private:
    // The system's part of scan: the pattern split, its mask not empty, the
    // report cleared.
    static void scanFolder(const PatternParts& parts, const ScanOptions& options, ScanReport& report,
                           const FindSink& sink);
};

// The folder part of a pattern (up to and including its last "/") and the mask
// after it.  A pattern without "/" is a mask in the working folder.
struct PatternParts {
    std::string folder;
    std::string mask;
};
PatternParts splitPattern(std::string_view pattern);

// Mask rules of the product's patterns: letters match without regard to case
// (CaseFold.h), "*" any run, "?" one character (of UTF-8, or a byte that is
// not), "*.*" and "*" every name, and a mask ending in ".*" also matches the
// name without that extension.
bool maskMatches(std::string_view mask, std::string_view name);

// The masks of a list separated by ";", each without leading and trailing
// blanks; empty and blank parts are dropped.
std::vector<std::string> splitMaskList(std::string_view list);
// True when a name (no folder part) matches one of the masks.
bool matchesAny(const std::vector<std::string>& masks, std::string_view name);

} // namespace platform

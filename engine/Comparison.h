#pragma once
// A comparison pass over two folder patterns: scan both folders into sorted
// listings (scanFolders), classify every entry (classify), and distribute the
// entries into the five category lists with their counts, totals, captions
// and free-space texts (fillLists).

#include "Categories.h"
#include "FileEntry.h"

#include <platform/FindFiles.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine
{

enum FilenameModes : int { DosNames = 0, LongNames = 1 };
enum DeleteModes : int { Recycle = 1, Delete = 2, Wipe = 3 };

// Everything fillLists writes: valid until the next pass.
struct PaneContents {
    std::array<CategoryList, kCategoryCount> lists;
    std::array<std::int64_t, kCategoryCount> CategoryCount{};
    std::array<std::int64_t, kCategoryCount> CategoryTotal{};
    std::array<std::string, kCategoryCount>
        countCaption; // FilesOnFolder1Label1 ... FilesIdenticalOnBothCaptionPanel
    std::array<std::string, 2> bytesCaption;  // FilesOnFolder1Label2, FilesOnFolder2Label2
    std::array<std::string, 2> freeSpaceText; // Folder1FreeSpaceLabel, Folder2FreeSpaceLabel
    std::array<std::int64_t, 2> freeSpaceBytes{};
    // Identical pairs whose two files differ in size (their entries carry
    // FileEntry::sizeDiffers); sizeDiffersText gives the status bar's words.
    std::int64_t sizeDiffersCount = 0;
    // Identical pairs whose bytes differ, once their contents were compared
    // (engine/ContentCheck.h; their entries carry FileEntry::contentDiffers).
    std::int64_t contentDiffersCount = 0;
    // Per folder: it holds names that differ only in letter case (those
    // entries carry FileEntry::caseTwin); caseTwinsText gives the words.
    std::array<bool, 2> caseTwins{};
    // Entries of each SinceLastMatch mark (a pair newer in one folder counts
    // once); sinceLastMatchTexts (MatchMemory.h) gives the words.
    std::array<std::int64_t, kSinceLastMatchCount> sinceLastMatchCount{};
};

// The tooltip and accessible description of an entry's warning mark.
constexpr std::string_view kSizeDiffersNote = "Same date and time, different size";
constexpr std::string_view kContentDiffersNote = "Same date and time, different contents";
constexpr std::string_view kCaseTwinNote = "Another file in this folder differs only in letter case";
// "N identical files differ in size."
std::string sizeDiffersText(std::int64_t count);
// "N identical files differ in contents."
std::string contentDiffersText(std::int64_t count);
// "Folder 1 holds names that differ only in letter case." (or Folder 2)
std::string caseTwinsText(Side side);
// "Folder 2 does not exist: ~/Bx": what the status bar and the command line
// say of a missing folder, and why a command that would write there refuses.
std::string missingFolderText(Side side, std::string_view folder);

class Comparison
{
public:
    explicit Comparison(platform::FindSource& source) : m_source(source) {}

    // The two folder patterns, as typed in the folder fields.
    std::array<std::string, 2> pattern;
    int FilenameMode = LongNames;
    int DeleteMode = Recycle;
    // Modification instants 3600 +/- 2 seconds apart also count as the same
    // time (a clock change, or a FAT card written in another offset).
    bool IgnoreHourShift = false;
    // Names pair only when equal byte for byte: names that differ in letter
    // case alone are each only in their folder.
    bool CaseSensitive = false;

    FolderListing folder1Listing;
    FolderListing folder2Listing;
    PaneContents panes;
    // The identity of each folder as the last pass read it (unknown when it
    // could not be opened).
    std::array<platform::FileIdentity, 2> folderId;
    // The folder each pattern names that does not exist, as the pattern
    // spells it (empty: none; see platform::missingFolder).  That side is
    // not scanned and lists nothing; no command writes there.
    std::array<std::string, 2> missingFolder;

    // How far the scan reaches and what it leaves out (by default one level,
    // nothing left out), and how another thread watches and stops it.
    platform::ScanOptions scanOptions;
    // What the last scan of each folder met: whether the folder itself was
    // read, and the folders below it that could not be.
    std::array<platform::ScanReport, 2> scanReport;
    // The last pass was stopped through scanOptions.cancel: both listings
    // are empty.
    bool stopped = false;

    // Folders below either folder that the last scan could not read.
    std::size_t unreadableCount() const
    {
        return scanReport[0].unreadable.size() + scanReport[1].unreadable.size();
    }
    // The last scan of this side met the other side's folder inside it and
    // left it out.
    bool holdsOther(Side s) const { return !scanReport[sideIndex(s)].leftOut.empty(); }

    FolderListing& listing(Side s) { return s == Side::One ? folder1Listing : folder2Listing; }
    const FolderListing& listing(Side s) const
    {
        return s == Side::One ? folder1Listing : folder2Listing;
    }

    // Rebuilds both listings from the patterns, FilenameMode and
    // scanOptions; the two folders are scanned at the same time.
    void scanFolders();
    // Appends the entry of one find result of the given folder (a path
    // relative to the pattern's folder, ending in "/", or empty).
    void addEntry(Side side, platform::FindResult&& result, std::string_view folder = {});
    // Classifies every entry of both listings and sets its warnings.
    void classify();
    // Pairs two entries and classifies them by their modification instants
    // (UTC): the same time when at most 2 seconds apart (or 3600 +/- 2 with
    // IgnoreHourShift), otherwise the later one is newer.  Entries without a
    // known instant (fed by a source that reads no real folder) are judged by
    // their packed date-times: the same time when equal.
    void classifyPair(std::size_t i, std::size_t j);
    void fillLists(bool recycleChecked, bool deleteChecked);

    // scanFolders, classify and fillLists in that order.
    void runPass(bool recycleChecked, bool deleteChecked);

    // The entry a category list's item names, and the entry it is sized from.
    const FileEntry& itemEntry(Category c, std::size_t item) const;
    const FileEntry& sizedEntry(Category c, std::size_t item) const;

private:
    void scan(Side side);
    // Per side, the other side's folder, left out of this side's scan.
    std::array<platform::FileIdentity, 2> m_otherFolder;
    // Classifies entries [i, n1) of folder 1 against [j, n2) of folder 2,
    // stretches that start and end at the same names.
    void classifyRange(std::size_t i, std::size_t n1, std::size_t j, std::size_t n2);
    // Pairs the runs [i, i2) and [j, j2) of names equal but for letter case.
    void pairTwins(std::size_t i, std::size_t i2, std::size_t j, std::size_t j2);

    platform::FindSource& m_source;
};

// Free space as the captions show it: 4 significant digits and a unit chosen
// by the divisor 1024.1024 ("B", "KB", "MB", "GB"), with the locale's decimal
// separator or the one given.
std::string formatFreeSpace(std::int64_t bytes);
std::string formatFreeSpace(std::int64_t bytes, char decimal);

} // namespace engine

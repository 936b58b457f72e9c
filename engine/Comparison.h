#pragma once
// A comparison pass over two folder patterns: scan both folders into sorted
// listings (readdirs), classify every entry (compdirs), and distribute the
// entries into the five category lists with their counts, totals, captions
// and free-space texts (fillpanes).

#include "Categories.h"
#include "FileEntry.h"

#include <platform/FindFiles.h>

#include <array>
#include <cstdint>
#include <string>

namespace engine {

enum FilenameModes : int { DosNames = 0, LongNames = 1 };
enum DeleteModes : int { Recycle = 1, Delete = 2, Wipe = 3 };

// Everything fillpanes writes: valid until the next pass.
struct PaneContents {
    std::array<CategoryList, kCategoryCount> lists;
    std::array<std::int64_t, kCategoryCount> CategoryCount{};
    std::array<std::int64_t, kCategoryCount> CategoryTotal{};
    std::array<std::string, kCategoryCount> countCaption; // FilesOnFolder1Label1 ... FilesIdenticalOnBothCaptionPanel
    std::array<std::string, 2> bytesCaption;              // FilesOnFolder1Label2, FilesOnFolder2Label2
    std::array<std::string, 2> freeSpaceText;             // Folder1FreeSpaceLabel, Folder2FreeSpaceLabel
    std::array<std::int64_t, 2> freeSpaceBytes{};
};

class Comparison {
public:
    explicit Comparison(platform::FindSource& source) : m_source(source) {}

    // The two folder patterns, as typed in the folder fields.
    std::array<std::string, 2> pattern;
    int FilenameMode = LongNames;
    int DeleteMode = Recycle;

    FolderListing Folder1ListView;
    FolderListing Folder2ListView;
    PaneContents panes;

    FolderListing& listing(Side s) { return s == Side::One ? Folder1ListView : Folder2ListView; }
    const FolderListing& listing(Side s) const { return s == Side::One ? Folder1ListView : Folder2ListView; }

    // Rebuilds both listings from the patterns and FilenameMode; the two
    // folders are scanned at the same time.
    void readdirs();
    void addentry(Side side, platform::FindResult&& result);
    void compdirs();
    void comppair(std::size_t i, std::size_t j);
    void fillpanes(bool recycleChecked, bool deleteChecked);

    // readdirs, compdirs and fillpanes in that order.
    void runPass(bool recycleChecked, bool deleteChecked);

    // The entry a category list's item names, and the entry it is sized from.
    const FileEntry& itemEntry(Category c, std::size_t item) const;
    const FileEntry& sizedEntry(Category c, std::size_t item) const;

private:
    void scan(Side side);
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

#pragma once
// File copy and file date routines of the file operations.  Failures go to
// ReportError with a code and a detail naming the routine; while reporting is
// on that ends the program.  Paths are bytes and are used as given: a name is
// never read as a mask, whatever "*" or "?" it holds.

#include <platform/FileSystem.h>
#include <platform/HeldFolder.h>

#include <functional>
#include <utility>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace util {

// Two-digit years in file date texts while off; SetFileDate switches it on
// for the length of its date reading.
extern bool FourDigitYears;

enum class CopyTarget {
    // The target is created or replaced.  The bytes go into a new file in the
    // target's folder that is renamed over the target only once it is whole,
    // so a failure half-way leaves an older target as it was.  The new file
    // carries the source's permission bits.  Where the folder takes no new
    // file but the target itself is writable, the target is overwritten in
    // place, as cp does.
    Replace,
    // As Replace, never in place, which would leave nothing of the older
    // version: where the folder takes no new file nothing is copied.
    ReplaceWhole,
    // The target must not exist.  The bytes go into a new file in the target's
    // folder that takes the target's name only once it is whole, never
    // replacing a file that took the name meanwhile; it gets the permission
    // bits cp gives a new file.
    CreateNew,
};

// Why a copy was not made: the code and detail of its report, or code 0 when
// there is nothing to report (a CreateNew target that exists).
struct CopyFailure {
    std::uint16_t code = 0;
    std::string detail;
    // The source is not the file the check expected (or is gone): nothing to report.
    bool changed = false;
    // With ReplaceWhole, only a copy in place could have been made (code 0).
    bool onlyInPlace = false;
    // Reports the failure through ReportError when its code is not 0.
    void report() const;
};

// Asked about the open source of a copy, before a byte is written.
using SourceCheck = std::function<bool(const platform::FileStatus& opened)>;

// A copy that is whole but not yet under its name: a new file with the
// source's bytes, date and permission bits in the target's folder, either
// without a name (a new file where the file system allows) or under one of
// our temporary names, open and locked until it is put in place or dropped
// (a dropped or abandoned copy removes its file).  A copy made in
// place has nothing left to do but reach the device.  Every name it uses
// lies in a folder it holds open.
class StagedCopy {
public:
    StagedCopy() = default;
    StagedCopy(StagedCopy&& other) noexcept;
    StagedCopy& operator=(StagedCopy&& other) noexcept;
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;
    ~StagedCopy();

    // The open new file (the target itself when made in place).
    platform::File& file() { return m_file; }
    // The path the copy goes under, for messages (for a replaced link, the
    // file behind it).
    std::string target() const { return m_folder.pathOf(m_name); }
    // The held folder the copy goes into and its name there.
    const platform::Folder& folder() const { return m_folder; }
    const std::string& name() const { return m_name; }
    // The held folder of the source and the source's name there.
    const platform::Folder& sourceFolder() const { return m_sourceFolder; }
    const std::string& sourceName() const { return m_sourceName; }
    bool inPlace() const { return m_inPlace; }
    // The copy goes over an older version (CopyTarget::Replace, ReplaceWhole).
    bool replaces() const { return m_how != CopyTarget::CreateNew; }
    std::int64_t size() const { return m_size; }
    // The copy carries the source's exact modification time.
    bool exactTime() const { return m_exactTime; }
    // The source's modification time as read when copied.
    const timespec& sourceTime() const { return m_sourceTime; }

    // Puts the copy under its name: without replacing anything for CreateNew
    // (EEXIST when a file took the name meanwhile), over the older version
    // for Replace.  0 or the errno of the rename, after which the temporary
    // file is gone.  The data should be on the device first.
    int commit();
    // Removes the temporary file; nothing for a copy made in place.
    void drop();
    // Gives up a copy whose bytes proved wrong: drop(), and a copy made in
    // place (whose older version is gone already) is removed, or where its
    // folder allows no removal given a date long past, so that no pass
    // takes it for a copy of its source.
    void discard();

private:
    friend bool StageCopy(const platform::Folder&, const std::string&, const platform::Folder&, const std::string&,
                          CopyTarget, StagedCopy&, CopyFailure&, const SourceCheck&);
    platform::File m_file;
    platform::Folder m_folder, m_sourceFolder;
    std::string m_temporary; // the temporary name in m_folder; empty for none
    std::string m_name;
    std::string m_sourceName;
    CopyTarget m_how = CopyTarget::Replace;
    bool m_inPlace = false;
    bool m_unnamed = false; // made without a name, named by the commit
    bool m_exactTime = false;
    std::int64_t m_size = 0;
    timespec m_sourceTime{};
};

// Writes the copy of the source (name sourceName in the held folder
// sourceFolder) meant for targetName in targetFolder and leaves it staged;
// nothing is reported.  False with failure filled when nothing was staged:
// with CreateNew and an existing target, or with onlyInPlace, with code 0.
// A source and target that are one file fail with code 220.  check, when
// given, is asked about the opened source: false leaves the copy unmade with
// failure.changed set.
bool StageCopy(const platform::Folder& sourceFolder, const std::string& sourceName,
               const platform::Folder& targetFolder, const std::string& targetName, CopyTarget how,
               StagedCopy& out, CopyFailure& failure, const SourceCheck& check = {});
// The same for two paths: the folders named are opened first.
bool StageCopy(const std::string& source, const std::string& target, CopyTarget how, StagedCopy& out,
               CopyFailure& failure);

// Reads copies back from the device, past the page cache, and compares them
// with their sources.  Keeps its buffers and reading threads from one copy
// to the next.  The copies' data must be on the device already.
class CopyVerifier {
public:
    CopyVerifier();
    ~CopyVerifier();
    CopyVerifier(const CopyVerifier&) = delete;
    CopyVerifier& operator=(const CopyVerifier&) = delete;

    // One copy to check.  matches: read back from the device, it holds the
    // bytes its source holds now; false also when either cannot be read to
    // the end.  error: the errno of such a failure, 0 for a difference.
    struct Item {
        StagedCopy* copy = nullptr;
        bool matches = false;
        int error = 0;
    };
    // Checks the items in order; the reads of up to kWindow small copies
    // are on the device at once.
    void check(std::vector<Item>& items);
    // One copy; lastError() as Item::error.
    bool matches(StagedCopy& copy);
    int lastError() const { return m_error; }

    // A copy of kSmall bytes or more is read kChunk bytes at a time, the
    // device reading the next kDepth parts while the one before them is
    // compared.
    static constexpr std::size_t kChunk = std::size_t(8) << 20;
    static constexpr int kDepth = 2;
    static constexpr std::size_t kSmall = std::size_t(1) << 20;
    static constexpr std::size_t kWindow = 16;

private:
    using Block = platform::AlignedBuffer;
    struct Slot;
    bool allocate(Block* blocks, std::size_t count, std::size_t size, Item& item);
    bool open(Item& item, platform::File& back, platform::File& source);
    bool sameAsSource(Item& item, platform::File& source, const unsigned char* copy, std::int64_t n);
    bool endsTogether(Item& item, platform::File& source, std::int64_t total);
    void finish(Slot& slot);
    void checkLarge(Item& item);

    Block m_chunks[kDepth + 1];
    Block m_small[kWindow];
    Block m_source;
    int m_error = 0;
    std::unique_ptr<platform::ReadQueue> m_queue; // after the buffers: ends first
};

// Copies the source's bytes to the target and gives the target the source's
// exact modification time: StageCopy, the new file's data to the device, and
// the commit.  False when nothing was copied: with CreateNew because a file
// of that name exists (not reported), otherwise after a report.
bool CopyFile(const std::string& source, const std::string& target,
              CopyTarget how = CopyTarget::Replace);

// The file date text of the file at path (links followed), or the empty text
// when there is none.
std::string FileDateText(const std::string& path);
std::string FileDateText(const platform::FileStatus& status);
// The date in the DateStyle layout; a year below 100 counts as two-digit.
std::string DateFrom(int year, int month, int day);
// hh:mm:ss.
std::string TimeFrom(int hour, int minute, int second);
// Sets the file's modification time from a file date text; true when set.
bool SetFileDate(const std::string& path, const std::string& text);
// The same for a name in a held folder (a link itself, never its file).
bool SetFileDateAt(const platform::Folder& folder, const std::string& name, const std::string& text);
// The same through set, which sets the time given: its errno (0 when set)
// and whether that came from writing rather than looking the file up.
bool SetFileDateWith(const std::string& text, const std::function<std::pair<int, bool>(const timespec&)>& set);
// True when path names a regular file (links followed).
bool FilePresent(const std::string& path);
// The full path of a new empty file named "TZP..." in the user's temporary
// folder, created by the call and left there; the empty text on failure.
std::string UniqueFilename();

// The century that a two-digit year takes from CenturyPivot.
int CenturyOf(int twoDigitYear);

} // namespace util

/*
 * Copies files in two steps, checks copies against their sources, and converts file dates to and
 * from text. StageCopy writes the data to a nameless or temporary file in the target's folder, or
 * over the old target where no new file can be made there, and leaves the result in a StagedCopy.
 * The target gets its new version when commit runs; a staged copy destroyed before that takes its
 * temporary file with it. CopyVerifier can read staged copies back between the two steps, and
 * CopyFile runs staging, sync and commit in one call. The date functions share DateStyle and
 * CenturyOf, and they report through ErrorCode and ReportError.
 */
#include "FileCopy.h"

#include "ErrorReport.h"
#include "LocaleStyle.h"
#include "StrUtil.h"

#include <platform/DosTime.h>
#include <platform/Errors.h>
#include <platform/FileSystem.h>
#include <platform/HeldFolder.h>
#include <platform/LocalTime.h>
#include <platform/TemporaryFiles.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>

namespace util {

// FileDateText reads this to choose between a year such as 1999 and its last two digits.
bool FourDigitYears = false;

namespace {

// Has to fit the 16-bit size that AllocBuffer and FreeMem take, so 65535 is the upper limit.
constexpr std::uint16_t kBufferSize = 65520;
// One kernel copy call may move this much; the kernel loops inside.
constexpr std::size_t kKernelChunk = std::size_t(1) << 30;

// The sign is dropped and a longer number is not cut: with width 2, 5 gives "05", -5 gives "05"
// and 123 gives "123".
std::string padded(int value, int width)
{
    // The magnitude in unsigned arithmetic: the smallest int has no positive twin.
    const unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    std::string s = std::to_string(magnitude);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return s;
}

std::string blankPadded2(int value)
{
    std::string s = std::to_string(value);
    return s.size() < 2 ? " " + s : s;
}

bool isLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Tells a full target from other failures: callers turn it into code 101, and the copy loop gives
// up on it at once.
bool writeSideError(int err)
{
    return platform::outOfSpace(err);
}

std::string trimControls(const std::string& text)
{
    std::size_t b = 0, e = text.size();
    // The cast matters where char is signed: bytes from 128 up would be negative and be trimmed as
    // if they were controls.
    while (b < e && static_cast<unsigned char>(text[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32)
        --e;
    return text.substr(b, e - b);
}

std::string collapseBlanks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Only a space that follows a space is skipped, so "a   b" becomes "a b", while tabs inside
    // the text stay.
    for (char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ')
            out += c;
    return out;
}

std::string trimBlanks(const std::string& text)
{
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    std::size_t e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}

} // namespace

int CenturyOf(int twoDigitYear)
{
    // The pivot's last two digits split the century. With a pivot of 1980, 79 gives 2000 and 80
    // gives 1900, so two-digit years cover 1980 to 2079.
    if (twoDigitYear < CenturyPivot % 100)
        return (CenturyPivot / 100 + 1) * 100;
    return (CenturyPivot / 100) * 100;
}

void CopyFailure::report() const
{
    // StageCopy can fail with code 0, when a new copy finds its name taken or when it sets changed
    // or onlyInPlace. Those outcomes are left to the caller and are not reported.
    if (code != 0)
        ReportError(code, detail);
}

// The temporary name and the nameless flag are exchanged, not just moved, because they decide what
// drop removes. The emptied source object can then be destroyed without deleting the file that now
// belongs here.
StagedCopy::StagedCopy(StagedCopy&& other) noexcept
    : m_file(std::move(other.m_file)), m_folder(std::move(other.m_folder)),
      m_sourceFolder(std::move(other.m_sourceFolder)), m_temporary(std::exchange(other.m_temporary, {})),
      m_name(std::move(other.m_name)), m_sourceName(std::move(other.m_sourceName)), m_how(other.m_how),
      m_inPlace(other.m_inPlace), m_unnamed(std::exchange(other.m_unnamed, false)), m_exactTime(other.m_exactTime),
      m_size(other.m_size), m_sourceTime(other.m_sourceTime)
{
}

StagedCopy& StagedCopy::operator=(StagedCopy&& other) noexcept
{
    // The self check is needed because drop would delete the very file being assigned. For another
    // object, drop first removes the uncommitted copy this one still holds.
    if (this != &other) {
        drop();
        m_file = std::move(other.m_file);
        m_folder = std::move(other.m_folder);
        m_sourceFolder = std::move(other.m_sourceFolder);
        m_temporary = std::exchange(other.m_temporary, {});
        m_name = std::move(other.m_name);
        m_sourceName = std::move(other.m_sourceName);
        m_how = other.m_how;
        m_inPlace = other.m_inPlace;
        m_unnamed = std::exchange(other.m_unnamed, false);
        m_exactTime = other.m_exactTime;
        m_size = other.m_size;
        m_sourceTime = other.m_sourceTime;
    }
    return *this;
}

StagedCopy::~StagedCopy()
{
    // After a commit or discard this finds nothing to remove. A target written in place has no
    // temporary name and so is left as it stands.
    drop();
}

// Gives the staged file its final name and returns 0 or an errno value. A nameless file is linked,
// a temporary one renamed, and one written in place already has its name. Success or failure, the
// first two are used up: another call returns ENOENT.
int StagedCopy::commit()
{
    if (m_unnamed) {
        m_unnamed = false;
        const int err = platform::linkNameAt(m_file, m_folder, m_name);
        // Closed without a name, the file is gone.
        m_file.close();
        return err;
    }
    if (m_temporary.empty()) {
        m_file.close();
        return m_inPlace ? 0 : ENOENT;
    }
    // A new copy must not replace a file that took the name since StageCopy looked, so the rename
    // itself refuses that. CopyFile expects EEXIST for this case.
    const int err = platform::renameAt(m_folder, m_temporary, m_folder, m_name,
                                       m_how == CopyTarget::CreateNew ? platform::RenameHow::NoReplace
                                                                      : platform::RenameHow::Replace);
    if (err != 0)
        platform::removeAt(m_folder, m_temporary);
    // Cleared after a failure too, so that the destructor does not try to remove the name again.
    m_temporary.clear();
    // The lock goes with the descriptor; the file now has the user's name.
    m_file.close();
    return err;
}

void StagedCopy::drop()
{
    // Closing is enough here, since a file without a name disappears with its last descriptor.
    if (m_unnamed) {
        m_unnamed = false;
        m_file.close();
        return;
    }
    if (m_temporary.empty())
        return;
    platform::removeAt(m_folder, m_temporary);
    m_temporary.clear();
    m_file.close();
}

// Gets rid of a copy that must not be kept, even one written in place, which drop would leave.
// There the old contents are already overwritten, so the target itself is removed.
void StagedCopy::discard()
{
    if (!m_inPlace) {
        drop();
        return;
    }
    // With the flag cleared, a later commit returns ENOENT instead of success. The time below is
    // midnight UTC on 2 January, which is still noon on 1 January 1980 twelve hours west, so the
    // local date does not fall before 1980.
    m_inPlace = false;
    // 2 January 1980: the oldest date a listing shows, in any time zone.
    if (platform::removeAt(m_folder, m_name) != 0)
        m_file.setModificationTime(timespec{315619200, 0});
    m_file.close();
}

namespace {

// Opens the older target for writing in place, as the replacing copy of cp
// does where no new file can be made beside it: a read-only target first
// loses its read-only bit (through a descriptor of the file itself).
int openInPlace(const platform::Folder& folder, const std::string& name, platform::File& out)
{
    int err = platform::openWriteAt(folder, name, out);
    if (err != EACCES)
        return err;
    // Only a missing owner write bit (0200) is repaired. If the bit is set, the refusal has
    // another cause and the first error is returned.
    platform::File held;
    platform::FileStatus st;
    if (platform::openReadAt(folder, name, held, &st) != 0 || (st.mode & 0200) != 0)
        return err;
    platform::FileStatus byName;
    // The name must not have become a link meanwhile (openReadAt follows one).
    if (platform::statusAt(folder, name, byName) != 0 || byName.symlink || byName.inode != st.inode)
        return err;
    // Adds the owner's write bit alone, so 0444 becomes 0644. The change goes through the open
    // descriptor and so reaches the file that was just checked.
    if (held.setPermissions(st.mode | 0200) != 0)
        return err;
    err = platform::openWriteAt(folder, name, out);
    // The file could not be opened after all, so it gets its old permissions back.
    if (err != 0)
        held.setPermissions(st.mode);
    return err;
}

// The file a replacing copy writes: the file behind a link, so the link
// stays and its file gets the new version, as cp does.  The link is read
// through the held folder; the folder of its file is opened once.
int replacedFile(const platform::Folder& folder, const std::string& name, platform::Folder& outFolder,
                 std::string& outName)
{
    // These stay the answer for a plain file, for a name that does not exist and for a link that
    // cannot be resolved. In the last case the later rename replaces the link itself.
    outFolder = folder;
    outName = name;
    platform::FileStatus st;
    if (platform::statusAt(folder, name, st) != 0 || !st.symlink)
        return 0;
    std::string resolved;
    if (platform::resolveLinkAt(folder, name, resolved) != 0)
        return 0;
    platform::Folder behind;
    if (int err = platform::Folder::open(platform::directoryPart(resolved), behind))
        return err;
    outFolder = behind;
    outName = platform::namePart(resolved);
    return 0;
}

} // namespace

// Path form of the copy: it opens the folders of both paths and passes them on with the bare
// names. Equal paths are refused before any folder is opened; the other overload repeats the test
// by folder and by inode.
bool StageCopy(const std::string& source, const std::string& target, CopyTarget how, StagedCopy& staged,
               CopyFailure& failure)
{
    staged = StagedCopy();
    failure = CopyFailure();
    const std::string context = cat({" [CopyFile(", source, ",", target, ")]"});
    if (platform::samePath(source, target)) {
        failure.code = 220;
        failure.detail = cat({"File cannot be copied onto itself.", context});
        return false;
    }
    platform::Folder from, to;
    if (int err = platform::Folder::open(platform::directoryPart(source), from)) {
        failure.code = platform::errorCodeFromErrno(err, false);
        failure.detail = cat({"Error reading ", source, context});
        return false;
    }
    if (int err = platform::Folder::open(platform::directoryPart(target), to)) {
        failure.code = writeSideError(err) ? 101 : platform::errorCodeFromErrno(err, true);
        failure.detail = cat({"Error writing ", target, context});
        return false;
    }
    return StageCopy(from, platform::namePart(source), to, platform::namePart(target), how, staged, failure);
}

// Fills staged with a complete copy that still lacks its final name, or returns false with failure
// describing why. False with code 0 is no error to report: the name is taken under CreateNew, the
// source has changed, or the target can only be written in place.
bool StageCopy(const platform::Folder& sourceFolder, const std::string& sourceName,
               const platform::Folder& targetFolder, const std::string& targetName, CopyTarget how,
               StagedCopy& staged, CopyFailure& failure, const SourceCheck& check)
{
    // Resetting staged also drops an uncommitted copy left in it from an earlier call.
    staged = StagedCopy();
    failure = CopyFailure();
    const std::string source = sourceFolder.pathOf(sourceName), target = targetFolder.pathOf(targetName);
    const std::string context = cat({" [CopyFile(", source, ",", target, ")]"});
    auto readFailure = [&](int err) {
        failure.code = platform::errorCodeFromErrno(err, false);
        failure.detail = cat({"Error reading ", source, context});
        return false;
    };
    auto writeFailure = [&](int err) {
        // Every way of running out of room is the disk-full code.
        failure.code = writeSideError(err) ? 101 : platform::errorCodeFromErrno(err, true);
        failure.detail = cat({"Error writing ", target, context});
        return false;
    };
    // Refused by name and by identity: a copy onto itself would truncate it.
    auto refuseSelf = [&] {
        failure.code = 220;
        failure.detail = cat({"File cannot be copied onto itself.", context});
        return false;
    };
    if (sourceFolder.sameAs(targetFolder) && sourceName == targetName)
        return refuseSelf();

    platform::File in;
    platform::FileStatus st;
    if (int err = platform::openReadAt(sourceFolder, sourceName, in, &st)) {
        // With a check supplied, a source that is gone or no longer an ordinary file counts as
        // changed, and the caller decides what to do. Without one, the same errors are read
        // failures.
        if (check && (err == ENOENT || err == ENOTDIR || err == EINVAL || err == EISDIR)) {
            failure.changed = true;
            return false;
        }
        return readFailure(err);
    }
    // The check sees the status of the opened file, so what it approves is the very file that gets
    // read, whatever happens to the name afterwards.
    if (check && !check(st)) {
        failure.changed = true;
        return false;
    }
    // Device and inode together identify a file, so a hard link to the source under another name
    // is recognised too.
    auto isSource = [&](const platform::Folder& folder, const std::string& name) {
        platform::FileStatus t;
        return platform::statusAt(folder, name, t, true) == 0 && t.device == st.device && t.inode == st.inode;
    };

    platform::File out;
    staged.m_how = how;
    staged.m_sourceFolder = sourceFolder;
    staged.m_sourceName = sourceName;
    staged.m_sourceTime = st.mtime;
    if (how == CopyTarget::CreateNew) {
        platform::FileStatus existing;
        // An existing target leaves failure.code at 0, so nothing is reported, unless that target
        // is the source itself, which is error 220.
        if (platform::statusAt(targetFolder, targetName, existing) == 0) // something has that name: never replaced
            return isSource(targetFolder, targetName) ? refuseSelf() : false;
        staged.m_folder = targetFolder;
        staged.m_name = targetName;
        // A file without a name until it is whole; where the file system has
        // none, one under our temporary name.
        int err = platform::createUnnamedIn(targetFolder, out);
        if (err == 0) {
            staged.m_unnamed = true;
        } else if (err == ENOTSUP) {
            err = platform::createTemporaryCopy(targetFolder, out, staged.m_temporary);
        }
        if (err != 0)
            return writeFailure(err);
    } else {
        if (isSource(targetFolder, targetName))
            return refuseSelf();
        if (int err = replacedFile(targetFolder, targetName, staged.m_folder, staged.m_name))
            return writeFailure(err);
        // The temporary file goes beside the file it will replace, behind any link, so that commit
        // can rename within one folder.
        const int err = platform::createTemporaryCopy(staged.m_folder, out, staged.m_temporary);
        // The folder accepts no new file. ReplaceWhole stops here with nothing touched and says so
        // in onlyInPlace; the branch below overwrites the old file directly, and an interrupted
        // copy then leaves it incomplete.
        if ((err == EACCES || err == EPERM) && how == CopyTarget::ReplaceWhole) {
            failure.onlyInPlace = true;
            return false;
        }
        if (err == EACCES || err == EPERM) {
            // If the old file cannot be opened either, the folder's error is the one reported.
            if (openInPlace(staged.m_folder, staged.m_name, out) != 0)
                return writeFailure(err);
            staged.m_inPlace = true;
        } else if (err != 0) {
            return writeFailure(err);
        }
    }
    // From here a failure removes the temporary file with the staged copy.
    auto fail = [&](bool reading, int err) {
        // The file is still held by out, not by staged, so it has to be closed here; for a
        // nameless file that is what deletes it.
        out.close();
        staged.drop();
        return reading ? readFailure(err) : writeFailure(err);
    };

    // Read-ahead for large files; a small one is read in one call anyway.
    if (st.size >= (std::int64_t(1) << 20))
        in.adviseSequential();
    bool kernel = true;
    Buffer buffer;
    std::int64_t copied = 0;
    // Moves the data with kernel copies first and falls back to reading and writing blocks. Both
    // ways advance the same file positions, so the fallback continues at the right byte and copied
    // counts the bytes of both.
    for (;;) {
        if (kernel) {
            const std::int64_t n = out.copyRangeFrom(in, kKernelChunk);
            if (n > 0) {
                // Done at the size the file had when opened; a file that
                // reports no size (some virtual files) is read to its end.
                copied += n;
                if (st.size > 0 && copied >= st.size)
                    break;
                continue;
            }
            // The source ended, possibly before the size seen at opening; copied then holds the
            // real length.
            if (n == 0)
                break;
            const int err = static_cast<int>(-n);
            // A full disk would stop the block loop as well, so the copy ends here.
            if (writeSideError(err))
                return fail(false, err);
            // No kernel copy between these files (another file system, an old
            // kernel), or a failure the block loop will tell apart as a read
            // or a write failure: it resumes where the kernel stopped.
            kernel = false;
            continue;
        }
        // Allocated on first use: a copy the kernel completes needs no buffer.
        if (!buffer)
            buffer = AllocBuffer(kBufferSize);
        const std::int64_t n = in.read(buffer.get(), kBufferSize);
        if (n < 0) {
            FreeMem(buffer, kBufferSize);
            return fail(true, static_cast<int>(-n));
        }
        if (n == 0)
            break;
        if (int err = out.writeAll(buffer.get(), static_cast<std::size_t>(n))) {
            FreeMem(buffer, kBufferSize);
            // Write errors other than EIO are passed on as ENOSPC and so end up as the disk-full
            // code 101.
            return fail(false, err == EIO ? EIO : ENOSPC);
        }
        copied += n;
    }
    if (buffer)
        FreeMem(buffer, kBufferSize);
    in.close();

    // An older version overwritten in place may have been longer.
    if (staged.m_inPlace) {
        // If the old version had 5000 bytes and the new one has 3000, the last 2000 old bytes
        // would otherwise remain at the end.
        if (int err = out.truncate(copied))
            return fail(false, err);
    }
    // A new file gets a mode derived from the source's, a replaced one the source's mode itself. A
    // failure here does not fail the copy.
    out.setPermissions(how == CopyTarget::CreateNew ? platform::newFileMode(st.mode) : st.mode);
    // Set after the last write and truncation, which would change the time again. Whether it
    // succeeded is kept in m_exactTime instead of being an error.
    staged.m_exactTime = out.setModificationTime(st.mtime) == 0;
    staged.m_size = copied;
    staged.m_file = std::move(out);
    return true;
}

// A small copy whose read-back is on its way.
struct CopyVerifier::Slot {
    // Points into the vector given to check, which must not be resized while slots are waiting.
    // The buffer is borrowed from m_small.
    Item* item;
    platform::File back, source;
    unsigned char* buffer;
    platform::ReadQueue::Ticket read;
};

CopyVerifier::CopyVerifier() : m_queue(std::make_unique<platform::ReadQueue>(static_cast<unsigned>(kWindow))) {}

CopyVerifier::~CopyVerifier() = default;

// Fills in the buffers that are still missing and keeps them for later items. An existing buffer
// is not resized, so each array has to be requested with the same size every time.
bool CopyVerifier::allocate(Block* blocks, std::size_t count, std::size_t size, Item& item)
{
    for (std::size_t i = 0; i < count; ++i) {
        // Page-aligned, as reads past the cache need; the kernel also copies
        // into a buffer that starts inside a page much more slowly.
        if (!blocks[i])
            blocks[i].reset(platform::allocateAligned(platform::File::kDirectAlignment, size));
        if (!blocks[i]) {
            item.error = ENOMEM;
            return false;
        }
    }
    return true;
}

// Opens the copy for reading back and the source again by name in its held folder. The comparison
// is therefore with the file that has the name now, not with the descriptor the copy was made
// from.
bool CopyVerifier::open(Item& item, platform::File& back, platform::File& source)
{
    if (!allocate(&m_source, 1, kChunk, item))
        return false;
    if (int err = item.copy->file().openReadBack(back)) {
        item.error = err;
        return false;
    }
    if (int err = platform::openReadAt(item.copy->sourceFolder(), item.copy->sourceName(), source)) {
        item.error = err;
        return false;
    }
    if (item.copy->size() >= static_cast<std::int64_t>(kSmall))
        source.adviseSequential();
    return true;
}

// The next n bytes of the source equal the copy's.
bool CopyVerifier::sameAsSource(Item& item, platform::File& source, const unsigned char* copy, std::int64_t n)
{
    // n must not exceed kChunk, the size of m_source. Reads may return less than asked, hence the
    // loop; they continue from the source's current position, so pieces must be compared in file
    // order.
    std::int64_t done = 0;
    while (done < n) {
        const std::int64_t r = source.read(m_source.get() + done, static_cast<std::size_t>(n - done));
        if (r < 0) {
            item.error = static_cast<int>(-r);
            return false;
        }
        if (r == 0)
            return false; // the source is shorter now
        done += r;
    }
    return std::memcmp(m_source.get(), copy, static_cast<std::size_t>(n)) == 0;
}

// Both end at the same byte, where the copy was meant to end.
bool CopyVerifier::endsTogether(Item& item, platform::File& source, std::int64_t total)
{
    // Asking for one more byte shows whether the source goes on. A source that grew since the copy
    // fails here even though all compared bytes were equal.
    unsigned char probe;
    const std::int64_t more = source.read(&probe, 1);
    if (more < 0)
        item.error = static_cast<int>(-more);
    return more == 0 && total == item.copy->size();
}

void CopyVerifier::finish(Slot& slot)
{
    Item& item = *slot.item;
    const std::int64_t n = m_queue->wait(slot.read);
    if (n < 0) {
        item.error = static_cast<int>(-n);
        return;
    }
    // An empty copy has nothing to compare and is decided by endsTogether alone. On the error
    // return above, matches keeps the false that check gave it.
    item.matches = (n == 0 || sameAsSource(item, slot.source, slot.buffer, n)) && endsTogether(item, slot.source, n);
}

// Keeps kDepth reads of the copy under way while finished chunks are compared with the source in
// order. The one extra buffer holds the chunk being compared while the next read already runs.
void CopyVerifier::checkLarge(Item& item)
{
    platform::File back, source;
    if (!open(item, back, source) || !allocate(m_chunks, kDepth + 1, kChunk, item))
        return;
    // Chunk i is read into buffer i % (kDepth + 1) by ticket i % kDepth.
    platform::ReadQueue::Ticket reads[kDepth];
    // Every return has to wait for the reads still under way, which write into m_chunks and use
    // back. Being declared after both files, this object is destroyed before they are closed.
    struct Drain {
        platform::ReadQueue& queue;
        platform::ReadQueue::Ticket* tickets;
        ~Drain()
        {
            for (int k = 0; k < kDepth; ++k)
                queue.wait(tickets[k]);
        }
    } drain{*m_queue, reads};
    auto startChunk = [&](std::int64_t i) {
        // With a depth of 4, chunks 0 to 3 fill buffers 0 to 3. When chunk 0 arrives, chunk 4
        // takes its ticket and buffer 4 while buffer 0 is compared; chunk 5 then uses buffer 0,
        // which is free again.
        reads[i % kDepth] = m_queue->start(back, m_chunks[i % (kDepth + 1)].get(), kChunk,
                                           i * static_cast<std::int64_t>(kChunk));
    };
    for (std::int64_t i = 0; i < kDepth; ++i)
        startChunk(i);
    std::int64_t total = 0;
    for (std::int64_t i = 0;; ++i) {
        const std::int64_t n = m_queue->wait(reads[i % kDepth]);
        if (n < 0) {
            item.error = static_cast<int>(-n);
            return;
        }
        // A chunk that is not full marks the end. A copy of exactly two chunks ends with a third
        // read of 0 bytes, which skips the comparison and adds nothing to the total.
        const bool last = n < static_cast<std::int64_t>(kChunk);
        if (!last)
            startChunk(i + kDepth);
        if (n > 0 && !sameAsSource(item, source, m_chunks[i % (kDepth + 1)].get(), n))
            return;
        total += n;
        if (last)
            break;
    }
    item.matches = endsTogether(item, source, total);
}

// Sets matches and error for each item. False with error 0 means the contents differ; a nonzero
// error means the comparison could not be completed.
void CopyVerifier::check(std::vector<Item>& items)
{
    // Small copies go through a window of reads on the device at once, and
    // are compared in order as their reads come in.
    std::deque<Slot> window;
    std::size_t started = 0;
    auto finishFirst = [&] {
        finish(window.front());
        window.pop_front();
    };
    for (Item& item : items) {
        item.matches = false;
        item.error = 0;
        if (item.copy->size() >= static_cast<std::int64_t>(kSmall)) {
            // The waiting small copies are finished first, so the large one has the read queue to
            // itself.
            while (!window.empty())
                finishFirst();
            checkLarge(item);
            continue;
        }
        // Finishing the oldest slot frees a place in the window and also the buffer the next slot
        // is about to take.
        if (window.size() == kWindow)
            finishFirst();
        Slot slot{&item, {}, {}, nullptr, {}};
        if (!open(item, slot.back, slot.source) || !allocate(m_small, kWindow, kSmall, item))
            continue;
        // The counter advances only for slots that really start, so buffers rotate in step with
        // the window. With a window of 8, the ninth small copy gets buffer 0, which the first has
        // given up by then.
        slot.buffer = m_small[started++ % kWindow].get();
        // A byte more than the copy holds is asked for: the read stops short
        // at the end.
        constexpr std::int64_t align = platform::File::kDirectAlignment;
        // With an alignment of 4096, a copy of 100 bytes asks for 4096 and one of 4096 asks for
        // 8192. The request fits the buffer as long as kSmall is a multiple of the alignment.
        const std::int64_t ask = (item.copy->size() + align) / align * align;
        slot.read = m_queue->start(slot.back, slot.buffer, static_cast<std::size_t>(ask), 0);
        window.push_back(std::move(slot));
    }
    while (!window.empty())
        finishFirst();
}

bool CopyVerifier::matches(StagedCopy& copy)
{
    std::vector<Item> items{Item{&copy}};
    check(items);
    // After a false result, this tells a read failure from a real difference, for which it is 0.
    m_error = items.front().error;
    return items.front().matches;
}

bool CopyFile(const std::string& source, const std::string& target, CopyTarget how)
{
    // Cleared first, so that false with ErrorCode still 0 means the copy was declined without an
    // error, for instance because the new name was taken.
    ErrorCode = 0;
    StagedCopy staged;
    CopyFailure failure;
    if (!StageCopy(source, target, how, staged, failure)) {
        failure.report();
        return false;
    }
    auto reportWrite = [&](int err) {
        // Dropped before reporting: a fatal report ends the program, and the destructor of this
        // local object would then not run.
        staged.drop();
        CopyFailure f;
        f.code = writeSideError(err) ? 101 : platform::errorCodeFromErrno(err, true);
        f.detail = cat({"Error writing ", target, " [CopyFile(", source, ",", target, ")]"});
        f.report();
        return false;
    };
    // The new version reaches the device before it takes the user's name.
    if (int err = staged.file().sync())
        return reportWrite(err);
    if (int err = staged.commit()) {
        if (err == EEXIST && how == CopyTarget::CreateNew)
            return false; // a file took the name meanwhile: never replaced
        return reportWrite(err);
    }
    return true;
}

std::string DateFrom(int year, int month, int day)
{
    int fullYear = year;
    std::string yearField;
    if (year < 100) {
        // The century is needed for the leap-year test only; the text keeps two digits. With a
        // pivot of 1980, year 0 becomes 2000, which has a 29 February, whereas 1900 had none.
        fullYear = year + CenturyOf(year);
        yearField = padded(year, 2);
    } else {
        yearField = padded(year, 4);
    }
    const std::string mm = padded(month, 2), dd = padded(day, 2);
    std::string text;
    // For 5 March 2024, style 2 gives 05/03/2024, style 3 gives 05-03-2024, styles 4 to 8 give
    // 05.03.2024 and the rest give 03/05/2024.
    switch (DateStyle) {
    case 2: text = cat({dd, "/", mm, "/", yearField}); break;
    case 3: text = cat({dd, "-", mm, "-", yearField}); break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: text = cat({dd, ".", mm, ".", yearField}); break;
    default: text = cat({mm, "/", dd, "/", yearField}); break;
    }
    const bool valid = month >= 1 && month <= 12 && day >= 1 && day <= 31
                       && !(month == 2 && day > 28 && !(day == 29 && isLeap(fullYear)));
    // An invalid date is reported as 220, but its text is still returned if the report comes back.
    if (valid)
        ErrorCode = 0;
    else
        ReportError(220, cat({"[DateFrom(", yearField, ",", blankPadded2(month), ",", blankPadded2(day), ")]"}));
    return text;
}

std::string TimeFrom(int hour, int minute, int second)
{
    return cat({padded(hour, 2), ":", padded(minute, 2), ":", padded(second, 2)});
}

std::string FileDateText(const std::string& path)
{
    // A file whose status cannot be read gives an empty text and no report.
    platform::FileStatus st;
    if (platform::fileStatus(path, st) != 0)
        return {};
    return FileDateText(st);
}

std::string FileDateText(const platform::FileStatus& st)
{
    platform::LocalDosClock clock;
    // Going through the packed DOS form limits the time to steps of two seconds, so the seconds
    // shown are even.
    const platform::DosDateTime dt = platform::unpackDosDateTime(clock.pack(st.mtime.tv_sec));
    const int year = FourDigitYears ? dt.year : dt.year % 100;
    const bool saved = ReportErrors;
    // Reporting is off during the call, so a date that DateFrom finds invalid is still shown
    // instead of ending the program.
    ReportErrors = false;
    std::string text = cat({DateFrom(year, dt.month, dt.day), " ", TimeFrom(dt.hour, dt.minute, dt.second)});
    ReportErrors = saved;
    return text;
}

bool SetFileDate(const std::string& path, const std::string& text)
{
    // The flag paired with the error says which step failed: false for looking up the file, true
    // for writing its time. It selects the read or write side when the errno value becomes an
    // error code.
    return SetFileDateWith(text, [&](const timespec& t) {
        platform::FileStatus st;
        if (int err = platform::fileStatus(path, st))
            return std::pair<int, bool>(err, false);
        return std::pair<int, bool>(platform::setModificationTime(path, t), true);
    });
}

bool SetFileDateAt(const platform::Folder& folder, const std::string& name, const std::string& text)
{
    return SetFileDateWith(text, [&](const timespec& t) {
        platform::FileStatus st;
        if (int err = platform::statusAt(folder, name, st))
            return std::pair<int, bool>(err, false);
        return std::pair<int, bool>(platform::setModificationTimeAt(folder, name, t), true);
    });
}

// Parses the text and passes the resulting time to set, which applies it to a path or to a name in
// a held folder. Errors in the text and errors from set are both reported here, once, and give
// false.
bool SetFileDateWith(const std::string& text, const std::function<std::pair<int, bool>(const timespec&)>& set)
{
    const std::string cleaned = collapseBlanks(trimControls(text));
    const std::string detail = cat({" [SetFileDate(", cleaned, ")]"});
    std::string date, time;
    // Fields are taken by position: "03/05/24 14:30:00" has 8 + 1 + 8 = 17 characters and
    // "03/05/2024 14:30:00" has 19. Any other length is refused with code 220.
    if (cleaned.size() == 17) {
        date = cleaned.substr(0, 8);
        time = cleaned.substr(9, 8);
    } else if (cleaned.size() == 19) {
        date = cleaned.substr(0, 10);
        time = cleaned.substr(11, 8);
    } else {
        ReportError(220, detail);
        return false;
    }

    const bool savedYears = FourDigitYears;
    FourDigitYears = true;
    // The separator comes from the text itself, while DateStyle decides only whether the month or
    // the day is first.
    const char sep = date.find('/') != std::string::npos ? '/' : date.find('-') != std::string::npos ? '-' : '.';
    std::string fields[3];
    {
        std::size_t start = 0;
        for (int i = 0; i < 3; ++i) {
            const std::size_t end = i < 2 ? date.find(sep, start) : std::string::npos;
            fields[i] = trimBlanks(date.substr(start, end == std::string::npos ? std::string::npos : end - start));
            // Short fields are filled with zeros, so "5" becomes "05". If a separator is missing,
            // start moves to the end of the text and the remaining fields become "00".
            if (fields[i].size() < 2)
                fields[i].insert(0, 2 - fields[i].size(), '0');
            start = end == std::string::npos ? date.size() : end + 1;
        }
    }
    const bool monthFirst = DateStyle < 2;
    const int month = NumStrToInt(monthFirst ? fields[0] : fields[1]);
    const int day = NumStrToInt(monthFirst ? fields[1] : fields[0]);
    int year = NumStrToInt(fields[2]);
    // Decided by the number of digits, not the value: with a pivot of 1980, "24" becomes 2024,
    // while "0024" stays 24.
    if (fields[2].size() <= 2)
        year += CenturyOf(year);
    FourDigitYears = savedYears;

    const int hour = NumStrToInt(time.substr(0, 2));
    const int minute = NumStrToInt(time.substr(3, 2));
    const int second = NumStrToInt(time.substr(6, 2));

    int code = 0;
    {
        std::int64_t t = -1;
        // A time that cannot be converted because its month is outside 1 to 12 is refused before
        // set runs, so the file stays untouched.
        if (!platform::secondsFromLocal({year, month, day, hour, minute, second}, t) && (month < 1 || month > 12))
            code = 220;
        else if (const auto [err, writing] = set(timespec{static_cast<std::time_t>(t), 0}); err != 0)
            code = platform::errorCodeFromErrno(err, writing);
    }
    if (code != 0) {
        ReportError(static_cast<std::uint16_t>(code), detail);
        return false;
    }
    return true;
}

bool FilePresent(const std::string& path)
{
    platform::FileStatus st;
    // A folder or other special file does not count as present, nor does a file whose status
    // cannot be read.
    return platform::fileStatus(path, st) == 0 && st.regular;
}

std::string UniqueFilename()
{
    platform::File file;
    // The file is really created, which reserves the name. It is only closed below, not deleted,
    // so the caller takes over the file along with its path.
    if (int err = platform::File::createTemp(platform::temporaryFolder() + "TZP", "", file)) {
        ReportError(platform::errorCodeFromErrno(err, true), "Error requesting unique file name [UniqueFilename]");
        return {};
    }
    std::string path = file.path();
    file.close();
    return path;
}

} // namespace util

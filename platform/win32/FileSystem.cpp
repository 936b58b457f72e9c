/*
 * Opens, reads, writes, flushes, locks and closes files through Win32 handles, turning system
 * errors into errno values; calls that return a byte count give a negated errno instead.
 * Operations such as opening, writing and syncing first run a hook, whose error ends the call
 * before the system is asked. Two tables behind one mutex are shared by all open files: the
 * handles with unflushed changes, and the new files still waiting for a name. Writing adds a
 * handle to the first, and a successful flush or the close takes it out. Closing consults both
 * tables to decide whether the data must still be flushed.
 */
#include "FileSystem.h"

#include "Native.h"
#include "SystemFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace platform {

using namespace win32;

namespace {

// The files written and not yet flushed, and our new files waiting for
// their names; one lock for both, taken briefly.
using OwnNewKey = std::tuple<std::uint64_t, std::uint64_t, std::string>; // folder device, inode, name
std::mutex g_filesMutex;
// Reached only with g_filesMutex held, like the two maps below; the reference must not be used
// after the lock is released.
std::unordered_set<HANDLE>& written()
{
    static std::unordered_set<HANDLE> set;
    return set;
}
std::unordered_map<HANDLE, OwnNewKey>& ownNew()
{
    static std::unordered_map<HANDLE, OwnNewKey> map;
    return map;
}
std::map<OwnNewKey, HANDLE>& ownNewByName()
{
    static std::map<OwnNewKey, HANDLE> map;
    return map;
}

// Under g_filesMutex.
bool eraseOwnNew(HANDLE h)
{
    auto it = ownNew().find(h);
    if (it == ownNew().end())
        return false;
    // The name goes first, because erasing the entry in ownNew() destroys the key that the
    // iterator refers to.
    ownNewByName().erase(it->second);
    ownNew().erase(it);
    return true;
}

bool flushHandle(HANDLE h)
{
    return ::FlushFileBuffers(h) != 0;
}

// Closes a handle: a file still holding unflushed writes is flushed first,
// since no later flush can reach it.
int closeHandle(HANDLE h)
{
    bool dirty, pending;
    {
        const std::lock_guard lock(g_filesMutex);
        // Both entries go before CloseHandle: the system may give the same handle value to the
        // next file opened, which would otherwise inherit them.
        dirty = written().erase(h) > 0;
        pending = eraseOwnNew(h);
    }
    // A new file still marked for deletion goes with its handle.
    int err = 0;
    if (dirty && !pending && !flushHandle(h))
        err = lastErrno();
    // The handle is closed even when the flush failed, and the first error is the one returned.
    if (!::CloseHandle(h) && err == 0)
        err = lastErrno();
    return err;
}

} // namespace

namespace win32 {

void noteWritten(HANDLE h)
{
    const std::lock_guard lock(g_filesMutex);
    written().insert(h);
}

void noteFlushed(HANDLE h)
{
    const std::lock_guard lock(g_filesMutex);
    written().erase(h);
}

int flushWritten()
{
    // The lock is held through the flushes, so closeHandle, which must take it first, cannot close
    // a handle while it is being flushed here.
    const std::lock_guard lock(g_filesMutex);
    int first = 0;
    for (auto it = written().begin(); it != written().end();) {
        if (flushHandle(*it)) {
            it = written().erase(it);
            continue;
        }
        // A file that fails stays in the set for the next call to try again, and the rest are
        // still flushed; the caller gets the first error.
        if (first == 0)
            first = lastErrno();
        ++it;
    }
    return first;
}

void registerOwnNew(HANDLE h, std::uint64_t folderDevice, std::uint64_t folderInode, const std::string& name)
{
    const std::lock_guard lock(g_filesMutex);
    // A handle registered before gives up its old name, so a lookup by that name no longer finds
    // it.
    eraseOwnNew(h);
    OwnNewKey key{folderDevice, folderInode, name};
    ownNewByName()[key] = h;
    ownNew()[h] = std::move(key);
}

HANDLE ownNewHandle(std::uint64_t folderDevice, std::uint64_t folderInode, const std::string& name)
{
    const std::lock_guard lock(g_filesMutex);
    auto it = ownNewByName().find(OwnNewKey{folderDevice, folderInode, name});
    // The lock is released on return, so the handle is good only as long as its owner keeps it
    // open.
    return it == ownNewByName().end() ? INVALID_HANDLE_VALUE : it->second;
}

bool isOwnNew(HANDLE h)
{
    const std::lock_guard lock(g_filesMutex);
    return ownNew().count(h) > 0;
}

void forgetOwnNew(HANDLE h)
{
    const std::lock_guard lock(g_filesMutex);
    eraseOwnNew(h);
}

} // namespace win32

namespace {

// Opens an existing regular file by path: links not followed (unless
// follow), the handle shared with every other opening.
int openPath(const std::string& path, DWORD access, bool follow, HANDLE& out)
{
    // Backup semantics let a folder be opened too, so a caller can look at the handle and report
    // what it found. Whether it is a regular file is for the caller to check.
    out = ::CreateFileW(longPath(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                        FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
    return out == INVALID_HANDLE_VALUE ? lastErrno() : 0;
}

} // namespace

int File::openExistingNoFollow(FileOp op, int access, const std::string& path, File& out)
{
    if (int err = runFileOpHook(op, path))
        return err;
    HANDLE h;
    if (int err = openPath(path, static_cast<DWORD>(access), false, h))
        return err;
    FileStatus st;
    if (statusOfHandle(h, st, true) != 0 || !st.regular) {
        // The link itself was opened, not its target, so its status tells a link (ELOOP) from a
        // folder (EISDIR); anything else that is not a regular file gives EINVAL.
        const int err = st.symlink ? ELOOP : st.directory ? EISDIR : EINVAL;
        ::CloseHandle(h);
        return err;
    }
    out = File::adopt(fdOf(h), path);
    return 0;
}

int File::openRead(const std::string& path, File& out, FileStatus* status)
{
    if (int err = runFileOpHook(FileOp::OpenRead, path))
        return err;
    HANDLE h;
    if (int err = openPath(path, GENERIC_READ, true, h))
        return err;
    FileStatus st;
    // The status is asked of the open handle, not of the path, so the check and the later reads
    // concern the same file even if the name is replaced meanwhile.
    if (int err = statusOfHandle(h, st); err != 0 || !st.regular) {
        ::CloseHandle(h);
        return err ? err : EINVAL;
    }
    if (status)
        *status = st;
    out = File::adopt(fdOf(h), path);
    return 0;
}

int File::openReadWriteNoFollow(const std::string& path, File& out)
{
    // The access bits, 0xC0000000, do not fit a positive int; the cast back to DWORD in
    // openExistingNoFollow restores them unchanged.
    return openExistingNoFollow(FileOp::OpenReadWrite, static_cast<int>(GENERIC_READ | GENERIC_WRITE), path, out);
}

int File::createTemp(const std::string& prefix, const std::string& suffix, File& out)
{
    if (int err = runFileOpHook(FileOp::CreateTemp, prefix + "XXXXXX" + suffix))
        return err;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string name =
            native::randomName(prefix, suffix, native::kOneCaseNameLetters, ::GetCurrentProcessId());
        // CREATE_NEW tests for the name and creates the file in one step, so two processes that
        // pick the same name cannot both get it. The loser sees EEXIST and tries another, up to
        // 1000 times; any other error ends the search.
        const HANDLE h = ::CreateFileW(longPath(name).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const int err = lastErrno();
            if (err == EEXIST)
                continue;
            return err;
        }
        out = File::adopt(fdOf(h), std::move(name));
        return 0;
    }
    return EEXIST;
}

int File::tryLock()
{
    if (int err = runFileOpHook(FileOp::Lock, m_path))
        return err;
    // The last byte a file can have: locking it leaves reads and writes of
    // the data alone, which a lock of the system would otherwise refuse.
    OVERLAPPED at{};
    // The two halves make offset 0x7FFFFFFFFFFFFFFE, one below the largest signed 64-bit value.
    at.Offset = 0xFFFFFFFEu;
    at.OffsetHigh = 0x7FFFFFFFu;
    if (::LockFileEx(handleOf(m_fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
        return 0;
    const DWORD e = ::GetLastError();
    // A lock held elsewhere gives EWOULDBLOCK at once, as the call never waits; other errors keep
    // their own errno.
    return e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING ? EWOULDBLOCK : errnoFromWin32(e);
}

std::int64_t File::read(void* buffer, std::size_t size)
{
    if (int err = native::readHook(m_path, size, -1))
        return -err;
    DWORD got = 0;
    // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB. A caller wanting more
    // must read again until it gets 0, the end of the file.
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(handleOf(m_fd), buffer, ask, &got, nullptr)) {
        const DWORD err = ::GetLastError();
        return err == ERROR_HANDLE_EOF || err == ERROR_BROKEN_PIPE ? 0 : -errnoFromWin32(err);
    }
    return got;
}

// A read past the cache is short only at the end of the file.
std::int64_t native::readAtDescriptor(int fd, bool direct, void* buffer, std::size_t size, std::int64_t offset)
{
    const HANDLE h = handleOf(fd);
    auto* p = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED at{};
        // The position travels in two 32-bit halves: 0x100000005 becomes Offset 5 and OffsetHigh
        // 1.
        const std::uint64_t where = static_cast<std::uint64_t>(offset) + done;
        at.Offset = static_cast<DWORD>(where);
        at.OffsetHigh = static_cast<DWORD>(where >> 32);
        DWORD got = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        if (!::ReadFile(h, p + done, ask, &got, &at)) {
            const DWORD err = ::GetLastError();
            if (err == ERROR_HANDLE_EOF)
                break;
            // An error discards the count of bytes already read in earlier rounds.
            return -errnoFromWin32(err);
        }
        if (got == 0)
            break;
        done += got;
        // An unbuffered read must start on a sector boundary, so going on from where a short one
        // ended could be refused.
        if (direct)
            break;
    }
    return static_cast<std::int64_t>(done);
}

void native::closeDescriptor(int fd)
{
    // The result is dropped here; File::close is the way to learn that the last flush failed.
    closeHandle(handleOf(fd));
}

int File::openReadBack(File& out) const
{
    const HANDLE h = handleOf(m_fd);
    if (int err = runFileOpHook(FileOp::ReadBack, m_path, m_path))
        return err;
    // A new file waiting for its name refuses every new opening while it
    // is marked for deletion: the mark is lifted for the opening only.
    const bool pending = isOwnNew(h);
    if (pending)
        if (int err = markForDeletion(h, false))
            return err;
    // Without buffering, reads come from the device: the system writes the
    // range's cached changes out first.
    HANDLE back = ::ReOpenFile(h, GENERIC_READ, kShareAll, FILE_FLAG_NO_BUFFERING);
    bool direct = back != INVALID_HANDLE_VALUE;
    // Some file systems refuse unbuffered access with this error; the file is then opened through
    // the cache.
    if (!direct && ::GetLastError() == ERROR_INVALID_PARAMETER)
        back = ::ReOpenFile(h, GENERIC_READ, kShareAll, 0);
    // Taken now, because marking the file again below may overwrite the system's last error.
    const int openError = back == INVALID_HANDLE_VALUE ? lastErrno() : 0;
    if (pending && markForDeletion(h, true) != 0 && openError == 0) {
        // A copy that could not be marked again would outlive a kill.
        ::CloseHandle(back);
        return EIO;
    }
    if (openError != 0)
        return openError;
    // Reads through the cache could be answered from memory without the data ever reaching the
    // device, so the file is flushed first and a write error shows up here.
    if (!direct && !flushHandle(h)) {
        const int err = lastErrno();
        ::CloseHandle(back);
        return err;
    }
    out = File();
    out.m_fd = fdOf(back);
    out.m_direct = direct;
    out.m_path = m_path;
    return 0;
}

int File::writeAll(const void* data, std::size_t size, std::int64_t offset)
{
    const auto* p = static_cast<const unsigned char*>(data);
    if (int err = native::writeHook(m_path, data, size, offset))
        return err;
    const HANDLE h = handleOf(m_fd);
    // Noted before the first write, so data from a call that fails halfway is still flushed later.
    noteWritten(h);
    while (size > 0) {
        DWORD done = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        BOOL ok;
        if (offset >= 0) {
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(offset);
            at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
            ok = ::WriteFile(h, p, ask, &done, &at);
        } else {
            ok = ::WriteFile(h, p, ask, &done, nullptr);
        }
        if (!ok)
            return lastErrno();
        // A write that succeeds with no bytes would loop for ever, so it counts as a full disk.
        if (done == 0)
            return ENOSPC;
        p += done;
        size -= done;
        // A negative offset means the file's current position and must stay as it is: adding to -1
        // would make it positive and switch the next round to positioned writing.
        if (offset >= 0)
            offset += done;
    }
    return 0;
}

std::int64_t File::copyRangeFrom(File& from, std::size_t size)
{
    // The hook's error comes first; otherwise the answer is always -ENOTSUP and nothing is copied.
    if (int err = native::copyRangeHook(m_path, from.m_path, size))
        return -err;
    // The system copies between paths only, never between two open files.
    return -ENOTSUP;
}

void File::adviseSequential()
{
    // The system reads ahead by how a file is opened and read; a handle
    // opened already takes no such hint.
}

void File::startWriteback(std::int64_t, std::int64_t)
{
    // The system writes a file's dirty pages behind on its own; it takes no
    // such hint for a range.
}

int File::sync()
{
    if (int err = runFileOpHook(FileOp::Sync, m_path))
        return err;
    const HANDLE h = handleOf(m_fd);
    if (!flushHandle(h))
        return lastErrno();
    // Only a successful flush clears the entry; after a failure the file stays noted, and
    // flushWritten tries it again.
    noteFlushed(h);
    return 0;
}

int File::syncFileSystem()
{
    if (int err = runFileOpHook(FileOp::SyncFileSystem, m_path))
        return err;
    // This covers every noted file, on whatever volume it lies. The file's own handle is flushed
    // afterwards even if it was not noted.
    if (int err = flushWritten())
        return err;
    const HANDLE h = handleOf(m_fd);
    return flushHandle(h) ? 0 : lastErrno();
}

int File::truncate(std::int64_t size)
{
    if (int err = runFileOpHook(FileOp::Truncate, m_path))
        return err;
    // Sets the size through the handle without moving the current position; a size beyond the end
    // makes the file longer.
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    const HANDLE h = handleOf(m_fd);
    noteWritten(h);
    return ::SetFileInformationByHandle(h, FileEndOfFileInfo, &end, sizeof end) ? 0 : lastErrno();
}

std::int64_t File::size() const
{
    LARGE_INTEGER n;
    if (!::GetFileSizeEx(handleOf(m_fd), &n))
        return -lastErrno();
    return n.QuadPart;
}

int File::status(FileStatus& out) const
{
    return statusOfHandle(handleOf(m_fd), out);
}

int File::setPermissions(unsigned mode)
{
    if (int err = runFileOpHook(FileOp::Chmod, m_path))
        return err;
    const HANDLE h = handleOf(m_fd);
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic))
        return lastErrno();
    // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it is taken out before the others are
    // combined. Of the mode only the owner's write bit counts: 0644 clears read-only, 0444 sets
    // it.
    DWORD attributes = basic.FileAttributes & ~FILE_ATTRIBUTE_NORMAL;
    attributes = (mode & 0200) ? attributes & ~FILE_ATTRIBUTE_READONLY : attributes | FILE_ATTRIBUTE_READONLY;
    FILE_BASIC_INFO change{};
    // Zero would mean "leave the attributes alone", so a file whose only attribute was read-only
    // would stay read-only. The times left at zero are kept for the same reason.
    change.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    noteWritten(h);
    return ::SetFileInformationByHandle(h, FileBasicInfo, &change, sizeof change) ? 0 : lastErrno();
}

int File::setModificationTime(const timespec& mtime)
{
    if (int err = runFileOpHook(FileOp::SetTime, m_path))
        return err;
    // Fields left at zero are not changed, so the other times and the attributes stay as they are.
    FILE_BASIC_INFO change{};
    change.LastWriteTime.QuadPart = fileTimeFromTimespec(mtime);
    const HANDLE h = handleOf(m_fd);
    noteWritten(h);
    return ::SetFileInformationByHandle(h, FileBasicInfo, &change, sizeof change) ? 0 : lastErrno();
}

int File::close()
{
    if (m_fd < 0)
        return EBADF;
    const HANDLE h = handleOf(m_fd);
    // Cleared before anything can fail: a second close gives EBADF instead of closing a handle
    // value that may by then belong to another file.
    m_fd = -1;
    if (int err = runFileOpHook(FileOp::Close, m_path)) {
        // A hook error still closes the handle, so nothing leaks, and it takes precedence over an
        // error of the close itself.
        closeHandle(h);
        return err;
    }
    return closeHandle(h);
}

int syncFileSystem(const std::string& directory)
{
    if (int err = runFileOpHook(FileOp::SyncFileSystem, directory))
        return err;
    // The status serves only to report a directory that cannot be reached; the flush below is not
    // limited to its volume.
    FileStatus st;
    if (int err = fileStatus(directory, st))
        return err;
    return flushWritten();
}

int setModificationTime(const std::string& path, const timespec& mtime)
{
    if (int err = runFileOpHook(FileOp::SetTime, path))
        return err;
    HANDLE h;
    // The right to write attributes is enough here, and unlike GENERIC_WRITE it is also granted on
    // a read-only file.
    if (int err = openPath(path, FILE_WRITE_ATTRIBUTES, true, h))
        return err;
    FILE_BASIC_INFO change{};
    change.LastWriteTime.QuadPart = fileTimeFromTimespec(mtime);
    // The error is read before CloseHandle can replace it.
    const int err = ::SetFileInformationByHandle(h, FileBasicInfo, &change, sizeof change) ? 0 : lastErrno();
    ::CloseHandle(h);
    return err;
}

unsigned creationMask()
{
    return 0; // no mask: a new file is read-only only when asked
}

unsigned newFileMode(unsigned sourceMode)
{
    // Drops the file type bits and keeps the owner's write bit set, so 0444 becomes 0644:
    // setPermissions would turn a mode without that bit into a read-only file.
    return (sourceMode & 0777) | 0200;
}

} // namespace platform

/*
 * Carries out file and folder operations through POSIX and Linux calls, on a File that holds a
 * descriptor and its path, or on a path alone. Operations that open, change or flush a file mostly
 * ask a hook first, and a nonzero answer ends them with that error before the system call. Plain
 * results are 0 or an errno value; functions that return a count or a size give the errno value
 * negated. A copy is typically created or opened, written, flushed and then read back through a
 * second File made from the first one's descriptor.
 */
#include "FileSystem.h"
#include "StatStatus.h"
#include "SystemFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <algorithm>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Shared by the queries by descriptor and by path. The file type goes into the flags, while mode
// keeps only the permission, set-ID and sticky bits.
void fillStatus(const struct stat& st, FileStatus& status)
{
    status.exists = true;
    status.regular = S_ISREG(st.st_mode);
    status.directory = S_ISDIR(st.st_mode);
    status.symlink = S_ISLNK(st.st_mode);
    status.device = st.st_dev;
    status.inode = st.st_ino;
    status.size = st.st_size;
    status.links = st.st_nlink;
    status.mode = st.st_mode & 07777;
    status.mtime = st.st_mtim;
    status.ctime = st.st_ctim;
}

// Opens an existing regular file with the access flags, never through a link.
int File::openExistingNoFollow(FileOp op, int access, const std::string& path, File& out)
{
    if (int err = runFileOpHook(op, path))
        return err;
    // O_NOFOLLOW covers the last name only: a link there fails with ELOOP, but folders before it
    // may still be links. O_NONBLOCK keeps a FIFO from blocking the open.
    const int fd = ::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat st;
    // The type is asked of the open descriptor, not of the path, so a name replaced after the open
    // cannot change the answer.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return EINVAL;
    }
    out = File();
    out.m_fd = fd;
    out.m_path = path;
    return 0;
}

// Unlike the openings that go through openExistingNoFollow, this one follows links and reads the
// file one leads to.
int File::openRead(const std::string& path, File& out, FileStatus* status)
{
    if (int err = runFileOpHook(FileOp::OpenRead, path))
        return err;
    // O_NONBLOCK keeps a FIFO put in place of the file from blocking the
    // open; it is cleared again for the reads.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno;
    File file = adopt(fd, path);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return errno;
    if (status)
        fillStatus(st, *status);
    // out changes only here, after the last step that can fail, so a failed call leaves it as it
    // was.
    out = std::move(file);
    return 0;
}

int File::openReadWriteNoFollow(const std::string& path, File& out)
{
    return openExistingNoFollow(FileOp::OpenReadWrite, O_RDWR, path, out);
}

int File::createTemp(const std::string& prefix, const std::string& suffix, File& out)
{
    std::string name = prefix + "XXXXXX" + suffix;
    if (int err = runFileOpHook(FileOp::CreateTemp, name))
        return err;
    // mkostemps replaces the six X's inside name, so name then holds the real path. The suffix
    // length tells it where they end: 4 for ".tmp". The file is new, and only its owner may read
    // or write it.
    const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0)
        return errno;
    out = File();
    out.m_fd = fd;
    out.m_path = std::move(name);
    return 0;
}

// Takes an exclusive lock without waiting; EWOULDBLOCK means another opening of the file holds
// one. The lock belongs to the opening and lasts until its last descriptor is closed.
int File::tryLock()
{
    if (int err = runFileOpHook(FileOp::Lock, m_path))
        return err;
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

// Reads from the file's position and may return fewer bytes than asked; 0 is the end of the file.
std::int64_t File::read(void* buffer, std::size_t size)
{
    if (int err = native::readHook(m_path, size, -1))
        return -err;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, size);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return -errno;
    }
}

// A read past the page cache is short only at the end of the file, and one
// that went on from there would start at an unaligned offset.
std::int64_t native::readAtDescriptor(int fd, bool direct, void* buffer, std::size_t size, std::int64_t offset)
{
    auto* p = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        // With 5,000 bytes left and 8,192 asked for, a cached read gets 5,000, then 0, and returns
        // 5,000. A direct one stops after the first call, since offset 5,000 would not be aligned.
        const ssize_t n = ::pread(fd, p + done, size - done, offset + static_cast<std::int64_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // An error discards the count of what was read before it.
            return -errno;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
        if (direct)
            break;
    }
    return static_cast<std::int64_t>(done);
}

void native::closeDescriptor(int fd)
{
    ::close(fd);
}

// Gives a second File for checking what the device holds rather than what the page cache holds. It
// tries a direct opening, then a cached one, then a duplicate of this descriptor.
int File::openReadBack(File& out) const
{
    // The file again through its descriptor: it may have no name yet, and an
    // in-place copy was opened for writing only.
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    if (int err = runFileOpHook(FileOp::ReadBack, m_path, self))
        return err;
    int fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECT);
    bool direct = fd >= 0;
    // EINVAL is how a file system without direct reads refuses O_DIRECT; other errors would meet a
    // plain opening too.
    if (fd < 0 && errno == EINVAL)
        fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    // A duplicate keeps the access mode of its opening, so it can be read only when that was
    // O_RDWR.
    if (fd < 0 && (::fcntl(m_fd, F_GETFL) & O_ACCMODE) == O_RDWR) {
        // No new opening allowed (the copy's permission bits keep even us
        // from reading it): a second descriptor of the same opening.
        fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
        // Duplicates share status flags and file position, so O_DIRECT set here holds for m_fd as
        // well.
        direct = fd >= 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_DIRECT) == 0;
    }
    if (fd < 0)
        return errno;
    // A read past the cache writes the range's dirty pages out first; read
    // through the cache, the file comes from the device once its data is
    // flushed and its clean pages are dropped.
    if (!direct) {
        if (::fdatasync(fd) != 0) {
            // Saved first, because close may overwrite errno.
            const int err = errno;
            ::close(fd);
            return err;
        }
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    }
    out = File();
    out.m_fd = fd;
    // Records which way the file was opened, since direct reads need an aligned buffer, size and
    // offset.
    out.m_direct = direct;
    out.m_path = m_path;
    return 0;
}

// Writes all of the data or returns an error. A negative offset means the file's own position,
// which moves on; otherwise pwrite is used and the position stays.
int File::writeAll(const void* data, std::size_t size, std::int64_t offset)
{
    const auto* p = static_cast<const unsigned char*>(data);
    if (int err = native::writeHook(m_path, data, size, offset))
        return err;
    while (size > 0) {
        const ssize_t n = offset >= 0 ? ::pwrite(m_fd, p, size, offset) : ::write(m_fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write that takes nothing would repeat forever, so it counts as a full disk.
        if (n == 0)
            return ENOSPC;
        p += n;
        size -= static_cast<std::size_t>(n);
        if (offset >= 0)
            offset += n;
    }
    return 0;
}

// Both offsets are null, so the kernel moves the positions of both files. One call may copy less
// than size, and 0 means the source has ended; the caller has to repeat it.
std::int64_t File::copyRangeFrom(File& from, std::size_t size)
{
    if (int err = native::copyRangeHook(m_path, from.m_path, size))
        return -err;
    for (;;) {
        const ssize_t n = ::copy_file_range(from.m_fd, nullptr, m_fd, nullptr, size, 0);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return -errno;
    }
}

// Length 0 reaches to the end of the file. This is only a hint, so its result is not looked at.
void File::adviseSequential()
{
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

// Starts writing the range's dirty pages without waiting for them to finish; only sync() or
// syncFileSystem() tells whether the data arrived.
void File::startWriteback(std::int64_t offset, std::int64_t length)
{
    ::sync_file_range(m_fd, offset, length, SYNC_FILE_RANGE_WRITE);
}

int File::sync()
{
    if (int err = runFileOpHook(FileOp::Sync, m_path))
        return err;
    return ::fsync(m_fd) == 0 ? 0 : errno;
}

// Flushes everything on the file system that holds this file, so one call can stand for a sync()
// of each of many files.
int File::syncFileSystem()
{
    if (int err = runFileOpHook(FileOp::SyncFileSystem, m_path))
        return err;
    return ::syncfs(m_fd) == 0 ? 0 : errno;
}

int File::truncate(std::int64_t size)
{
    if (int err = runFileOpHook(FileOp::Truncate, m_path))
        return err;
    for (;;) {
        if (::ftruncate(m_fd, size) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

std::int64_t File::size() const
{
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return -errno;
    return st.st_size;
}

int File::status(FileStatus& out) const
{
    // Cleared first, so a failure leaves no values from an earlier query.
    out = FileStatus{};
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return errno;
    fillStatus(st, out);
    return 0;
}

int File::setPermissions(unsigned mode)
{
    if (int err = runFileOpHook(FileOp::Chmod, m_path))
        return err;
    // fchmod ignores the creation mask, so the bits are set exactly as given.
    return ::fchmod(m_fd, mode & 07777) == 0 ? 0 : errno;
}

int File::setModificationTime(const timespec& mtime)
{
    if (int err = runFileOpHook(FileOp::SetTime, m_path))
        return err;
    // UTIME_OMIT leaves the access time alone.
    const timespec times[2] = {{0, UTIME_OMIT}, mtime};
    return ::futimens(m_fd, times) == 0 ? 0 : errno;
}

int File::close()
{
    if (m_fd < 0)
        return EBADF;
    const int fd = m_fd;
    // Given up before anything can fail: Linux frees the number even when close reports an error,
    // and another file may get it at once. A second close() returns EBADF.
    m_fd = -1;
    // A hook error still closes the descriptor, so nothing leaks.
    if (int err = runFileOpHook(FileOp::Close, m_path)) {
        ::close(fd);
        return err;
    }
    return ::close(fd) == 0 ? 0 : errno;
}

// Follows links, so a dangling link gives ENOENT; fileStatusNoFollow describes the link itself.
int fileStatus(const std::string& path, FileStatus& status)
{
    status = FileStatus{};
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    fillStatus(st, status);
    return 0;
}

int fileStatusNoFollow(const std::string& path, FileStatus& status)
{
    status = FileStatus{};
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return errno;
    fillStatus(st, status);
    return 0;
}

bool sameFileSystem(const std::string& directoryA, const std::string& directoryB)
{
    FileStatus sa, sb;
    const std::string a = directoryA.empty() ? std::string(".") : directoryA;
    const std::string b = directoryB.empty() ? std::string(".") : directoryB;
    // A folder that cannot be looked at counts as being on another file system.
    if (fileStatus(a, sa) != 0 || fileStatus(b, sb) != 0)
        return false;
    return sa.device == sb.device;
}

int syncFileSystem(const std::string& directory)
{
    const std::string dir = directory.empty() ? std::string(".") : directory;
    if (int err = runFileOpHook(FileOp::SyncFileSystem, dir))
        return err;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // A folder we may change but not read (mode 0300): every file
        // system is flushed instead.
        if (errno != EACCES)
            return errno;
        ::sync();
        return 0;
    }
    const int err = ::syncfs(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

int setModificationTime(const std::string& path, const timespec& mtime)
{
    if (int err = runFileOpHook(FileOp::SetTime, path))
        return err;
    const timespec times[2] = {{0, UTIME_OMIT}, mtime};
    // Without AT_SYMLINK_NOFOLLOW, a link's target gets the time.
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 ? 0 : errno;
}

// Raises the soft limit only, and returns the limit then in force, or 0 when it cannot be read.
// With soft 1,024, hard 4,096 and 8,192 wanted, the result is 4,096; if raising fails, it stays
// 1,024.
std::uint64_t raiseOpenFileLimit(std::uint64_t wanted)
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min<rlim_t>(limit.rlim_max, wanted);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? kNoOpenFileLimit : static_cast<std::uint64_t>(limit.rlim_cur);
}

// The opening tests read permission and faccessat tests search permission. AT_EACCESS makes the
// latter use the effective user, as the opening does.
int checkReadableFolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // A folder whose names can be listed but not looked up (no search
    // permission) gives no file either: it cannot be read.
    const int err = ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

bool isFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Size 5,000 at alignment 4,096 is rounded up to 8,192. The caller checks for null and returns the
// block through freeAligned.
unsigned char* allocateAligned(std::size_t alignment, std::size_t size)
{
    // aligned_alloc takes whole multiples of the alignment only.
    return static_cast<unsigned char*>(std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment));
}

void freeAligned(unsigned char* p)
{
    std::free(p);
}

// Worked out once, at the first call; a later change of the process's mask is not seen.
unsigned creationMask()
{
    // Read where the kernel tells it: setting the mask to learn it would
    // leave another thread creating a file meanwhile with the wrong one.
    static const unsigned mask = [] {
        if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
            char line[256];
            unsigned m = 0;
            bool found = false;
            while (!found && std::fgets(line, sizeof line, status))
                found = std::sscanf(line, "Umask: %o", &m) == 1;
            std::fclose(status);
            if (found)
                return m & 0777;
        }
        // Without /proc the mask can be learned only by setting it, so it is put back at once.
        const mode_t m = ::umask(022);
        ::umask(m);
        return static_cast<unsigned>(m);
    }();
    return mask;
}

unsigned newFileMode(unsigned sourceMode)
{
    // A source of 0777 under mask 022 gives 0755, and 0444 gives 0644: the owner can always write
    // the new file. Set-ID and sticky bits are not carried over.
    return ((sourceMode & 0777) & ~creationMask()) | S_IWUSR;
}

// Works on the text alone: "..", "." and links stay as they are. An empty path gives the working
// folder with a final "/", which samePath relies on.
std::string absolutePath(const std::string& path)
{
    if (!path.empty() && path.front() == '/')
        return path;
    std::string cwd;
    if (char* buf = ::getcwd(nullptr, 0)) {
        cwd = buf;
        std::free(buf);
    }
    // Also covers a failed getcwd, where the path is taken from "/".
    if (cwd.empty() || cwd.back() != '/')
        cwd += '/';
    return cwd + path;
}

// Compares spellings, not files: in /home/a, "x" equals "/home/a/x", but "./x" does not equal "x".
bool samePath(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    const bool absoluteA = !a.empty() && a.front() == '/', absoluteB = !b.empty() && b.front() == '/';
    if (absoluteA && absoluteB)
        return false;
    // One working folder for both: a relative and an absolute spelling may meet.
    const std::string cwd = absolutePath(std::string());
    return (absoluteA ? a : cwd + a) == (absoluteB ? b : cwd + b);
}

std::string temporaryFolder()
{
    const char* t = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, so dir has a last character to look at.
    std::string dir = (t && *t) ? t : "/tmp";
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

} // namespace platform

/*
 * Opens folders and works on names inside them through a held descriptor, so a path renamed or
 * replaced meanwhile does not redirect the work. A Folder keeps a shared Handle, filled in by
 * fromDescriptor; the functions below pass its fd() to the system, while the paths go to the hook
 * and to the File objects. Apart from resolveLinkAt, the operations first run runFileOpHook, and a
 * nonzero result is returned in place of the system call. Errors come back as errno values, 0
 * being success. A file from createUnnamedIn gets its name later, through linkNameAt.
 */
#include "HeldFolder.h"
#include "StatStatus.h"
#include "SystemFile.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Owns the descriptor, which is closed when the last shared pointer to this goes. The device and
// inode are recorded once, at opening, and so describe the folder itself, whatever its path comes
// to name later.
struct Folder::Handle {
    int fd = -1;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    ~Handle()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

// A folder is opened for reading where it may be read, else (a folder we
// may only enter and change, mode 0300) as a mere handle: every *at call
// works through either.
int openFolderFd(int dirFd, const char* name, int extra)
{
    int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra);
    // Only a refusal of the read right leads to the second try; any other error reaches the caller
    // through errno.
    if (fd < 0 && errno == EACCES)
        fd = ::openat(dirFd, name, O_PATH | O_DIRECTORY | O_CLOEXEC | extra);
    return fd;
}

} // namespace

int Folder::fd() const
{
    // With AT_FDCWD, a Folder that holds no handle stands for the current directory in the *at
    // calls.
    return m_handle ? m_handle->fd : AT_FDCWD;
}

std::uint64_t Folder::device() const
{
    return m_handle ? m_handle->device : 0;
}

std::uint64_t Folder::inode() const
{
    return m_handle ? m_handle->inode : 0;
}

// Takes over fd in every case: it is closed on failure and owned by the new Handle on success. out
// is changed only on success.
int Folder::fromDescriptor(int fd, std::string path, Folder& out)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        const int err = errno;
        ::close(fd);
        return err ? err : ENOTDIR;
    }
    auto handle = std::make_shared<Handle>();
    handle->fd = fd;
    handle->device = st.st_dev;
    handle->inode = st.st_ino;
    out.m_handle = std::move(handle);
    out.m_path = std::move(path);
    return 0;
}

int Folder::open(const std::string& path, Folder& out)
{
    out = Folder();
    if (int err = runFileOpHook(FileOp::OpenFolder, path))
        return err;
    const int fd = openFolderFd(AT_FDCWD, path.empty() ? "." : path.c_str(), 0);
    if (fd < 0)
        return errno;
    // The kept path ends in a slash: "a" becomes "a/". An empty path was opened as "." and stays
    // empty.
    std::string shown = path;
    if (!shown.empty() && shown.back() != '/')
        shown += '/';
    return fromDescriptor(fd, std::move(shown), out);
}

int Folder::openChild(const std::string& name, Folder& out) const
{
    // out must not be this same folder: the reset comes first, and pathOf and fd() would then work
    // on an empty Folder.
    out = Folder();
    const std::string shown = pathOf(name) + "/";
    if (int err = runFileOpHook(FileOp::OpenFolder, shown))
        return err;
    // O_NOFOLLOW guards the last component only, so a name like a/b could still pass through a
    // link at a. Just a single plain component is let through.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return EINVAL;
    const int fd = openFolderFd(this->fd(), name.c_str(), O_NOFOLLOW);
    if (fd < 0) {
        // Copied at once, since the fstatat below may overwrite errno. A link ends as ELOOP, a
        // plain file stays ENOTDIR.
        int err = errno;
        // O_DIRECTORY is looked at first: a link fails as no folder.
        struct stat st;
        if (err == ENOTDIR && ::fstatat(this->fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(st.st_mode))
            err = ELOOP;
        return err;
    }
    return fromDescriptor(fd, shown, out);
}

int Folder::openParent(Folder& out) const
{
    out = Folder();
    std::string shown = parentPath();
    if (int err = runFileOpHook(FileOp::OpenFolder, shown))
        return err;
    // The parent is looked up from the held descriptor, so it is the one the folder has now, even
    // if the folder was moved since it was opened. As in openChild, out must be a different
    // object.
    const int fd = openFolderFd(this->fd(), "..", 0);
    if (fd < 0)
        return errno;
    return fromDescriptor(fd, std::move(shown), out);
}

int statusAt(const Folder& folder, const std::string& name, FileStatus& out, bool follow)
{
    out = FileStatus{};
    if (int err = runFileOpHook(FileOp::Status, folder.pathOf(name)))
        return err;
    struct stat st;
    // Without follow, a link is described itself, so a dangling one still succeeds; with follow it
    // gives ENOENT.
    if (::fstatat(folder.fd(), name.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    fillStatus(st, out);
    return 0;
}

int removeAt(const Folder& folder, const std::string& name)
{
    if (int err = runFileOpHook(FileOp::Remove, folder.pathOf(name)))
        return err;
    // With no flags, unlinkat refuses folders and removes a link itself, not its target.
    return ::unlinkat(folder.fd(), name.c_str(), 0) == 0 ? 0 : errno;
}

int renameAt(const Folder& from, const std::string& fromName, const Folder& to, const std::string& toName,
             RenameHow how)
{
    const FileOp op = how == RenameHow::Replace ? FileOp::Rename
                      : how == RenameHow::NoReplace ? FileOp::RenameNoReplace
                                                    : FileOp::Exchange;
    const std::string target = to.pathOf(toName);
    if (int err = runFileOpHook(op, from.pathOf(fromName), target))
        return err;
    const unsigned flags = how == RenameHow::Replace     ? 0u
                           : how == RenameHow::NoReplace ? RENAME_NOREPLACE
                                                         : RENAME_EXCHANGE;
    if (::renameat2(from.fd(), fromName.c_str(), to.fd(), toName.c_str(), flags) == 0)
        return 0;
    // Only NoReplace has a second way, and only for the errors that an unsupported flag or call
    // gives. EEXIST, for one, goes straight back to the caller.
    if (how != RenameHow::NoReplace || (errno != EINVAL && errno != ENOSYS))
        return errno;
    // A file system without RENAME_NOREPLACE: a hard link fails on an
    // existing name just the same; then the old name goes.
    if (::linkat(from.fd(), fromName.c_str(), to.fd(), toName.c_str(), 0) != 0)
        return errno;
    ::unlinkat(from.fd(), fromName.c_str(), 0);
    return 0;
}

int linkAt(const Folder& from, const std::string& fromName, const Folder& to, const std::string& toName)
{
    if (int err = runFileOpHook(FileOp::Link, from.pathOf(fromName), to.pathOf(toName)))
        return err;
    // An existing target name fails with EEXIST and is never replaced. With no flags, a symbolic
    // link is itself linked rather than followed.
    return ::linkat(from.fd(), fromName.c_str(), to.fd(), toName.c_str(), 0) == 0 ? 0 : errno;
}

int makeFolderAt(const Folder& folder, const std::string& name, unsigned mode)
{
    if (int err = runFileOpHook(FileOp::MakeFolder, folder.pathOf(name)))
        return err;
    // The process umask still takes bits away from mode.
    return ::mkdirat(folder.fd(), name.c_str(), mode) == 0 ? 0 : errno;
}

int setModificationTimeAt(const Folder& folder, const std::string& name, const timespec& mtime)
{
    if (int err = runFileOpHook(FileOp::SetTime, folder.pathOf(name)))
        return err;
    // The first entry is the access time, which UTIME_OMIT leaves as it is. A link is stamped
    // itself, not its target.
    const timespec times[2] = {{0, UTIME_OMIT}, mtime};
    return ::utimensat(folder.fd(), name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int syncFileSystem(const Folder& folder)
{
    if (int err = runFileOpHook(FileOp::SyncFileSystem, folder.path()))
        return err;
    // Flushes just the file system that holds the folder, which is cheaper than the sync below.
    if (::syncfs(folder.fd()) == 0)
        return 0;
    // A folder held as a mere handle: every file system is flushed.
    if (errno != EBADF)
        return errno;
    ::sync();
    // sync returns no result, so there is no error to pass on.
    return 0;
}

namespace {

// Opens an existing regular file of the folder with the flags.
int openExisting(FileOp op, const Folder& folder, const std::string& name, int flags, File& out,
                 FileStatus* status)
{
    const std::string shown = folder.pathOf(name);
    if (int err = runFileOpHook(op, shown))
        return err;
    // O_NONBLOCK: a FIFO put in a file's place must not hang us; on a
    // regular file the flag changes nothing.
    const int fd = ::openat(folder.fd(), name.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno;
    // The type is read from the open descriptor, not from the name, so the file checked is the one
    // handed out even if the name is given to another meanwhile.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return err;
    }
    // Filled from the same fstat, so the status belongs to the opened file and needs no second
    // lookup.
    if (status)
        fillStatus(st, *status);
    out = File::adopt(fd, shown);
    return 0;
}

} // namespace

int resolveLinkAt(const Folder& folder, const std::string& name, std::string& resolved)
{
    // Going through the descriptor's /proc entry makes realpath start at the held folder rather
    // than at its remembered path.
    const std::string self = "/proc/self/fd/" + std::to_string(folder.fd()) + "/" + name;
    char* real = ::realpath(self.c_str(), nullptr);
    if (!real)
        return errno;
    resolved = real;
    // Given a null buffer, realpath allocates the result with malloc, so it must go back through
    // free.
    std::free(real);
    return 0;
}

int openReadAt(const Folder& folder, const std::string& name, File& out, FileStatus* status)
{
    // Reading follows a link at name; the two writing variants add O_NOFOLLOW and fail on one with
    // ELOOP.
    return openExisting(FileOp::OpenRead, folder, name, O_RDONLY, out, status);
}

int openWriteAt(const Folder& folder, const std::string& name, File& out)
{
    return openExisting(FileOp::OpenWrite, folder, name, O_WRONLY | O_NOFOLLOW, out, nullptr);
}

int openReadWriteAt(const Folder& folder, const std::string& name, File& out)
{
    return openExisting(FileOp::OpenReadWrite, folder, name, O_RDWR | O_NOFOLLOW, out, nullptr);
}

int createUnnamedIn(const Folder& folder, File& out, unsigned mode)
{
    if (int err = runFileOpHook(FileOp::CreateTemp, folder.path()))
        return err;
    // The name is given through /proc/self/fd where the descriptor itself
    // cannot be linked (linkNameAt).
    static const bool procFd = ::access("/proc/self/fd", X_OK) == 0;
    if (!procFd)
        return ENOTSUP;
    const int fd = ::openat(folder.fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, static_cast<mode_t>(mode & 07777));
    // These three errors are how a kernel or file system without O_TMPFILE answers. They become
    // one code, so a caller can tell "not possible here" from a real failure such as ENOSPC.
    if (fd < 0)
        return errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL ? ENOTSUP : errno;
    out = File::adopt(fd, folder.path());
    return 0;
}

int linkNameAt(File& file, const Folder& folder, const std::string& name)
{
    const std::string shown = folder.pathOf(name);
    if (int err = runFileOpHook(FileOp::Link, file.path(), shown))
        return err;
    // Linking the descriptor itself saves the walk through /proc, but older
    // kernels allow that only to a process that may search every folder
    // (CAP_DAC_READ_SEARCH; ENOENT otherwise): the first refusal that /proc
    // then gets past turns it off for the rest of the run.
    static std::atomic<bool> emptyPath{true};
    int err = 0;
    // Relaxed order is enough: the flag guards no other data, and a stale value costs one extra
    // try.
    if (emptyPath.load(std::memory_order_relaxed)) {
        if (::linkat(file.fd(), "", folder.fd(), name.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
        err = errno;
        if (err != ENOENT && err != EPERM)
            return err;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(file.fd());
    if (::linkat(AT_FDCWD, self.c_str(), folder.fd(), name.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return errno;
    // Here /proc has succeeded, so a kept ENOENT or EPERM was about the method, not the names. Had
    // the target folder been gone, both ways would have failed and the flag would stay on.
    if (err != 0)
        emptyPath.store(false, std::memory_order_relaxed);
    return 0;
}

int createNewAt(const Folder& folder, const std::string& name, unsigned mode, File& out)
{
    const std::string shown = folder.pathOf(name);
    if (int err = runFileOpHook(FileOp::Create, shown))
        return err;
    // O_EXCL makes an existing name fail with EEXIST, even when it is a dangling link.
    const int fd = ::openat(folder.fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0)
        return errno;
    out = File::adopt(fd, shown);
    return 0;
}

int createLockedTempIn(const Folder& folder, const std::string& prefix, const std::string& suffix, File& out,
                       std::string& name)
{
    if (int err = runFileOpHook(FileOp::CreateTemp, folder.pathOf(prefix + "XXXXXX" + suffix)))
        return err;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string candidate =
            native::randomName(prefix, suffix, native::kNameLetters, static_cast<std::uint64_t>(::getpid()));
        const int fd =
            ::openat(folder.fd(), candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0) {
            // Another file has this name already; the next round draws a new one.
            if (errno == EEXIST)
                continue;
            return errno;
        }
        File made = File::adopt(fd, folder.pathOf(candidate));
        const int err = made.tryLock();
        struct stat st;
        // The lock alone is not enough: a cleaner may have removed the name and let go before
        // tryLock got it. A link count above 0, read under the lock, shows that the file still has
        // a name.
        if (err == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            out = std::move(made);
            name = std::move(candidate);
            return 0;
        }
        // A cleaner took the unlocked new file for a leftover (it holds the
        // lock, or has already removed the name): leave it to the cleaner.
        if (err != 0 && err != EWOULDBLOCK) {
            ::unlinkat(folder.fd(), candidate.c_str(), 0);
            return err;
        }
    }
    // Every round met a taken name or lost its file to a cleaner. out and name are left unchanged.
    return EEXIST;
}

} // namespace platform

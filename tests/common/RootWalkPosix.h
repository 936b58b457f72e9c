#pragma once
// TestRoot's walk on POSIX: folders held by O_PATH descriptors, every name
// looked at and removed relative to the folder that holds it.  Included by
// TestRoot.h only.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fixture::rootwalk {

inline bool isSeparator(char c)
{
    return c == '/';
}
inline bool isAbsolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

inline int lastError()
{
    return errno;
}
inline std::string errorText(int error)
{
    return std::strerror(error);
}
inline bool isMissing(int error)
{
    return error == ENOENT;
}
// A link, a file or anything else where a folder was asked for.
inline bool isNotAFolder(int error)
{
    return error == ELOOP || error == ENOTDIR;
}

// A descriptor closed when it goes.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    Fd& operator=(Fd&& o) noexcept
    {
        std::swap(fd, o.fd);
        return *this;
    }
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool valid() const { return fd >= 0; }
};

inline bool identifyName(int dirFd, const char* name, int flags, Identity& id)
{
    struct statx sx {};
    if (::statx(dirFd, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_INO | STATX_TYPE, &sx) != 0)
        return false;
    id.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    id.inode = sx.stx_ino;
    id.mountRoot = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return true;
}
// The folder held.
inline bool identify(const Fd& folder, Identity& id)
{
    return identifyName(folder.fd, "", AT_EMPTY_PATH, id);
}

// The folder a whole path names; its last name is followed only when asked.
inline Fd openFolder(const std::string& path, bool followLast = false)
{
    return Fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | (followLast ? 0 : O_NOFOLLOW)));
}
// The folder name of parent, never followed.
inline Fd openFolderAt(const Fd& parent, const std::string& name)
{
    return Fd(::openat(parent.fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}
inline Fd duplicate(const Fd& folder)
{
    return Fd(::dup(folder.fd));
}
// The same folder as the system spells it, or "" when it cannot say.
inline std::string realPath(const std::string& path)
{
    std::string real;
    if (char* r = ::realpath(path.c_str(), nullptr)) {
        real = r;
        std::free(r);
    }
    return real;
}

// Makes a folder we hold readable, writable and searchable by its owner, so
// that what a test locked can still be emptied.  The folder is reached
// through its own descriptor (O_PATH, hence /proc), never by name.
inline bool openUp(const Fd& folder)
{
    struct stat st {};
    if (::fstat(folder.fd, &st) != 0)
        return false;
    if ((st.st_mode & 0700) == 0700)
        return true;
    const std::string self = "/proc/self/fd/" + std::to_string(folder.fd);
    return ::chmod(self.c_str(), (st.st_mode & 07777) | 0700) == 0;
}

Removal removeEntry(const Fd& parent, const std::string& name, std::uint64_t device, const std::string& shown);

// Removes everything in the folder held.
inline Removal emptyFolder(const Fd& folder, std::uint64_t device, const std::string& shown)
{
    if (!openUp(folder))
        return failed("cannot open up " + shown, errno);
    const int readFd = ::openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readFd < 0)
        return failed("cannot read " + shown, errno);
    DIR* dir = ::fdopendir(readFd);
    if (!dir) {
        const int e = errno;
        ::close(readFd);
        return failed("cannot read " + shown, e);
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    ::closedir(dir);
    for (const std::string& n : names)
        if (Removal r = removeEntry(folder, n, device, shown + "/" + n); !r)
            return r;
    return {};
}

// Removes one name of the folder parent: a link or a file by itself, a
// folder with all it holds.  A mount is never entered.
inline Removal removeEntry(const Fd& parent, const std::string& name, std::uint64_t device, const std::string& shown)
{
    struct stat st {};
    if (::fstatat(parent.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Removal{} : failed("cannot look at " + shown, errno);
    if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(parent.fd, name.c_str(), 0) != 0 && errno != ENOENT)
            return failed("cannot remove " + shown, errno);
        return {};
    }
    Fd folder = openFolderAt(parent, name);
    if (!folder.valid())
        return failed("cannot open " + shown, errno);
    Identity id;
    if (!identify(folder, id))
        return failed("cannot look at " + shown, errno);
    if (id.device != st.st_dev || id.inode != st.st_ino)
        return refused(shown + " changed while it was being removed");
    if (id.device != device || id.mountRoot)
        return refused(shown + " is a mount: not entered");
    if (Removal r = emptyFolder(folder, device, shown); !r)
        return r;
    if (::unlinkat(parent.fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        return failed("cannot remove " + shown, errno);
    return {};
}

// Removes the empty folder name of parent if it is still the folder
// expected; a name that is gone is no failure.
inline Removal removeFolderIf(const Fd& parent, const std::string& name, const Identity& expected,
                              const std::string& shown)
{
    Identity id;
    if (!identifyName(parent.fd, name.c_str(), 0, id))
        return errno == ENOENT ? Removal{} : failed("cannot look at " + shown, errno);
    if (id.device != expected.device || id.inode != expected.inode)
        return refused("the test's root " + shown + " is no longer the folder it made");
    if (::unlinkat(parent.fd, name.c_str(), AT_REMOVEDIR) != 0)
        return failed("cannot remove " + shown, errno);
    return {};
}

} // namespace fixture::rootwalk

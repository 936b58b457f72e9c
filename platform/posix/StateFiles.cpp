/*
 * Reads, replaces, sets aside and removes named files in one state folder. Each operation checks
 * the name with plainName, has openStateFolder walk down from the root, then works relative to the
 * descriptor it holds, so a folder swapped in along the path afterwards cannot redirect it. Only
 * replacing creates missing folders; it writes a new file and renames it over the old one. Results
 * are 0 or an errno value.
 */
#include "StateFiles.h"

#include "UserFolders.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform
{

namespace
{

// An open folder descriptor, closed on leaving scope.
struct FolderFd {
    int fd = -1;
    ~FolderFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens (and with create, first makes) each level of the state folder in
// turn, never following a link; 0, or the errno.
int openStateFolder(bool create, FolderFd& out)
{
    const std::string path = stateFolder();
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    std::size_t at = 1;
    while (at < path.size()) {
        // For "/home/u", at 1 gives end 5 and the part "home"; at 6 finds no further slash, so end
        // becomes 7 and the part is "u".
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".")
            continue;
        // O_NOFOLLOW covers only the last part of a path, so each level is opened by itself,
        // relative to the one above.
        int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            // EEXIST means another process made the folder in between; the second openat then
            // takes that one, still refusing a link.
            if (::mkdirat(fd, part.c_str(), 0700) != 0 && errno != EEXIST) {
                const int e = errno;
                ::close(fd);
                return e;
            }
            next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        // Saved before close, which may overwrite errno; it is only used when next is negative.
        const int e = errno;
        ::close(fd);
        if (next < 0)
            return e;
        fd = next;
    }
    out.fd = fd;
    return 0;
}

// Accepts a single folder entry only: a slash would lead out of the state folder, and a NUL would
// cut the name short once it is passed as a C string.
bool plainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

int writeAll(int fd, std::string_view bytes)
{
    // A write may take only part of the bytes: if 4 of 10 go out, the remaining 6 are tried next.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Removes the new files of name that writers killed before their rename
// left behind: those of processes that no longer run.
void removeDeadWriters(int folderFd, const std::string& name)
{
    // closedir closes the descriptor it was given, so it gets a duplicate and the caller's stays
    // open.
    const int fd = ::dup(folderFd);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    const std::string prefix = name + ".new-";
    std::vector<std::string> dead;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view n = e->d_name;
        if (n.substr(0, prefix.size()) != prefix)
            continue;
        // strtol stops at the dash after the process id: "x.new-1234-0" gives 1234.
        const long pid = std::strtol(e->d_name + prefix.size(), nullptr, 10);
        // Signal 0 only tests for the process. EPERM means it runs under another user, so just
        // ESRCH marks the file as dead.
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            dead.emplace_back(n);
    }
    for (const std::string& n : dead)
        ::unlinkat(dirfd(dir), n.c_str(), 0);
    ::closedir(dir);
}

} // namespace

std::string stateFolder()
{
    const char* xdg = std::getenv("XDG_STATE_HOME");
    std::string base = xdg && xdg[0] == '/' ? std::string(xdg) : homeFolder() + "/.local/state";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/zelvaran";
}

// On any failure out is left empty, even after a partial read; a missing folder or file gives
// ENOENT.
int readStateFile(std::string_view name, std::string& out)
{
    out.clear();
    if (!plainName(name))
        return EINVAL;
    FolderFd folder;
    if (const int e = openStateFolder(false, folder))
        return e;
    const int fd =
        ::openat(folder.fd, std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st {
    };
    int result = 0;
    if (::fstat(fd, &st) != 0) {
        result = errno;
    } else if (!S_ISREG(st.st_mode)) {
        result = EINVAL;
    } else {
        // The size is only a hint for the allocation; the loop reads until end of file, whatever
        // the length has become.
        out.reserve(static_cast<std::size_t>(st.st_size));
        char buf[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result = errno;
                break;
            }
            if (n == 0)
                break;
            out.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (result != 0)
        out.clear();
    return result;
}

// The order matters: the bytes are synced before the rename, so the name refers to either the old
// contents or the complete new ones, even after a crash. Syncing the folder last makes the rename
// itself durable; if that fails, an error is returned although the new file is already in place.
int replaceStateFile(std::string_view name, std::string_view bytes)
{
    if (!plainName(name))
        return EINVAL;
    FolderFd folder;
    if (const int e = openStateFolder(true, folder))
        return e;
    removeDeadWriters(folder.fd, std::string(name));
    // A name of this process and write of its own, so that two programs
    // writing the same memory never share a half-written file.
    static std::atomic<unsigned> serial{0};
    // The process id must come directly after ".new-", where removeDeadWriters parses it.
    const std::string temp = std::string(name) + ".new-" + std::to_string(::getpid()) + "-" +
                             std::to_string(serial.fetch_add(1));
    const int fd = ::openat(folder.fd, temp.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int result = writeAll(fd, bytes);
    if (result == 0 && ::fsync(fd) != 0)
        result = errno;
    if (::close(fd) != 0 && result == 0)
        result = errno;
    if (result == 0 &&
        ::renameat(folder.fd, temp.c_str(), folder.fd, std::string(name).c_str()) != 0)
        result = errno;
    if (result != 0) {
        ::unlinkat(folder.fd, temp.c_str(), 0);
        return result;
    }
    return ::fsync(folder.fd) == 0 ? 0 : errno;
}

// Renames the file to the first free number from 1 to 9999. RENAME_NOREPLACE makes a taken number
// fail with EEXIST, so no earlier copy is overwritten; asideName changes only on success.
int setStateFileAside(std::string_view name, std::string& asideName)
{
    if (!plainName(name))
        return EINVAL;
    FolderFd folder;
    if (const int e = openStateFolder(false, folder))
        return e;
    for (int n = 1; n < 10000; ++n) {
        const std::string aside = std::string(name) + ".set-aside-" + std::to_string(n);
        if (::renameat2(folder.fd, std::string(name).c_str(), folder.fd, aside.c_str(),
                        RENAME_NOREPLACE) == 0) {
            asideName = aside;
            ::fsync(folder.fd);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// A file or folder that is already missing counts as removed.
int removeStateFile(std::string_view name)
{
    if (!plainName(name))
        return EINVAL;
    FolderFd folder;
    if (const int e = openStateFolder(false, folder))
        return e == ENOENT ? 0 : e;
    if (::unlinkat(folder.fd, std::string(name).c_str(), 0) != 0 && errno != ENOENT)
        return errno;
    ::fsync(folder.fd);
    return 0;
}

} // namespace platform

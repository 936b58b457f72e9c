#include "TemporaryFiles.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view kPrefix = ".zelvaran-";
constexpr std::string_view kCopySuffix = ".part";
constexpr std::size_t kGenerated = 6;

bool generatedCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

bool isTemporaryName(std::string_view name)
{
    if (name.size() != kPrefix.size() + kGenerated + kCopySuffix.size() || !name.starts_with(kPrefix))
        return false;
    const std::string_view suffix = name.substr(kPrefix.size() + kGenerated);
    if (suffix != kCopySuffix)
        return false;
    for (char c : name.substr(kPrefix.size(), kGenerated))
        if (!generatedCharacter(c))
            return false;
    return true;
}

int createTemporaryCopy(const std::string& folder, File& out)
{
    Folder held;
    if (int err = Folder::open(folder, held))
        return err;
    std::string name;
    return createTemporaryCopy(held, out, name);
}

int createTemporaryCopy(const Folder& folder, File& out, std::string& name)
{
    return createLockedTempIn(folder, std::string(kPrefix), std::string(kCopySuffix), out, name);
}

int removeLeftovers(const std::string& folder)
{
    Folder held;
    if (Folder::open(folder, held) != 0)
        return 0;
    return removeLeftovers(held);
}

int removeLeftovers(const Folder& folder)
{
    const int copy = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return 0;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return 0;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir))
        if ((e->d_type == DT_REG || e->d_type == DT_UNKNOWN) && isTemporaryName(e->d_name))
            names.emplace_back(e->d_name);
    ::closedir(dir);

    int removed = 0;
    for (const std::string& name : names) {
        const int fd = ::openat(folder.fd(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat byFd, byName;
        // Held by a running command: not a leftover.  The name must still be
        // the file locked, or another file would go in its place.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &byFd) == 0 && S_ISREG(byFd.st_mode)
            && ::fstatat(folder.fd(), name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) == 0
            && byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino && removeAt(folder, name) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

} // namespace platform

#include "TemporaryFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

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

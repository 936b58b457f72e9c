#include "Folders.h"

#include "CaseFold.h"
#include "FileSystem.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform
{

namespace
{

bool isFolder(int dirFd, const char* name)
{
    struct stat st;
    return ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// The name under which the folder open on dirFd holds the folder name: name
// itself when it is a folder there, else the first (in byte order) folder
// whose name differs from it in letter case only, else name when anything
// has that name (the caller's open fails on it), else empty.
std::string spellingIn(int dirFd, const std::string& name)
{
    struct stat st {};
    const bool taken = ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
    if (taken && S_ISDIR(st.st_mode))
        return name;
    const int copy = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return taken ? name : std::string();
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return taken ? name : std::string();
    }
    std::string found;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view other(e->d_name);
        if (other == name || !sameFolded(other, name) || (!found.empty() && other >= found))
            continue;
        if (e->d_type == DT_DIR || (e->d_type == DT_UNKNOWN && isFolder(dirFd, e->d_name)))
            found = other;
    }
    ::closedir(dir);
    return found.empty() && taken ? name : found;
}

} // namespace

bool folderIgnoringCase(const Folder& folder, const std::string& name, std::string& found)
{
    found = spellingIn(folder.fd(), name);
    if (found.empty() || found == name)
        return false;
    struct stat st;
    return ::fstatat(folder.fd(), found.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

int checkFolderChain(const std::string& top, std::string_view rel)
{
    const std::vector<std::string> parts = folderParts(rel);
    if (parts.empty())
        return 0;
    // O_PATH: looking needs no right to read the folders, only to enter them.
    int fd = ::open(top.empty() ? "." : top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int result = 0;
    for (const std::string& part : parts) {
        const int next = ::openat(fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            result = errno;
            break;
        }
        ::close(fd);
        fd = next;
        struct stat st;
        if (::fstat(fd, &st) != 0)
            result = errno;
        else if (S_ISLNK(st.st_mode))
            result = ELOOP;
        else if (!S_ISDIR(st.st_mode))
            result = ENOTDIR;
        if (result != 0)
            break;
    }
    ::close(fd);
    return result;
}

} // namespace platform

/*
 * Creates the folders a relative file path needs below a target folder and returns the path the
 * file should get there. The walk goes down one name at a time from an open descriptor, reusing a
 * folder that differs only in letter case before making a new one. The file itself is neither
 * created nor checked, and folders already made stay when a later step fails.
 */
#include "Folders.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

// Folds ASCII letters only; other bytes, including those of UTF-8 sequences, must be equal.
bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The name under which the folder open on dirFd holds name: name itself
// when anything of that name is there, else the first (in byte order) folder
// whose name differs from it in letter case only, else empty.
std::string spellingIn(int dirFd, const std::string& name)
{
    struct stat st;
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
        return name;
    // closedir closes the descriptor it was given, so the listing gets its own and dirFd stays
    // open for the caller.
    const int copy = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return {};
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return {};
    }
    std::string found;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view other(e->d_name);
        // Keeping the smallest name makes the choice independent of listing order: for "sub",
        // "SUB" wins over "Sub".
        if (!sameIgnoringCase(other, name) || (!found.empty() && other >= found))
            continue;
        const bool folder = e->d_type == DT_DIR ||
                            (e->d_type == DT_UNKNOWN && ::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                             S_ISDIR(st.st_mode));
        if (folder)
            found = other;
    }
    ::closedir(dir);
    return found;
}

} // namespace

// Both target and source must be empty or end in "/", as names are appended directly. With target
// "out/" holding "SUB", rel "sub//x.txt" gives "out/SUB/x.txt". An empty result means failure,
// with the errno in error.
std::string makeFoldersFor(const std::string& target, const std::string& source, std::string_view rel,
                           int& error)
{
    error = 0;
    const std::size_t last = rel.rfind('/');
    if (last == std::string_view::npos)
        return target + std::string(rel);
    int fd = ::open(target.empty() ? "." : target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return {};
    }
    std::string path = target, sourceFolder = source;
    // At each turn fd is the folder that path names.
    for (std::size_t start = 0; start <= last;) {
        const std::size_t slash = rel.find('/', start);
        const std::string part(rel.substr(start, slash - start));
        start = slash + 1;
        if (part.empty())
            continue;
        sourceFolder += part;
        sourceFolder += '/';
        std::string spelt = spellingIn(fd, part);
        if (spelt.empty()) {
            struct stat st;
            const mode_t mode =
                ::stat(sourceFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? (st.st_mode & 07777) : 0777;
            // EEXIST is accepted because another process may have made the name meanwhile; the
            // open below still requires a real folder.
            if (::mkdirat(fd, part.c_str(), mode) != 0 && errno != EEXIST) {
                error = errno;
                ::close(fd);
                return {};
            }
            spelt = part;
        }
        const int next = ::openat(fd, spelt.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Saved first, since close may change errno.
        const int openError = errno;
        ::close(fd);
        if (next < 0) {
            error = openError;
            return {};
        }
        fd = next;
        path += spelt;
        path += '/';
    }
    ::close(fd);
    return path + std::string(rel.substr(last + 1));
}

} // namespace platform

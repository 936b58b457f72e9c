/*
 * Finds the working and home folders and answers whether a path exists, with fallbacks where the
 * system gives no answer.
 */
#include "UserFolders.h"

#include "PathLookup.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <dirent.h>
#include <sys/stat.h>

namespace platform {

std::string workingFolder()
{
    std::error_code ec;
    std::string c = std::filesystem::current_path(ec).native();
    return ec ? std::string("/") : c;
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) : workingFolder();
}

std::string corePath(std::string_view typed)
{
    return std::string(typed);
}

int lookUpPath(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? 0 : errno;
}

// True when the path is missing and no entry of its folder matches the name apart from ASCII case.
// lstat makes a dangling link count as present; a folder that cannot be listed counts as having no
// match.
bool namesNothing(const std::string& path, std::size_t slash)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT)
        return false;
    // Keeps the slash, so "/x" lists "/" rather than an empty path.
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string_view name = slash == std::string::npos ? std::string_view(path)
                                                             : std::string_view(path).substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return true;
    bool found = false;
    while (const dirent* e = ::readdir(dir))
        if ((found = sameIgnoringAsciiCase(e->d_name, name)))
            break;
    ::closedir(dir);
    return !found;
}

} // namespace platform

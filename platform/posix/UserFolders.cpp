#include "UserFolders.h"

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

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(x) == lower(y);
           });
}

// Nothing is there by that name, in any letter case (as a mask without
// wildcards matches it): no file, folder or link.
bool namesNothing(const std::string& path, std::size_t slash)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT)
        return false;
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string_view name = slash == std::string::npos ? std::string_view(path)
                                                             : std::string_view(path).substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return true;
    bool found = false;
    while (const dirent* e = ::readdir(dir))
        if ((found = sameIgnoringCase(e->d_name, name)))
            break;
    ::closedir(dir);
    return !found;
}

} // namespace

std::string missingFolder(std::string_view text, std::string_view otherMask)
{
    if (text.empty())
        return {};
    const std::string path = expandHome(text);
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        // The folder part, followed through links as the scan opens it.
        struct stat st;
        if (::stat(path.substr(0, slash + 1).c_str(), &st) != 0 && errno == ENOENT) {
            const std::size_t typed = text.rfind('/');
            return std::string(text.substr(0, typed));
        }
    }
    const std::string_view name = slash == std::string::npos ? std::string_view(path)
                                                             : std::string_view(path).substr(slash + 1);
    if (name.empty() || name.find_first_of("*?") != std::string_view::npos || sameIgnoringCase(name, otherMask))
        return {};
    return namesNothing(path, slash) ? std::string(text) : std::string();
}

} // namespace platform

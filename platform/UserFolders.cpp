/*
 * Resolves a typed path's leading tilde from $HOME, falling back on the working folder and last on
 * "/", so callers see no error.
 */
#include "UserFolders.h"

#include <cstdlib>
#include <filesystem>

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

std::string expandHome(std::string_view text)
{
    if (text.empty() || text[0] != '~' || (text.size() > 1 && text[1] != '/'))
        return std::string(text);
    std::string t = homeFolder();
    // With HOME=/home/u, "~/a" becomes "/home/u/a".
    t += text.substr(1);
    // A home of "/" must not give "//...".
    if (t.size() > 1 && t.rfind("//", 0) == 0)
        t.erase(0, 1);
    return t;
}

} // namespace platform

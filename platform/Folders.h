#pragma once
// Folders a command needs below a folder that lacks them.

#include <string>
#include <string_view>

namespace platform
{

// Where a file of the relative path rel ("sub/deep/x.txt") goes below the
// folder target: every folder of rel that target lacks is made, in order,
// with the permission bits of the same folder below source (the umask
// applies); a folder there of the same name in another letter case is used
// under its own spelling.  target and source are folder paths ending in "/"
// (empty for the working folder).  Links to folders are not followed.
// Returns the target path, or empty with error set to an errno value.
std::string makeFoldersFor(const std::string& target, const std::string& source, std::string_view rel,
                           int& error);

} // namespace platform

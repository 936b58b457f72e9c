#pragma once
// Folders a command needs below a folder that lacks them, and the check
// that no folder on a file's way has become a link.

#include "HeldFolder.h"

#include <string>
#include <string_view>

namespace platform
{

// Where a file of the relative path rel ("sub/deep/x.txt") goes below the
// folder target: every folder of rel that target lacks is made, in order,
// with the permission bits of the same folder below source (the umask
// applies), always writable and searchable by the owner; a folder there of
// the same name in another letter case is used under its own spelling.
// target and source are folder paths ending in "/" (empty for the working
// folder).  Links to folders are not followed (ELOOP).
// Returns the target path, or empty with error set to an errno value.
std::string makeFoldersFor(const std::string& target, const std::string& source, std::string_view rel,
                           int& error);

// Whether the folders on the way from the folder top to the file of the
// relative path rel ("sub" and "sub/deep" for "sub/deep/x.txt") are all real
// folders: 0 when they are, ELOOP when one is a symbolic link, ENOTDIR when
// one is no folder, else the errno of the first that could not be looked at
// (ENOENT: missing).  top itself may be a link: it is the folder named.
int checkFolderChain(const std::string& top, std::string_view rel);

// Whether the held folder holds a folder whose name differs from name in
// ASCII letter case only: found gets the first such name in byte order.
bool folderIgnoringCase(const Folder& folder, const std::string& name, std::string& found);

} // namespace platform

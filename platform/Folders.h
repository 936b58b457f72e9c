#pragma once
// The check that no folder on a file's way has become a link, and the
// spelling a held folder gives a folder name in another letter case.

#include "HeldFolder.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// The folder parts of a relative path: all but its last part, empty parts
// left out ("sub" and "deep" for "sub//deep/x.txt").
std::vector<std::string> folderParts(std::string_view rel);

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

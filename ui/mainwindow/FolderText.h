#pragma once
// The text of a folder field: a folder and a mask joined by "/".

#include <platform/FileSystem.h>

#include <string>

namespace ui
{

// Folder part of a field's text: up to and including its last "/".
inline std::string folderPart(const std::string& t)
{
    const std::size_t slash = t.rfind('/');
    return slash == std::string::npos ? std::string() : t.substr(0, slash + 1);
}

// File-name part: what follows the last "/" (the whole text without one).
inline std::string fileNamePart(const std::string& t)
{
    const std::size_t slash = t.rfind('/');
    return slash == std::string::npos ? t : t.substr(slash + 1);
}

// From the last "/" to the end, the "/" included (the whole text without one).
inline std::string fromLastSlash(const std::string& t)
{
    const std::size_t slash = t.rfind('/');
    return slash == std::string::npos ? t : t.substr(slash);
}

inline bool endsWithSlash(const std::string& t)
{
    return !t.empty() && t.back() == '/';
}

inline bool isDirectory(const std::string& path)
{
    if (path.empty())
        return false;
    return platform::isFolder(path);
}

// A folder followed by a mask, with exactly one "/" between them.
inline std::string joinMask(const std::string& folder, const std::string& mask)
{
    return endsWithSlash(folder) ? folder + mask : folder + "/" + mask;
}

} // namespace ui

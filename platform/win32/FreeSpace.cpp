#include "FreeSpace.h"

#include "Win32.h"

namespace platform {

namespace {

// The parent of a folder path ("C:/A/B/" gives "C:/A/"), empty at a root
// or for a relative path without folders.
std::string parentOf(std::string dir)
{
    while (!dir.empty() && dir.back() == '/')
        dir.pop_back();
    const std::size_t slash = dir.rfind('/');
    if (slash == std::string::npos)
        return {};
    return dir.substr(0, slash + 1);
}

} // namespace

std::int64_t freeSpace(std::string_view field)
{
    if (field.empty())
        return -1;
    // Made absolute first: the climb then ends at the drive's root or the
    // share's.
    std::wstring start = win32::longPath(fieldDirectory(field));
    std::string dir = win32::corePathOf(start);
    for (;;) {
        std::wstring wide = win32::toWide(dir);
        for (wchar_t& c : wide)
            if (c == L'/')
                c = L'\\';
        if (wide.empty() || wide.back() != L'\\')
            wide += L'\\';
        ULARGE_INTEGER available{};
        if (::GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr))
            return static_cast<std::int64_t>(available.QuadPart);
        const std::string up = parentOf(dir);
        // "//?/" is where the long form's prefix ends: no folder above.
        if (up.empty() || up.size() <= 4 || up == dir)
            return -1;
        dir = up;
    }
}

} // namespace platform

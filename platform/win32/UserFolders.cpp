/*
 * Looks up paths and the user's folders through Win32 wide-character calls. Paths go in through
 * win32::longPath and come back through win32::corePathOf. corePath just swaps separators and asks
 * the system nothing.
 */
#include "UserFolders.h"

#include "PathLookup.h"

#include "Win32.h"

#include <cerrno>
#include <vector>

namespace platform {


int lookUpPath(const std::string& path)
{
    if (::GetFileAttributesW(win32::longPath(path).c_str()) != INVALID_FILE_ATTRIBUTES)
        return 0;
    return win32::lastErrno();
}

bool namesNothing(const std::string& path, std::size_t)
{
    // The system looks names up without regard to letter case.
    return lookUpPath(path) == ENOENT;
}

std::string workingFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0)
            return "/";
        // On success n leaves out the terminating null; when the buffer is too small, n is the
        // size needed with the null included.
        if (n < buffer.size())
            return win32::corePathOf(std::wstring_view(buffer.data(), n));
        buffer.resize(n + 1);
    }
}

std::string homeFolder()
{
    wchar_t value[32768];
    const DWORD n = ::GetEnvironmentVariableW(L"USERPROFILE", value, 32768);
    return n > 0 && n < 32768 ? win32::corePathOf(std::wstring_view(value, n)) : workingFolder();
}

std::string corePath(std::string_view typed)
{
    std::string out(typed);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

} // namespace platform

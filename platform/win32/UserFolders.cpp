#include "UserFolders.h"

#include "Win32.h"

#include <cerrno>
#include <vector>

namespace platform {

namespace {

// A path the system gives, in the core's spelling ("/" between folders).
std::string coreSpelling(std::wstring_view wide)
{
    std::string out = win32::fromWide(wide);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(x) == lower(y);
           });
}

// errno of looking the path up (0: something is there).
int lookUp(const std::string& path)
{
    if (::GetFileAttributesW(win32::longPath(path).c_str()) != INVALID_FILE_ATTRIBUTES)
        return 0;
    return win32::lastErrno();
}

} // namespace

std::string workingFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0)
            return "/";
        if (n < buffer.size())
            return coreSpelling(std::wstring_view(buffer.data(), n));
        buffer.resize(n + 1);
    }
}

std::string homeFolder()
{
    wchar_t value[32768];
    const DWORD n = ::GetEnvironmentVariableW(L"USERPROFILE", value, 32768);
    return n > 0 && n < 32768 ? coreSpelling(std::wstring_view(value, n)) : workingFolder();
}

std::string corePath(std::string_view typed)
{
    std::string out(typed);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::string missingFolder(std::string_view text, std::string_view otherMask)
{
    if (text.empty())
        return {};
    const std::string path = expandHome(text);
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && lookUp(path.substr(0, slash + 1)) == ENOENT) {
        const std::size_t typed = text.rfind('/');
        return std::string(text.substr(0, typed));
    }
    const std::string_view name = slash == std::string::npos ? std::string_view(path)
                                                             : std::string_view(path).substr(slash + 1);
    if (name.empty() || name.find_first_of("*?") != std::string_view::npos || sameIgnoringCase(name, otherMask))
        return {};
    // Names are looked up without regard to letter case here.
    return lookUp(path) == ENOENT ? std::string(text) : std::string();
}

} // namespace platform

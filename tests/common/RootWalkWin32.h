#pragma once
// TestRoot's walk on Windows: folders held by handles, every name opened
// relative to the handle of the folder that holds it (NtCreateFile with a
// root directory), never following a reparse point (a link, a junction or a
// mount point is removed as itself), and removed through its own handle, so
// what is removed is what was looked at.  Included by TestRoot.h only.

#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fixture::rootwalk {

inline bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}
// Not relative to the working folder: "C:\...", "\\server\...", "\\?\...", and
// also "\..." (the working drive's root) and "C:..." (the drive's working
// folder), which can only lie below the root when spelled whole.
inline bool isAbsolute(const std::string& path)
{
    return (!path.empty() && isSeparator(path[0])) || (path.size() >= 2 && path[1] == ':');
}

inline int lastError()
{
    return int(::GetLastError());
}
inline std::string errorText(int error)
{
    char* text = nullptr;
    const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                         | FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, DWORD(error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string s = n ? std::string(text, n) : std::string();
    if (text)
        ::LocalFree(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s + " (error " + std::to_string(error) + ")";
}
inline bool isMissing(int error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}
// A reparse point, a file or anything else where a folder was asked for.
inline bool isNotAFolder(int error)
{
    return error == ERROR_DIRECTORY;
}

inline std::wstring wide(const std::string& s)
{
    if (s.empty())
        return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(std::size_t(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
    return w;
}
inline std::string narrow(const wchar_t* s, std::size_t size)
{
    if (size == 0)
        return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, s, int(size), nullptr, 0, nullptr, nullptr);
    std::string u(std::size_t(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, s, int(size), u.data(), n, nullptr, nullptr);
    return u;
}

// A UTF-8 path as Windows takes it: "\\" for "/", and the long form for a
// drive path, so that a tree deeper than MAX_PATH can be named.
inline std::wstring longPath(const std::string& path)
{
    std::wstring w = wide(path);
    for (wchar_t& c : w)
        if (c == L'/')
            c = L'\\';
    return w.size() >= 3 && w[1] == L':' ? L"\\\\?\\" + w : w;
}

// A handle closed when it goes.
struct Fd {
    HANDLE h = INVALID_HANDLE_VALUE;
    Fd() = default;
    explicit Fd(HANDLE handle) : h(handle) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : h(o.h) { o.h = INVALID_HANDLE_VALUE; }
    Fd& operator=(Fd&& o) noexcept
    {
        std::swap(h, o.h);
        return *this;
    }
    ~Fd()
    {
        if (valid())
            ::CloseHandle(h);
    }
    bool valid() const { return h != INVALID_HANDLE_VALUE && h != nullptr; }
};

// What every walk handle may do: list, look, change attributes, be removed.
constexpr ACCESS_MASK walkAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | DELETE
    | SYNCHRONIZE;
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

inline bool attributesOf(const Fd& f, BY_HANDLE_FILE_INFORMATION& info)
{
    return ::GetFileInformationByHandle(f.h, &info) != 0;
}
inline bool isFolder(const BY_HANDLE_FILE_INFORMATION& info)
{
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The object held: volume serial and file index.  A mount point is a
// reparse point, never entered, so no folder held is one.
inline bool identify(const Fd& f, Identity& id)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!attributesOf(f, info))
        return false;
    id.device = info.dwVolumeSerialNumber;
    id.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.mountRoot = false;
    return true;
}

// Opens name of parent as itself (a reparse point is not followed), for
// folderOnly a folder only.
inline Fd openAt(const Fd& parent, const std::string& name, bool folderOnly)
{
    std::wstring w = wide(name);
    UNICODE_STRING us;
    us.Buffer = w.data();
    us.Length = USHORT(w.size() * sizeof(wchar_t));
    us.MaximumLength = us.Length;
    OBJECT_ATTRIBUTES oa;
    InitializeObjectAttributes(&oa, &us, OBJ_CASE_INSENSITIVE, parent.h, nullptr);
    IO_STATUS_BLOCK io;
    HANDLE h = INVALID_HANDLE_VALUE;
    const NTSTATUS status = ::NtCreateFile(&h, walkAccess, &oa, &io, nullptr, 0, shareAll, FILE_OPEN,
                                           FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT
                                               | FILE_OPEN_FOR_BACKUP_INTENT
                                               | (folderOnly ? FILE_DIRECTORY_FILE : 0),
                                           nullptr, 0);
    if (status < 0) {
        ::SetLastError(::RtlNtStatusToDosError(status));
        return Fd();
    }
    Fd f(h);
    if (folderOnly) {
        BY_HANDLE_FILE_INFORMATION info;
        if (!attributesOf(f, info))
            return Fd();
        if (!isFolder(info)) {
            ::SetLastError(ERROR_DIRECTORY);
            return Fd();
        }
    }
    return f;
}

// The folder a whole path names (the long-path form for a drive path); its
// last name is followed only when asked.
inline Fd openFolder(const std::string& path, bool followLast = false)
{
    Fd f(::CreateFileW(longPath(path).c_str(), walkAccess, shareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | (followLast ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr));
    if (!f.valid())
        return f;
    BY_HANDLE_FILE_INFORMATION info;
    if (!attributesOf(f, info))
        return Fd();
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (!followLast && !isFolder(info))) {
        ::SetLastError(ERROR_DIRECTORY);
        return Fd();
    }
    return f;
}
inline Fd openFolderAt(const Fd& parent, const std::string& name)
{
    return openAt(parent, name, true);
}
inline Fd duplicate(const Fd& f)
{
    HANDLE h = INVALID_HANDLE_VALUE;
    if (!::DuplicateHandle(::GetCurrentProcess(), f.h, ::GetCurrentProcess(), &h, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return Fd();
    return Fd(h);
}
// The same folder as the system spells it, or "" when it cannot say.
inline std::string realPath(const std::string& path)
{
    const Fd f = openFolder(path);
    if (!f.valid())
        return {};
    wchar_t buf[32768];
    const DWORD n = ::GetFinalPathNameByHandleW(f.h, buf, DWORD(std::size(buf)), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0 || n >= std::size(buf))
        return {};
    std::wstring w(buf, n);
    if (w.rfind(L"\\\\?\\UNC\\", 0) == 0)
        w = L"\\\\" + w.substr(8);
    else if (w.rfind(L"\\\\?\\", 0) == 0)
        w = w.substr(4);
    return narrow(w.data(), w.size());
}

// A read-only file cannot be removed: the attribute goes first.  Folders
// hold no such lock on what they contain.
inline bool openUp(const Fd& f)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!attributesOf(f, info))
        return false;
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
        return true;
    FILE_BASIC_INFO basic {};
    basic.FileAttributes = info.dwFileAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
    if (basic.FileAttributes == 0)
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(f.h, FileBasicInfo, &basic, sizeof basic) != 0;
}

// Removes what the handle holds when it is closed.
inline bool dispose(const Fd& f)
{
    FILE_DISPOSITION_INFO d {};
    d.DeleteFile = TRUE;
    return ::SetFileInformationByHandle(f.h, FileDispositionInfo, &d, sizeof d) != 0;
}

Removal removeHeld(Fd entry, std::uint64_t device, const std::string& shown);

// Removes everything in the folder held.
inline Removal emptyFolder(const Fd& folder, std::uint64_t device, const std::string& shown)
{
    std::vector<std::string> names;
    alignas(8) unsigned char buf[64 * 1024];
    FILE_INFO_BY_HANDLE_CLASS cls = FileIdBothDirectoryRestartInfo;
    for (;;) {
        if (!::GetFileInformationByHandleEx(folder.h, cls, buf, sizeof buf)) {
            const int e = lastError();
            if (e == ERROR_NO_MORE_FILES)
                break;
            return failed("cannot read " + shown, e);
        }
        cls = FileIdBothDirectoryInfo;
        for (const unsigned char* p = buf;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(p);
            const std::string n = narrow(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (n != "." && n != "..")
                names.push_back(n);
            if (entry->NextEntryOffset == 0)
                break;
            p += entry->NextEntryOffset;
        }
    }
    for (const std::string& n : names) {
        Fd entry = openAt(folder, n, false);
        if (!entry.valid()) {
            if (isMissing(lastError()))
                continue;
            return failed("cannot open " + shown + "/" + n, lastError());
        }
        if (Removal r = removeHeld(std::move(entry), device, shown + "/" + n); !r)
            return r;
    }
    return {};
}

// Removes what entry holds: a reparse point or a file by itself, a folder
// with all it holds (on this volume only).
inline Removal removeHeld(Fd entry, std::uint64_t device, const std::string& shown)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!attributesOf(entry, info))
        return failed("cannot look at " + shown, lastError());
    if (isFolder(info)) {
        if (info.dwVolumeSerialNumber != device)
            return refused(shown + " is a mount: not entered");
        if (Removal r = emptyFolder(entry, device, shown); !r)
            return r;
    }
    if (!openUp(entry))
        return failed("cannot open up " + shown, lastError());
    if (!dispose(entry))
        return failed("cannot remove " + shown, lastError());
    return {};
}

// Removes one name of the folder parent, as removeHeld does.
inline Removal removeEntry(const Fd& parent, const std::string& name, std::uint64_t device, const std::string& shown)
{
    Fd entry = openAt(parent, name, false);
    if (!entry.valid())
        return isMissing(lastError()) ? Removal{} : failed("cannot open " + shown, lastError());
    return removeHeld(std::move(entry), device, shown);
}

// Removes the empty folder name of parent if it is still the folder
// expected; a name that is gone is no failure.
inline Removal removeFolderIf(const Fd& parent, const std::string& name, const Identity& expected,
                              const std::string& shown)
{
    Fd folder = openAt(parent, name, false);
    if (!folder.valid())
        return isMissing(lastError()) ? Removal{} : failed("cannot look at " + shown, lastError());
    Identity id;
    if (!identify(folder, id))
        return failed("cannot look at " + shown, lastError());
    BY_HANDLE_FILE_INFORMATION info;
    if (id.device != expected.device || id.inode != expected.inode || !attributesOf(folder, info) || !isFolder(info))
        return refused("the test's root " + shown + " is no longer the folder it made");
    if (!dispose(folder))
        return failed("cannot remove " + shown, lastError());
    return {};
}

} // namespace fixture::rootwalk

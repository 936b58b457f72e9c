#include "Native.h"

#include <cerrno>
#include <vector>

namespace platform::win32 {

std::wstring widen(std::string_view s)
{
    std::wstring out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        auto cont = [&](std::size_t k) {
            return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        };
        auto bits = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
        char32_t cp = 0xFFFD;
        std::size_t used = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c < 0xE0 && cont(1)) {
            cp = (char32_t(c & 0x1F) << 6) | bits(1);
            used = 2;
        } else if (c >= 0xE0 && c < 0xF0 && cont(1) && cont(2)) {
            cp = (char32_t(c & 0x0F) << 12) | (bits(1) << 6) | bits(2);
            used = cp >= 0x800 ? 3 : 1;
            if (used == 1)
                cp = 0xFFFD;
        } else if (c >= 0xF0 && c < 0xF5 && cont(1) && cont(2) && cont(3)) {
            cp = (char32_t(c & 0x07) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
            used = cp >= 0x10000 && cp <= 0x10FFFF ? 4 : 1;
            if (used == 1)
                cp = 0xFFFD;
        }
        // A byte that starts no sequence stays a byte of its own, as the
        // Latin-1 character it would be: such names never came from the
        // system, but they must still name something.
        if (used == 1 && c >= 0x80)
            cp = c;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (cp >> 10));
            out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<wchar_t>(cp);
        }
        i += used;
    }
    return out;
}

std::string narrow(std::wstring_view w)
{
    std::string out;
    out.reserve(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
        char32_t cp = static_cast<char16_t>(w[i]);
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char16_t>(w[i + 1]) - 0xDC00);
            ++i;
        }
        // A lone surrogate is written as UTF-8 would write its value.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

int errnoFromWin32(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY: return EBUSY;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case 1295: return ENOSPC; // ERROR_DISK_QUOTA_EXCEEDED
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION: return ENOTSUP;
    case ERROR_TOO_MANY_LINKS: return EMLINK;
    case ERROR_CANT_RESOLVE_FILENAME:
    case ERROR_CANT_ACCESS_FILE: return ELOOP;
    case ERROR_LOCK_FAILED: return EWOULDBLOCK;
    default: return EIO;
    }
}

int errnoFromStatus(NTSTATUS status)
{
    switch (static_cast<ULONG>(status)) {
    case 0xC0000103UL: return ENOTDIR; // STATUS_NOT_A_DIRECTORY
    case 0xC00000BAUL: return EISDIR;  // STATUS_FILE_IS_A_DIRECTORY
    case 0xC0000056UL: return ENOENT;  // STATUS_DELETE_PENDING: on its way out
    case 0xC0000121UL: return EACCES;  // STATUS_CANNOT_DELETE: read-only
    default: return errnoFromWin32(::RtlNtStatusToDosError(status));
    }
}

std::wstring longPath(std::string_view path)
{
    std::wstring w = widen(path);
    for (wchar_t& c : w)
        if (c == L'/')
            c = L'\\';
    if (w.empty())
        w = L".";
    if (w.rfind(L"\\\\?\\", 0) == 0)
        return w;
    const DWORD need = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (need == 0)
        return w;
    std::wstring full(need, L'\0');
    const DWORD got = ::GetFullPathNameW(w.c_str(), need, full.data(), nullptr);
    full.resize(got);
    if (full.rfind(L"\\\\.\\", 0) == 0)
        return full;
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

NTSTATUS openRelative(HANDLE root, std::wstring_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
                      ULONG options, HANDLE& out, ULONG attributes)
{
    out = INVALID_HANDLE_VALUE;
    UNICODE_STRING us;
    us.Buffer = const_cast<PWSTR>(name.data());
    us.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    us.MaximumLength = us.Length;
    OBJECT_ATTRIBUTES oa;
    InitializeObjectAttributes(&oa, &us, OBJ_CASE_INSENSITIVE, root, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE h = nullptr;
    const NTSTATUS status = ::NtCreateFile(&h, access | SYNCHRONIZE, &oa, &io, nullptr, attributes, share,
                                           disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (status >= 0)
        out = h;
    return status;
}

bool plainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos
           && name.find('\0') == std::string_view::npos;
}

timespec timespecFromFileTime(std::int64_t ticks)
{
    constexpr std::int64_t kEpoch = 116444736000000000LL; // 1970 in steps since 1601
    const std::int64_t t = ticks - kEpoch;
    std::int64_t sec = t / 10000000, rest = t % 10000000;
    if (rest < 0) {
        rest += 10000000;
        --sec;
    }
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(sec);
    ts.tv_nsec = static_cast<long>(rest * 100);
    return ts;
}

std::int64_t fileTimeFromTimespec(const timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 10000000 + t.tv_nsec / 100 + 116444736000000000LL;
}

bool isNameSurrogate(HANDLE h)
{
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag))
        return false;
    return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(tag.ReparseTag);
}

int statusOf(HANDLE h, FileStatus& out)
{
    out = FileStatus{};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info))
        return lastErrno();
    FILE_BASIC_INFO basic{};
    const bool haveBasic = ::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic);
    out.exists = true;
    out.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    out.symlink = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && isNameSurrogate(h);
    out.regular = !out.directory && !out.symlink;
    out.device = info.dwVolumeSerialNumber;
    out.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    out.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    out.links = info.nNumberOfLinks;
    // The read-only attribute is the owner's missing write permission.
    const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    out.mode = (out.directory ? 0755u : 0644u) & (readOnly ? ~0222u : ~0u);
    const std::int64_t written = (static_cast<std::int64_t>(info.ftLastWriteTime.dwHighDateTime) << 32)
                                 | info.ftLastWriteTime.dwLowDateTime;
    out.mtime = timespecFromFileTime(written);
    out.ctime = haveBasic ? timespecFromFileTime(basic.ChangeTime.QuadPart) : out.mtime;
    return 0;
}

std::string finalPath(HANDLE h)
{
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0)
            return {};
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        buf.resize(n + 1);
    }
    if (buf.rfind(L"\\\\?\\UNC\\", 0) == 0)
        buf = L"\\\\" + buf.substr(8);
    else if (buf.rfind(L"\\\\?\\", 0) == 0)
        buf = buf.substr(4);
    return narrow(buf);
}

namespace {

NTSTATUS setDisposition(HANDLE h, bool on)
{
    FILE_DISPOSITION_INFORMATION d{};
    d.DoDeleteFile = on ? TRUE : FALSE;
    IO_STATUS_BLOCK io{};
    return ::NtSetInformationFile(h, &io, &d, sizeof d, FileDispositionInformation);
}

} // namespace

int markForDeletion(HANDLE h, bool on)
{
    NTSTATUS status = setDisposition(h, on);
    if (status >= 0)
        return 0;
    if (!on || static_cast<ULONG>(status) != 0xC0000121UL) // STATUS_CANNOT_DELETE
        return errnoFromStatus(status);
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)
        || !(basic.FileAttributes & FILE_ATTRIBUTE_READONLY))
        return errnoFromStatus(status);
    FILE_BASIC_INFO plain{};
    plain.FileAttributes = (basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(h, FileBasicInfo, &plain, sizeof plain))
        return errnoFromStatus(status);
    status = setDisposition(h, true);
    FILE_BASIC_INFO back{};
    back.FileAttributes = basic.FileAttributes;
    ::SetFileInformationByHandle(h, FileBasicInfo, &back, sizeof back);
    return status >= 0 ? 0 : errnoFromStatus(status);
}

namespace {

// FILE_RENAME_INFORMATION and FILE_LINK_INFORMATION share one layout.
template <class Info>
int nameHandle(HANDLE h, HANDLE to, std::wstring_view name, bool replace, FILE_INFORMATION_CLASS what)
{
    const std::size_t size = offsetof(Info, FileName) + name.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(size + sizeof(wchar_t), 0);
    auto* info = reinterpret_cast<Info*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = to;
    info->FileNameLength = static_cast<ULONG>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), info->FileName);
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = ::NtSetInformationFile(h, &io, info, static_cast<ULONG>(size), what);
    if (status >= 0)
        return 0;
    if (static_cast<ULONG>(status) == 0xC0000035UL) // STATUS_OBJECT_NAME_COLLISION
        return EEXIST;
    return errnoFromStatus(status);
}

} // namespace

int renameHandle(HANDLE h, HANDLE to, std::wstring_view name, bool replace)
{
    return nameHandle<FILE_RENAME_INFORMATION>(h, to, name, replace, FileRenameInformation);
}

int linkHandle(HANDLE h, HANDLE to, std::wstring_view name)
{
    return nameHandle<FILE_LINK_INFORMATION>(h, to, name, false, FileLinkInformation);
}

} // namespace platform::win32

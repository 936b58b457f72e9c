/*
 * Turns names, paths, errors, times and file identities between their Windows forms and the
 * portable ones used by callers. A path goes through toWide and longPath before a system call, and
 * text from the system comes back through fromWide. The status functions work on an open handle:
 * openForStatus gives one, statusOfHandle queries it and takes the device and inode from
 * identityOfHandle. Failures travel as errno values made by errnoFromWin32, with 0 for success.
 */
#include "Win32.h"
#include "Native.h"

#include "FileSystem.h"

#include <cerrno>
#include <cstring>
#include <winternl.h>
#include <vector>

namespace platform::win32 {

std::string fromWide(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = static_cast<std::uint16_t>(text[i]);
        // A high surrogate joins the next unit if that is a low one: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. The extra ++i skips the unit already used.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const std::uint32_t low = static_cast<std::uint16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // A lone surrogate lands here too, as its three bytes.
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string corePathOf(std::wstring_view systemPath)
{
    std::string out = fromWide(systemPath);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::wstring toWide(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = byte(i);
        // The lead byte gives the sequence length n. A continuation byte or F8 and above gives 0,
        // which counts as invalid.
        std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        std::uint32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        // The length check comes before the loop so that byte(i + k) stays inside text when a
        // sequence is cut off at the end.
        bool ok = n > 0 && i + n <= text.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            ok = (byte(i + k) & 0xC0) == 0x80;
            c = c << 6 | (byte(i + k) & 0x3F);
        }
        // Overlong forms and values past U+10FFFF are no characters.
        static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // Surrogate values pass this test on purpose: ED A0 80 decodes to D800 and is written as
        // that single unit, which undoes what fromWide did with a lone surrogate.
        if (ok && (c < kLeast[n] || c > 0x10FFFF))
            ok = false;
        // One bad byte costs one U+FFFD and decoding resumes at the very next byte, so the cut
        // sequence E2 82 gives two of them.
        if (!ok) {
            out += L'\xFFFD';
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
        i += n;
    }
    return out;
}

std::wstring longPath(std::string_view path)
{
    std::wstring wide = toWide(path.empty() ? std::string_view(".") : path);
    for (wchar_t& c : wide)
        if (c == L'/')
            c = L'\\';
    // A path that already has the prefix is returned before GetFullPathNameW could normalize it,
    // so its names stay literal.
    if (wide.rfind(L"\\\\?\\", 0) == 0)
        return wide;
    // The system makes it absolute: against the working folder, the drive's
    // own current folder, or as a UNC share.
    std::vector<wchar_t> buffer(wide.size() + MAX_PATH + 8);
    for (;;) {
        const DWORD n = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (n == 0)
            break;
        // A result below the buffer size is the length without the null. Otherwise n is the size
        // required, and the loop asks again with a larger buffer.
        if (n < buffer.size()) {
            wide.assign(buffer.data(), n);
            break;
        }
        buffer.resize(n + 1);
    }
    if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0)
        return wide;
    // A share needs the UNC form: \\server\share loses its two leading backslashes and becomes
    // \\?\UNC\server\share.
    if (wide.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + wide.substr(2);
    return L"\\\\?\\" + wide;
}

std::wstring childPath(const std::wstring& folder, std::wstring_view name)
{
    std::wstring p = folder;
    if (p.empty() || p.back() != L'\\')
        p += L'\\';
    p += name;
    return p;
}

int errnoFromWin32(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NO_MORE_FILES: return ENOENT;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_NETWORK_ACCESS_DENIED: return EACCES;
    case ERROR_PRIVILEGE_NOT_HELD: return EPERM;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_CRC:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE: return EIO;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return EBUSY;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case 1295: // ERROR_DISK_QUOTA_EXCEEDED
        return ENOSPC;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_CANT_RESOLVE_FILENAME:
    case 681: // ERROR_STOPPED_ON_SYMLINK
        return ELOOP;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION: return ENOTSUP;
    case ERROR_LOCK_FAILED: return EWOULDBLOCK;
    // For example, error 21 has no case above and becomes 0x10015. The offset keeps such numbers
    // clear of real errno values.
    default: return static_cast<int>(0x10000 + (error & 0xFFFF));
    }
}

int lastErrno()
{
    // GetLastError holds the last failure of the calling thread, so this must run before another
    // system call can overwrite it.
    return errnoFromWin32(::GetLastError());
}

void fromFileTime(std::uint64_t fileTime, std::int64_t& seconds, std::uint32_t& nanoseconds)
{
    // 1601-01-01 to 1970-01-01 in 100 ns steps.
    constexpr std::int64_t kEpoch = 116444736000000000;
    const std::int64_t t = static_cast<std::int64_t>(fileTime) - kEpoch;
    std::int64_t s = t / 10000000, r = t % 10000000;
    // Division rounds toward zero, so times before 1970 need a borrow: t = -1 gives s = 0, r = -1,
    // which becomes -1 s and 999999900 ns.
    if (r < 0) {
        r += 10000000;
        --s;
    }
    seconds = s;
    nanoseconds = static_cast<std::uint32_t>(r * 100);
}

void identityFromFileId(std::uint64_t volumeSerial, const FILE_ID_128& id, std::uint64_t& device,
                        std::uint64_t& inode)
{
    std::uint64_t low = 0, high = 0;
    static_assert(sizeof id.Identifier == 16);
    std::memcpy(&low, id.Identifier, 8);
    std::memcpy(&high, id.Identifier + 8, 8);
    inode = low;
    // Multiplying by an odd number is one-to-one on 64 bits.
    device = volumeSerial ^ (high * 0x9E3779B97F4A7C15ull);
}

int identityOfHandle(HANDLE h, std::uint64_t& device, std::uint64_t& inode)
{
    FILE_ID_INFO info{};
    if (::GetFileInformationByHandleEx(h, FileIdInfo, &info, sizeof info)) {
        identityFromFileId(info.VolumeSerialNumber, info.FileId, device, inode);
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION old{};
    if (!::GetFileInformationByHandle(h, &old))
        return lastErrno();
    // The 64-bit index fills the first eight bytes and the rest stay zero, so the mixing step
    // leaves the volume serial unchanged as the device.
    FILE_ID_128 id{};
    const std::uint64_t index = (std::uint64_t(old.nFileIndexHigh) << 32) | old.nFileIndexLow;
    std::memcpy(id.Identifier, &index, 8);
    identityFromFileId(old.dwVolumeSerialNumber, id, device, inode);
    return 0;
}

int statusOfHandle(HANDLE h, FileStatus& status, bool symlink)
{
    status = FileStatus{};
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)
        || !::GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard))
        return lastErrno();
    // The identity is read before exists is set, so a failure in any of these queries returns
    // without marking the file as existing.
    if (int err = identityOfHandle(h, status.device, status.inode))
        return err;
    status.exists = true;
    const DWORD attributes = basic.FileAttributes;
    DWORD tag = 0;
    FILE_ATTRIBUTE_TAG_INFO tagInfo{};
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        && ::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tagInfo, sizeof tagInfo))
        tag = tagInfo.ReparseTag;
    // Junctions (mount points) count as links as well as symbolic links. Other reparse points are
    // classified by their remaining attributes.
    status.symlink = symlink && (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT);
    // The three kinds exclude one another: a link to a folder carries the directory attribute too,
    // but is reported as a link.
    status.directory = !status.symlink && (standard.Directory || (attributes & FILE_ATTRIBUTE_DIRECTORY));
    status.regular = !status.symlink && !status.directory && !(attributes & FILE_ATTRIBUTE_DEVICE)
                     && ::GetFileType(h) == FILE_TYPE_DISK;
    status.size = standard.EndOfFile.QuadPart;
    status.links = standard.NumberOfLinks;
    // There are just two base modes; with the search bits added below, a folder ends up as 0555 or
    // 0777.
    status.mode = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    if (status.directory)
        status.mode |= 0111;
    std::int64_t s = 0;
    std::uint32_t ns = 0;
    fromFileTime(static_cast<std::uint64_t>(basic.LastWriteTime.QuadPart), s, ns);
    status.mtime.tv_sec = static_cast<std::time_t>(s);
    status.mtime.tv_nsec = static_cast<long>(ns);
    fromFileTime(static_cast<std::uint64_t>(basic.ChangeTime.QuadPart), s, ns);
    status.ctime.tv_sec = static_cast<std::time_t>(s);
    status.ctime.tv_nsec = static_cast<long>(ns);
    return 0;
}

Handle openForStatus(std::string_view path, bool noFollow, int& err)
{
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all; without it folders
    // would fail here.
    Handle h(::CreateFileW(longPath(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | (noFollow ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr));
    err = h.valid() ? 0 : lastErrno();
    return h;
}

int openRelative(HANDLE parent, std::wstring_view name, ACCESS_MASK access, ULONG options, Handle& out)
{
    // NT counts a name's length in bytes in 16 bits, and 32767 units make 65534 bytes, which still
    // fits. Separators are refused because they would lead below the parent's direct entries.
    if (name.empty() || name.size() > 32767 || name.find_first_of(L"\\/") != std::wstring_view::npos)
        return EINVAL;
    HANDLE h = INVALID_HANDLE_VALUE;
    const NTSTATUS status = createRelative(parent, name, access, kShareAll, FILE_OPEN, options, h, 0);
    // Failure codes have the top bit set and so are negative as NTSTATUS. On this path out keeps
    // its former handle.
    if (status < 0)
        return errnoFromStatus(status);
    out = Handle(h);
    return 0;
}

} // namespace platform::win32

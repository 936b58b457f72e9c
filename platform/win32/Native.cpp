/*
 * Opens, marks for deletion, renames and links files through handles, using native calls that take
 * a folder handle and a name instead of a full path. A caller checks a name, opens it relative to
 * a held folder, then acts on the handle it got, so the target stays the same file whatever
 * happens to its path. Native failures pass through one translation to errno values, except in the
 * open, which returns the raw status.
 */
#include "Native.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace platform::win32 {

int errnoFromStatus(NTSTATUS status)
{
    // NTSTATUS is signed and these codes have the top bit set, so they are compared as unsigned.
    switch (static_cast<ULONG>(status)) {
    case 0xC0000103UL: return ENOTDIR; // STATUS_NOT_A_DIRECTORY
    case 0xC00000BAUL: return EISDIR;  // STATUS_FILE_IS_A_DIRECTORY
    case 0xC0000056UL: return ENOENT;  // STATUS_DELETE_PENDING: on its way out
    case 0xC0000121UL: return EACCES;  // STATUS_CANNOT_DELETE: read-only
    default: return errnoFromWin32(::RtlNtStatusToDosError(status));
    }
}

NTSTATUS createRelative(HANDLE root, std::wstring_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
                      ULONG options, HANDLE& out, ULONG attributes)
{
    out = INVALID_HANDLE_VALUE;
    UNICODE_STRING us;
    us.Buffer = const_cast<PWSTR>(name.data());
    // Lengths here count bytes, not characters, and no terminator is needed: "ab" gives 4.
    us.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    us.MaximumLength = us.Length;
    OBJECT_ATTRIBUTES oa;
    InitializeObjectAttributes(&oa, &us, OBJ_CASE_INSENSITIVE, root, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE h = nullptr;
    // The synchronous option requires SYNCHRONIZE access; with both, later calls on the handle
    // wait until their work is done.
    const NTSTATUS status = ::NtCreateFile(&h, access | SYNCHRONIZE, &oa, &io, nullptr, attributes, share,
                                           disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (status >= 0)
        out = h;
    return status;
}

bool plainName(std::string_view name)
{
    // A ":" would name a stream of a file rather than a file.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos
           && name.find('\0') == std::string_view::npos;
}

std::int64_t fileTimeFromTimespec(const timespec& t)
{
    // Whole seconds become 100 ns steps, the rest of the nanoseconds is cut down to such steps,
    // and the last term moves the start from 1970 to 1601. One second and 250 ns after 1970 adds
    // 10000002 to that term.
    return static_cast<std::int64_t>(t.tv_sec) * 10000000 + t.tv_nsec / 100 + 116444736000000000LL;
}

bool isNameSurrogate(HANDLE h)
{
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag))
        return false;
    // The tag means something only when the reparse attribute is set.
    return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(tag.ReparseTag);
}

std::string finalPath(HANDLE h)
{
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0)
            return {};
        // On success n leaves out the terminator, so it is below the buffer size; otherwise it is
        // the size needed, and the loop asks again because the path may have grown meanwhile.
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        buf.resize(n + 1);
    }
    // The UNC form is tested first because it also begins with the shorter prefix.
    if (buf.rfind(L"\\\\?\\UNC\\", 0) == 0)
        buf = L"\\\\" + buf.substr(8);
    else if (buf.rfind(L"\\\\?\\", 0) == 0)
        buf = buf.substr(4);
    return fromWide(buf);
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

// The handle needs DELETE access, and the read-only retry also needs the right to read and write
// attributes.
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
    // Zero attributes would mean "leave unchanged", so NORMAL keeps the value nonzero when
    // read-only was the only one. The zero times likewise leave the file's times alone.
    plain.FileAttributes = (basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(h, FileBasicInfo, &plain, sizeof plain))
        return errnoFromStatus(status);
    status = setDisposition(h, true);
    FILE_BASIC_INFO back{};
    // Put back whether or not the second try took the mark.
    back.FileAttributes = basic.FileAttributes;
    ::SetFileInformationByHandle(h, FileBasicInfo, &back, sizeof back);
    return status >= 0 ? 0 : errnoFromStatus(status);
}

namespace {

// FILE_RENAME_INFORMATION and FILE_LINK_INFORMATION share one layout.
template <class Info>
int nameHandle(HANDLE h, HANDLE to, std::wstring_view name, bool replace, FILE_INFORMATION_CLASS what)
{
    // Never shorter than the structure itself, which a one-letter name
    // would make it: the system refuses such a length.
    const std::size_t size = std::max(sizeof(Info), offsetof(Info, FileName) + name.size() * sizeof(wchar_t));
    // The spare character stays outside the size given to the system.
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

// Never replaces: a name already taken gives EEXIST.
int linkHandle(HANDLE h, HANDLE to, std::wstring_view name)
{
    return nameHandle<FILE_LINK_INFORMATION>(h, to, name, false, FileLinkInformation);
}

} // namespace platform::win32

#pragma once
// What the Windows files of platform/ share: names between the core's bytes
// and the system's UTF-16, whole paths in the system's long form, and the
// system's error numbers as the errno values the headers promise.
//
// The core keeps names as UTF-8.  A name that is not valid UTF-16 (a lone
// surrogate, which NTFS allows) is kept exactly too: its lone surrogates take
// the three bytes UTF-8 would give them (the generalized form known as
// WTF-8), so every name the system lists comes back to the same UTF-16.

#include <cstdint>
#include <string>
#include <string_view>

#include <windows.h>

namespace platform {
struct FileStatus;
}
namespace platform::win32 {
class Handle;
}

namespace platform::win32 {

// UTF-16 to the core's bytes, lone surrogates kept.
std::string fromWide(std::wstring_view text);
// A path the system gives, in the core's spelling: bytes, "/" between
// folders.
std::string corePathOf(std::wstring_view systemPath);
// The core's bytes to UTF-16; a byte that begins no character of the
// generalized UTF-8 becomes U+FFFD.
std::wstring toWide(std::string_view text);

// A core path ("/" or "\" between folders, a drive letter, a UNC share,
// relative to the working folder, or empty for the working folder) as the
// absolute path with the \\?\ prefix, which reaches past 260 characters and
// takes every name literally (no trailing dots or blanks dropped).
std::wstring longPath(std::string_view path);
// The name of a folder entry appended to a long path of a folder.
std::wstring childPath(const std::wstring& folder, std::wstring_view name);

// The errno value for a system error; one with no counterpart is 0x10000
// plus its own number, so that errorCodeFromErrno gives that number back.
int errnoFromWin32(DWORD error);
// errnoFromWin32(GetLastError()).
int lastErrno();

// Seconds and nanoseconds since 1970 of a FILETIME (100 ns since 1601).
void fromFileTime(std::uint64_t fileTime, std::int64_t& seconds, std::uint32_t& nanoseconds);
inline std::uint64_t fileTimeValue(const FILETIME& t)
{
    return (std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// A file's identity as FileIdentity and FileStatus keep it, from the volume's
// serial number and the file's 128-bit id: the low half of the id is the
// inode; the high half (0 on NTFS, used on ReFS) is mixed into the device by
// a step that is one-to-one for each volume, so on NTFS the device is the
// serial itself and no two files of one volume ever share an identity.
void identityFromFileId(std::uint64_t volumeSerial, const FILE_ID_128& id, std::uint64_t& device,
                        std::uint64_t& inode);
// The identity of an open file or folder (FileIdInfo, or the older
// by-handle information where that is missing); 0 or errno.
int identityOfHandle(HANDLE h, std::uint64_t& device, std::uint64_t& inode);

// The status of an open file or folder as FileStatus gives it: read-only is
// the owner's write permission, links count as such only when asked
// (symlink: the handle was opened on the reparse point itself).  0 or errno.
int statusOfHandle(HANDLE h, FileStatus& status, bool symlink = false);
// Opens a whole path for its status only (following a link at its end
// unless noFollow), the share modes leaving it free to everyone.
Handle openForStatus(std::string_view path, bool noFollow, int& err);

// Opens the entry name of the folder open as parent (a single name, no
// separator) relative to that handle, so that no other path is ever
// followed to it.  access and options as NtCreateFile takes them
// (FILE_DIRECTORY_FILE, FILE_OPEN_REPARSE_POINT, ...).  0 or errno.
int openRelative(HANDLE parent, std::wstring_view name, ACCESS_MASK access, ULONG options, Handle& out);

// A handle closed when it goes out of scope.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : m_h(h) {}
    Handle(Handle&& o) noexcept : m_h(o.m_h) { o.m_h = INVALID_HANDLE_VALUE; }
    Handle& operator=(Handle&& o) noexcept
    {
        if (this != &o) {
            reset();
            m_h = o.m_h;
            o.m_h = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    bool valid() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
    HANDLE get() const { return m_h; }
    void reset()
    {
        if (valid())
            ::CloseHandle(m_h);
        m_h = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_h = INVALID_HANDLE_VALUE;
};

} // namespace platform::win32

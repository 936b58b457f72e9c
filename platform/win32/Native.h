#pragma once
// What the Win32 half of the platform layer shares among its files: names
// between the core's bytes and the system's UTF-16, handles kept in the
// int the headers carry, errors as errno values, and opens made relative to
// a folder handle through the native call, which takes a root folder.

#include "../FileSystem.h"

#include <windows.h>
#include <winternl.h>

#include <string>
#include <string_view>

namespace platform::win32 {

// UTF-8 to UTF-16.  Names are bytes in the core; a name read from the
// system that was not valid UTF-16 (a lone surrogate) comes as the three
// bytes UTF-8 would give the surrogate, and goes back as that surrogate, so
// every name the system gives can be given back.
std::wstring widen(std::string_view bytes);
std::string narrow(std::wstring_view wide);

// A kernel handle fits in 32 bits (the system keeps them so for 32-bit
// processes), so the headers' int descriptors carry them.
inline HANDLE handleOf(int fd)
{
    return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(static_cast<INT_PTR>(fd));
}
inline int fdOf(HANDLE h)
{
    return static_cast<int>(reinterpret_cast<INT_PTR>(h));
}

int errnoFromWin32(DWORD error);
int errnoFromStatus(NTSTATUS status);
inline int lastErrno()
{
    return errnoFromWin32(::GetLastError());
}

// The path made absolute and given the "\\?\" prefix that lifts the length
// limit ("\\?\UNC\" for a share); "/" becomes "\".
std::wstring longPath(std::string_view path);

// Opens name relative to the folder handle root (a plain name, never one
// with a separator; empty: root itself).  Returns the native status.
NTSTATUS openRelative(HANDLE root, std::wstring_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
                      ULONG options, HANDLE& out, ULONG attributes = FILE_ATTRIBUTE_NORMAL);
// A plain name: no separator, not "." or "..", not empty.
bool plainName(std::string_view name);

// Folders are held without FILE_SHARE_DELETE: nothing renames or removes
// a folder, or a folder above it, while a command holds it.
constexpr ULONG kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The status of an open handle.  0 or errno.
int statusOf(HANDLE h, FileStatus& out);
// A reparse point that stands for another name (a symbolic link, a
// junction): one the commands never go through.
bool isNameSurrogate(HANDLE h);
// The path the handle leads to now ("C:\A\b", "\\server\share\b"), or empty.
std::string finalPath(HANDLE h);

// Sets or clears the file's delete-on-close mark.  A read-only file takes
// the mark only without its read-only attribute, which is put back.
int markForDeletion(HANDLE h, bool on);
// Renames or links the open file to name in the folder handle to.
int renameHandle(HANDLE h, HANDLE to, std::wstring_view name, bool replace);
int linkHandle(HANDLE h, HANDLE to, std::wstring_view name);

// 100-nanosecond steps since 1601 and the Unix instant, both ways.
timespec timespecFromFileTime(std::int64_t ticks);
std::int64_t fileTimeFromTimespec(const timespec& t);

} // namespace platform::win32

namespace platform::win32 {

// Files written since their last flush.  The system gives a program no
// flush of a whole volume, so the flush of a file system is a flush of
// each such file; a file closed before that is flushed as it closes.
void noteWritten(HANDLE h);
void noteFlushed(HANDLE h);
// Flushes every file written since its last flush; the first error, or 0.
int flushWritten();

// The new files of this process that wait, marked for deletion, for their
// name: the folder (by identity) and the name they were made under.  Calls
// on that name in that folder act through the file's own handle, the only
// one there can be.
void registerOwnNew(HANDLE h, std::uint64_t folderDevice, std::uint64_t folderInode, const std::string& name);
HANDLE ownNewHandle(std::uint64_t folderDevice, std::uint64_t folderInode, const std::string& name);
bool isOwnNew(HANDLE h);
void forgetOwnNew(HANDLE h);

} // namespace platform::win32

namespace platform {
class Folder;
}

namespace platform::win32 {

// The open h is the file last looked at under name in the held folder (or
// nothing was looked at there under that name).
bool stillChecked(const Folder& folder, const std::string& name, HANDLE h);

} // namespace platform::win32

#pragma once
// What the Windows files that write share beyond Win32.h: handles kept in
// the int the headers carry, the native open relative to a folder with its
// share modes and disposition, deletion marks and renames through a handle,
// and the registries of written files and of our new files.

#include "FileSystem.h"
#include "Win32.h"

#include <winternl.h>

#include <string>
#include <string_view>

namespace platform::win32 {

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

// The errno value of a native status.
int errnoFromStatus(NTSTATUS status);

// Opens or makes name relative to the folder handle root (a plain name,
// never one with a separator; empty: root itself), with the share modes and
// disposition given.  Returns the native status.
NTSTATUS createRelative(HANDLE root, std::wstring_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
                      ULONG options, HANDLE& out, ULONG attributes = FILE_ATTRIBUTE_NORMAL);
// A plain name: no separator and no ":", not "." or "..", not empty.
bool plainName(std::string_view name);

// Folders are held without FILE_SHARE_DELETE: nothing renames or removes
// a folder, or a folder above it, while a command holds it.
constexpr ULONG kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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

// The instant as 100-nanosecond steps since 1601.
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

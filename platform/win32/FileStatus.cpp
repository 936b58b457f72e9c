// The whole-path calls of FileSystem.h that only look (status, folder
// checks, path spellings) and the process's memory and handle limits; the
// open file and the calls that write are in FileSystem.cpp.

#include "FileSystem.h"
#include "Win32.h"

#include <cerrno>
#include <malloc.h>
#include <vector>

namespace platform {

int fileStatus(const std::string& path, FileStatus& status)
{
    status = FileStatus{};
    int err = 0;
    const win32::Handle h = win32::openForStatus(path, false, err);
    return err ? err : win32::statusOfHandle(h.get(), status);
}

int fileStatusNoFollow(const std::string& path, FileStatus& status)
{
    status = FileStatus{};
    int err = 0;
    const win32::Handle h = win32::openForStatus(path, true, err);
    return err ? err : win32::statusOfHandle(h.get(), status, true);
}

bool isFolder(const std::string& path)
{
    FileStatus st;
    return fileStatus(path, st) == 0 && st.directory;
}

int checkReadableFolder(const std::string& path)
{
    // Listing is what a scan does with it: opened for that, and its first
    // names read.
    const win32::Handle h(::CreateFileW(win32::longPath(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid())
        return win32::lastErrno();
    FILE_STANDARD_INFO standard{};
    if (!::GetFileInformationByHandleEx(h.get(), FileStandardInfo, &standard, sizeof standard))
        return win32::lastErrno();
    if (!standard.Directory)
        return ENOTDIR;
    std::vector<unsigned char> buffer(4096);
    if (!::GetFileInformationByHandleEx(h.get(), FileIdBothDirectoryRestartInfo, buffer.data(),
                                        static_cast<DWORD>(buffer.size()))
        && ::GetLastError() != ERROR_NO_MORE_FILES)
        return win32::lastErrno();
    return 0;
}

bool sameFileSystem(const std::string& directoryA, const std::string& directoryB)
{
    // The volume serials: the devices of FileStatus also carry the high half
    // of a 128-bit file id.
    std::uint64_t serial[2] = {};
    const std::string* dirs[2] = {&directoryA, &directoryB};
    for (int i = 0; i < 2; ++i) {
        int err = 0;
        const win32::Handle h = win32::openForStatus(*dirs[i], false, err);
        if (err)
            return false;
        FILE_ID_INFO info{};
        BY_HANDLE_FILE_INFORMATION old{};
        if (::GetFileInformationByHandleEx(h.get(), FileIdInfo, &info, sizeof info))
            serial[i] = info.VolumeSerialNumber;
        else if (::GetFileInformationByHandle(h.get(), &old))
            serial[i] = old.dwVolumeSerialNumber;
        else
            return false;
    }
    return serial[0] == serial[1];
}

std::string absolutePath(const std::string& path)
{
    std::wstring wide = win32::longPath(path);
    // Spelt as the core spells paths: without the long-path prefix, "/"
    // between folders.
    if (wide.rfind(L"\\\\?\\UNC\\", 0) == 0)
        wide = L"\\\\" + wide.substr(8);
    else if (wide.rfind(L"\\\\?\\", 0) == 0)
        wide = wide.substr(4);
    std::string out = win32::corePathOf(wide);
    // A folder named with a trailing separator keeps it.
    if ((path.empty() || path.back() == '/' || path.back() == '\\') && (out.empty() || out.back() != '/'))
        out += '/';
    return out;
}

bool samePath(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    // Letter case ignored, as the file system takes names.
    const std::wstring wa = win32::toWide(absolutePath(a)), wb = win32::toWide(absolutePath(b));
    return ::CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(), static_cast<int>(wb.size()),
                                  TRUE) == CSTR_EQUAL;
}

std::string temporaryFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH + 2);
    for (;;) {
        const DWORD n = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0)
            return "./";
        if (n < buffer.size()) {
            std::string out = win32::corePathOf(std::wstring_view(buffer.data(), n));
            if (out.empty() || out.back() != '/')
                out += '/';
            return out;
        }
        buffer.resize(n + 1);
    }
}

std::uint64_t raiseOpenFileLimit(std::uint64_t)
{
    // Handles have no per-process limit worth the name (16 million).
    return kNoOpenFileLimit;
}

unsigned char* allocateAligned(std::size_t alignment, std::size_t size)
{
    return static_cast<unsigned char*>(::_aligned_malloc(size, alignment));
}

void freeAligned(unsigned char* p)
{
    ::_aligned_free(p);
}

} // namespace platform

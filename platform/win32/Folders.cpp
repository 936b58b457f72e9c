#include "Folders.h"

#include "CaseFold.h"
#include "Native.h"
#include "Win32.h"

#include <cerrno>
#include <vector>

namespace platform
{

bool folderIgnoringCase(const Folder& folder, const std::string& name, std::string& found)
{
    found.clear();
    if (!folder.isOpen())
        return false;
    // A listing of its own where the system reopens the folder, so that the
    // held handle's place in its folder is never moved; else the held
    // handle's, read from the start.
    win32::Handle own(::ReOpenFile(win32::handleOf(folder.fd()), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                   win32::kShareAll, FILE_FLAG_BACKUP_SEMANTICS));
    const HANDLE list = own.valid() ? own.get() : win32::handleOf(folder.fd());
    std::vector<unsigned char> buffer(64 * 1024);
    FILE_INFO_BY_HANDLE_CLASS what = FileIdBothDirectoryRestartInfo;
    bool exact = false;
    while (::GetFileInformationByHandleEx(list, what, buffer.data(), static_cast<DWORD>(buffer.size()))) {
        what = FileIdBothDirectoryInfo;
        for (std::size_t off = 0;;) {
            const auto* e = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + off);
            const std::string other =
                win32::fromWide(std::wstring_view(e->FileName, e->FileNameLength / sizeof(wchar_t)));
            // Folders only, and never one that stands for another name.
            if ((e->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(e->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                if (other == name)
                    exact = true;
                else if (sameFolded(other, name) && (found.empty() || other < found))
                    found = other;
            }
            if (e->NextEntryOffset == 0)
                break;
            off += e->NextEntryOffset;
        }
    }
    if (exact)
        found = name;
    return !found.empty() && found != name;
}

int checkFolderChain(const std::string& top, std::string_view rel)
{
    const std::vector<std::string> parts = folderParts(rel);
    if (parts.empty())
        return 0;
    // Looking needs no right to read the folders, only to pass them.
    win32::Handle h(::CreateFileW(win32::longPath(top).c_str(), FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                                  win32::kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid())
        return win32::lastErrno();
    for (const std::string& part : parts) {
        win32::Handle next;
        if (int err = win32::openRelative(h.get(), win32::toWide(part), FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                                          FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT, next))
            return err;
        h = std::move(next);
        FileStatus st;
        if (win32::isNameSurrogate(h.get()))
            return ELOOP;
        if (int err = win32::statusOfHandle(h.get(), st))
            return err;
        if (!st.directory)
            return ENOTDIR;
    }
    return 0;
}

} // namespace platform

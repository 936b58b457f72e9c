#include "TemporaryFiles.h"

#include "Native.h"

#include <vector>

namespace platform {

using namespace win32;

int removeLeftovers(const Folder& folder)
{
    if (!folder.isOpen())
        return 0;
    // A handle of its own for the listing, which keeps its place in the folder.
    HANDLE listing;
    if (createRelative(handleOf(folder.fd()), L"", FILE_LIST_DIRECTORY, kShareAll, FILE_OPEN, FILE_DIRECTORY_FILE,
                     listing)
        < 0)
        return 0;
    std::vector<std::string> names;
    alignas(8) unsigned char buffer[64 * 1024];
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    while (::GetFileInformationByHandleEx(listing, kind, buffer, sizeof buffer)) {
        kind = FileIdBothDirectoryInfo;
        for (std::size_t at = 0;;) {
            const auto* e = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
            if (!(e->FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                std::string name = fromWide(std::wstring_view(e->FileName, e->FileNameLength / sizeof(wchar_t)));
                if (isTemporaryName(name))
                    names.push_back(std::move(name));
            }
            if (e->NextEntryOffset == 0)
                break;
            at += e->NextEntryOffset;
        }
    }
    ::CloseHandle(listing);

    int removed = 0;
    for (const std::string& name : names) {
        // Shared with no one: a file that a running command holds (or that
        // is on its way out already) cannot be opened so, and stays.
        HANDLE h;
        if (createRelative(handleOf(folder.fd()), toWide(name), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0,
                         FILE_OPEN, FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, h)
            < 0)
            continue;
        FileStatus st;
        if (statusOfHandle(h, st, true) == 0 && st.regular && markForDeletion(h, true) == 0)
            ++removed;
        ::CloseHandle(h);
    }
    return removed;
}

} // namespace platform

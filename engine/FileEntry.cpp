#include "FileEntry.h"

#include "NameOrder.h"

#include <algorithm>

namespace engine {

void FolderListing::sort()
{
    std::sort(entries.begin(), entries.end(), [](const FileEntry& a, const FileEntry& b) {
        if (int c = compnames(a.Name, b.Name); c != 0)
            return c < 0;
        return a.Name < b.Name;
    });
}

std::ptrdiff_t FolderListing::find(std::string_view name) const
{
    auto it = std::lower_bound(entries.begin(), entries.end(), name, [](const FileEntry& e, std::string_view n) {
        return compnames(e.Name, n) < 0;
    });
    if (it == entries.end() || !sameName(it->Name, name))
        return -1;
    return it - entries.begin();
}

std::ptrdiff_t FolderListing::findExact(std::string_view name) const
{
    std::ptrdiff_t i = find(name);
    if (i < 0)
        return -1;
    for (auto it = entries.begin() + i; it != entries.end() && sameName(it->Name, name); ++it)
        if (it->Name == name)
            return it - entries.begin();
    return -1;
}

} // namespace engine

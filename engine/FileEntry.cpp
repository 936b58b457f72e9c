#include "FileEntry.h"

#include "NameOrder.h"

#include <algorithm>

namespace engine {

void FolderListing::sort()
{
    std::sort(entries.begin(), entries.end(), [](const FileEntry& a, const FileEntry& b) {
        if (int c = a.key.compare(b.key); c != 0)
            return c < 0;
        return a.Name < b.Name;
    });
}

std::ptrdiff_t FolderListing::find(std::string_view name) const
{
    const std::string key = compnamesKey(name);
    auto it = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const FileEntry& e, const std::string& k) { return e.key < k; });
    if (it == entries.end() || it->key != key)
        return -1;
    return it - entries.begin();
}

std::ptrdiff_t FolderListing::findExact(std::string_view name) const
{
    const std::string key = compnamesKey(name);
    auto it = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const FileEntry& e, const std::string& k) { return e.key < k; });
    for (; it != entries.end() && it->key == key; ++it)
        if (it->Name == name)
            return it - entries.begin();
    return -1;
}

} // namespace engine

#include "FileEntry.h"

#include "NameOrder.h"

#include <platform/CaseFold.h>
#include <platform/Cores.h>
#include <util/Parallel.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {

std::string_view FileEntry::longName() const
{
    if (!hasLongName)
        return {};
    std::uint32_t length;
    std::memcpy(&length, Name.data() + Name.size(), sizeof length);
    return {Name.data() + Name.size() + sizeof length, length};
}

char* NameStore::take(std::size_t n)
{
    if (n > m_left) {
        // Blocks grow from 4 KiB to 1 MiB, so a small listing stays small;
        // a name longer than a block gets one of its own.
        m_blockSize = std::min<std::size_t>(std::max<std::size_t>(m_blockSize * 2, 4096), 1 << 20);
        const std::size_t size = std::max(m_blockSize, n);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_next = m_blocks.back().get();
        m_left = size;
    }
    char* at = m_next;
    m_next += n;
    m_left -= n;
    return at;
}

void NameStore::clear()
{
    m_blocks.clear();
    m_next = nullptr;
    m_left = 0;
    m_blockSize = 0;
}

FileEntry& FolderListing::add(std::string_view folder, std::string_view name)
{
    char* at = m_names.take(folder.size() + name.size());
    std::memcpy(at, folder.data(), folder.size());
    std::memcpy(at + folder.size(), name.data(), name.size());
    FileEntry& e = entries.emplace_back();
    e.Name = {at, folder.size() + name.size()};
    return e;
}

FileEntry& FolderListing::add(std::string_view folder, std::string_view name, std::string_view longName)
{
    const std::size_t nameSize = folder.size() + name.size();
    const auto longSize = static_cast<std::uint32_t>(folder.size() + longName.size());
    char* at = m_names.take(nameSize + sizeof longSize + longSize);
    std::memcpy(at, folder.data(), folder.size());
    std::memcpy(at + folder.size(), name.data(), name.size());
    char* after = at + nameSize;
    std::memcpy(after, &longSize, sizeof longSize);
    after += sizeof longSize;
    std::memcpy(after, folder.data(), folder.size());
    std::memcpy(after + folder.size(), longName.data(), longName.size());
    FileEntry& e = entries.emplace_back();
    e.Name = {at, nameSize};
    e.hasLongName = true;
    return e;
}

FolderListing::FolderListing(const FolderListing& other)
{
    *this = other;
}

FolderListing& FolderListing::operator=(const FolderListing& other)
{
    if (this == &other)
        return *this;
    clear();
    for (const FileEntry& from : other.entries) {
        FileEntry& e = from.hasLongName ? add({}, from.Name, from.longName()) : add({}, from.Name);
        const std::string_view name = e.Name;
        e = from;
        e.Name = name;
    }
    return *this;
}

void FolderListing::sort()
{
    sort({}, {});
}

namespace {

// True when path starts with prefix (a folder's path, ending in "/"),
// letter case ignored.  Beyond ASCII a folded name may be longer or shorter
// than the name, so the keys are compared: a key holds NUL only for "/".
bool startsWithName(std::string_view path, std::string_view prefix)
{
    if (!platform::hasNonAscii(path) && !platform::hasNonAscii(prefix))
        return path.size() >= prefix.size() && sameName(path.substr(0, prefix.size()), prefix);
    return compnamesKey(path).starts_with(compnamesKey(prefix));
}

} // namespace

void FolderListing::sort(const std::vector<std::uint32_t>& folderOf, const std::vector<std::string>& folders)
{
    const std::size_t n = entries.size();
    auto names = [this](std::size_t i) { return entries[i].Name; };
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = static_cast<std::uint32_t>(i);
    auto byName = [&](std::string_view a, std::string_view b) {
        if (int c = compnames(a, b); c != 0)
            return c < 0;
        return a < b;
    };
    // Within one folder: by the names within it, then by their bytes.
    // Compared in place (compnames passes equal bytes a word at a time), so
    // the sort needs no more than its order.
    auto leaf = [&](std::uint32_t i) {
        return names(i).substr(folders.empty() ? 0 : folders[folderOf[i]].size());
    };
    // The first bytes of each name's key within its folder, made in parts
    // on several threads: most comparisons end there, without reading the
    // names.
    std::vector<NamePrefix> prefix(n);
    const std::size_t prefixParts = util::partsFor(n, 16384);
    util::onThreads(prefixParts, [&](std::size_t p) {
        const auto [from, to] = util::partRange(n, prefixParts, p);
        for (std::size_t i = from; i < to; ++i)
            prefix[i] = compnamesPrefix(leaf(static_cast<std::uint32_t>(i)));
    });
    // Entries of one name (which no folder holds twice) keep the order they
    // came in: a total order, so the sort gives one result on any number
    // of threads.
    auto inFolder = [&](std::uint32_t a, std::uint32_t b) {
        if (prefix[a] != prefix[b])
            return prefix[a] < prefix[b];
        if (int c = compnames(leaf(a), leaf(b)); c != 0)
            return c < 0;
        if (int c = names(a).compare(names(b)); c != 0)
            return c < 0;
        return a < b;
    };
    // Both folders are sorted at the same time, each on half the cores.
    const std::size_t threads = (platform::usableCores() + 1) / 2;

    if (folders.size() <= 1) {
        util::parallelSort(order, inFolder, threads);
    } else {
        // The folders in name order; the folders whose paths start with a
        // folder's path (letter case ignored) follow it at once, up to end.
        const std::size_t nf = folders.size();
        std::vector<std::uint32_t> sorted(nf), pos(nf), end(nf);
        for (std::size_t f = 0; f < nf; ++f)
            sorted[f] = static_cast<std::uint32_t>(f);
        std::sort(sorted.begin(), sorted.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return byName(folders[a], folders[b]); });
        std::vector<std::uint32_t> open;
        for (std::size_t p = 0; p < nf; ++p) {
            pos[sorted[p]] = static_cast<std::uint32_t>(p);
            while (!open.empty() && !startsWithName(folders[sorted[p]], folders[sorted[open.back()]])) {
                end[open.back()] = static_cast<std::uint32_t>(p - 1);
                open.pop_back();
            }
            open.push_back(static_cast<std::uint32_t>(p));
        }
        for (std::uint32_t p : open)
            end[p] = static_cast<std::uint32_t>(nf - 1);
        // Files of two folders neither of which lies in the other (by name)
        // order as their folders do; files of one folder by the names within
        // it; the rest by their whole paths.  Each gives the whole paths'
        // order, with far fewer bytes read.
        util::parallelSort(
            order,
            [&](std::uint32_t a, std::uint32_t b) {
                const std::uint32_t fa = folderOf[a], fb = folderOf[b];
                if (fa == fb)
                    return inFolder(a, b);
                const std::uint32_t pa = pos[fa], pb = pos[fb];
                const bool nested = pa < pb ? pb <= end[pa] : pa <= end[pb];
                if (!nested)
                    return pa < pb;
                if (int c = compnames(names(a), names(b)); c != 0)
                    return c < 0;
                if (int c = names(a).compare(names(b)); c != 0)
                    return c < 0;
                return a < b;
            },
            threads);
    }
    prefix = {};
    // Position i takes the entry order[i]: entries are kept in blocks, so
    // each moves once, following the cycles of the permutation.
    util::permute(entries, order, threads);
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

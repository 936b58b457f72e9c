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

namespace {

// Copies s to at and returns the end; an empty s may have no data at all.
char* put(char* at, std::string_view s)
{
    if (!s.empty())
        std::memcpy(at, s.data(), s.size());
    return at + s.size();
}

} // namespace

FileEntry& FolderListing::add(std::string_view folder, std::string_view name)
{
    char* at = m_names.take(folder.size() + name.size());
    put(put(at, folder), name);
    FileEntry& e = entries.emplace_back();
    e.Name = {at, folder.size() + name.size()};
    return e;
}

FileEntry& FolderListing::add(std::string_view folder, std::string_view name, std::string_view longName)
{
    const std::size_t nameSize = folder.size() + name.size();
    const auto longSize = static_cast<std::uint32_t>(folder.size() + longName.size());
    char* at = m_names.take(nameSize + sizeof longSize + longSize);
    char* after = put(put(at, folder), name);
    std::memcpy(after, &longSize, sizeof longSize);
    put(put(after + sizeof longSize, folder), longName);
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

// The first 4 bytes of a name's compnames key as a number that orders as
// they do; a shorter key is padded with NUL, which no key of a name (no
// "/" in it) holds.
std::uint32_t keyHead(std::string_view name, std::string& key)
{
    key.clear();
    // An ASCII character is one byte of key: the first 4 bytes give the head.
    const std::string_view start = name.substr(0, 4);
    appendCompnamesKey(key, platform::hasNonAscii(start) ? name : start);
    std::uint32_t head = 0;
    for (std::size_t i = 0; i < 4; ++i)
        head = head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return head;
}

} // namespace

void FolderListing::sort(const std::vector<std::uint32_t>& folderOf, const std::vector<std::string>& folders)
{
    const std::size_t n = entries.size();
    auto names = [this](std::size_t i) { return entries[i].Name; };
    auto byName = [&](std::string_view a, std::string_view b) {
        if (int c = compnames(a, b); c != 0)
            return c < 0;
        return a < b;
    };
    // Within one folder: by the names within it, then by their bytes.  Each
    // entry is sorted as one number, the first 4 bytes of its name's
    // compnames key above its index, which decides most comparisons
    // without reading the names; they are compared only where it does not.
    auto leaf = [&](std::uint32_t i) {
        return names(i).substr(folders.empty() ? 0 : folders[folderOf.empty() ? 0 : folderOf[i]].size());
    };
    // Both folders are sorted at the same time, each on half the cores;
    // the heads are made, the numbers sorted and the runs of equal heads
    // sorted in parts, one a thread.
    const std::size_t threads = (platform::usableCores() + 1) / 2;
    const std::size_t parts = util::partsFor(n, 16384, threads);
    std::vector<std::uint64_t> order(n);
    util::onThreads(parts, [&](std::size_t p) {
        std::string key;
        const auto [from, to] = util::partRange(n, parts, p);
        for (std::size_t i = from; i < to; ++i)
            order[i] = std::uint64_t(keyHead(leaf(static_cast<std::uint32_t>(i)), key)) << 32 | i;
    });
    auto at = [](std::uint64_t v) { return static_cast<std::uint32_t>(v); };
    // Entries of one name (which no folder holds twice) keep the order they
    // came in: a total order, so the sort gives one result on any number
    // of threads.
    auto inFolder = [&](std::uint64_t a, std::uint64_t b) {
        if ((a >> 32) != (b >> 32))
            return a < b;
        if (int c = compnames(leaf(at(a)), leaf(at(b))); c != 0)
            return c < 0;
        if (int c = names(at(a)).compare(names(at(b))); c != 0)
            return c < 0;
        return a < b;
    };

    if (folders.size() <= 1 || folderOf.empty()) {
        // By heads alone, as plain numbers; then each run of equal heads by
        // the compnames keys of its names, made for the run alone, so the
        // keys of a whole large folder are never held at once.
        util::parallelSort(order, std::less<>(), threads);
        // The parts start at the start of a run.
        std::vector<std::size_t> cuts{0};
        for (std::size_t p = 1; p < parts; ++p) {
            std::size_t c = std::max(cuts.back(), util::partRange(n, parts, p).first);
            while (c > cuts.back() && c < n && (order[c] >> 32) == (order[c - 1] >> 32))
                ++c;
            cuts.push_back(c);
        }
        cuts.push_back(n);
        util::onThreads(parts, [&](std::size_t p) {
            std::string keys;
            std::vector<std::uint32_t> keyAt, run;
            std::vector<std::uint64_t> sortedRun;
            for (std::size_t r0 = cuts[p]; r0 < cuts[p + 1];) {
                std::size_t r1 = r0 + 1;
                while (r1 < n && (order[r1] >> 32) == (order[r0] >> 32))
                    ++r1;
                if (r1 - r0 > 1) {
                    keys.clear();
                    keyAt.clear();
                    run.clear();
                    for (std::size_t k = r0; k < r1; ++k) {
                        keyAt.push_back(static_cast<std::uint32_t>(keys.size()));
                        appendCompnamesKey(keys, leaf(at(order[k])));
                        run.push_back(static_cast<std::uint32_t>(k - r0));
                    }
                    keyAt.push_back(static_cast<std::uint32_t>(keys.size()));
                    auto key = [&](std::uint32_t r) {
                        return std::string_view(keys.data() + keyAt[r], keyAt[r + 1] - keyAt[r]);
                    };
                    std::sort(run.begin(), run.end(), [&](std::uint32_t a, std::uint32_t b) {
                        if (int c = key(a).compare(key(b)); c != 0)
                            return c < 0;
                        if (int c = names(at(order[r0 + a])).compare(names(at(order[r0 + b]))); c != 0)
                            return c < 0;
                        return a < b;
                    });
                    sortedRun.clear();
                    for (std::uint32_t r : run)
                        sortedRun.push_back(order[r0 + r]);
                    std::copy(sortedRun.begin(), sortedRun.end(), order.begin() + static_cast<std::ptrdiff_t>(r0));
                }
                r0 = r1;
            }
        });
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
            [&](std::uint64_t a, std::uint64_t b) {
                const std::uint32_t fa = folderOf[at(a)], fb = folderOf[at(b)];
                if (fa == fb)
                    return inFolder(a, b);
                const std::uint32_t pa = pos[fa], pb = pos[fb];
                const bool nested = pa < pb ? pb <= end[pa] : pa <= end[pb];
                if (!nested)
                    return pa < pb;
                if (names(at(a)) == names(at(b)))
                    return at(a) < at(b);
                return byName(names(at(a)), names(at(b)));
            },
            threads);
    }
    util::onThreads(parts, [&](std::size_t p) {
        const auto [from, to] = util::partRange(n, parts, p);
        for (std::size_t i = from; i < to; ++i)
            order[i] = at(order[i]);
    });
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

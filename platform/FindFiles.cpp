#include "FindFiles.h"

#include "DosTime.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace platform
{

namespace
{

inline char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool globMatch(std::string_view mask, std::string_view name)
{
    // Iterative wildcard match; backtracks to the most recent "*" only, which
    // is enough for "*" and "?" and keeps the cost linear in practice.
    std::size_t m = 0, n = 0, starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || foldAscii(mask[m]) == foldAscii(name[n]))) {
            ++m;
            ++n;
        } else if (starM != std::string_view::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

struct Candidate {
    std::string name;
    unsigned char type;
};

// Fills in the entries of [begin, end) that turn out to be regular files.
void statRange(int dirFd, const std::vector<Candidate>& candidates, std::size_t begin,
               std::size_t end, std::vector<FindResult>& out)
{
    LocalDosClock clock;
    for (std::size_t i = begin; i < end; ++i) {
        const Candidate& c = candidates[i];
        struct statx sx;
        constexpr unsigned kWanted = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_INO;
        bool viaLink = c.type == DT_LNK;
        if (c.type == DT_UNKNOWN) {
            // The file system does not say what the entry is: ask without
            // following, so that a link is known as one.
            if (statx(dirFd, c.name.c_str(), AT_NO_AUTOMOUNT | AT_SYMLINK_NOFOLLOW, kWanted, &sx) !=
                0)
                continue;
            viaLink = S_ISLNK(sx.stx_mode);
        }
        // statx never opens the entry, so a FIFO or device cannot block us.
        // Links are followed: a link to a regular file lists as that file.
        if ((c.type != DT_UNKNOWN || viaLink) &&
            statx(dirFd, c.name.c_str(), AT_NO_AUTOMOUNT, kWanted, &sx) != 0)
            continue; // vanished since the listing, or a dangling link
        if (!S_ISREG(sx.stx_mode))
            continue;
        FindResult r;
        r.id.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        r.id.inode = sx.stx_ino;
        r.id.mtimeSec = sx.stx_mtime.tv_sec;
        r.id.mtimeNsec = sx.stx_mtime.tv_nsec;
        r.id.viaLink = viaLink;
        r.longName = c.name;
        r.size = static_cast<std::int64_t>(sx.stx_size);
        r.dosTime = clock.pack(static_cast<std::time_t>(sx.stx_mtime.tv_sec));
        if (!(sx.stx_mode & S_IWUSR))
            r.attributes |= AttrReadOnly;
        if (c.name[0] == '.')
            r.attributes |= AttrHidden;
        out.push_back(std::move(r));
    }
}

} // namespace

PatternParts splitPattern(std::string_view pattern)
{
    const std::size_t slash = pattern.rfind('/');
    if (slash == std::string_view::npos)
        return {std::string(), std::string(pattern)};
    return {std::string(pattern.substr(0, slash + 1)), std::string(pattern.substr(slash + 1))};
}

bool maskMatches(std::string_view mask, std::string_view name)
{
    if (mask.empty())
        return false;
    if (mask == "*" || mask == "*.*")
        return true;
    if (globMatch(mask, name))
        return true;
    // "abc.*" also matches "abc", and "my.file.*" matches "my.file".
    if (mask.size() >= 2 && mask.ends_with(".*"))
        return globMatch(mask.substr(0, mask.size() - 2), name);
    return false;
}

std::vector<FindResult> DirectoryFinder::find(const std::string& pattern)
{
    FileIdentity folder;
    return findIn(pattern, folder);
}

std::vector<FindResult> DirectoryFinder::findIn(const std::string& pattern, FileIdentity& folderId)
{
    folderId = FileIdentity{};
    std::vector<FindResult> results;
    const PatternParts parts = splitPattern(pattern);
    if (parts.mask.empty())
        return results;
    const std::string folder = parts.folder.empty() ? std::string(".") : parts.folder;
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return results;
    struct stat folderStatus;
    if (::fstat(dirFd, &folderStatus) == 0) {
        folderId.device = folderStatus.st_dev;
        folderId.inode = folderStatus.st_ino;
        folderId.mtimeSec = folderStatus.st_mtim.tv_sec;
        folderId.mtimeNsec = static_cast<std::uint32_t>(folderStatus.st_mtim.tv_nsec);
    }
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return results;
    }

    std::vector<Candidate> candidates;
    while (const dirent* e = ::readdir(dir)) {
        const unsigned char t = e->d_type;
        // The directory entry type spares a stat for folders and special files.
        if (t != DT_REG && t != DT_LNK && t != DT_UNKNOWN)
            continue;
        std::string_view name(e->d_name);
        if (name == "." || name == ".." || !maskMatches(parts.mask, name))
            continue;
        candidates.push_back({std::string(name), t});
    }

    // Large folders are stat'ed by several threads; the order of the results
    // stays that of the folder.
    const std::size_t n = candidates.size();
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t workers = std::min<std::size_t>(std::min(hw, 8u), n / 4096 + 1);
    if (workers <= 1) {
        results.reserve(n);
        statRange(dirFd, candidates, 0, n, results);
    } else {
        std::vector<std::vector<FindResult>> parts(workers);
        std::vector<std::thread> threads;
        const std::size_t chunk = (n + workers - 1) / workers;
        for (std::size_t w = 0; w < workers; ++w) {
            const std::size_t b = std::min(n, w * chunk), e = std::min(n, b + chunk);
            parts[w].reserve(e - b);
            threads.emplace_back(statRange, dirFd, std::cref(candidates), b, e, std::ref(parts[w]));
        }
        for (auto& t : threads)
            t.join();
        results.reserve(n);
        for (auto& part : parts)
            std::move(part.begin(), part.end(), std::back_inserter(results));
    }
    ::closedir(dir);
    return results;
}

} // namespace platform

// Makes two folders of N files each for the comparison benchmarks:
//   zelvaran-makefolders [--tree] N OUTDIR   ->  OUTDIR/one, OUTDIR/two
// With --tree the files of each are spread over 1,000 folders up to four
// levels deep (the same tree on both sides, one folder in ten spelt in
// another letter case in two) and the files are in those folders only.
// Of the N names of each folder about 40% are identical in both, 15% newer
// in one, 15% newer in two and 30% only in that folder; one shared pair in
// ten differs in letter case between the folders.  Names mix case, digits
// and punctuation; a few subfolders hold files of their own.  Sizes are set
// with ftruncate (no data written), so N = 100000 takes a couple of seconds.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::uint64_t rngState = 0x9e3779b97f4a7c15ull;

std::uint64_t next()
{
    // splitmix64: fixed seed, so every run makes the same folders.
    std::uint64_t z = (rngState += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

const char* const kStems[] = {
    "ReadMe", "report", "Report-2", "report_2", "a", "a-b", "file~1", "file01",
    "DATA", "Invoice #", "photo (1)", "Notes+Ideas", "x.y.z", "Budget 2024",
    "setup", "MixedCase", "zz_top", "Q&A", "résumé", "log",
};
const char* const kExts[] = {
    ".txt", ".TXT", ".cpp", ".h", ".Doc", ".tar.gz", ".jpeg", ".CSV", "", ".bak",
};

bool makeDir(const std::string& path)
{
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    std::fprintf(stderr, "makefolders: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

bool makeFile(const std::string& path, off_t size, std::time_t mtime, long nsec)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "makefolders: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = ftruncate(fd, size) == 0;
    const timespec times[2] = {{mtime, nsec}, {mtime, nsec}};
    ok = ok && futimens(fd, times) == 0;
    if (close(fd) != 0)
        ok = false;
    if (!ok)
        std::fprintf(stderr, "makefolders: cannot set up %s: %s\n", path.c_str(), std::strerror(errno));
    return ok;
}

// A name unique in its folder, case ignored: the number is part of it.
std::string makeName(std::uint64_t index)
{
    const std::uint64_t r = next();
    std::string name = kStems[r % (sizeof kStems / sizeof *kStems)];
    char num[32];
    switch ((r >> 8) % 4) {
    case 0: std::snprintf(num, sizeof num, "%llu", static_cast<unsigned long long>(index)); break;
    case 1: std::snprintf(num, sizeof num, " %07llu", static_cast<unsigned long long>(index)); break;
    case 2: std::snprintf(num, sizeof num, "-%llu_v2", static_cast<unsigned long long>(index)); break;
    default: std::snprintf(num, sizeof num, ".%llu", static_cast<unsigned long long>(index)); break;
    }
    name += num;
    name += kExts[(r >> 16) % (sizeof kExts / sizeof *kExts)];
    return name;
}

// The same name in another letter case, as a second copy of a file may have.
std::string otherCase(std::string name)
{
    for (char& c : name) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

// The 1,000 folders of a tree, each path ending in "/": 10 at the top, 5
// in each of those, 6 in each of these, and 640 at the fourth level.
std::vector<std::string> treeFolders()
{
    const char* const kFolderStems[] = {"Photos", "src", "Docs 2024", "build-out", "Mail.d",
                                        "Music", "notes", "Année", "tmp_old", "Work (A)"};
    std::vector<std::string> level1, level2, level3, all;
    for (int a = 0; a < 10; ++a)
        level1.push_back(std::string(kFolderStems[a]) + "/");
    for (const auto& p : level1)
        for (int b = 0; b < 5; ++b)
            level2.push_back(p + kFolderStems[(b * 3) % 10] + " " + std::to_string(b) + "/");
    for (const auto& p : level2)
        for (int c = 0; c < 6; ++c)
            level3.push_back(p + "Part-" + std::to_string(c) + "/");
    all.insert(all.end(), level1.begin(), level1.end());
    all.insert(all.end(), level2.begin(), level2.end());
    all.insert(all.end(), level3.begin(), level3.end());
    for (std::size_t k = 0; all.size() < 1000; ++k)
        all.push_back(level3[k % level3.size()] + "deep" + std::to_string(k / level3.size()) + "/");
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    const bool tree = argc == 4 && std::strcmp(argv[1], "--tree") == 0;
    if (tree) {
        --argc;
        ++argv;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s [--tree] N OUTDIR\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const unsigned long long n = std::strtoull(argv[1], &end, 10);
    if (!end || *end || n == 0) {
        std::fprintf(stderr, "makefolders: N must be a positive number\n");
        return 2;
    }
    const std::string out = argv[2];
    const std::string dirs[2] = {out + "/one", out + "/two"};
    if (!makeDir(out) || !makeDir(dirs[0]) || !makeDir(dirs[1]))
        return 1;

    // In a tree, file k of a side lies in folder k % 1000; in two, one
    // folder in ten carries its name in another letter case.
    std::vector<std::string> folders[2];
    if (tree) {
        folders[0] = treeFolders();
        // Parents come before their subfolders, so a parent's spelling in
        // two is known when its subfolders are named.
        std::map<std::string, std::string> inTwo{{"", ""}};
        for (std::size_t f = 0; f < folders[0].size(); ++f) {
            const std::string& p = folders[0][f];
            const std::size_t cut = p.rfind('/', p.size() - 2) + 1; // 0 at the top
            const std::string own = p.substr(cut);
            const std::string spelt = inTwo[p.substr(0, cut)] + (f % 10 == 7 ? otherCase(own) : own);
            inTwo[p] = spelt;
            folders[1].push_back(spelt);
        }
        for (int side = 0; side < 2; ++side)
            for (const auto& p : folders[side])
                if (!makeDir(dirs[side] + "/" + p))
                    return 1;
    }
    auto place = [&](int side, unsigned long long k) {
        return dirs[side] + "/" + (tree ? folders[side][k % folders[side].size()] : std::string());
    };

    const std::time_t base = 1704067200; // 2024-01-01 00:00:00 UTC
    const unsigned long long onlyEach = n * 3 / 10;
    const unsigned long long shared = n - onlyEach;
    std::uint64_t index = 0;

    for (unsigned long long k = 0; k < shared; ++k) {
        const std::string name = makeName(index++);
        const std::uint64_t r = next();
        const off_t size = static_cast<off_t>(r % 200000);
        const std::time_t t = base + static_cast<std::time_t>((r >> 20) % (3600ull * 24 * 365));
        const long nsec = static_cast<long>((r >> 40) % 1000000000);
        // Shared pairs: 40 identical, 15 newer in one, 15 newer in two (of 70).
        const unsigned kind = static_cast<unsigned>(k % 14);
        std::time_t t2 = t;
        off_t size2 = size;
        if (kind >= 8 && kind < 11) {
            t2 = t - 3600 * static_cast<std::time_t>(1 + r % 500);
            size2 = size / 2;
        } else if (kind >= 11) {
            t2 = t + 3600 * static_cast<std::time_t>(1 + r % 500);
            size2 = size + 123;
        }
        const std::string name2 = (k % 10 == 3) ? otherCase(name) : name;
        if (!makeFile(place(0, k) + name, size, t, nsec) || !makeFile(place(1, k) + name2, size2, t2, nsec))
            return 1;
    }
    for (int side = 0; side < 2; ++side) {
        for (unsigned long long k = 0; k < onlyEach; ++k) {
            const std::string name = makeName(index++);
            const std::uint64_t r = next();
            if (!makeFile(place(side, k) + name, static_cast<off_t>(r % 100000),
                          base + static_cast<std::time_t>((r >> 20) % (3600ull * 24 * 365)), 0))
                return 1;
        }
    }
    if (tree)
        return 0;
    // A few subfolders with files of their own; a flat scan skips them.
    const char* const subs[] = {"Sub Folder", "archive.2023", "BUILD"};
    for (const std::string& dir : dirs) {
        for (const char* sub : subs) {
            const std::string path = dir + "/" + sub;
            if (!makeDir(path))
                return 1;
            for (int k = 0; k < 20; ++k)
                if (!makeFile(path + "/inner" + std::to_string(k) + ".txt", k * 100, base, 0))
                    return 1;
        }
    }
    return 0;
}

#include "StorageFacts.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace platform {

namespace {

struct Mount {
    dev_t device = 0;
    std::string mountPoint;
    std::string fsType;
    std::string source;
};

// Undoes the mount table's octal escapes ("\040" for a blank).
std::string unescape(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0'
            && s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t end = std::min(line.find(' ', i), line.size());
        if (end > i)
            fields.push_back(line.substr(i, end - i));
        i = end + 1;
    }
    return fields;
}

// One line of /proc/self/mountinfo: "id parent major:minor root mount-point
// options [optional fields] - type source super-options".
bool parseMount(std::string_view line, Mount& m)
{
    const std::vector<std::string_view> f = splitFields(line);
    if (f.size() < 7)
        return false;
    const auto dash = std::find(f.begin() + 6, f.end(), std::string_view("-"));
    if (dash == f.end() || f.end() - dash < 3)
        return false;
    unsigned major = 0, minor = 0;
    if (std::sscanf(std::string(f[2]).c_str(), "%u:%u", &major, &minor) != 2)
        return false;
    m.device = makedev(major, minor);
    m.mountPoint = unescape(f[4]);
    m.fsType = unescape(dash[1]);
    m.source = unescape(dash[2]);
    return true;
}

bool underMountPoint(const std::string& mountPoint, const std::string& path)
{
    if (mountPoint == "/")
        return true;
    return path.compare(0, mountPoint.size(), mountPoint) == 0
        && (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

std::string canonical(const std::string& path)
{
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

std::string firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The block device's folder under /sys/devices, or empty.
std::string sysBlockFolder(dev_t device)
{
    return canonical("/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device)));
}

// Whether the device, or any device it is built on, is non-rotational.  A
// partition answers for its disk; device-mapper and md devices list the
// devices below them under slaves/.
bool nonRotational(std::string folder, int depth)
{
    if (exists(folder + "/partition"))
        folder = folder.substr(0, folder.rfind('/'));
    if (firstLine(folder + "/queue/rotational") == "0")
        return true;
    if (depth >= 8)
        return false;
    bool found = false;
    if (DIR* dir = ::opendir((folder + "/slaves").c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string_view name(e->d_name);
            if (name == "." || name == "..")
                continue;
            const std::string below = canonical(folder + "/slaves/" + std::string(name));
            if (!below.empty() && nonRotational(below, depth + 1)) {
                found = true;
                break;
            }
        }
        ::closedir(dir);
    }
    return found;
}

} // namespace

namespace {

StorageFacts factsFor(const struct stat& st, const std::string& path);

} // namespace

StorageFacts readStorageFacts(const std::string& folder)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        return {};
    std::string path = canonical(folder);
    if (path.empty())
        path = folder;
    return factsFor(st, path);
}

StorageFacts readStorageFacts(const Folder& folder)
{
    struct stat st;
    if (::fstat(folder.fd(), &st) != 0)
        return {};
    std::string path = canonical("/proc/self/fd/" + std::to_string(folder.fd()));
    if (path.empty())
        path = absolutePath(folder.path());
    return factsFor(st, path);
}

namespace {

StorageFacts factsFor(const struct stat& st, const std::string& path)
{
    StorageFacts facts;

    // The mount the folder is on: the one of its device, else the deepest
    // mount point above it; of equals the later line (mounted on top).
    std::ifstream table("/proc/self/mountinfo");
    Mount best;
    int bestScore = -1;
    std::size_t bestLength = 0;
    for (std::string line; std::getline(table, line);) {
        Mount m;
        if (!parseMount(line, m))
            continue;
        const bool sameDevice = m.device == st.st_dev;
        const bool above = underMountPoint(m.mountPoint, path);
        if (!sameDevice && !above)
            continue;
        const int score = int(sameDevice) * 2 + int(above);
        if (score > bestScore || (score == bestScore && m.mountPoint.size() >= bestLength)) {
            bestScore = score;
            bestLength = m.mountPoint.size();
            best = std::move(m);
        }
    }
    if (bestScore < 0)
        return facts;
    facts.fsType = best.fsType;

    // The block device: the mount's own device number when it is one, else
    // the device its source names (btrfs and FUSE block file systems show
    // an anonymous device number).
    std::string device = sysBlockFolder(best.device);
    struct stat source;
    if (device.empty() && !best.source.empty() && best.source[0] == '/' && ::stat(best.source.c_str(), &source) == 0
        && S_ISBLK(source.st_mode))
        device = sysBlockFolder(source.st_rdev);
    facts.solidState = !device.empty() && nonRotational(device, 0);
    return facts;
}

} // namespace

} // namespace platform

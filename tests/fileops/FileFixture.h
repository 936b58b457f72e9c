#pragma once
// Helpers of the file operation tests: real files with given bytes, times
// and permission bits, a halt handler that records instead of ending the
// process, and a fault hook over the platform layer.

#include "common/TestRoot.h"
#ifdef _WIN32
#include "common/CoreFixtures.h"
#endif

#include <platform/FileSystem.h>
#include <util/ErrorReport.h>

#include <QByteArray>
#include <QTest>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fixture {

// The two file times the command tests give older and newer versions.
constexpr std::time_t kOld = 1000000000; // 2001-09-09
constexpr std::time_t kNew = kOld + 3600;

inline std::string slash(const QString& dir)
{
    std::string s = dir.toStdString();
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

#ifdef _WIN32
using rootwalk::longPath;

// What the tests read of a file's status, as POSIX's stat gives it: the
// file index for the inode, the read-only attribute as permission bits
// (0444 or 0644; 0755 for a folder), the modification time from 1970.
struct FileStatus {
    std::uint64_t st_ino = 0;
    unsigned st_mode = 0;
    std::int64_t st_size = 0;
    struct timespec st_mtim {};
};
constexpr unsigned S_IFMT_ = 0170000, S_IFDIR_ = 0040000, S_IFREG_ = 0100000;
inline bool S_ISDIR(unsigned mode)
{
    return (mode & S_IFMT_) == S_IFDIR_;
}

inline bool exists(const std::string& path)
{
    return ::GetFileAttributesW(longPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline FileStatus statOf(const std::string& path)
{
    FileStatus st;
    const HANDLE h = ::CreateFileW(longPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return st;
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(h, &info)) {
        st.st_ino = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        const bool folder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        st.st_mode = folder ? S_IFDIR_ | 0755 : S_IFREG_ | ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0644);
        st.st_size = (std::int64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        const std::int64_t ticks = std::int64_t((std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32)
                                                | info.ftLastWriteTime.dwLowDateTime)
            - 116444736000000000LL;
        std::int64_t sec = ticks / 10000000, rest = ticks % 10000000;
        if (rest < 0) {
            rest += 10000000;
            --sec;
        }
        st.st_mtim.tv_sec = std::time_t(sec);
        st.st_mtim.tv_nsec = long(rest * 100);
    }
    ::CloseHandle(h);
    return st;
}

// Writes a file with the content, the modification time (seconds and
// nanoseconds since the epoch; NTFS keeps steps of 100 ns) and the
// permission bits (without a write bit, the read-only attribute), in place
// of what stood there (below one of the test's roots).
inline void writeFile(const std::string& path, const QByteArray& content, std::time_t mtime = 0,
                      unsigned mode = 0644, long nanoseconds = 0)
{
    if (exists(path))
        QVERIFY_REMOVED(removeBelowOwnRoot(path));
    const HANDLE h = ::CreateFileW(longPath(path).c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                   nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY2(h != INVALID_HANDLE_VALUE, path.c_str());
    DWORD written = 0;
    const bool wrote = content.isEmpty()
        || (::WriteFile(h, content.constData(), DWORD(content.size()), &written, nullptr) && written == DWORD(content.size()));
    FILETIME ft;
    if (wrote && mtime != 0 && toFileTime(mtime, nanoseconds - nanoseconds % 100, ft))
        ::SetFileTime(h, nullptr, nullptr, &ft);
    ::CloseHandle(h);
    QVERIFY2(wrote, path.c_str());
    if (!(mode & 0222))
        QVERIFY(::SetFileAttributesW(longPath(path).c_str(), FILE_ATTRIBUTE_READONLY));
}
#else
// Writes a file with the content, the modification time (seconds and
// nanoseconds since the epoch) and the permission bits, in place of what
// stood there (below one of the test's roots).
inline void writeFile(const std::string& path, const QByteArray& content, std::time_t mtime = 0,
                      unsigned mode = 0644, long nanoseconds = 0)
{
    // Only what stands there is removed; a new file needs no removal (and
    // may be made on a file system the test mounted below its root).
    struct stat there;
    if (::lstat(path.c_str(), &there) == 0)
        QVERIFY_REMOVED(removeBelowOwnRoot(path));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY2(fd >= 0, path.c_str());
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::fchmod(fd, mode);
    if (mtime != 0) {
        const timespec times[2] = {{0, UTIME_OMIT}, {mtime, nanoseconds}};
        ::futimens(fd, times);
    }
    ::close(fd);
}

inline bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

inline struct stat statOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}
#endif

inline QByteArray readFile(const std::string& path)
{
#ifdef _WIN32
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
#else
    // By its bytes: a name that is not UTF-8 does not survive a QString.
    QByteArray out;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return QByteArray();
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, n);
    ::close(fd);
    return out;
#endif
}

inline unsigned modeOf(const std::string& path)
{
    return statOf(path).st_mode & 07777;
}

inline timespec mtimeOf(const std::string& path)
{
    return statOf(path).st_mtim;
}

// The names in a folder, sorted.
inline std::vector<std::string> namesIn(const std::string& dir)
{
    std::vector<std::string> names;
#ifdef _WIN32
    const QDir d(rootwalk::decodeName(dir));
    for (const QString& n : d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        names.push_back(rootwalk::encodeName(n));
#else
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        ::closedir(d);
    }
#endif
    std::sort(names.begin(), names.end());
    return names;
}

// One entry of a trash folder of the freedesktop.org layout: its name in
// files/ and the path its record in info/ keeps (relative to the mount's top
// in a mount's own trash).
struct TrashEntry {
    std::string name;
    std::string path;
};

inline std::vector<TrashEntry> trashEntries(const std::string& trash)
{
    std::vector<TrashEntry> out;
    const std::string suffix = ".trashinfo";
    for (const std::string& info : namesIn(trash + "/info")) {
        if (info.size() <= suffix.size() || info.compare(info.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const QByteArray text = readFile(trash + "/info/" + info);
        const qsizetype at = text.indexOf("\nPath=");
        if (at < 0)
            continue;
        const qsizetype from = at + 6;
        const qsizetype end = text.indexOf('\n', from);
        out.push_back({info.substr(0, info.size() - suffix.size()),
                       QByteArray::fromPercentEncoding(text.mid(from, end < 0 ? -1 : end - from)).toStdString()});
    }
    return out;
}

#ifndef _WIN32
// The trash folder that takes the files below a folder of /dev/shm (that
// mount's own), and the path its records keep for a path there.
inline std::string memoryTrash()
{
    return "/dev/shm/.Trash-" + std::to_string(::getuid());
}
inline std::string pathInMemoryTrash(const std::string& path)
{
    return path.substr(std::string("/dev/shm/").size());
}
#endif

// Takes out of the trash the entries whose record keeps a path starting
// with prefix, removing below that trash folder only.  The trash's folders
// stay: tests running at the same time may be linking into that shared
// trash, and a folder taken away under them would send their files through
// the fallback instead.
inline void removeTrashEntries(const std::string& trash, const std::string& prefix)
{
    const TestRoot root(TestRoot::Adopt{}, trash);
    for (const TrashEntry& e : trashEntries(trash)) {
        if (e.path.compare(0, prefix.size(), prefix) != 0)
            continue;
        QVERIFY_REMOVED(root.removeBelow("files/" + e.name));
        QVERIFY_REMOVED(root.removeBelow("info/" + e.name + ".trashinfo"));
    }
}

// Records fatal reports and returns, so a test sees what would have halted.
class RecordingHalt final : public util::HaltHandler {
public:
    RecordingHalt() { util::SetHaltHandler(this); }
    ~RecordingHalt() override
    {
        util::SetHaltHandler(nullptr);
        util::Halted = false;
        util::ErrorCode = 0;
    }
    void showHaltMessage(std::string_view message) override { messages.emplace_back(message); }
    void endProgram(int status) override { statuses.push_back(status); }

    std::vector<std::string> messages;
    std::vector<int> statuses;
};

// Installs a fault hook for its lifetime.
class FaultHook {
public:
    explicit FaultHook(platform::FileOpHook hook) { platform::setFileOpHook(std::move(hook)); }
    ~FaultHook() { platform::setFileOpHook({}); }
    FaultHook(const FaultHook&) = delete;
    FaultHook& operator=(const FaultHook&) = delete;
};

inline bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

} // namespace fixture

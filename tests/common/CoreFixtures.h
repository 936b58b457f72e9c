#pragma once
// Small fixtures shared by the core's tests: UTC times, files of a given size
// and modification time, and a find source fed by the test.

#include <platform/FindFiles.h>
#include <platform/StorageFacts.h>

#include <QDateTime>
#include <QTimeZone>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <thread>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include "common/TestRoot.h"
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace fixture {

inline std::time_t utc(int y, int mo, int d, int h = 12, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()).toSecsSinceEpoch();
}

#ifdef _WIN32
using rootwalk::longPath;

// Seconds and nanoseconds from 1970 as a FILETIME (100 ns steps from 1601);
// false when the time falls between two steps or outside what it holds.
inline bool toFileTime(std::int64_t sec, long nsec, FILETIME& ft)
{
    constexpr std::int64_t from1601 = 11644473600LL;
    if (nsec % 100 != 0 || sec < -from1601 || sec > (INT64_MAX / 10000000) - from1601)
        return false;
    const std::uint64_t ticks = std::uint64_t(sec + from1601) * 10000000ULL + std::uint64_t(nsec / 100);
    ft.dwLowDateTime = DWORD(ticks);
    ft.dwHighDateTime = DWORD(ticks >> 32);
    return true;
}

// A file of size bytes; its modification time is set when mtime is not 0.
inline bool writeFile(const std::string& path, std::size_t size, std::time_t mtime = 0)
{
    const HANDLE h = ::CreateFileW(longPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const std::string data(size, 'x');
    DWORD written = 0;
    bool ok = size == 0 || (::WriteFile(h, data.data(), DWORD(data.size()), &written, nullptr) && written == data.size());
    FILETIME ft;
    if (ok && mtime)
        ok = toFileTime(mtime, 0, ft) && ::SetFileTime(h, nullptr, nullptr, &ft);
    ::CloseHandle(h);
    return ok;
}

// Sets a file's modification time; false when the file system keeps it
// coarser (NTFS keeps 100 ns steps) or cannot hold it.
inline bool setFileTime(const std::string& path, std::int64_t sec, long nsec)
{
    FILETIME ft;
    if (!toFileTime(sec, nsec, ft))
        return false;
    const HANDLE h = ::CreateFileW(longPath(path).c_str(), FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    FILETIME back {};
    const bool ok = ::SetFileTime(h, nullptr, nullptr, &ft) && ::GetFileTime(h, nullptr, nullptr, &back)
        && back.dwLowDateTime == ft.dwLowDateTime && back.dwHighDateTime == ft.dwHighDateTime;
    ::CloseHandle(h);
    return ok;
}

inline bool ensureFolder(const std::string& path)
{
    return ::CreateDirectoryW(longPath(path).c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}
#else
// A file of size bytes; its modification time is set when mtime is not 0.
inline bool writeFile(const std::string& path, std::size_t size, std::time_t mtime = 0)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const std::string data(size, 'x');
    const bool ok = ::write(fd, data.data(), data.size()) == ssize_t(data.size());
    ::close(fd);
    if (ok && mtime) {
        const timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
        return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
    }
    return ok;
}

// Sets a file's modification time to the nanosecond; false when the file
// system keeps it coarser or cannot hold it.
inline bool setFileTime(const std::string& path, std::int64_t sec, long nsec)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {std::time_t(sec), nsec}};
    struct stat st;
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 && ::stat(path.c_str(), &st) == 0
        && st.st_mtim.tv_sec == sec && st.st_mtim.tv_nsec == nsec;
}

// A folder, or one that is there already.
inline bool ensureFolder(const std::string& path)
{
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}
#endif

// The local time zone of the process (TZ), for the life of the object.  A
// Windows process keeps the system's zone whatever TZ says: a case that
// needs another zone skips there (SKIP_WITHOUT_ZONE_SETTING).
#ifdef _WIN32
#define SKIP_WITHOUT_ZONE_SETTING() QSKIP("a Windows process keeps the system's time zone: TZ does not set it")
#else
#define SKIP_WITHOUT_ZONE_SETTING() static_cast<void>(0)
#endif
class ZoneSetting {
public:
    explicit ZoneSetting(const char* zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~ZoneSetting()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        ::tzset();
    }
    ZoneSetting(const ZoneSetting&) = delete;
    ZoneSetting& operator=(const ZoneSetting&) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

// Files whose dates the lists, views and reports must show as they are
// (read in Europe/Prague): in folder one/ at time 1 and, when paired, in
// two/ at time 2 (seconds and nanoseconds from 1970, UTC).
struct DatedFile {
    const char* name;
    int folders; // 1: one/ only, 2: two/ only, 3: both
    std::int64_t sec1;
    long nsec1;
    std::int64_t sec2;
    long nsec2;
};
inline std::vector<DatedFile> datedFiles()
{
    const std::int64_t autumn = utc(2024, 10, 27, 0, 30); // 02:30 CEST, an hour before 02:30 CET
    const std::int64_t march = utc(2021, 3, 4, 5, 6, 9);
    return {
        {"1910.txt", 3, utc(1910, 5, 1, 11), 0, utc(1910, 5, 1, 11), 0},
        {"1975.txt", 3, utc(1975, 1, 1, 10), 0, utc(1970, 1, 1, 10), 0},
        {"2150.txt", 3, utc(2150, 6, 1, 10), 0, utc(2150, 6, 1, 10, 0, 10), 0},
        {"autumn.txt", 3, autumn, 0, autumn + 3600, 0},
        {"before 1970.txt", 1, -2, 500000000, 0, 0},
        // A nanosecond apart across a second: identical, shown a second apart.
        {"ns.txt", 3, march, 999999999, march + 1, 0},
        // Within one second, the later first by name.
        {"tick-a.txt", 1, march, 2, 0, 0},
        {"tick-b.txt", 1, march, 1, 0, 0},
        // 02:40 CEST comes before 02:10 CET.
        {"fall-a.txt", 2, 0, 0, autumn + 600, 0},
        {"fall-b.txt", 2, 0, 0, autumn + 2400, 0},
    };
}
// Makes root/one/ and root/two/ (and the folders that are not there yet)
// with the dated files.
inline bool makeDatedFolders(const std::string& root)
{
    for (const std::string& folder : {root, root + "/one", root + "/two"})
        if (!ensureFolder(folder))
            return false;
    for (const DatedFile& f : datedFiles()) {
        if ((f.folders & 1) && !(writeFile(root + "/one/" + f.name, 1) && setFileTime(root + "/one/" + f.name, f.sec1, f.nsec1)))
            return false;
        if ((f.folders & 2) && !(writeFile(root + "/two/" + f.name, 2) && setFileTime(root + "/two/" + f.name, f.sec2, f.nsec2)))
            return false;
    }
    return true;
}

// Find results fed by the test, keyed by pattern.
class FedSource final : public platform::FindSource {
public:
    std::map<std::string, std::vector<platform::FindResult>> folders;
    std::vector<platform::FindResult> find(const std::string& pattern) override
    {
        auto it = folders.find(pattern);
        return it == folders.end() ? std::vector<platform::FindResult>{} : it->second;
    }
};

// Storage facts fed by the test, by folder (as the commands name it, with
// its final "/"); any other folder is ext4 on a rotating disk, so that no
// test depends on the disks of the machine it runs on.
class FedStorageProbe final : public platform::StorageProbe {
public:
    std::map<std::string, platform::StorageFacts> folders;
    platform::StorageFacts factsOf(const platform::Folder& folder) const override
    {
        auto it = folders.find(folder.path());
        return it == folders.end() ? platform::StorageFacts{"ext4", false} : it->second;
    }
};

inline platform::FindResult file(std::string_view name, std::int64_t size, std::uint32_t time,
                                 std::string_view shortName = {})
{
    platform::FindResult r;
    r.longName = name;
    r.shortName = shortName;
    r.size = size;
    r.dosTime = time;
    return r;
}

// Runs f on the calling thread without the superuser's right to read and
// search any folder, so a folder without permissions is unreadable there
// even when the tests run as root; threads that f starts inherit this.  The
// right comes back when f returns (it stays in the permitted set).  Windows
// gives no user such a right unasked: f just runs.
inline void withoutAccessOverrideHere(const std::function<void()>& f)
{
#ifdef _WIN32
    f();
#else
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    const bool got = ::syscall(SYS_capget, &header, data) == 0;
    __user_cap_data_struct saved[2] = {data[0], data[1]};
    if (got) {
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            data[cap / 32].effective &= ~(1u << (cap % 32));
        ::syscall(SYS_capset, &header, data);
    }
    f();
    if (got)
        ::syscall(SYS_capset, &header, saved);
#endif
}

// The same on a thread of its own, so the caller keeps its rights whatever
// f does.
inline void withoutAccessOverride(const std::function<void()>& f)
{
    std::thread([&] { withoutAccessOverrideHere(f); }).join();
}

} // namespace fixture

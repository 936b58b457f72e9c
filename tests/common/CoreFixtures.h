#pragma once
// Small fixtures shared by the core's tests: UTC times, files of a given size
// and modification time, and a find source fed by the test.

#include <platform/FindFiles.h>
#include <platform/StorageFacts.h>

#include <QDateTime>
#include <QTimeZone>

#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <linux/capability.h>
#include <map>
#include <sys/syscall.h>
#include <thread>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fixture {

inline std::time_t utc(int y, int mo, int d, int h = 12, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()).toSecsSinceEpoch();
}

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
// right comes back when f returns (it stays in the permitted set).
inline void withoutAccessOverrideHere(const std::function<void()>& f)
{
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
}

// The same on a thread of its own, so the caller keeps its rights whatever
// f does.
inline void withoutAccessOverride(const std::function<void()>& f)
{
    std::thread([&] { withoutAccessOverrideHere(f); }).join();
}

} // namespace fixture

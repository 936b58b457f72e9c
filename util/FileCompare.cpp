#include "FileCompare.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace util {

namespace {

struct FreeDeleter {
    void operator()(unsigned char* p) const { std::free(p); }
};

// A descriptor that is closed when it goes out of scope; close() reports.
class Fd {
public:
    Fd() = default;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    void reset(int fd) { m_fd = fd; }
    int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd = -1;
};

// Opens a regular file for reading.  O_NONBLOCK keeps a FIFO put in place of
// the listed file from blocking the open; it is cleared again for the reads.
bool openForCompare(const std::string& path, Fd& fd, std::int64_t& length)
{
    const int d = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (d < 0)
        return false;
    fd.reset(d);
    struct stat st {};
    if (::fstat(d, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int flags = ::fcntl(d, F_GETFL);
    if (flags < 0 || ::fcntl(d, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return false;
    length = st.st_size;
    return true;
}

// Reads until size bytes are in or the file ends; bytes read or -errno.
std::int64_t readFull(int fd, unsigned char* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -errno;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

int ioFailure(CompareError* error, int err, const std::string& path)
{
    if (error) {
        error->errnoValue = err;
        error->path = path;
    }
    return CompareIoFailure;
}

} // namespace

int CompareFiles(const std::string& path1, const std::string& path2, CompareError* error,
                 std::size_t blockSize)
{
    Fd f1, f2;
    std::int64_t l1 = 0, l2 = 0;
    if (!openForCompare(path1, f1, l1))
        return UnableToCompare;
    if (!openForCompare(path2, f2, l2))
        return UnableToCompare;

    int result = FilesIdentical;
    if (l1 != l2) {
        result = FilesDifferentSize;
    } else if (l1 > 0) {
        if (blockSize == 0)
            blockSize = kCompareBlockSize;
        const auto b = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(blockSize), l1));
        // Page-aligned: reads into a buffer at an odd offset within its page
        // (as malloc gives for large blocks) copy about three times slower.
        const std::size_t rounded = (b + 4095) / 4096 * 4096;
        std::unique_ptr<unsigned char, FreeDeleter> buf1(static_cast<unsigned char*>(std::aligned_alloc(4096, rounded)));
        std::unique_ptr<unsigned char, FreeDeleter> buf2(static_cast<unsigned char*>(std::aligned_alloc(4096, rounded)));
        if (!buf1 || !buf2)
            return ioFailure(error, ENOMEM, path1);
        std::int64_t total = 0;
        while (total < l1) {
            const auto want = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(b), l1 - total));
            const std::int64_t n1 = readFull(f1.get(), buf1.get(), want);
            if (n1 < 0)
                return ioFailure(error, static_cast<int>(-n1), path1);
            const std::int64_t n2 = readFull(f2.get(), buf2.get(), want);
            if (n2 < 0)
                return ioFailure(error, static_cast<int>(-n2), path2);
            // A short read means a file was shortened while it was read: its
            // contents are no longer those of the other file.
            if (n1 != static_cast<std::int64_t>(want) || n2 != static_cast<std::int64_t>(want)
                || std::memcmp(buf1.get(), buf2.get(), want) != 0) {
                result = FilesDifferent;
                break;
            }
            total += n2;
        }
    }

    if (int err = f2.close())
        return ioFailure(error, err, path2);
    if (int err = f1.close())
        return ioFailure(error, err, path1);
    return result;
}

const char* CompareVerdict(int result)
{
    switch (result) {
    case FilesIdentical: return "Files are Identical";
    case FilesDifferent: return "Files are Different";
    case FilesDifferentSize: return "Files are Different Size";
    case UnableToCompare: return "Unable to compare";
    default: return "";
    }
}

} // namespace util

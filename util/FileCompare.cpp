#include "FileCompare.h"

#include <platform/FileSystem.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace util {

namespace {

// Reads until size bytes are in or the file ends; bytes read or -errno.
std::int64_t readFull(platform::File& file, unsigned char* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const std::int64_t n = file.read(buffer + done, size - done);
        if (n < 0)
            return n;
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
    platform::File f1, f2;
    platform::FileStatus s1, s2;
    if (platform::File::openRead(path1, f1, &s1) != 0)
        return UnableToCompare;
    if (platform::File::openRead(path2, f2, &s2) != 0)
        return UnableToCompare;
    const std::int64_t l1 = s1.size, l2 = s2.size;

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
        platform::AlignedBuffer buf1(platform::allocateAligned(4096, rounded));
        platform::AlignedBuffer buf2(platform::allocateAligned(4096, rounded));
        if (!buf1 || !buf2)
            return ioFailure(error, ENOMEM, path1);
        std::int64_t total = 0;
        while (total < l1) {
            const auto want = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(b), l1 - total));
            const std::int64_t n1 = readFull(f1, buf1.get(), want);
            if (n1 < 0)
                return ioFailure(error, static_cast<int>(-n1), path1);
            const std::int64_t n2 = readFull(f2, buf2.get(), want);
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

#pragma once
// Byte-for-byte comparison of two files, opened by their native byte paths.

#include <cstddef>
#include <cstdint>
#include <string>

namespace util {

// Results of CompareFiles.  CompareIoFailure is not a verdict: a length, read
// or close failed after both files were open, and the caller reports
// CompareError::errnoValue instead of a row.
enum CompareResult : int {
    CompareIoFailure = 0,
    FilesIdentical = 1,
    FilesDifferent = 2,
    FilesDifferentSize = 3,
    UnableToCompare = 4,
};

struct CompareError {
    int errnoValue = 0;
    std::string path; // the file the failure happened on
};

// Bytes read from each file at a time.  Two buffers this size stay within
// the processor's caches; 8 MiB reads are slower, not faster.
constexpr std::size_t kCompareBlockSize = 128 * 1024;

// Compares the two files.  Both are opened for reading only, so read-only
// files and read-only media compare.  Files of different lengths give
// FilesDifferentSize without being read.  A file that ends before its length
// was read (shortened meanwhile) gives FilesDifferent.  Neither file stays
// open whatever the outcome.  A file that is missing, unreadable or not a
// regular file (a FIFO would block) gives UnableToCompare.
int CompareFiles(const std::string& path1, const std::string& path2, CompareError* error = nullptr,
                 std::size_t blockSize = kCompareBlockSize);

// The verdict text shown for a result code 1 to 4; empty for other codes.
const char* CompareVerdict(int result);

} // namespace util

// Compares two files with CompareFiles and prints the verdict.
//   zelvaran-cmpfiles FILE1 FILE2 [BLOCK_BYTES]
#include <util/FileCompare.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE1 FILE2 [BLOCK_BYTES]\n", argv[0]);
        return 2;
    }
    // Parsed as decimal; without the third argument the library's own block size applies.
    const std::size_t block = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : util::kCompareBlockSize;
    util::CompareError error;
    const int result = util::CompareFiles(argv[1], argv[2], &error, block);
    // Handled before the verdict is printed, so an I/O failure leaves standard output empty and
    // names the path and system error on standard error.
    if (result == util::CompareIoFailure) {
        std::fprintf(stderr, "%s: %s\n", error.path.c_str(), std::strerror(error.errnoValue));
        return 2;
    }
    std::printf("%s\n", util::CompareVerdict(result));
    // Exit status as with cmp: 0 for identical, 2 for trouble, 1 for every other verdict.
    // UnableToCompare still prints its verdict above, yet shares 2 with usage and I/O errors.
    return result == util::FilesIdentical ? 0 : result == util::UnableToCompare ? 2 : 1;
}

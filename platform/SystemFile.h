#pragma once
// What each system's part gives the open file's portable part
// (OpenFile.cpp): closing a descriptor, and the reads at an offset that
// File::readAt and ReadQueue make; and what the portable part gives the
// systems' parts: the hook's file events and generated names.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::native {

void closeDescriptor(int fd);
// Reads up to size bytes at offset, short only at the end of the file; a
// file read past the cache (direct) is read in one call, since one that
// went on from a short read would start at an unaligned offset.  Bytes read
// or -errno.
std::int64_t readAtDescriptor(int fd, bool direct, void* buffer, std::size_t size, std::int64_t offset);

// The file-call hook told of a read (offset -1: at the file's position), a
// write and a copy into path from another file, as every system's File
// makes them; the error to fail the call with, or 0.
int readHook(std::string_view path, std::size_t size, std::int64_t offset);
int writeHook(std::string_view path, const void* data, std::size_t size, std::int64_t offset);
int copyRangeHook(std::string_view path, std::string_view from, std::size_t size);

// Letters for generated names: both cases, or one case for a system where
// names that differ only in case are one name.
inline constexpr std::string_view kNameLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
inline constexpr std::string_view kOneCaseNameLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
// prefix, six letters drawn from letters, then suffix.  Each thread draws
// from its own generator, seeded with the time and processId.
std::string randomName(std::string_view prefix, std::string_view suffix, std::string_view letters,
                       std::uint64_t processId);

} // namespace platform::native

#pragma once
// The POSIX files' shared step from a stat result to a FileStatus.

#include "FileSystem.h"

#include <sys/stat.h>

namespace platform {

// Fills status from a stat result.
void fillStatus(const struct stat& st, FileStatus& status);

} // namespace platform

/*
 * Finds the bytes open to an unprivileged process at a path, climbing to the nearest ancestor that
 * statvfs accepts.
 */
#include "FreeSpace.h"

#include <sys/statvfs.h>

namespace platform {

std::int64_t freeSpace(std::string_view field)
{
    if (field.empty())
        return -1;
    std::string dir = fieldDirectory(field);
    if (dir.empty())
        dir.assign(1, '.');
    for (;;) {
        struct statvfs vfs;
        if (::statvfs(dir.c_str(), &vfs) == 0)
            return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
        // Climb to the parent: strip trailing slashes, then the last component.
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        const std::size_t slash = dir.rfind('/');
        // Neither / nor . has a parent to climb to, so failure there is final. For a/b the tries
        // are a/b, a, then the current folder.
        if (dir == "/" || dir == ".")
            return -1;
        if (slash == std::string::npos)
            dir.assign(1, '.');
        else
            dir.resize(slash == 0 ? 1 : slash);
    }
}

} // namespace platform

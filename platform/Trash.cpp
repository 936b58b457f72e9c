// The part of the trash that is the same on every system.

#include "Trash.h"

#include "FileSystem.h"

namespace platform {

int trashFile(const std::string& path)
{
    Folder folder;
    if (int err = Folder::open(directoryPart(path), folder))
        return err;
    return trashAt(folder, namePart(path));
}

} // namespace platform

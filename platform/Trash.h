#pragma once
// The desktop trash (the freedesktop.org trash layout) through GIO, the
// desktop's own implementation: files on the home file system go to the
// user's trash, files on other mounts to that mount's .Trash-UID folder.

#include <string>

namespace platform {

// Moves the file at the absolute byte path into the trash; 0 on success,
// otherwise an errno value (EIO when GIO gives no better one).
int trashFile(const std::string& absolutePath);

} // namespace platform

#pragma once
// The names of the files that the file commands write beside their targets
// before putting them in place: a fixed hidden prefix, six generated
// characters and a suffix.  A scan never lists them; a command writing into a
// folder removes the ones left there by a copy that was killed.

#include "FileSystem.h"
#include "HeldFolder.h"

#include <string>
#include <string_view>

namespace platform {

// True for a name (no folder part) of one of our temporary files.
bool isTemporaryName(std::string_view name);

// Creates a new temporary copy file in the folder (which ends in "/" or is
// empty for the working folder), locked for as long as out stays open.
int createTemporaryCopy(const std::string& folder, File& out);
// The same in a held folder; name gets the new file's name there.
int createTemporaryCopy(const Folder& folder, File& out, std::string& name);

// Removes our temporary files in the folder that no running command holds
// locked; the number removed.
int removeLeftovers(const std::string& folder);
// The same in a held folder.
int removeLeftovers(const Folder& folder);

} // namespace platform

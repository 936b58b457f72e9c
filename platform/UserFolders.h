#pragma once
// The user's home and working folders, and "~" at the start of a typed path.

#include <string>
#include <string_view>

namespace platform {

// The process's working folder, or "/" when it cannot be had.
std::string workingFolder();
// $HOME, or the working folder when it is unset or empty.
std::string homeFolder();
// "~" and "~/..." name the home folder; any other text is returned as it is
// ("~user" is a plain name here, as in the folder fields).
std::string expandHome(std::string_view text);

} // namespace platform

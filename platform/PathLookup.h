#pragma once
// What the portable missingFolder asks of each system's part: whether a path
// names something.

#include <string>
#include <string_view>

namespace platform {

// The errno of looking the path up, links followed (0: something is there).
int lookUpPath(const std::string& path);
// Nothing is there under the name after path's last "/" (at slash; npos:
// the whole path, in the working folder), in any letter case (as a mask
// without wildcards matches it): no file, folder or link.
bool namesNothing(const std::string& path, std::size_t slash);
// The two texts are equal with ASCII letters compared without regard to case.
bool sameIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace platform

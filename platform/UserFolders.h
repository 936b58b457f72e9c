#pragma once
// The user's home and working folders, and "~" at the start of a typed path.

#include <string>
#include <string_view>

namespace platform {

// The process's working folder, or "/" when it cannot be had.
std::string workingFolder();
// $HOME, or the working folder when it is unset or empty.
std::string homeFolder();
// A path or pattern as the user typed it, in the core's spelling, where
// "/" separates folders: where the system's separator is a backslash, each
// becomes "/"; elsewhere the text is returned as it is.
std::string corePath(std::string_view typed);

// "~" and "~/..." name the home folder; any other text is returned as it is
// ("~user" is a plain name here, as in the folder fields).
std::string expandHome(std::string_view text);

// The folder that a folder field's text, or a folder argument, names and
// that does not exist, spelled as the text gives it ("~" kept); empty when
// there is none.  It is the text's folder part (up to its last "/", that "/"
// dropped) when nothing is there; otherwise the whole text, when its last
// part holds no wildcard, names nothing, and is not otherMask (the other
// field's mask, which a field shares): "~/Bx" is a missing folder, not the
// mask "Bx" in the home folder, while "~/B/report.txt" beside
// "~/A/report.txt" is that one name.  An empty text names none.
std::string missingFolder(std::string_view text, std::string_view otherMask);

} // namespace platform

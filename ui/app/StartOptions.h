#pragma once
// The program's own command-line options that need no window: --help and
// --version are answered before the QApplication (and so any display) exists.

#include <array>
#include <cstdio>
#include <optional>
#include <string>

namespace ui {

// Prints the help or the version to out when argv asks for either (before a
// "--") and returns the exit status; returns nothing otherwise, leaving argv
// to Qt and the window.
std::optional<int> answerInfoOptions(int argc, char** argv, std::FILE* out);

// zelvaran [FOLDER1 [FOLDER2]], read once Qt has taken its own options out
// of argv: the patterns for the two fields (empty where none is given), or
// the error that ends the program.
struct StartFolders {
    std::array<std::string, 2> patterns;
    std::string error;
};
StartFolders startFolders(int argc, char** argv, const std::string& workingFolder);

// A start argument as a field's pattern: a folder gets "/*.*", anything
// else (a pattern) stays as given; "~" and "~/..." name the home folder, and
// a relative one is taken against the working folder.  A folder that does
// not exist (an argument without a wildcard that names nothing, or one whose
// folder part is missing) is kept exactly as given.
std::string startPattern(const std::string& arg, const std::string& workingFolder);

} // namespace ui

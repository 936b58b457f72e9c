#pragma once
// The program's own command-line options that need no window: --help and
// --version are answered before the QApplication (and so any display) exists.

#include <cstdio>
#include <optional>

namespace ui {

// Prints the help or the version to out when argv asks for either (before a
// "--") and returns the exit status; returns nothing otherwise, leaving argv
// to Qt and the window.
std::optional<int> answerInfoOptions(int argc, char** argv, std::FILE* out);

} // namespace ui

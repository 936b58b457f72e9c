#pragma once
// The command-line compare: one comparison pass over two patterns, printed for
// a person or as JSON.

#include <cstdio>

namespace cli {

enum ExitStatus : int { NoDifferences = 0, Differences = 1, Trouble = 2 };

int runCompare(int argc, char** argv, std::FILE* out, std::FILE* err);

} // namespace cli

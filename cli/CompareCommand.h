#pragma once
// The command-line compare: one comparison pass over two patterns, printed for
// a person or as JSON.

#include <cstdio>

namespace cli {

enum ExitStatus : int { NoDifferences = 0, Differences = 1, Trouble = 2 };

// With leaveListings the listings are not freed when the report is out: a
// process about to end leaves them to the system, which takes a million
// files' pages back far quicker than freeing them one by one.  They stay
// reachable, so a leak checker does not count them.
int runCompare(int argc, char** argv, std::FILE* out, std::FILE* err, bool leaveListings = false);

} // namespace cli

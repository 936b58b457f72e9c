#pragma once
// The command-line compare: one comparison pass over two patterns, printed for
// a person or as JSON, and the update, mirror and two-way runs over it.

#include "SyncRun.h"

#include <cstdio>

namespace cli {

enum ExitStatus : int { NoDifferences = 0, Differences = 1, Trouble = 2 };

// What runCompare does with its listings when it returns.  A process about
// to end leaves them to the system, which takes a million files' pages back
// far quicker than freeing them one by one; they stay reachable from a
// static pointer, so a leak checker does not count them.
enum class Listings { Freed, LeftToExit };

// The program: a comparison, or a run over it; hooks are for tests.
int runCompare(int argc, char** argv, std::FILE* out, std::FILE* err, const RunHooks& hooks = {},
               Listings atReturn = Listings::Freed);

} // namespace cli

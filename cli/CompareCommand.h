#pragma once
// The command-line compare: one comparison pass over two patterns, printed for
// a person or as JSON, and the update, mirror and two-way runs over it.

#include "SyncRun.h"

#include <cstdio>

namespace cli {

enum ExitStatus : int { NoDifferences = 0, Differences = 1, Trouble = 2 };

// The program: a comparison, or a run over it; hooks are for tests.
int runCompare(int argc, char** argv, std::FILE* out, std::FILE* err, const RunHooks& hooks = {});

} // namespace cli

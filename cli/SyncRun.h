#pragma once
// Carries out the plan of an update, mirror or two-way run through the file
// commands the window's menus run, one command per step of the plan, with
// the whole of each step's entries selected: the command line's side of
// the commands' host.

#include "Arguments.h"
#include "RunPlan.h"
#include "SinceLastMatch.h"

#include <cstdio>
#include <functional>
#include <string>

namespace cli {

// What a run asks beyond its arguments.  memory gives a two-way run the
// verdicts since the folders last matched (none when empty); the calls are
// for tests: after the plan is made, and before each file a command takes up
// (its name, and how many files were taken up before it).
struct RunHooks {
    MatchMemory memory;
    std::function<void()> afterPlan;
    std::function<void(const std::string& name, std::size_t before)> beforeFile;
};

struct RunResult {
    int stopSignal = 0;   // the signal that stopped the run, or 0
    bool trouble = false; // a failure not tied to one file (a halted copy, a wipe failure)
};

// Runs the plan's steps in order over cmp (the comparison the plan was
// made from, which stays as it is: every file is re-checked against it),
// filling each entry's outcome.  Each file's line goes to out as the run
// reaches it, errors to err; a progress line goes to err when it is a
// terminal.  A failure of the utility routines ends the program: haltReport
// is first given the outcomes so far, read from the folders where needed.
RunResult executePlan(RunPlan& plan, const engine::Comparison& cmp, const Arguments& args, std::FILE* out,
                      std::FILE* err, const RunHooks& hooks,
                      const std::function<void(const RunResult&)>& haltReport = {});

// A plan entry's line: "copy 1 to 2: NAME", "remove from 2 (trash): NAME",
// "left alone (conflict): NAME".
std::string planLine(const PlanEntry& e, int removeMode);

} // namespace cli

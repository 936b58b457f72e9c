#pragma once
// The plan of an update, mirror or two-way run: what the run does with each
// entry of the comparison's lists, grouped into the file commands (a list, a
// direction, copy or remove) that carry it out, and what became of each.

#include "Arguments.h"
#include "SinceLastMatch.h"

#include <engine/Categories.h>
#include <engine/Comparison.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

enum class Action { Copy, Replace, Remove, LeftAlone };
enum class Outcome { Planned, Done, LeftAlone, Failed, NotDone };

// Why an entry was left alone, by the plan or by the command.
enum class Reason {
    None,
    Conflict,       // two-way: both files changed since the folders last matched
    ContentsDiffer, // identical by time, but not byte for byte
    Changed,        // changed since the comparison (the re-check before the act)
    SameFile,       // one file under both names
    VerifyFailed,   // the copy read back did not match its source
};

struct PlanEntry {
    engine::Category list = engine::Category::OnlyIn1;
    std::size_t item = 0; // index in the list
    std::string name;     // the name the list shows
    Action action = Action::LeftAlone;
    engine::Side from = engine::Side::One; // copies: the source; removals: the folder removed from
    std::int64_t bytes = 0;                // what a copy writes, or what a removal frees
    Reason reason = Reason::None;
    Outcome outcome = Outcome::Planned;
    bool otherLinks = false; // removed by taking the name only (other links hold the data)
    std::string error;       // the message of a failure
};

// One file command over part of one list.
struct PlanStep {
    engine::Category list;
    bool remove;                      // removal rather than copy
    bool reversed;                    // the reverse state the copy runs with
    std::vector<std::size_t> entries; // indices into RunPlan::entries, in list order
};

struct RunPlan {
    std::vector<PlanEntry> entries;
    std::vector<PlanStep> steps;
};

// The plan for the run args ask for over the comparison; history gives the
// two-way run what the memory of matched pairs knows.
RunPlan makePlan(const engine::Comparison& cmp, const Arguments& args, const MatchHistory& history);

// "copy", "replace", "remove", "left alone".
const char* actionWord(Action a);
// "copy", "replace", "remove", "left_alone" for the JSON.
const char* actionKey(Action a);
const char* outcomeKey(Outcome o);
// The plan's or the command's words for a reason ("conflict", ...), and the
// heading the window's box gives names left alone for it.
const char* reasonText(Reason r);
const char* reasonKey(Reason r);

} // namespace cli

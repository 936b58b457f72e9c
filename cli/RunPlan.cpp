/*
 * Turns a comparison into an ordered set of file commands for an update, mirror or two-way run,
 * and gives the words for actions, outcomes and reasons. Rules picked by the kind of run pair a
 * category list with an action and a side; makePlan walks them in order, making an entry for each
 * item and a step that holds the indices of the entries to act on. In a two-way run the match
 * history can turn a copy into a removal or leave an item alone. Entries left alone are in the
 * plan but belong to no step.
 */
#include "RunPlan.h"

#include <array>

namespace cli {

using engine::Category;
using engine::Side;

namespace {

Category onlyIn(Side s)
{
    return s == Side::One ? Category::OnlyIn1 : Category::OnlyIn2;
}

Category newerIn(Side s)
{
    return s == Side::One ? Category::NewerIn1 : Category::NewerIn2;
}

// What a run does with one list: the action and its source folder, or
// nothing (the list is not part of the run).
struct ListRule {
    Category list;
    Action action;
    Side from;
};

// The order of the rules is the order their steps run in. An update from side 2 copies OnlyIn2 and
// replaces from NewerIn2; files only in side 1, or newer there, get no rule and so no entry.
std::vector<ListRule> rulesFor(const Arguments& args)
{
    const Side s = args.from, t = engine::otherSide(args.from);
    switch (args.run) {
    case Arguments::Run::Update: return {{onlyIn(s), Action::Copy, s}, {newerIn(s), Action::Replace, s}};
    case Arguments::Run::Mirror:
        // Removals last: a run stopped half-way has removed the least.
        return {{onlyIn(s), Action::Copy, s},
                {newerIn(s), Action::Replace, s},
                {newerIn(t), Action::Replace, s},
                {onlyIn(t), Action::Remove, t}};
    case Arguments::Run::TwoWay:
        return {{Category::OnlyIn1, Action::Copy, Side::One},
                {Category::OnlyIn2, Action::Copy, Side::Two},
                {Category::NewerIn1, Action::Replace, Side::One},
                {Category::NewerIn2, Action::Replace, Side::Two}};
    case Arguments::Run::None: break;
    }
    return {};
}

// The side a copy of the list's entries comes from, with the reverse state off.
Side plainSource(Category c)
{
    return c == Category::OnlyIn2 || c == Category::NewerIn2 ? Side::Two : Side::One;
}

} // namespace

RunPlan makePlan(const engine::Comparison& cmp, const Arguments& args, const MatchHistory& history)
{
    RunPlan plan;
    const bool twoWay = args.run == Arguments::Run::TwoWay;
    // Two-way removals of files deleted on the other side wait for every copy.
    std::vector<std::size_t> lateRemovals[2];
    for (const ListRule& rule : rulesFor(args)) {
        const int k = engine::categoryIndex(rule.list);
        const std::size_t n = cmp.panes.lists[k].items.size();
        // The step is reversed when it copies against the list's plain direction: a mirror from
        // side 1 replaces the NewerIn2 files from side 1, though that list plainly copies from
        // side 2.
        PlanStep step{rule.list, rule.action == Action::Remove, plainSource(rule.list) != rule.from, {}};
        for (std::size_t i = 0; i < n; ++i) {
            PlanEntry e;
            e.list = rule.list;
            e.item = i;
            e.name = cmp.itemEntry(rule.list, i).Name;
            e.action = rule.action;
            e.from = rule.from;
            // The history counts in a two-way run alone; an update or mirror follows the side
            // asked for, so its verdict is Unknown whatever the history holds.
            const SinceLastMatch verdict = twoWay ? verdictOf(history, rule.list, i) : SinceLastMatch::Unknown;
            const Side holder = plainSource(rule.list);
            if (verdict == SinceLastMatch::Conflict) {
                e.action = Action::LeftAlone;
                e.reason = Reason::Conflict;
            } else if (verdict == SinceLastMatch::DeletedInOther && rule.action == Action::Copy) {
                e.action = Action::Remove;
                e.from = holder;
            }
            // A copy writes the source's bytes; a removal frees the file's own.
            const engine::FileEntry& named = cmp.itemEntry(rule.list, i);
            // The list's entry has the size of the file on the list's name side. When the bytes
            // come from the other side, as they can in a reversed replace, the size is read from
            // the partner in that side's listing.
            const bool own = e.from == engine::categoryInfo(rule.list).nameSide || named.partner < 0;
            e.bytes = own ? named.Size : cmp.listing(e.from)[static_cast<std::size_t>(named.partner)].Size;
            // The index is taken before the push, and the tests below read the entry through it,
            // since e has been moved from by then.
            const std::size_t at = plan.entries.size();
            plan.entries.push_back(std::move(e));
            if (plan.entries[at].action == Action::LeftAlone)
                continue;
            // The current step is a copy and cannot carry a removal, so an entry turned from copy
            // to remove waits for its holder's own removal step after the loop.
            if (plan.entries[at].action == Action::Remove && rule.action == Action::Copy)
                lateRemovals[engine::sideIndex(holder)].push_back(at);
            else
                step.entries.push_back(at);
        }
        // A list with nothing to act on gives no step, so no command is started with an empty
        // selection.
        if (!step.entries.empty())
            plan.steps.push_back(std::move(step));
    }
    for (Side s : {Side::One, Side::Two})
        if (!lateRemovals[engine::sideIndex(s)].empty())
            plan.steps.push_back({onlyIn(s), true, false, std::move(lateRemovals[engine::sideIndex(s)])});
    // Pairs the time calls identical whose bytes differ: no run may pick a
    // winner for them.
    if (args.compareContents) {
        // No rule names the Identical list, so these pairs enter the plan here, as entries that no
        // step refers to.
        const Category c = Category::Identical;
        const std::size_t n = cmp.panes.lists[engine::categoryIndex(c)].items.size();
        for (std::size_t i = 0; i < n; ++i) {
            const engine::FileEntry& e = cmp.itemEntry(c, i);
            if (!e.contentDiffers)
                continue;
            PlanEntry alone;
            alone.list = c;
            alone.item = i;
            alone.name = e.Name;
            alone.action = Action::LeftAlone;
            alone.bytes = e.Size;
            alone.reason = Reason::ContentsDiffer;
            plan.entries.push_back(std::move(alone));
        }
    }
    return plan;
}

const char* actionWord(Action a)
{
    switch (a) {
    case Action::Copy: return "copy";
    case Action::Replace: return "replace";
    case Action::Remove: return "remove";
    case Action::LeftAlone: return "left alone";
    }
    // Reached only by a value outside the enumeration, as the cases above cover each enumerator.
    return "";
}

const char* actionKey(Action a)
{
    return a == Action::LeftAlone ? "left_alone" : actionWord(a);
}

const char* outcomeKey(Outcome o)
{
    switch (o) {
    case Outcome::Planned: return "planned";
    case Outcome::Done: return "done";
    case Outcome::LeftAlone: return "left_alone";
    case Outcome::Failed: return "failed";
    case Outcome::NotDone: return "not_done";
    }
    return "";
}

const char* reasonText(Reason r)
{
    switch (r) {
    case Reason::None: return "";
    case Reason::Conflict: return "Changed in both folders since they last matched, left alone:";
    case Reason::ContentsDiffer: return "Same date and time, different contents, left alone:";
    case Reason::Changed: return "Changed since the comparison, left alone:";
    case Reason::SameFile: return "Same file in both folders, left alone:";
    case Reason::VerifyFailed: return "Copy verification failed: ";
    }
    return "";
}

const char* reasonKey(Reason r)
{
    switch (r) {
    case Reason::None: return "";
    case Reason::Conflict: return "conflict";
    case Reason::ContentsDiffer: return "content_differs";
    case Reason::Changed: return "changed";
    case Reason::SameFile: return "same_file";
    case Reason::VerifyFailed: return "verify_failed";
    }
    return "";
}

} // namespace cli

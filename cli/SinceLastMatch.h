#pragma once
// What the memory of matched pairs says about the entries of a comparison,
// since the two folders last matched: a file only in one folder whose copy
// in the other was deleted meanwhile, or a pair whose two files both
// changed (a conflict).  A two-way run asks before it plans: a deleted file
// is removed from the folder that still holds it instead of copied back,
// and a conflict is left alone.

#include <engine/Categories.h>
#include <engine/Comparison.h>

#include <array>
#include <functional>
#include <vector>

namespace cli {

enum class SinceLastMatch : char {
    Unknown = 0,    // nothing remembered: a two-way run copies as usual
    DeletedInOther, // only in its folder: the other folder's copy was deleted
    Conflict,       // both files changed, or one changed and the other went
};

// One verdict per item of each category list, in list order; a list may be
// left empty when nothing is known about any of its items.
using MatchHistory = std::array<std::vector<SinceLastMatch>, engine::kCategoryCount>;

// Where a two-way run learns the verdicts.
using MatchMemory = std::function<MatchHistory(const engine::Comparison&)>;

// The verdicts without a memory of matched pairs: nothing is known.
MatchHistory noMatchHistory(const engine::Comparison& comparison);

// The verdicts the memory of matched files left on the comparison's entries
// after its pass: a file whose copy in the other folder was deleted since
// the folders last matched, and the conflicts.
MatchHistory marksHistory(const engine::Comparison& comparison);

// The verdict for an item (Unknown where the history says nothing).
inline SinceLastMatch verdictOf(const MatchHistory& history, engine::Category list, std::size_t item)
{
    const auto& verdicts = history[engine::categoryIndex(list)];
    return item < verdicts.size() ? verdicts[item] : SinceLastMatch::Unknown;
}

} // namespace cli

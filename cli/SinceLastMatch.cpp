/*
 * Translates the marks that the match memory left on file entries into one verdict per list item.
 * Without a memory the history holds empty lists, which verdictOf reads as Unknown.
 */
#include "SinceLastMatch.h"

#include <engine/MatchMemory.h>

namespace cli {

MatchHistory noMatchHistory(const engine::Comparison&)
{
    return {};
}

MatchHistory marksHistory(const engine::Comparison& comparison)
{
    using engine::SinceLastMatch;
    MatchHistory history;
    for (const engine::CategoryInfo& info : engine::kCategories) {
        const engine::Category list = info.category;
        const std::size_t n = comparison.panes.lists[engine::categoryIndex(list)].items.size();
        auto& verdicts = history[engine::categoryIndex(list)];
        verdicts.assign(n, cli::SinceLastMatch::Unknown);
        const engine::Side nameSide = info.nameSide;
        for (std::size_t i = 0; i < n; ++i) {
            const engine::FileEntry& entry = comparison.itemEntry(list, i);
            SinceLastMatch mark = entry.sinceLastMatch;
            // The list shows one file of a pair, so a mark may sit on its partner in the other
            // side's listing instead.
            if (mark == SinceLastMatch::None && entry.partner >= 0)
                mark = comparison.listing(engine::otherSide(nameSide))[static_cast<std::size_t>(entry.partner)]
                           .sinceLastMatch;
            // A conflict counts in every list, a deletion only where the file is left in one
            // folder: DeletedIn2 matters for an OnlyIn1 item but not for a NewerIn1 item.
            if (engine::isConflict(mark))
                verdicts[i] = cli::SinceLastMatch::Conflict;
            else if ((mark == SinceLastMatch::DeletedIn2 && list == engine::Category::OnlyIn1)
                     || (mark == SinceLastMatch::DeletedIn1 && list == engine::Category::OnlyIn2))
                verdicts[i] = cli::SinceLastMatch::DeletedInOther;
        }
    }
    return history;
}

} // namespace cli

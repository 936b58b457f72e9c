#include "SinceLastMatch.h"

namespace cli {

MatchHistory noMatchHistory(const engine::Comparison&)
{
    return {};
}

} // namespace cli

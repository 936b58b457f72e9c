#pragma once
// The comparison of contents that a pass makes on request: every pair the
// times call identical is also compared byte for byte, several pairs at a
// time, and a pair whose bytes differ is marked.

#include "Comparison.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct ContentCheckResult {
    std::int64_t differing = 0;
    // Pairs that could not be compared (a file missing or unreadable now),
    // by folder 1's name: they are not marked.
    std::vector<std::string> unreadable;
    bool stopped = false;
};

// Compares the files of every identical pair of the last classify, up to
// threads pairs at once (0: one per processor, at most 8), and sets
// FileEntry::contentDiffers on both entries of each pair that differs (a
// pair of different sizes differs without being read).  cancel, when given
// and set, stops it between pairs.
ContentCheckResult compareContents(Comparison& cmp, unsigned threads = 0, const std::atomic<bool>* cancel = nullptr);

} // namespace engine

// Writes the simple case folding table of platform/CaseFold.cpp: ICU's
// u_foldCase with the default (non-Turkic) mappings for every code point,
// as a two-level table of differences.  Run by the build; its output is
// the only thing that reads ICU.
//   zelvaran-makecasefold OUTPUT

#include <unicode/uchar.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kBlockBits = 6;
constexpr int kBlock = 1 << kBlockBits;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelvaran-makecasefold OUTPUT\n");
        return 2;
    }
    // The first code point past the last one that folds to another.
    UChar32 limit = 0;
    for (UChar32 c = 0; c <= 0x10FFFF; ++c)
        if (u_foldCase(c, U_FOLD_CASE_DEFAULT) != c)
            limit = c + 1;
    limit = (limit + kBlock - 1) / kBlock * kBlock;

    std::vector<std::vector<std::int32_t>> blocks{std::vector<std::int32_t>(kBlock, 0)};
    std::map<std::vector<std::int32_t>, std::size_t> known{{blocks[0], 0}};
    std::vector<std::size_t> index;
    std::int32_t widest = 0;
    for (UChar32 start = 0; start < limit; start += kBlock) {
        std::vector<std::int32_t> block(kBlock);
        for (int i = 0; i < kBlock; ++i) {
            const UChar32 c = start + i;
            block[i] = u_foldCase(c, U_FOLD_CASE_DEFAULT) - c;
            widest = std::max(widest, block[i] < 0 ? -block[i] : block[i]);
        }
        auto [it, added] = known.try_emplace(block, blocks.size());
        if (added)
            blocks.push_back(block);
        index.push_back(it->second);
    }
    if (blocks.size() > 256) {
        std::fprintf(stderr, "zelvaran-makecasefold: %zu blocks do not fit a byte index\n", blocks.size());
        return 1;
    }

    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const char* type = widest < 32768 ? "std::int16_t" : "std::int32_t";
    std::fprintf(out, "// Made by zelvaran-makecasefold from ICU %s (Unicode %s); do not edit.\n", U_ICU_VERSION,
                 U_UNICODE_VERSION);
    std::fprintf(out, "constexpr char32_t kFoldLimit = 0x%X;\n", static_cast<unsigned>(limit));
    std::fprintf(out, "constexpr int kFoldBlockBits = %d;\n", kBlockBits);
    std::fprintf(out, "constexpr std::uint8_t kFoldIndex[%zu] = {", index.size());
    for (std::size_t i = 0; i < index.size(); ++i)
        std::fprintf(out, "%s%zu", i == 0 ? "\n    " : i % 24 ? "," : ",\n    ", index[i]);
    std::fprintf(out, "};\n");
    std::fprintf(out, "constexpr %s kFoldDelta[%zu][%d] = {\n", type, blocks.size(), kBlock);
    for (const auto& block : blocks) {
        std::fprintf(out, "    {");
        for (int i = 0; i < kBlock; ++i)
            std::fprintf(out, "%s%d", i ? "," : "", block[i]);
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0 ? 0 : 1;
}

#pragma once
// The five result lists of a comparison pass and what tells them apart.

#include "FileEntry.h"

#include <array>
#include <string_view>

namespace engine {

enum class Category : int { OnlyIn1 = 0, OnlyIn2, NewerIn1, NewerIn2, Identical };
constexpr int kCategoryCount = 5;
constexpr int categoryIndex(Category c) { return static_cast<int>(c); }

struct CategoryInfo {
    Category category;
    Side nameSide;            // listing the names are taken from
    ClassCode code;           // code of the entries taken
    bool sizedFromPartner;    // size and date come from the folder 2 partner
    std::string_view caption;    // text after the count in the count caption
    std::string_view captionOne; // the same after a count of 1
    int selectionSource;         // code recorded when the list becomes active
};

constexpr std::array<CategoryInfo, kCategoryCount> kCategories{{
    {Category::OnlyIn1, Side::One, ClassCode::Only, false, " Files Only in Folder 1", " File Only in Folder 1", 12},
    {Category::OnlyIn2, Side::Two, ClassCode::Only, false, " Files Only in Folder 2", " File Only in Folder 2", 21},
    {Category::NewerIn1, Side::One, ClassCode::Newer, false, " Files Newer in 1", " File Newer in 1", 121},
    {Category::NewerIn2, Side::One, ClassCode::Older, true, " Files Newer in 2", " File Newer in 2", 212},
    {Category::Identical, Side::One, ClassCode::Identical, false, " Files Identical in Both", " File Identical in Both", 31},
}};

constexpr const CategoryInfo& categoryInfo(Category c) { return kCategories[categoryIndex(c)]; }

// One category list: indices into the listing of its name side, in listing
// order.  For files newer in folder 2 each item also has its folder 2 partner
// (the entry its size is taken from), or -1 when none was found.
struct CategoryList {
    std::vector<std::uint32_t> items;
    std::vector<std::int32_t> partners;
};

} // namespace engine

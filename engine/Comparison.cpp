#include "Comparison.h"

#include "NameOrder.h"

#include <platform/FreeSpace.h>
#include <util/StrUtil.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace engine {

void Comparison::addentry(Side side, platform::FindResult&& result)
{
    FolderListing& list = listing(side);
    FileEntry& e = list.entries.emplace_back();
    if (FilenameMode == DosNames) {
        e.Name = result.shortName.empty() ? result.longName : std::move(result.shortName);
        e.hasLongName = true;
        e.LongName = std::move(result.longName);
    } else {
        e.Name = std::move(result.longName);
    }
    e.Size = result.size;
    e.Time = result.dosTime;
    e.key = compnamesKey(e.Name);
}

void Comparison::scan(Side side)
{
    FolderListing& list = listing(side);
    list.clear();
    const std::string& text = pattern[sideIndex(side)];
    if (text.empty())
        return;
    std::vector<platform::FindResult> found = m_source.find(text);
    list.entries.reserve(found.size());
    for (auto& r : found) {
        // A folder or a volume label is never a listed file.
        if (r.attributes & (platform::AttrDirectory | platform::AttrVolumeLabel))
            continue;
        addentry(side, std::move(r));
    }
    // Sorted once, after filling, by the same order the pairing walks in.
    list.sort();
}

void Comparison::readdirs()
{
    std::thread second([this] { scan(Side::Two); });
    scan(Side::One);
    second.join();
}

void Comparison::comppair(std::size_t i, std::size_t j)
{
    FileEntry& a = Folder1ListView[i];
    FileEntry& b = Folder2ListView[j];
    a.partner = static_cast<std::int32_t>(j);
    b.partner = static_cast<std::int32_t>(i);
    // Packed DOS date-times order as unsigned numbers.
    if (a.Time == b.Time) {
        a.Code = b.Code = ClassCode::Identical;
    } else if (a.Time > b.Time) {
        a.Code = ClassCode::Newer;
        b.Code = ClassCode::Older;
    } else {
        a.Code = ClassCode::Older;
        b.Code = ClassCode::Newer;
    }
}

void Comparison::pairTwins(std::size_t i, std::size_t i2, std::size_t j, std::size_t j2)
{
    // Exact names pair first, then the rest in listing order; what is left is
    // only in its folder.
    std::vector<bool> paired2(j2 - j, false);
    std::vector<std::size_t> rest1;
    for (std::size_t a = i; a < i2; ++a) {
        std::size_t b = j;
        while (b < j2 && (paired2[b - j] || Folder2ListView[b].Name != Folder1ListView[a].Name))
            ++b;
        if (b < j2) {
            comppair(a, b);
            paired2[b - j] = true;
        } else {
            rest1.push_back(a);
        }
    }
    std::size_t b = j;
    for (std::size_t a : rest1) {
        while (b < j2 && paired2[b - j])
            ++b;
        if (b < j2) {
            comppair(a, b);
            paired2[b - j] = true;
        } else {
            Folder1ListView[a].Code = ClassCode::Only;
        }
    }
    for (std::size_t k = j; k < j2; ++k)
        if (!paired2[k - j])
            Folder2ListView[k].Code = ClassCode::Only;
}

void Comparison::compdirs()
{
    const std::size_t n1 = Folder1ListView.size(), n2 = Folder2ListView.size();
    std::size_t i = 0, j = 0;
    while (i < n1 && j < n2) {
        const int c = Folder1ListView[i].key.compare(Folder2ListView[j].key);
        if (c == 0) {
            // A Linux folder may hold names that differ in letter case only
            // ("a.txt" and "A.txt"); such twins are paired by pairTwins.
            std::size_t i2 = i + 1, j2 = j + 1;
            while (i2 < n1 && Folder1ListView[i2].key == Folder1ListView[i].key)
                ++i2;
            while (j2 < n2 && Folder2ListView[j2].key == Folder2ListView[j].key)
                ++j2;
            if (i2 - i == 1 && j2 - j == 1)
                comppair(i, j);
            else
                pairTwins(i, i2, j, j2);
            i = i2;
            j = j2;
        } else if (c < 0) {
            Folder1ListView[i++].Code = ClassCode::Only;
        } else {
            Folder2ListView[j++].Code = ClassCode::Only;
        }
    }
    for (; i < n1; ++i)
        Folder1ListView[i].Code = ClassCode::Only;
    for (; j < n2; ++j)
        Folder2ListView[j].Code = ClassCode::Only;
}

void Comparison::fillpanes(bool recycleChecked, bool deleteChecked)
{
    panes = PaneContents{};
    auto add = [this](Category c, std::uint32_t index, std::int64_t size) {
        const int k = categoryIndex(c);
        panes.lists[k].items.push_back(index);
        ++panes.CategoryCount[k];
        panes.CategoryTotal[k] += size;
    };

    std::size_t partnerCursor = 0;
    const std::size_t n1 = Folder1ListView.size(), n2 = Folder2ListView.size();
    for (std::size_t i = 0; i < n1; ++i) {
        const FileEntry& e = Folder1ListView[i];
        const auto index = static_cast<std::uint32_t>(i);
        switch (e.Code) {
        case ClassCode::Only: add(Category::OnlyIn1, index, e.Size); break;
        case ClassCode::Newer: add(Category::NewerIn1, index, e.Size); break;
        case ClassCode::Identical: add(Category::Identical, index, e.Size); break;
        case ClassCode::Older: {
            add(Category::NewerIn2, index, 0);
            // The partner search resumes where the previous one stopped, so
            // the folder 2 listing is stepped through about once per pass.
            std::int32_t partner = -1;
            for (std::size_t j = partnerCursor; j < n2; ++j) {
                if (Folder2ListView[j].key == e.key) {
                    // Among case twins the partner is the one the pairing
                    // chose; the cursor stays at the first twin.
                    const std::size_t found = e.partner >= 0 ? static_cast<std::size_t>(e.partner) : j;
                    partner = static_cast<std::int32_t>(found);
                    partnerCursor = j;
                    panes.CategoryTotal[categoryIndex(Category::NewerIn2)] += Folder2ListView[found].Size;
                    break;
                }
            }
            panes.lists[categoryIndex(Category::NewerIn2)].partners.push_back(partner);
            break;
        }
        case ClassCode::None: break;
        }
    }
    for (std::size_t j = 0; j < n2; ++j)
        if (Folder2ListView[j].Code == ClassCode::Only)
            add(Category::OnlyIn2, static_cast<std::uint32_t>(j), Folder2ListView[j].Size);

    for (const CategoryInfo& info : kCategories) {
        const int k = categoryIndex(info.category);
        panes.countCaption[k] = util::cat({" ", std::to_string(panes.CategoryCount[k]), info.caption});
    }
    const Category onlyIn[2] = {Category::OnlyIn1, Category::OnlyIn2};
    for (int s = 0; s < 2; ++s)
        panes.bytesCaption[s] = util::cat({" ", util::addcommas(panes.CategoryTotal[categoryIndex(onlyIn[s])]), " Bytes"});

    DeleteMode = recycleChecked ? Recycle : deleteChecked ? Delete : Wipe;

    for (int s = 0; s < 2; ++s) {
        panes.freeSpaceBytes[s] = platform::freeSpace(pattern[s]);
        panes.freeSpaceText[s] = formatFreeSpace(panes.freeSpaceBytes[s]);
    }
}

void Comparison::runPass(bool recycleChecked, bool deleteChecked)
{
    readdirs();
    compdirs();
    fillpanes(recycleChecked, deleteChecked);
}

const FileEntry& Comparison::itemEntry(Category c, std::size_t item) const
{
    return listing(categoryInfo(c).nameSide)[panes.lists[categoryIndex(c)].items[item]];
}

const FileEntry& Comparison::sizedEntry(Category c, std::size_t item) const
{
    if (categoryInfo(c).sizedFromPartner) {
        const std::int32_t partner = panes.lists[categoryIndex(c)].partners[item];
        if (partner >= 0)
            return Folder2ListView[static_cast<std::size_t>(partner)];
    }
    return itemEntry(c, item);
}

std::string formatFreeSpace(std::int64_t bytes)
{
    return formatFreeSpace(bytes, util::DecimalChar);
}

std::string formatFreeSpace(std::int64_t bytes, char decimal)
{
    constexpr double kStep = 1024.1024;
    double v = static_cast<double>(bytes);
    const char* unit = "B";
    if (v >= kStep) {
        v /= kStep;
        unit = "KB";
        if (v >= kStep) {
            v /= kStep;
            unit = "MB";
            if (v >= kStep) {
                v /= kStep;
                unit = "GB";
            }
        }
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4G", v);
    std::string text(buf);
    std::replace(text.begin(), text.end(), '.', decimal);
    return text + unit;
}

} // namespace engine

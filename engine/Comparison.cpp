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

void Comparison::compdirs()
{
    const std::size_t n1 = Folder1ListView.size(), n2 = Folder2ListView.size();
    std::size_t i = 0, j = 0;
    while (i < n1 && j < n2) {
        const int c = Folder1ListView[i].key.compare(Folder2ListView[j].key);
        if (c == 0) {
            comppair(i, j);
            ++i;
            ++j;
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
                    partner = static_cast<std::int32_t>(j);
                    partnerCursor = j;
                    panes.CategoryTotal[categoryIndex(Category::NewerIn2)] += Folder2ListView[j].Size;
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
    std::replace(text.begin(), text.end(), '.', util::DecimalChar);
    return text + unit;
}

} // namespace engine

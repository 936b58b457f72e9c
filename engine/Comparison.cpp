#include "Comparison.h"

#include "NameOrder.h"

#include <platform/DosTime.h>
#include <platform/FreeSpace.h>
#include <util/Parallel.h>
#include <util/StrUtil.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <unordered_map>

namespace engine {

void Comparison::addEntry(Side side, platform::FindResult&& result, std::string_view folder)
{
    FolderListing& list = listing(side);
    FileEntry& e = FilenameMode == DosNames
                       ? list.add(folder, result.shortName.empty() ? result.longName : result.shortName,
                                  result.longName)
                       : list.add(folder, result.longName);
    e.Size = result.size;
    e.Time = result.dosTime;
    e.id = result.id;
}

void Comparison::scan(Side side)
{
    FolderListing& list = listing(side);
    list.clear();
    platform::ScanReport& report = scanReport[sideIndex(side)];
    report = platform::ScanReport{};
    folderId[sideIndex(side)] = platform::FileIdentity{};
    const std::string& text = pattern[sideIndex(side)];
    if (text.empty() || !missingFolder[sideIndex(side)].empty())
        return;
    // The folder of each entry, for the sort: batches of one folder may
    // come in several parts, between those of others.
    std::vector<std::string> folders;
    std::vector<std::uint32_t> folderOf;
    std::unordered_map<std::string, std::uint32_t> folderIndex;
    // The other folder, where it lies inside this one, is the other side's
    // to list: left out here, so that a copy never puts a folder into itself.
    platform::ScanOptions options = scanOptions;
    if (options.subfolders && m_otherFolder[sideIndex(side)].known())
        options.leaveOut.push_back(m_otherFolder[sideIndex(side)]);
    m_source.scan(text, options, report,
                  [&](std::string_view folder, std::vector<platform::FindResult>& batch) {
                      std::uint32_t f = folders.empty() || folders.back() != folder
                                            ? folderIndex.try_emplace(std::string(folder), folders.size()).first->second
                                            : static_cast<std::uint32_t>(folders.size() - 1);
                      if (f == folders.size())
                          folders.emplace_back(folder);
                      // Kept only once a second folder has files: one folder
                      // needs no index a file.
                      if (f != 0 && folderOf.size() < list.size())
                          folderOf.resize(list.size(), 0);
                      for (auto& r : batch) {
                          // A folder or a volume label is never a listed file.
                          if (r.attributes & (platform::AttrDirectory | platform::AttrVolumeLabel))
                              continue;
                          addEntry(side, std::move(r), folder);
                          if (!folderOf.empty() || f != 0)
                              folderOf.push_back(f);
                      }
                  });
    folderId[sideIndex(side)] = report.folder;
    folderIndex.clear();
    // Sorted once, after filling, by the same order the pairing walks in.
    if (!report.cancelled)
        list.sort(folderOf, folders);
}

void Comparison::scanFolders()
{
    // A field shares its mask with the other one: a name that is the other
    // field's mask is a mask, not a missing folder.
    for (int s = 0; s < 2; ++s) {
        const std::string& other = pattern[std::size_t(1 - s)];
        missingFolder[std::size_t(s)] = m_source.missingFolder(
            pattern[std::size_t(s)], other.empty() ? std::string() : platform::splitPattern(other).mask);
    }
    // Each folder's identity before either is read: each scan leaves out
    // the other folder (found by identity, whatever path leads to it).
    m_otherFolder = {};
    if (scanOptions.subfolders) {
        for (int s = 0; s < 2; ++s)
            if (!pattern[static_cast<std::size_t>(1 - s)].empty())
                m_otherFolder[static_cast<std::size_t>(s)] =
                    m_source.folderOf(pattern[static_cast<std::size_t>(1 - s)]);
        // One folder on both sides is not one inside the other.
        if (m_otherFolder[0].known() && m_otherFolder[0].device == m_otherFolder[1].device &&
            m_otherFolder[0].inode == m_otherFolder[1].inode)
            m_otherFolder = {};
    }
    std::thread second([this] { scan(Side::Two); });
    scan(Side::One);
    second.join();
    // A stopped scan leaves nothing half-read behind.
    stopped = scanReport[0].cancelled || scanReport[1].cancelled;
    if (stopped) {
        folder1Listing = {};
        folder2Listing = {};
    }
}

namespace {

constexpr std::int64_t kNanos = 1000000000;
constexpr std::uint64_t kSameTimeNanos = 2 * kNanos; // the step of a FAT time
constexpr std::uint64_t kHourNanos = 3600 * kNanos;

// Seconds of a packed date-time counted from 1980-01-01, for entries that
// carry no exact instant.
std::int64_t packedSeconds(std::uint32_t packed)
{
    const platform::DosDateTime dt = platform::unpackDosDateTime(packed);
    // Days from the civil date (proleptic Gregorian, March-based year).
    const int y = dt.year - (dt.month <= 2);
    const int era = y / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (dt.month + (dt.month > 2 ? -3 : 9)) + 2) / 5 + dt.day - 1;
    const std::int64_t days = std::int64_t(era) * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return days * 86400 + dt.hour * 3600 + dt.minute * 60 + dt.second;
}

// How far apart two modification times are: the gap, and whether a is the later.
struct TimeGap {
    std::uint64_t nanos;
    bool aLater;
};

TimeGap timeGap(const FileEntry& a, const FileEntry& b)
{
    if (!a.id.known() || !b.id.known()) {
        const std::int64_t d = packedSeconds(a.Time) - packedSeconds(b.Time);
        return {static_cast<std::uint64_t>((d < 0 ? -d : d) * kNanos), d > 0};
    }
    const platform::FileIdentity &x = a.id, &y = b.id;
    const bool aLater = x.mtimeSec != y.mtimeSec ? x.mtimeSec > y.mtimeSec : x.mtimeNsec > y.mtimeNsec;
    const platform::FileIdentity &hi = aLater ? x : y, &lo = aLater ? y : x;
    // Unsigned arithmetic: any two 64-bit second counts have a gap that fits.
    const std::uint64_t secs = static_cast<std::uint64_t>(hi.mtimeSec) - static_cast<std::uint64_t>(lo.mtimeSec);
    if (secs > 4000)
        return {UINT64_MAX, aLater};
    const std::int64_t nanos = static_cast<std::int64_t>(secs) * kNanos + std::int64_t(hi.mtimeNsec) - lo.mtimeNsec;
    return {static_cast<std::uint64_t>(nanos), aLater};
}

void setOnly(FileEntry& e)
{
    e.Code = ClassCode::Only;
    e.partner = -1;
    e.sizeDiffers = false;
    e.sinceLastMatch = SinceLastMatch::None;
}

// End of the run of names equal but for letter case that starts at i.
std::size_t runEnd(const FolderListing& l, std::size_t i)
{
    std::size_t end = i + 1;
    while (end < l.size() && sameName(l[end].Name, l[i].Name))
        ++end;
    return end;
}

void markTwins(FolderListing& l, std::size_t from, std::size_t to)
{
    for (std::size_t k = from; k < to; ++k)
        l[k].caseTwin = to - from > 1;
}

// The run starting at i has no match in the other listing; returns its end.
std::size_t markOnlyRun(FolderListing& l, std::size_t i)
{
    const std::size_t end = runEnd(l, i);
    for (std::size_t k = i; k < end; ++k)
        setOnly(l[k]);
    markTwins(l, i, end);
    return end;
}

} // namespace

void Comparison::classifyPair(std::size_t i, std::size_t j)
{
    FileEntry& a = folder1Listing[i];
    FileEntry& b = folder2Listing[j];
    a.partner = static_cast<std::int32_t>(j);
    b.partner = static_cast<std::int32_t>(i);
    // Packed date-times alone are the same time only when equal, as they
    // always were; an exact instant may be up to one FAT step away.
    const TimeGap gap = timeGap(a, b);
    bool identical = gap.nanos <= (a.id.known() && b.id.known() ? kSameTimeNanos : 0);
    if (!identical && IgnoreHourShift)
        identical = gap.nanos + kSameTimeNanos >= kHourNanos && gap.nanos <= kHourNanos + kSameTimeNanos;
    if (identical) {
        a.Code = b.Code = ClassCode::Identical;
    } else if (gap.aLater) {
        a.Code = ClassCode::Newer;
        b.Code = ClassCode::Older;
    } else {
        a.Code = ClassCode::Older;
        b.Code = ClassCode::Newer;
    }
    a.sizeDiffers = b.sizeDiffers = identical && a.Size != b.Size;
    a.sinceLastMatch = b.sinceLastMatch = SinceLastMatch::None; // judged later, against the memory
}

void Comparison::pairTwins(std::size_t i, std::size_t i2, std::size_t j, std::size_t j2)
{
    // Exact names pair first, then (unless names must match exactly) the rest
    // in listing order; what is left is only in its folder.
    std::vector<bool> paired2(j2 - j, false);
    std::vector<std::size_t> rest1;
    for (std::size_t a = i; a < i2; ++a) {
        std::size_t b = j;
        while (b < j2 && (paired2[b - j] || folder2Listing[b].Name != folder1Listing[a].Name))
            ++b;
        if (b < j2) {
            classifyPair(a, b);
            paired2[b - j] = true;
        } else {
            rest1.push_back(a);
        }
    }
    std::size_t b = j;
    if (CaseSensitive) {
        for (std::size_t a : rest1)
            setOnly(folder1Listing[a]);
        rest1.clear();
    }
    for (std::size_t a : rest1) {
        while (b < j2 && paired2[b - j])
            ++b;
        if (b < j2) {
            classifyPair(a, b);
            paired2[b - j] = true;
        } else {
            setOnly(folder1Listing[a]);
        }
    }
    for (std::size_t k = j; k < j2; ++k)
        if (!paired2[k - j])
            setOnly(folder2Listing[k]);
}

namespace {

// Listings shorter than this are classified and listed on one thread.
constexpr std::size_t kMinPart = 16384;

// Where the parts of a walk over both listings start: the two listings cut
// at the same names, each cut before the first name not less than a name
// of the longer listing, so no run of names equal but for letter case is
// cut and each part pairs as the whole walk would.  cuts[p] is the start
// of part p in listing 1 and listing 2; the last is both ends.
std::vector<std::pair<std::size_t, std::size_t>> walkCuts(const FolderListing& l1, const FolderListing& l2,
                                                          std::size_t parts)
{
    const FolderListing& longer = l1.size() >= l2.size() ? l1 : l2;
    auto firstNotLess = [](const FolderListing& l, std::string_view name) {
        return static_cast<std::size_t>(
            std::lower_bound(l.entries.begin(), l.entries.end(), name,
                             [](const FileEntry& e, std::string_view n) { return compnames(e.Name, n) < 0; })
            - l.entries.begin());
    };
    std::vector<std::pair<std::size_t, std::size_t>> cuts{{0, 0}};
    for (std::size_t p = 1; p < parts; ++p) {
        const std::string_view name = longer[util::partRange(longer.size(), parts, p).first].Name;
        cuts.emplace_back(firstNotLess(l1, name), firstNotLess(l2, name));
    }
    cuts.emplace_back(l1.size(), l2.size());
    return cuts;
}

} // namespace

void Comparison::classify()
{
    const std::size_t parts =
        util::partsFor(std::max(folder1Listing.size(), folder2Listing.size()), kMinPart);
    if (parts <= 1) {
        classifyRange(0, folder1Listing.size(), 0, folder2Listing.size());
        return;
    }
    const auto cuts = walkCuts(folder1Listing, folder2Listing, parts);
    util::onThreads(parts, [&](std::size_t p) {
        classifyRange(cuts[p].first, cuts[p + 1].first, cuts[p].second, cuts[p + 1].second);
    });
}

void Comparison::classifyRange(std::size_t i, std::size_t n1, std::size_t j, std::size_t n2)
{
    FolderListing &l1 = folder1Listing, &l2 = folder2Listing;
    while (i < n1 && j < n2) {
        const int c = compnames(l1[i].Name, l2[j].Name);
        if (c == 0) {
            // A Linux folder may hold names that differ in letter case only
            // ("a.txt" and "A.txt"); such twins are paired by pairTwins.
            const std::size_t i2 = runEnd(l1, i), j2 = runEnd(l2, j);
            if (i2 - i == 1 && j2 - j == 1 && (!CaseSensitive || l1[i].Name == l2[j].Name)) {
                classifyPair(i, j);
                l1[i].caseTwin = l2[j].caseTwin = false;
            } else {
                markTwins(l1, i, i2);
                markTwins(l2, j, j2);
                pairTwins(i, i2, j, j2);
            }
            i = i2;
            j = j2;
        } else if (c < 0) {
            i = markOnlyRun(l1, i);
        } else {
            j = markOnlyRun(l2, j);
        }
    }
    while (i < n1)
        i = markOnlyRun(l1, i);
    while (j < n2)
        j = markOnlyRun(l2, j);
}

namespace {

// What fillLists gathers from a stretch of the listings: the stretches'
// lists follow one another in the order of the listings.
struct ListPart {
    std::array<CategoryList, kCategoryCount> lists;
    std::array<std::int64_t, kCategoryCount> count{};
    std::array<std::int64_t, kCategoryCount> total{};
    std::int64_t sizeDiffers = 0, contentDiffers = 0;
    bool twins1 = false, twins2 = false;
    std::array<std::int64_t, kSinceLastMatchCount> sinceLastMatch{};

    void add(Category c, std::uint32_t index, std::int64_t size)
    {
        const int k = categoryIndex(c);
        lists[k].items.push_back(index);
        ++count[k];
        total[k] += size;
    }
};

// Entries [from1, to1) of folder 1 and [from2, to2) of folder 2 into part.
void listPart(const FolderListing& l1, const FolderListing& l2, std::size_t from1, std::size_t to1,
              std::size_t from2, std::size_t to2, ListPart& part)
{
    std::size_t partnerCursor = 0;
    const std::size_t n2 = l2.size();
    const int newerIn2 = categoryIndex(Category::NewerIn2);
    for (std::size_t i = from1; i < to1; ++i) {
        const FileEntry& e = l1[i];
        const auto index = static_cast<std::uint32_t>(i);
        part.twins1 |= e.caseTwin;
        ++part.sinceLastMatch[static_cast<std::size_t>(e.sinceLastMatch)];
        switch (e.Code) {
        case ClassCode::Only: part.add(Category::OnlyIn1, index, e.Size); break;
        case ClassCode::Newer: part.add(Category::NewerIn1, index, e.Size); break;
        case ClassCode::Identical:
            part.add(Category::Identical, index, e.Size);
            part.sizeDiffers += e.sizeDiffers;
            part.contentDiffers += e.contentDiffers;
            break;
        case ClassCode::Older: {
            part.add(Category::NewerIn2, index, 0);
            // The pairing's own partner (the one it chose among case twins).
            // Without one, the partner search resumes where the previous one
            // stopped, so the folder 2 listing is stepped through about once
            // per part: the listings are sorted, so the first name found
            // is the same wherever the search starts before it.
            std::int32_t partner = -1;
            if (e.partner >= 0 && static_cast<std::size_t>(e.partner) < n2) {
                partner = e.partner;
                part.total[newerIn2] += l2[static_cast<std::size_t>(partner)].Size;
                part.lists[newerIn2].partners.push_back(partner);
                break;
            }
            for (std::size_t j = partnerCursor; j < n2; ++j) {
                if (sameName(l2[j].Name, e.Name)) {
                    // Among case twins the partner is the one the pairing
                    // chose; the cursor stays at the first twin.
                    const std::size_t found = e.partner >= 0 ? static_cast<std::size_t>(e.partner) : j;
                    partner = static_cast<std::int32_t>(found);
                    partnerCursor = j;
                    part.total[newerIn2] += l2[found].Size;
                    break;
                }
            }
            part.lists[newerIn2].partners.push_back(partner);
            break;
        }
        case ClassCode::None: break;
        }
    }
    for (std::size_t j = from2; j < to2; ++j) {
        const FileEntry& e = l2[j];
        part.twins2 |= e.caseTwin;
        if (e.Code == ClassCode::Only) {
            part.add(Category::OnlyIn2, static_cast<std::uint32_t>(j), e.Size);
            ++part.sinceLastMatch[static_cast<std::size_t>(e.sinceLastMatch)];
        }
    }
}

} // namespace

void Comparison::fillLists(bool recycleChecked, bool deleteChecked)
{
    panes = PaneContents{};
    const std::size_t n1 = folder1Listing.size(), n2 = folder2Listing.size();
    const std::size_t parts = util::partsFor(std::max(n1, n2), kMinPart);
    std::vector<ListPart> gathered(parts);
    util::onThreads(parts, [&](std::size_t p) {
        const auto [from1, to1] = util::partRange(n1, parts, p);
        const auto [from2, to2] = util::partRange(n2, parts, p);
        listPart(folder1Listing, folder2Listing, from1, to1, from2, to2, gathered[p]);
    });
    // The parts' lists, one after the other, each list joined on a thread
    // of its own.
    auto join = [&](std::size_t k) {
        CategoryList& into = panes.lists[k];
        if (parts == 1) {
            into = std::move(gathered[0].lists[k]);
            return;
        }
        std::size_t items = 0, partners = 0;
        for (const ListPart& part : gathered) {
            items += part.lists[k].items.size();
            partners += part.lists[k].partners.size();
        }
        into.items.reserve(items);
        into.partners.reserve(partners);
        for (const ListPart& part : gathered) {
            into.items.insert(into.items.end(), part.lists[k].items.begin(), part.lists[k].items.end());
            into.partners.insert(into.partners.end(), part.lists[k].partners.begin(), part.lists[k].partners.end());
        }
    };
    if (parts == 1)
        for (std::size_t k = 0; k < kCategoryCount; ++k)
            join(k);
    else
        util::onThreads(kCategoryCount, join);
    bool twins1 = false, twins2 = false;
    for (const ListPart& part : gathered) {
        for (int k = 0; k < kCategoryCount; ++k) {
            panes.CategoryCount[k] += part.count[k];
            panes.CategoryTotal[k] += part.total[k];
        }
        panes.sizeDiffersCount += part.sizeDiffers;
        panes.contentDiffersCount += part.contentDiffers;
        twins1 |= part.twins1;
        twins2 |= part.twins2;
        for (int m = 0; m < kSinceLastMatchCount; ++m)
            panes.sinceLastMatchCount[m] += part.sinceLastMatch[m];
    }
    panes.caseTwins = {twins1, twins2};

    for (const CategoryInfo& info : kCategories) {
        const int k = categoryIndex(info.category);
        // " 1 File Only in Folder 1", " 2 Files Only in Folder 1".
        const std::string_view caption = panes.CategoryCount[k] == 1 ? info.captionOne : info.caption;
        panes.countCaption[k] = util::cat({" ", std::to_string(panes.CategoryCount[k]), caption});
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
    scanFolders();
    classify();
    fillLists(recycleChecked, deleteChecked);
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
            return folder2Listing[static_cast<std::size_t>(partner)];
    }
    return itemEntry(c, item);
}

std::string sizeDiffersText(std::int64_t count)
{
    return count == 1 ? std::string("1 identical file differs in size.")
                      : std::to_string(count) + " identical files differ in size.";
}

std::string contentDiffersText(std::int64_t count)
{
    return count == 1 ? std::string("1 identical file differs in contents.")
                      : std::to_string(count) + " identical files differ in contents.";
}

std::string caseTwinsText(Side side)
{
    return util::cat({"Folder ", side == Side::One ? "1" : "2", " holds names that differ only in letter case."});
}

std::string missingFolderText(Side side, std::string_view folder)
{
    return util::cat({"Folder ", side == Side::One ? "1" : "2", " does not exist: ", folder});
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

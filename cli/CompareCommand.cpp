#include "CompareCommand.h"

#include "Arguments.h"
#include "JsonWriter.h"
#include "RunPlan.h"
#include "SinceLastMatch.h"
#include "SyncRun.h"

#include <ZelvaranVersion.h>

#include <engine/Comparison.h>
#include <engine/MatchMemory.h>
#include <engine/ContentCheck.h>
#include <platform/DosTime.h>
#include <platform/FileSystem.h>
#include <platform/FindFiles.h>
#include <platform/LocalTime.h>
#include <platform/UserFolders.h>
#include <util/LocaleStyle.h>
#include <util/Parallel.h>
#include <util/StrUtil.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>

namespace cli {

namespace {

constexpr const char* kUsageHead =
    "Usage: zelvaran-compare [OPTION]... PATTERN1 PATTERN2\n"
    "\n"
    "Compares the plain files that match PATTERN1 with those that match PATTERN2,\n"
    "pairing them by name (letter case ignored) and judging each pair by its\n"
    "modification time alone: files modified at most two seconds apart are\n"
    "identical, whatever their sizes. Subfolders are entered only with\n"
    "--subfolders. A pattern is a folder, a \"/\" and a file mask, such as\n"
    "~/Data/*.* or ./*.txt; in a mask \"*\" matches any run of characters,\n"
    "\"?\" one character, letters match without regard to case, and \"*.*\"\n"
    "matches every name. A pattern that names an existing folder stands for that\n"
    "folder with the mask \"*.*\", and \"~\" at its start names the home folder.\n"
    "A name without a wildcard that names nothing is a folder that does not\n"
    "exist (\"Folder 2 does not exist: B\", status 2), not a mask, unless it is\n"
    "the other pattern's mask (A/report.txt B/report.txt compares that one name).\n"
    "Quote patterns with a mask so the shell leaves them alone.\n"
    "\n"
    "Prints five lists: files only in folder 1, only in folder 2, newer in 1,\n"
    "newer in 2 and identical in both, each with its count and byte total, and\n"
    "the free space of both folders' file systems.\n"
    "\n"
    "With --update, --mirror or --two-way it brings the folders up to date\n"
    "instead, printing one line a file as it goes (with --dry-run only what it\n"
    "would do). Every file is checked again right before it is touched and left\n"
    "alone when it changed since the comparison; copies are written under a\n"
    "temporary name and made durable before they take their names; a replaced\n"
    "file is kept in the trash, and removals go to the trash, unless the options\n"
    "say otherwise. Ctrl+C stops before the next file.\n"
    "\n";
constexpr const char* kUsageTail =
    "\n"
    "The JSON object has \"schema\" (3, raised when a field changes meaning);\n"
    "\"categories\" with the keys only_in_1, only_in_2, newer_in_1, newer_in_2 and\n"
    "identical, each an array of {\"name\", \"size\", \"modified\", \"modified_at\"}\n"
    "(the file the list is sized from: for newer_in_2 the folder 2 file, under\n"
    "folder 1's spelling of its name; \"modified\" is the local date-time to the\n"
    "second as the lists show it (with --dos-names in the two-second steps of DOS\n"
    "times), \"modified_at\" the exact time to the second as an ISO 8601 instant\n"
    "with its UTC offset; in both a year outside 0000 to 9999 takes the expanded\n"
    "form with its sign, as in \"+12345-01-01T00:00:00+01:00\"); the entries of the\n"
    "three lists of pairs also carry \"folder_1\" and \"folder_2\", each {\"size\",\n"
    "\"modified\", \"modified_at\"} of that folder's file, folder_2 also with its\n"
    "\"name\" where that differs from folder 1's; \"counts\" and \"bytes\" with the\n"
    "five keys; \"free_space\" with folder_1 and folder_2 as texts, and\n"
    "\"free_bytes\" with the same keys as integers (null where it cannot be\n"
    "had). A name that is not valid UTF-8 shows U+FFFD for its invalid bytes\n"
    "and also carries its exact bytes, hex-encoded, in \"name_bytes\". Numbers\n"
    "never depend on the locale.\n"
    "An identical entry whose two files differ in size carries\n"
    "\"size_differs\": true, and with --compare-contents one whose bytes differ\n"
    "\"content_differs\": true; an entry whose file (either file, for a pair) has\n"
    "a name in its folder that differs from its own only in letter case carries\n"
    "\"case_twin\": true. With --stat the lists are left out.\n"
    "In a run, each entry the run acts on carries \"action\" (copy, replace,\n"
    "remove or left_alone), \"from\" (1 or 2), \"outcome\" (planned, done,\n"
    "left_alone, failed or not_done), and \"reason\" (conflict, content_differs,\n"
    "changed, same_file or verify_failed) or \"error\" where it has one; \"run\"\n"
    "holds \"mode\", \"dry_run\", \"removal\", \"stopped_by\" (the signal's name\n"
    "or null) and \"counts\" of the entries by action and by outcome.\n"
    "An entry that the memory of matched files judges carries\n"
    "\"since_last_match\": \"deleted_in_1\", \"deleted_in_2\", \"changed_in_both\",\n"
    "\"changed_in_1_deleted_in_2\" or \"changed_in_2_deleted_in_1\".\n"
    "\n"
    "After every pass the state of each identical pair in both folders is\n"
    "remembered under $XDG_STATE_HOME/zelvaran/ (by default\n"
    "~/.local/state/zelvaran/), one memory per pair of folders and options, as\n"
    "the window does; the next pass marks a file only in one folder whose pair\n"
    "matched then (deleted from the other folder since) and a pair changed in\n"
    "both folders since (a conflict). The marks never change the lists or the\n"
    "exit status.\n"
    "\n"
    "Folders below a pattern's folder that cannot be read are skipped and named\n"
    "on standard error.\n"
    "\n"
    "Exit status of a comparison: 0 when no file is only in one folder or newer\n"
    "in one and no identical pair differs in size (or contents), 1 when some are\n"
    "or do, 2 on trouble (a bad argument, a pattern's folder that does not exist\n"
    "or cannot be read, a pair whose contents could not be compared).\n"
    "Exit status of a run: 0 when all was done (with --dry-run: when the plan\n"
    "leaves nothing alone), 1 when a file was left alone, 2 when one could not\n"
    "be copied or removed or on trouble, 130 when stopped by SIGINT, 143 by\n"
    "SIGTERM.\n";

// Indexed by engine::categoryIndex, so the order here must follow that index; a swapped pair would
// file entries under the wrong key.
constexpr const char* kJsonKeys[engine::kCategoryCount] = {
    "only_in_1", "only_in_2", "newer_in_1", "newer_in_2", "identical"};

// Writes value as width digits, zeros in front: the times of a long listing
// are written without a printf call each.
char* putDigits(char* p, unsigned value, int width)
{
    // Fills from the last digit back: 7 at width 2 stores '7', then '0'. A value with more digits
    // than width loses its leading ones.
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    // The position after the digits lets calls be chained. No terminating zero is written.
    return p + width;
}

// A packed DOS date-time as "YYYY-MM-DD" separator "hh:mm:ss".
void appendPackedTime(std::string& out, std::uint32_t packed, char separator)
{
    const platform::DosDateTime dt = platform::unpackDosDateTime(packed);
    char buf[32];
    char* p = putDigits(buf, static_cast<unsigned>(dt.year), 4);
    *p++ = '-';
    p = putDigits(p, static_cast<unsigned>(dt.month), 2);
    *p++ = '-';
    p = putDigits(p, static_cast<unsigned>(dt.day), 2);
    *p++ = separator;
    p = putDigits(p, static_cast<unsigned>(dt.hour), 2);
    *p++ = ':';
    p = putDigits(p, static_cast<unsigned>(dt.minute), 2);
    *p++ = ':';
    p = putDigits(p, static_cast<unsigned>(dt.second), 2);
    out.append(buf, p);
}

// The clock of the reports: one a thread, as the blocks of a report are
// made on several.
platform::LocalClock& reportClock()
{
    thread_local platform::LocalClock clock;
    return clock;
}

// Whether the lists show an entry's own local time to the second: not in
// DOS 8.3 mode, which keeps the packed times, nor without a known instant.
bool exactTime(const engine::FileEntry& e)
{
    return !e.hasLongName && e.id.known();
}

// The modification date-time the lists show for an entry: its own local
// time to the second, or its packed DOS date-time.  With a partner whose
// time lies in another UTC offset, the zone's abbreviation follows (the
// autumn's two 02:30 read "02:30:00 CEST" and "02:30:00 CET").
void appendShownTime(std::string& out, const engine::FileEntry& e, const engine::FileEntry* partner, char separator)
{
    if (!exactTime(e)) {
        appendPackedTime(out, e.Time, separator);
        return;
    }
    const platform::LocalTime local = reportClock().local(e.id.mtimeSec);
    platform::appendIsoDateTime(out, local.civil, separator);
    if (partner && exactTime(*partner) && reportClock().offsetAt(partner->id.mtimeSec) != local.offset
        && local.zone[0] != '\0') {
        out += ' ';
        out += local.zone.data();
    }
}

// The reports are written out a part at a time, so a long listing never
// stands in memory twice.
constexpr std::size_t kOutputPart = 1 << 20;

// Writes the last or only piece of an output. The flush also pushes out whatever earlier fwrite
// calls left in the stream's buffer.
void writeAll(std::FILE* out, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

// Empties out once it has reached kOutputPart and otherwise leaves it alone, so the caller always
// has to write what remains at the end.
void writePart(std::FILE* sink, std::string& out)
{
    if (out.size() >= kOutputPart) {
        std::fwrite(out.data(), 1, out.size(), sink);
        out.clear();
    }
}

// The items of a list a block of a report holds: blocks are made on
// several threads and written in their order.
constexpr std::size_t kBlockItems = 2048;

// Items [from, to) of list k; a list without items (or a report without
// lists) has one empty block, which writes the list's heading.
struct ReportBlock {
    int list;
    std::size_t from, to;
    bool first() const { return from == 0; }
};

// Writes the five lists after out through writePart, make(block, text)
// writing a block's text; the blocks are made on as many threads as the
// items keep busy.
template <typename Make>
void writeLists(const engine::Comparison& cmp, std::FILE* sink, std::string& out, bool stat, const Make& make)
{
    std::vector<ReportBlock> blocks;
    std::size_t items = 0;
    for (int k = 0; k < engine::kCategoryCount; ++k) {
        const std::size_t n = stat ? 0 : cmp.panes.lists[k].items.size();
        items += n;
        blocks.push_back({k, 0, std::min(n, kBlockItems)});
        for (std::size_t from = kBlockItems; from < n; from += kBlockItems)
            blocks.push_back({k, from, std::min(n, from + kBlockItems)});
    }
    util::inOrder(
        blocks.size(), util::partsFor(items, 2 * kBlockItems),
        [&](std::size_t b, std::string& text) { make(blocks[b], text); },
        [&](const std::string& text) {
            out += text;
            writePart(sink, out);
        });
}

// Returns what is left to write after the parts already written to sink.
std::string humanReport(const engine::Comparison& cmp, std::FILE* sink, bool stat)
{
    std::string out;
    for (int s = 0; s < 2; ++s) {
        out += util::cat({"Folder ", std::to_string(s + 1), ": ", terminalName(cmp.pattern[s]),
                          "  (free: ", cmp.panes.freeSpaceText[s], ")\n"});
    }
    writeLists(cmp, sink, out, stat, [&](const ReportBlock& block, std::string& out) {
        const engine::CategoryInfo& info = engine::kCategories[static_cast<std::size_t>(block.list)];
        const int k = block.list;
        if (block.first()) {
            out += '\n';
            out += cmp.panes.countCaption[k];
            out += util::cat({", ", util::addcommas(cmp.panes.CategoryTotal[k]), " Bytes\n"});
        }
        for (std::size_t i = block.from; i < block.to; ++i) {
            const engine::FileEntry& named = cmp.itemEntry(info.category, i);
            const engine::FileEntry& sized = cmp.sizedEntry(info.category, i);
            const engine::FileEntry* partner = nullptr;
            if (info.code != engine::ClassCode::Only && named.partner >= 0) {
                const engine::FileEntry& second = cmp.folder2Listing[static_cast<std::size_t>(named.partner)];
                partner = &sized == &named ? &second : &named;
            }
            out += "  ";
            const std::size_t at = out.size();
            appendShownTime(out, sized, partner, ' ');
            // The sizes stay in one column where a time takes more than its
            // 19 characters (a zone, a year past 9999).
            const int wider = static_cast<int>(out.size() - at) - 19;
            char size[40];
            std::snprintf(size, sizeof size, "%*s", wider < 14 ? 15 - wider : 1, util::addcommas(sized.Size).c_str());
            out += util::cat({size, "  ", terminalName(named.Name), "\n"});
        }
    });
    // The warnings the window's status bar gives after a pass.
    std::string warnings;
    if (cmp.panes.sizeDiffersCount > 0)
        warnings += engine::sizeDiffersText(cmp.panes.sizeDiffersCount) + "\n";
    for (const engine::Side side : {engine::Side::One, engine::Side::Two})
        if (cmp.panes.caseTwins[engine::sideIndex(side)])
            warnings += engine::caseTwinsText(side) + "\n";
    if (cmp.panes.contentDiffersCount > 0)
        warnings += engine::contentDiffersText(cmp.panes.contentDiffersCount) + "\n";
    for (const std::string& text : engine::sinceLastMatchTexts(cmp.panes.sinceLastMatchCount))
        warnings += text + "\n";
    if (!warnings.empty())
        out += "\n" + warnings;
    // The pairs whose contents differ, named once more at the end.
    if (cmp.panes.contentDiffersCount > 0 && !stat) {
        out += "\nSame date and time, different contents:\n";
        const auto& items = cmp.panes.lists[engine::categoryIndex(engine::Category::Identical)].items;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (const engine::FileEntry& e = cmp.itemEntry(engine::Category::Identical, i); e.contentDiffers)
                out += util::cat({terminalName(e.Name), "\n"});
    }
    return out;
}

// Whether an entry of a list counts as a difference: every entry but an
// identical pair whose sizes and contents (when compared) agree.
bool differs(const engine::Comparison& cmp, engine::Category c, std::size_t item)
{
    if (c != engine::Category::Identical)
        return true;
    const engine::FileEntry& e = cmp.itemEntry(c, item);
    return e.sizeDiffers || e.contentDiffers;
}

// --names: the name of every file that differs, as its bytes, each ended
// by the separator.
std::string namesReport(const engine::Comparison& cmp, std::FILE* sink, char separator)
{
    std::string out;
    writeLists(cmp, sink, out, false, [&](const ReportBlock& block, std::string& out) {
        const engine::Category c = engine::kCategories[static_cast<std::size_t>(block.list)].category;
        for (std::size_t i = block.from; i < block.to; ++i) {
            if (!differs(cmp, c, i))
                continue;
            out += cmp.itemEntry(c, i).Name;
            out += separator;
        }
    });
    return out;
}

// The plan entry of each list item, or -1.
using PlanIndex = std::array<std::vector<std::ptrdiff_t>, engine::kCategoryCount>;

PlanIndex indexPlan(const engine::Comparison& cmp, const RunPlan& plan)
{
    PlanIndex index;
    for (int k = 0; k < engine::kCategoryCount; ++k)
        index[k].assign(cmp.panes.lists[k].items.size(), -1);
    for (std::size_t at = 0; at < plan.entries.size(); ++at)
        index[engine::categoryIndex(plan.entries[at].list)][plan.entries[at].item] = static_cast<std::ptrdiff_t>(at);
    return index;
}

void appendPlanFields(std::string& out, const PlanEntry& e)
{
    out += util::cat({",\"action\":\"", actionKey(e.action), "\""});
    if (e.action != Action::LeftAlone)
        out += util::cat({",\"from\":", e.from == engine::Side::One ? "1" : "2"});
    out += util::cat({",\"outcome\":\"", outcomeKey(e.outcome), "\""});
    if (e.reason != Reason::None)
        out += util::cat({",\"reason\":\"", reasonKey(e.reason), "\""});
    if (e.otherLinks)
        out += ",\"other_links\":true";
    if (!e.error.empty()) {
        out += ",\"error\":";
        appendJsonString(out, toDisplayUtf8(e.error));
    }
}

const char* modeKey(const Arguments& args)
{
    const bool one = args.from == engine::Side::One;
    switch (args.run) {
    case Arguments::Run::Update: return one ? "update_1to2" : "update_2to1";
    case Arguments::Run::Mirror: return one ? "mirror_1to2" : "mirror_2to1";
    case Arguments::Run::TwoWay: return "two_way";
    case Arguments::Run::None: break;
    }
    return "";
}

const char* signalName(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "signal";
}

// Entries by action and by outcome.
struct PlanCounts {
    std::array<std::int64_t, 4> byAction{};
    std::array<std::int64_t, 5> byOutcome{};
    std::array<std::int64_t, 4> bytesByAction{};
};

PlanCounts countPlan(const RunPlan& plan)
{
    PlanCounts c;
    for (const PlanEntry& e : plan.entries) {
        ++c.byAction[static_cast<int>(e.action)];
        c.bytesByAction[static_cast<int>(e.action)] += e.bytes;
        ++c.byOutcome[static_cast<int>(e.outcome)];
    }
    return c;
}

// The "run" member of the JSON object.
std::string jsonRun(const Arguments& args, const RunPlan& plan, const RunResult& result)
{
    static constexpr const char* kRemoval[] = {"trash", "delete", "wipe"};
    const PlanCounts c = countPlan(plan);
    std::string out = util::cat({",\n\"run\":{\"mode\":\"", modeKey(args), "\",\"dry_run\":",
                                 args.dryRun ? "true" : "false", ",\"removal\":\"",
                                 kRemoval[args.removeMode - 1], "\",\"keep_replaced\":",
                                 args.keepReplaced ? "true" : "false", ",\"verify\":",
                                 args.verify ? "true" : "false", ",\"stopped_by\":"});
    out += result.stopSignal ? util::cat({"\"", signalName(result.stopSignal), "\""}) : std::string("null");
    out += ",\"counts\":{";
    for (int a = 0; a < 4; ++a)
        out += util::cat({a ? "," : "", "\"", actionKey(static_cast<Action>(a)), "\":", std::to_string(c.byAction[a])});
    for (int o = 0; o < 5; ++o)
        out += util::cat({",\"", outcomeKey(static_cast<Outcome>(o)), "\":", std::to_string(c.byOutcome[o])});
    out += "}}";
    return out;
}

// "name":"...", with "name_bytes" beside it when the name is not valid UTF-8.
void appendName(std::string& out, std::string_view name)
{
    out += "\"name\":";
    const bool valid = isValidUtf8(name);
    // The repaired string is a temporary that lives until this call returns, so the view of it
    // stays good while it is copied into out.
    appendJsonString(out, valid ? name : toDisplayUtf8(name));
    if (!valid) {
        out += ",\"name_bytes\":\"";
        out += hexBytes(name);
        out += '"';
    }
}

// "size":..,"modified":"..","modified_at":".." of one file: the local
// date-time the lists show, and the exact time to the second as an ISO 8601
// instant with the UTC offset in force then ("2021-03-04T06:06:09+01:00").
void appendFileFields(std::string& out, const engine::FileEntry& e)
{
    out += "\"size\":";
    out += std::to_string(e.Size);
    out += ",\"modified\":\"";
    const platform::LocalTime local = reportClock().local(e.id.mtimeSec);
    if (exactTime(e))
        platform::appendIsoDateTime(out, local.civil, 'T');
    else
        appendPackedTime(out, e.Time, 'T');
    out += "\",\"modified_at\":\"";
    platform::appendIsoDateTime(out, local.civil, 'T');
    platform::appendIsoOffset(out, local.offset);
    out += '"';
}

// Returns what is left to write after the parts already written to sink.
std::string jsonReport(const engine::Comparison& cmp, std::FILE* sink, bool stat, const RunPlan* plan = nullptr,
                       const std::string& run = {})
{
    std::string out;
    out.reserve(kOutputPart + 4096);
    const PlanIndex index = plan ? indexPlan(cmp, *plan) : PlanIndex{};
    out += "{\"schema\":3,\n\"categories\":{";
    writeLists(cmp, sink, out, stat, [&](const ReportBlock& block, std::string& out) {
        const engine::CategoryInfo& info = engine::kCategories[static_cast<std::size_t>(block.list)];
        const int k = block.list;
        if (block.first()) {
            if (k)
                out += ',';
            out += '"';
            out += kJsonKeys[k];
            out += "\":[";
        }
        const std::size_t shown = stat ? 0 : cmp.panes.lists[k].items.size();
        for (std::size_t i = block.from; i < block.to; ++i) {
            const engine::FileEntry& named = cmp.itemEntry(info.category, i);
            out += i ? ",\n{" : "\n{";
            appendName(out, named.Name);
            out += ',';
            appendFileFields(out, cmp.sizedEntry(info.category, i));
            if (info.code != engine::ClassCode::Only && named.partner >= 0) {
                const engine::FileEntry& second = cmp.folder2Listing[static_cast<std::size_t>(named.partner)];
                out += ",\"folder_1\":{";
                appendFileFields(out, named);
                out += "},\"folder_2\":{";
                if (second.Name != named.Name) {
                    appendName(out, second.Name);
                    out += ',';
                }
                appendFileFields(out, second);
                out += '}';
            }
            if (named.sizeDiffers)
                out += ",\"size_differs\":true";
            if (named.contentDiffers)
                out += ",\"content_differs\":true";
            if (named.caseTwin || (named.partner >= 0 && info.code != engine::ClassCode::Only
                                   && cmp.folder2Listing[static_cast<std::size_t>(named.partner)].caseTwin))
                out += ",\"case_twin\":true";
            if (named.sinceLastMatch != engine::SinceLastMatch::None) {
                out += ",\"since_last_match\":\"";
                out += engine::sinceLastMatchName(named.sinceLastMatch);
                out += '"';
            }
            if (plan && index[k][i] >= 0)
                appendPlanFields(out, plan->entries[static_cast<std::size_t>(index[k][i])]);
            out += '}';
        }
        if (block.to == shown)
            out += shown == 0 ? "]" : "\n]";
    });
    out += "},\n";
    for (const char* field : {"counts", "bytes"}) {
        const bool counts = field[0] == 'c';
        out += '"';
        out += field;
        out += "\":{";
        for (int k = 0; k < engine::kCategoryCount; ++k) {
            if (k)
                out += ',';
            out += '"';
            out += kJsonKeys[k];
            out += "\":";
            out += std::to_string(counts ? cmp.panes.CategoryCount[k] : cmp.panes.CategoryTotal[k]);
        }
        out += "},\n";
    }
    // free_space keeps the captions' text, with a decimal point whatever the
    // locale; free_bytes gives the same as integers.
    for (const char* field : {"free_space", "free_bytes"}) {
        const bool text = field[5] == 's';
        out += '"';
        out += field;
        out += "\":{";
        for (int s = 0; s < 2; ++s) {
            const std::int64_t bytes = cmp.panes.freeSpaceBytes[s];
            out += s ? ",\"folder_2\":" : "\"folder_1\":";
            if (text)
                appendJsonString(out, engine::formatFreeSpace(bytes, '.'));
            else
                out += bytes < 0 ? std::string("null") : std::to_string(bytes);
        }
        out += text ? "},\n" : "}";
    }
    out += run;
    out += "}\n";
    return out;
}

// The folder part of a pattern must be a folder that can be read.
bool checkFolder(const std::string& pattern, std::FILE* err)
{
    if (pattern.empty())
        return true;
    const platform::PatternParts parts = platform::splitPattern(pattern);
    const std::string folder = parts.folder.empty() ? std::string(".") : parts.folder;
    if (const int e = platform::checkReadableFolder(folder)) {
        std::fprintf(err, "zelvaran-compare: cannot read the folder \"%s\": %s\n",
                     terminalName(folder).c_str(), std::strerror(e));
        return false;
    }
    return true;
}

// Names the folders below the patterns' folders that could not be read, and
// says where one folder lies inside the other (its files were listed on its
// own side only).
void reportUnreadable(const engine::Comparison& cmp, std::FILE* err)
{
    if (cmp.holdsOther(engine::Side::One))
        writeAll(err, "zelvaran-compare: Folder 2 is inside Folder 1.\n");
    if (cmp.holdsOther(engine::Side::Two))
        writeAll(err, "zelvaran-compare: Folder 1 is inside Folder 2.\n");
    const std::size_t n = cmp.unreadableCount();
    if (n == 0)
        return;
    std::string text = util::cat(
        {"zelvaran-compare: ", std::to_string(n), n == 1 ? " folder" : " folders", " could not be read.\n"});
    for (int s = 0; s < 2; ++s) {
        const std::string folder = platform::splitPattern(cmp.pattern[s]).folder;
        std::vector<std::string> names = cmp.scanReport[s].unreadable;
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            text += util::cat({"  ", terminalName(folder + name), "\n"});
    }
    writeAll(err, text);
}

// The names a run left alone (or would leave alone), under the headings of
// the window's box, and those removed by taking the name only.
std::string leftAloneSections(const RunPlan& plan)
{
    std::string out;
    for (Reason r :
         {Reason::Changed, Reason::SameFile, Reason::Conflict, Reason::ContentsDiffer, Reason::VerifyFailed}) {
        const bool prefixed = r == Reason::VerifyFailed;
        std::string names;
        for (const PlanEntry& e : plan.entries)
            if (e.reason == r)
                names += util::cat({prefixed ? reasonText(r) : "", terminalName(e.name), "\n"});
        if (!names.empty())
            out += util::cat({"\n", prefixed ? "" : reasonText(r), prefixed ? "" : "\n", names});
    }
    std::string linked;
    for (const PlanEntry& e : plan.entries)
        if (e.otherLinks)
            linked += util::cat({terminalName(e.name), "\n"});
    if (!linked.empty())
        out += util::cat({"\nHas other links, removed without overwriting:\n", linked});
    return out;
}

// The closing lines of a run's text report.
std::string runSummary(const Arguments& args, const RunPlan& plan, const RunResult& result)
{
    const PlanCounts c = countPlan(plan);
    auto n = [](std::int64_t v) { return std::to_string(v); };
    const int copy = static_cast<int>(Action::Copy), replace = static_cast<int>(Action::Replace),
              remove = static_cast<int>(Action::Remove), alone = static_cast<int>(Action::LeftAlone);
    std::string out;
    if (args.dryRun) {
        if (plan.entries.empty())
            return "Nothing to do.\n";
        std::int64_t bytes = c.bytesByAction[copy] + c.bytesByAction[replace];
        out = util::cat({"Plan: ", n(c.byAction[copy]), " to copy, ", n(c.byAction[replace]), " to replace, ",
                         n(c.byAction[remove]), " to remove (", util::addcommas(bytes), " Bytes to write), ",
                         n(c.byAction[alone]), " left alone.\n"});
        return out + leftAloneSections(plan);
    }
    if (plan.entries.empty())
        return "Nothing to do.\n";
    std::array<std::int64_t, 4> done{};
    std::int64_t written = 0;
    for (const PlanEntry& e : plan.entries)
        if (e.outcome == Outcome::Done) {
            ++done[static_cast<int>(e.action)];
            if (e.action != Action::Remove)
                written += e.bytes;
        }
    out = util::cat({"Done: ", n(done[copy]), " copied, ", n(done[replace]), " replaced, ", n(done[remove]),
                     " removed (", util::addcommas(written), " Bytes written); ",
                     n(c.byOutcome[static_cast<int>(Outcome::LeftAlone)]), " left alone, ",
                     n(c.byOutcome[static_cast<int>(Outcome::Failed)]), " failed.\n"});
    const std::int64_t notDone = c.byOutcome[static_cast<int>(Outcome::NotDone)];
    if (result.stopSignal)
        out += util::cat({"Stopped by ", signalName(result.stopSignal), ": ", n(notDone), " files not done.\n"});
    else if (notDone > 0)
        out += util::cat({"Ended early: ", n(notDone), " files not done.\n"});
    return out + leftAloneSections(plan);
}

int runStatus(const RunPlan& plan, const RunResult& result)
{
    if (result.stopSignal)
        return 128 + result.stopSignal;
    bool leftAlone = false;
    for (const PlanEntry& e : plan.entries) {
        if (e.outcome == Outcome::Failed)
            return Trouble;
        leftAlone |= e.action == Action::LeftAlone || e.outcome == Outcome::LeftAlone;
    }
    if (result.trouble)
        return Trouble;
    return leftAlone ? Differences : NoDifferences;
}

// A pass's source and its listings, held together because the comparison
// reads through the finder.
struct Pass {
    platform::DirectoryFinder finder;
    engine::Comparison cmp{finder};
};

// The last pass left to the end of the process (Listings::LeftToExit).
Pass* g_leftPass = nullptr;

// Hands the pass over to g_leftPass on every way out of runCompare.
struct LeavePass {
    std::unique_ptr<Pass>& pass;
    bool leave;
    ~LeavePass()
    {
        if (!leave)
            return;
        delete g_leftPass;
        g_leftPass = pass.release();
    }
};

} // namespace

namespace {

// The patterns and options of the arguments, as the pass takes them.
void setUpComparison(engine::Comparison& cmp, const Arguments& args)
{
    cmp.pattern = {args.patterns[0], args.patterns[1]};
    cmp.FilenameMode = args.dosNames ? engine::DosNames : engine::LongNames;
    cmp.scanOptions.subfolders = args.subfolders;
    cmp.IgnoreHourShift = args.ignoreHourShift;
    cmp.CaseSensitive = args.caseSensitive;
    for (const std::string& list : args.exclude)
        for (std::string& mask : platform::splitMaskList(list))
            cmp.scanOptions.exclude.push_back(std::move(mask));
}

// Judges the pass against the memory of its folders, marks its entries, and
// writes the memory when it changed.
void rememberMatches(engine::Comparison& cmp, std::FILE* err)
{
    const engine::MemoryPass remembered = engine::rememberPass(cmp);
    if (!remembered.notice.empty())
        std::fprintf(err, "zelvaran-compare: %s\n", terminalName(remembered.notice).c_str());
    if (remembered.changed) {
        if (const int e = engine::writeMatchMemory(remembered.updated))
            std::fprintf(err, "zelvaran-compare: the memory of matched files could not be written: %s\n",
                         std::strerror(e));
    }
}

} // namespace

int runCompare(int argc, char** argv, std::FILE* out, std::FILE* err, const RunHooks& hooks, Listings atReturn)
{
    const Arguments args = parseArguments(argc, argv);
    switch (args.action) {
    case Arguments::Action::Help:
        writeAll(out, std::string(kUsageHead) + optionsHelp() + kUsageTail);
        return NoDifferences;
    case Arguments::Action::Version:
        writeAll(out, "zelvaran-compare (Zelvaran) " ZELVARAN_VERSION "\n");
        return NoDifferences;
    case Arguments::Action::Error:
        std::fprintf(err, "zelvaran-compare: %s\nTry 'zelvaran-compare --help'.\n", terminalName(args.error).c_str());
        return Trouble;
    case Arguments::Action::Compare: break;
    }
    const auto& patterns = args.patterns;
    // A folder that does not exist is named as given, not taken for a mask.
    for (int s = 0; s < 2; ++s) {
        const std::string& other = patterns[std::size_t(1 - s)];
        const std::string missing = platform::missingFolder(
            args.given[std::size_t(s)], other.empty() ? std::string() : platform::splitPattern(other).mask);
        if (!missing.empty()) {
            std::fprintf(err, "zelvaran-compare: %s\n",
                         terminalName(engine::missingFolderText(s == 0 ? engine::Side::One : engine::Side::Two,
                                                                missing))
                             .c_str());
            return Trouble;
        }
    }
    if (!checkFolder(patterns[0], err) || !checkFolder(patterns[1], err))
        return Trouble;

    util::InitLocaleStyle();
    auto pass = std::make_unique<Pass>();
    const LeavePass leavePass{pass, atReturn == Listings::LeftToExit};
    engine::Comparison& cmp = pass->cmp;
    setUpComparison(cmp, args);
    cmp.scanFolders();
    cmp.classify();
    bool trouble = false;
    if (args.compareContents) {
        const engine::ContentCheckResult checked = engine::compareContents(cmp);
        if (!checked.unreadable.empty()) {
            std::string text = util::cat({"zelvaran-compare: the contents of ",
                                          std::to_string(checked.unreadable.size()),
                                          " identical pairs could not be compared:\n"});
            for (const std::string& name : checked.unreadable)
                text += util::cat({"  ", terminalName(name), "\n"});
            writeAll(err, text);
            trouble = true;
        }
    }

    // The memory of matched files as this pass found them, before any run
    // changes the folders; after the contents check, so that a pair whose
    // bytes differ is never remembered as matched.
    if (!args.noMemory)
        rememberMatches(cmp, err);
    cmp.fillLists(true, false);
    for (int s = 0; s < 2; ++s) {
        // Readable a moment ago, but not when the scan came to it.
        const platform::PatternParts parts = platform::splitPattern(cmp.pattern[s]);
        if (!cmp.scanReport[s].folderRead && !parts.mask.empty()) {
            std::fprintf(err, "zelvaran-compare: cannot read the folder \"%s\"\n",
                         terminalName(parts.folder.empty() ? std::string(".") : parts.folder).c_str());
            return Trouble;
        }
    }

    if (args.run == Arguments::Run::None) {
        if (args.names)
            writeAll(out, namesReport(cmp, out, args.nulNames ? '\0' : '\n'));
        else
            writeAll(out, args.json ? jsonReport(cmp, out, args.stat) : humanReport(cmp, out, args.stat));
        reportUnreadable(cmp, err);
        if (trouble)
            return Trouble;
        const auto& count = cmp.panes.CategoryCount;
        using engine::Category, engine::categoryIndex;
        const bool differ = count[categoryIndex(Category::OnlyIn1)] || count[categoryIndex(Category::OnlyIn2)]
                            || count[categoryIndex(Category::NewerIn1)] || count[categoryIndex(Category::NewerIn2)]
                            || cmp.panes.sizeDiffersCount > 0 || cmp.panes.contentDiffersCount > 0;
        return differ ? Differences : NoDifferences;
    }

    const MatchMemory memory =
        hooks.memory ? hooks.memory : args.noMemory ? MatchMemory(noMatchHistory) : MatchMemory(marksHistory);
    RunPlan plan = makePlan(cmp, args, args.run == Arguments::Run::TwoWay ? memory(cmp) : MatchHistory{});
    if (hooks.afterPlan)
        hooks.afterPlan();
    // The report of a run, also written when a failure ends the program.
    auto report = [&](const RunResult& result) {
        reportUnreadable(cmp, err);
        if (args.json)
            writeAll(out, jsonReport(cmp, out, false, &plan, jsonRun(args, plan, result)));
        else if (!args.quiet)
            writeAll(out, util::cat({"\n", runSummary(args, plan, result)}));
        else if (std::string sections = leftAloneSections(plan); !sections.empty())
            writeAll(err, sections.substr(1));
    };
    RunResult result;
    if (args.dryRun) {
        if (!args.json && !args.quiet) {
            std::string lines;
            for (const PlanEntry& e : plan.entries) {
                lines += planLine(e, args.removeMode);
                lines += '\n';
                writePart(out, lines);
            }
            writeAll(out, lines);
        }
    } else {
        // Left-alone entries of the plan are told first: the run does not reach them.
        if (!args.json && !args.quiet) {
            std::string lines;
            for (const PlanEntry& e : plan.entries)
                if (e.action == Action::LeftAlone)
                    lines += planLine(e, args.removeMode) + "\n";
            writeAll(out, lines);
        }
        result = executePlan(plan, cmp, args, out, err, hooks, report);
    }
    result.trouble |= trouble;
    report(result);
    // The pairs the run made match are remembered as the window remembers
    // them after a command's pass, so that the next two-way run can tell a
    // later deletion from a new file.  A run that changed nothing has its
    // memory from the pass it was planned on.
    const bool changedFolders = std::any_of(plan.entries.begin(), plan.entries.end(),
                                            [](const PlanEntry& e) { return e.outcome == Outcome::Done; });
    if (!args.dryRun && !args.noMemory && changedFolders) {
        engine::Comparison after(pass->finder);
        setUpComparison(after, args);
        after.scanFolders();
        after.classify();
        if (args.compareContents)
            engine::compareContents(after);
        rememberMatches(after, err);
    }
    return runStatus(plan, result);
}

} // namespace cli

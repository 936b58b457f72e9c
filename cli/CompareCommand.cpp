#include "CompareCommand.h"

#include "Arguments.h"
#include "JsonWriter.h"

#include <ZelvaranVersion.h>

#include <engine/Comparison.h>
#include <platform/DosTime.h>
#include <platform/FindFiles.h>
#include <util/LocaleStyle.h>
#include <util/StrUtil.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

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
    "Quote patterns with a mask so the shell leaves them alone.\n"
    "\n"
    "Prints five lists: files only in folder 1, only in folder 2, newer in 1,\n"
    "newer in 2 and identical in both, each with its count and byte total, and\n"
    "the free space of both folders' file systems.\n"
    "\n";

constexpr const char* kUsageTail =
    "\n"
    "The JSON object has \"schema\" (1, raised when a field changes meaning);\n"
    "\"categories\" with the keys only_in_1, only_in_2, newer_in_1, newer_in_2 and\n"
    "identical, each an array of {\"name\", \"size\", \"modified\", \"modified_at\"}\n"
    "(the file the list is sized from: for newer_in_2 the folder 2 file, under\n"
    "folder 1's spelling of its name; \"modified\" is the local date-time in\n"
    "the two-second steps the lists show, \"modified_at\" the exact time to the\n"
    "second as an ISO 8601 instant with its UTC offset); the entries of the\n"
    "three lists of pairs also carry \"folder_1\" and \"folder_2\", each {\"size\",\n"
    "\"modified\", \"modified_at\"} of that folder's file, folder_2 also with its\n"
    "\"name\" where that differs from folder 1's; \"counts\" and \"bytes\" with the\n"
    "five keys; \"free_space\" with folder_1 and folder_2 as texts, and\n"
    "\"free_bytes\" with the same keys as integers (null where it cannot be\n"
    "had). A name that is not valid UTF-8 shows U+FFFD for its invalid bytes\n"
    "and also carries its exact bytes, hex-encoded, in \"name_bytes\". Numbers\n"
    "never depend on the locale.\n"
    "An identical entry whose two files differ in size carries\n"
    "\"size_differs\": true; an entry whose file (either file, for a pair) has\n"
    "a name in its folder that differs from its own only in letter case carries\n"
    "\"case_twin\": true.\n"
    "\n"
    "Folders below a pattern's folder that cannot be read are skipped and named\n"
    "on standard error.\n"
    "\n"
    "Exit status: 0 when no file is only in one folder or newer in one and no\n"
    "identical pair differs in size, 1 when some are or do, 2 on trouble (a bad\n"
    "argument, a pattern's folder that does not exist or cannot be read).\n";

constexpr const char* kJsonKeys[engine::kCategoryCount] = {
    "only_in_1", "only_in_2", "newer_in_1", "newer_in_2", "identical"};

// Writes value as width digits, zeros in front: the times of a long listing
// are written without a printf call each.
char* putDigits(char* p, unsigned value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return p + width;
}

// "YYYY-MM-DD" separator "hh:mm:ss" at p, for years 0 to 9999.
char* putDateTime(char* p, int year, int month, int day, char separator, int hour, int minute, int second)
{
    p = putDigits(p, static_cast<unsigned>(year), 4);
    *p++ = '-';
    p = putDigits(p, static_cast<unsigned>(month), 2);
    *p++ = '-';
    p = putDigits(p, static_cast<unsigned>(day), 2);
    *p++ = separator;
    p = putDigits(p, static_cast<unsigned>(hour), 2);
    *p++ = ':';
    p = putDigits(p, static_cast<unsigned>(minute), 2);
    *p++ = ':';
    return putDigits(p, static_cast<unsigned>(second), 2);
}

void appendIsoTime(std::string& out, std::uint32_t packed, char separator)
{
    const platform::DosDateTime dt = platform::unpackDosDateTime(packed);
    char buf[32];
    char* end = putDateTime(buf, dt.year, dt.month, dt.day, separator, dt.hour, dt.minute, dt.second);
    out.append(buf, end);
}

std::string isoTime(std::uint32_t packed, char separator)
{
    std::string text;
    appendIsoTime(text, packed, separator);
    return text;
}

// A name for a terminal: invalid bytes as U+FFFD and control characters as
// "?", so a name cannot break the layout or send escape sequences.
std::string terminalName(std::string_view name)
{
    std::string shown = toDisplayUtf8(name);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return shown;
}

// The reports are written out a part at a time, so a long listing never
// stands in memory twice.
constexpr std::size_t kOutputPart = 1 << 20;

void writeAll(std::FILE* out, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

void writePart(std::FILE* sink, std::string& out)
{
    if (out.size() >= kOutputPart) {
        std::fwrite(out.data(), 1, out.size(), sink);
        out.clear();
    }
}

// Returns what is left to write after the parts already written to sink.
std::string humanReport(const engine::Comparison& cmp, std::FILE* sink)
{
    std::string out;
    for (int s = 0; s < 2; ++s) {
        out += util::cat({"Folder ", std::to_string(s + 1), ": ", terminalName(cmp.pattern[s]),
                          "  (free: ", cmp.panes.freeSpaceText[s], ")\n"});
    }
    for (const auto& info : engine::kCategories) {
        const int k = engine::categoryIndex(info.category);
        out += '\n';
        out += cmp.panes.countCaption[k];
        out += util::cat({", ", util::addcommas(cmp.panes.CategoryTotal[k]), " Bytes\n"});
        const auto& items = cmp.panes.lists[k].items;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const engine::FileEntry& named = cmp.itemEntry(info.category, i);
            const engine::FileEntry& sized = cmp.sizedEntry(info.category, i);
            char size[32];
            std::snprintf(size, sizeof size, "%15s", util::addcommas(sized.Size).c_str());
            out += util::cat({"  ", isoTime(sized.Time, ' '), size, "  ", terminalName(named.Name), "\n"});
            writePart(sink, out);
        }
    }
    // The warnings the window's status bar gives after a pass.
    std::string warnings;
    if (cmp.panes.sizeDiffersCount > 0)
        warnings += engine::sizeDiffersText(cmp.panes.sizeDiffersCount) + "\n";
    for (const engine::Side side : {engine::Side::One, engine::Side::Two})
        if (cmp.panes.caseTwins[engine::sideIndex(side)])
            warnings += engine::caseTwinsText(side) + "\n";
    if (!warnings.empty())
        out += "\n" + warnings;
    return out;
}

// The exact modification time as an ISO 8601 instant: the local date-time
// to the second with the UTC offset in force then ("2021-03-04T06:06:09+01:00"),
// in quotes; null when the time is beyond what the C library can convert.
void appendInstant(std::string& out, const platform::FileIdentity& id)
{
    const std::time_t t = static_cast<std::time_t>(id.mtimeSec);
    char buf[64];
    char* p = buf;
    *p++ = '"';
    long offset;
    // Years 1 to 9999 take the clock's cached offsets; the rest the C library.
    if (t >= -62135596800 + 86400 && t < 253402300800 - 86400) {
        static platform::LocalDosClock clock;
        const platform::DosDateTime dt = clock.local(t, offset);
        p = putDateTime(p, dt.year, dt.month, dt.day, 'T', dt.hour, dt.minute, dt.second);
    } else {
        std::tm local{};
        if (!localtime_r(&t, &local)) {
            out += "null";
            return;
        }
        offset = local.tm_gmtoff;
        p += std::snprintf(p, 40, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                           local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    }
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    *p++ = offset < 0 ? '-' : '+';
    p = putDigits(p, static_cast<unsigned>(minutes / 60), 2);
    *p++ = ':';
    p = putDigits(p, static_cast<unsigned>(minutes % 60), 2);
    *p++ = '"';
    out.append(buf, p);
}

// "name":"...", with "name_bytes" beside it when the name is not valid UTF-8.
void appendName(std::string& out, std::string_view name)
{
    out += "\"name\":";
    const bool valid = isValidUtf8(name);
    appendJsonString(out, valid ? name : toDisplayUtf8(name));
    if (!valid) {
        out += ",\"name_bytes\":\"";
        out += hexBytes(name);
        out += '"';
    }
}

// "size":..,"modified":"..","modified_at":".." of one file.
void appendFileFields(std::string& out, const engine::FileEntry& e)
{
    out += "\"size\":";
    out += std::to_string(e.Size);
    out += ",\"modified\":\"";
    appendIsoTime(out, e.Time, 'T');
    out += "\",\"modified_at\":";
    appendInstant(out, e.id);
}

// Returns what is left to write after the parts already written to sink.
std::string jsonReport(const engine::Comparison& cmp, std::FILE* sink)
{
    std::string out;
    out.reserve(kOutputPart + 4096);
    out += "{\"schema\":1,\n\"categories\":{";
    for (const auto& info : engine::kCategories) {
        const int k = engine::categoryIndex(info.category);
        if (k)
            out += ',';
        out += '"';
        out += kJsonKeys[k];
        out += "\":[";
        const auto& items = cmp.panes.lists[k].items;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const engine::FileEntry& named = cmp.itemEntry(info.category, i);
            out += i ? ",\n{" : "\n{";
            appendName(out, named.Name);
            out += ',';
            appendFileFields(out, cmp.sizedEntry(info.category, i));
            if (info.code != engine::ClassCode::Only && named.partner >= 0) {
                const engine::FileEntry& second = cmp.Folder2ListView[static_cast<std::size_t>(named.partner)];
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
            if (named.caseTwin || (named.partner >= 0 && info.code != engine::ClassCode::Only
                                   && cmp.Folder2ListView[static_cast<std::size_t>(named.partner)].caseTwin))
                out += ",\"case_twin\":true";
            out += '}';
            writePart(sink, out);
        }
        out += items.empty() ? "]" : "\n]";
    }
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
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder whose names can be listed but not looked up (no search
    // permission) gives no file either: it cannot be read.
    if (fd < 0 || ::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0) {
        const int e = errno;
        if (fd >= 0)
            ::close(fd);
        std::fprintf(err, "zelvaran-compare: cannot read the folder \"%s\": %s\n",
                     terminalName(folder).c_str(), std::strerror(e));
        return false;
    }
    ::close(fd);
    return true;
}

// Names the folders below the patterns' folders that could not be read.
void reportUnreadable(const engine::Comparison& cmp, std::FILE* err)
{
    const std::size_t n = cmp.unreadableCount();
    if (n == 0)
        return;
    std::string text = util::cat({"zelvaran-compare: ", std::to_string(n), " folders could not be read.\n"});
    for (int s = 0; s < 2; ++s) {
        const std::string folder = platform::splitPattern(cmp.pattern[s]).folder;
        std::vector<std::string> names = cmp.scanReport[s].unreadable;
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            text += util::cat({"  ", terminalName(folder + name), "\n"});
    }
    writeAll(err, text);
}

// A pass's source and its listings, held together because the comparison
// reads through the finder.
struct Pass {
    platform::DirectoryFinder finder;
    engine::Comparison cmp{finder};
};

// The last pass left to the end of the process (runCompare's leaveListings).
Pass* g_leftPass = nullptr;

} // namespace

int runCompare(int argc, char** argv, std::FILE* out, std::FILE* err, bool leaveListings)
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
    if (!checkFolder(patterns[0], err) || !checkFolder(patterns[1], err))
        return Trouble;

    util::InitLocaleStyle();
    auto pass = std::make_unique<Pass>();
    engine::Comparison& cmp = pass->cmp;
    cmp.pattern = {patterns[0], patterns[1]};
    cmp.FilenameMode = args.dosNames ? engine::DosNames : engine::LongNames;
    cmp.scanOptions.subfolders = args.subfolders;
    cmp.IgnoreHourShift = args.ignoreHourShift;
    for (const std::string& list : args.exclude)
        for (std::string& mask : platform::splitMaskList(list))
            cmp.scanOptions.exclude.push_back(std::move(mask));
    cmp.runPass(true, false);
    for (int s = 0; s < 2; ++s) {
        // Readable a moment ago, but not when the scan came to it.
        const platform::PatternParts parts = platform::splitPattern(cmp.pattern[s]);
        if (!cmp.scanReport[s].folderRead && !parts.mask.empty()) {
            std::fprintf(err, "zelvaran-compare: cannot read the folder \"%s\"\n",
                         terminalName(parts.folder.empty() ? std::string(".") : parts.folder).c_str());
            return Trouble;
        }
    }

    writeAll(out, args.json ? jsonReport(cmp, out) : humanReport(cmp, out));
    reportUnreadable(cmp, err);

    const auto& count = cmp.panes.CategoryCount;
    using engine::Category, engine::categoryIndex;
    const bool differs = count[categoryIndex(Category::OnlyIn1)] || count[categoryIndex(Category::OnlyIn2)] ||
                         count[categoryIndex(Category::NewerIn1)] || count[categoryIndex(Category::NewerIn2)] ||
                         cmp.panes.sizeDiffersCount > 0;
    if (leaveListings) {
        delete g_leftPass;
        g_leftPass = pass.release();
    }
    return differs ? Differences : NoDifferences;
}

} // namespace cli

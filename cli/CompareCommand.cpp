#include "CompareCommand.h"

#include "JsonWriter.h"

#include <engine/Comparison.h>
#include <platform/DosTime.h>
#include <platform/FindFiles.h>
#include <util/LocaleStyle.h>
#include <util/StrUtil.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace cli {

namespace {

constexpr const char* kUsage =
    "Usage: zelvaran-compare [--json] [--dos-names] PATTERN1 PATTERN2\n"
    "\n"
    "Compares the plain files that match PATTERN1 with those that match PATTERN2,\n"
    "pairing them by name (letter case ignored) and judging each pair by its\n"
    "modification date-time alone, in two-second steps. Subfolders are not\n"
    "entered. A pattern is a folder, a \"/\" and a file mask, such as\n"
    "~/Data/*.* or ./*.txt; in a mask \"*\" matches any run of characters,\n"
    "\"?\" one character, letters match without regard to case, and \"*.*\"\n"
    "matches every name. Quote the patterns so the shell leaves them alone.\n"
    "\n"
    "Prints five lists: files only in folder 1, only in folder 2, newer in 1,\n"
    "newer in 2 and identical in both, each with its count and byte total, and\n"
    "the free space of both folders' file systems.\n"
    "\n"
    "Options:\n"
    "  --json       print one JSON object: \"categories\" with the keys only_in_1,\n"
    "               only_in_2, newer_in_1, newer_in_2 and identical, each an array\n"
    "               of {\"name\", \"size\", \"modified\"} (the file the list is sized\n"
    "               from: for newer_in_2 the folder 2 file, under folder 1's\n"
    "               spelling of its name); \"counts\" and \"bytes\" with the same\n"
    "               keys; \"free_space\" with folder_1 and folder_2. A name that is\n"
    "               not valid UTF-8 shows U+FFFD for its invalid bytes and also\n"
    "               carries its exact bytes, hex-encoded, in \"name_bytes\".\n"
    "  --dos-names  list files under their DOS 8.3 names (files without one\n"
    "               are listed under their long names)\n"
    "  --help       show this text\n"
    "  --           end of options (for patterns that start with \"-\")\n"
    "\n"
    "Exit status: 0 when no file is only in one folder or newer in one, 1 when\n"
    "some are, 2 on trouble (a bad argument, a folder that does not exist or\n"
    "cannot be read).\n";

constexpr const char* kJsonKeys[engine::kCategoryCount] = {
    "only_in_1", "only_in_2", "newer_in_1", "newer_in_2", "identical"};

std::string isoTime(std::uint32_t packed, char separator)
{
    const platform::DosDateTime dt = platform::unpackDosDateTime(packed);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d%c%02d:%02d:%02d", dt.year, dt.month, dt.day,
                  separator, dt.hour, dt.minute, dt.second);
    return buf;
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

std::string humanReport(const engine::Comparison& cmp)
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
        }
    }
    return out;
}

std::string jsonReport(const engine::Comparison& cmp)
{
    std::string out;
    out.reserve(256 + (cmp.Folder1ListView.size() + cmp.Folder2ListView.size()) * 96);
    out += "{\"categories\":{";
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
            const engine::FileEntry& sized = cmp.sizedEntry(info.category, i);
            out += i ? ",\n{\"name\":" : "\n{\"name\":";
            const bool valid = isValidUtf8(named.Name);
            appendJsonString(out, valid ? named.Name : toDisplayUtf8(named.Name));
            if (!valid) {
                out += ",\"name_bytes\":\"";
                out += hexBytes(named.Name);
                out += '"';
            }
            out += ",\"size\":";
            out += std::to_string(sized.Size);
            out += ",\"modified\":\"";
            out += isoTime(sized.Time, 'T');
            out += "\"}";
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
    out += "\"free_space\":{\"folder_1\":";
    appendJsonString(out, cmp.panes.freeSpaceText[0]);
    out += ",\"folder_2\":";
    appendJsonString(out, cmp.panes.freeSpaceText[1]);
    out += "}}\n";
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
    if (fd < 0) {
        const int e = errno;
        std::fprintf(err, "zelvaran-compare: cannot read the folder \"%s\": %s\n",
                     terminalName(folder).c_str(), std::strerror(e));
        return false;
    }
    ::close(fd);
    return true;
}

void writeAll(std::FILE* out, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

} // namespace

int runCompare(int argc, char** argv, std::FILE* out, std::FILE* err)
{
    bool json = false, dosNames = false, optionsDone = false;
    std::vector<std::string> patterns;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg == "--json") {
            json = true;
        } else if (!optionsDone && arg == "--dos-names") {
            dosNames = true;
        } else if (!optionsDone && (arg == "--help" || arg == "-h")) {
            writeAll(out, kUsage);
            return NoDifferences;
        } else if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(err, "zelvaran-compare: unknown option %s\nTry zelvaran-compare --help.\n",
                         terminalName(arg).c_str());
            return Trouble;
        } else {
            patterns.push_back(arg);
        }
    }
    if (patterns.size() != 2) {
        std::fprintf(err, "zelvaran-compare: expected two patterns, got %zu\nTry zelvaran-compare --help.\n",
                     patterns.size());
        return Trouble;
    }
    if (!checkFolder(patterns[0], err) || !checkFolder(patterns[1], err))
        return Trouble;

    util::InitLocaleStyle();
    platform::DirectoryFinder finder;
    engine::Comparison cmp(finder);
    cmp.pattern = {patterns[0], patterns[1]};
    cmp.FilenameMode = dosNames ? engine::DosNames : engine::LongNames;
    cmp.runPass(true, false);

    writeAll(out, json ? jsonReport(cmp) : humanReport(cmp));

    const auto& count = cmp.panes.CategoryCount;
    using engine::Category, engine::categoryIndex;
    const bool differs = count[categoryIndex(Category::OnlyIn1)] || count[categoryIndex(Category::OnlyIn2)] ||
                         count[categoryIndex(Category::NewerIn1)] || count[categoryIndex(Category::NewerIn2)];
    return differs ? Differences : NoDifferences;
}

} // namespace cli

/*
 * Matches file names against wildcard masks, splits patterns and paths at their slashes, and
 * carries a search from its pattern to a list of results. A search pattern is cut into folder and
 * mask, the scan hands its results in batches to a sink, and findIn gathers those batches for
 * callers who want one list. Masks go through maskMatches, which adds the special cases for "*"
 * and ".*" to the plain wildcard match. missingFolder serves the case where a typed path leads
 * nowhere: it expands the home folder, looks the path up and answers with the text as it was
 * typed.
 */
#include "FindFiles.h"

#include "CaseFold.h"
#include "FileSystem.h"
#include "Folders.h"
#include "PathLookup.h"
#include "FreeSpace.h"
#include "UserFolders.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace platform
{

namespace
{

inline char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// globMatch for masks or names beyond ASCII: characters compare by their
// simple case folding, "?" takes one character (a byte that is not UTF-8
// counts as one).
bool globMatchFolded(std::string_view mask, std::string_view name)
{
    // starM is the place of the latest "*" in the mask, and starN the place in the name up to
    // which that "*" has swallowed characters.
    std::size_t m = 0, n = 0, starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
            continue;
        }
        const FoldedChar c = foldedCharAt(name, n);
        if (m < mask.size()) {
            const FoldedChar want = foldedCharAt(mask, m);
            if (mask[m] == '?' || want.value == c.value) {
                m += want.length;
                n += c.length;
                continue;
            }
        }
        if (starM == std::string_view::npos)
            return false;
        m = starM + 1;
        // The "*" takes in one whole character, not one byte, so matching never resumes inside a
        // UTF-8 sequence.
        starN += foldedCharAt(name, starN).length;
        n = starN;
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

bool globMatch(std::string_view mask, std::string_view name)
{
    if (hasNonAscii(mask) || hasNonAscii(name))
        return globMatchFolded(mask, name);
    // Iterative wildcard match; backtracks to the most recent "*" only, which
    // is enough for "*" and "?" and keeps the cost linear in practice.
    std::size_t m = 0, n = 0, starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        // Tested before the literal comparison: a "*" in the name would otherwise pair with the
        // mask's "*" as an ordinary character and leave no place to backtrack to.
        if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || foldAscii(mask[m]) == foldAscii(name[n]))) {
            ++m;
            ++n;
        } else if (starM != std::string_view::npos) {
            // The latest "*" swallows one more byte and the rest of the mask is tried again. With
            // "a*b" on "acbb", the first "b" matches too early, so starN moves on to 3 and the
            // last "b" ends the match.
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over match nothing at all, so "abc*" takes "abc".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

} // namespace

PatternParts splitPattern(std::string_view pattern)
{
    const std::size_t slash = pattern.rfind('/');
    if (slash == std::string_view::npos)
        return {std::string(), std::string(pattern)};
    return {std::string(pattern.substr(0, slash + 1)), std::string(pattern.substr(slash + 1))};
}

bool maskMatches(std::string_view mask, std::string_view name)
{
    if (mask.empty())
        return false;
    // "*.*" stands for every name, also one without a dot, which the wildcard match alone would
    // refuse.
    if (mask == "*" || mask == "*.*")
        return true;
    if (globMatch(mask, name))
        return true;
    // "abc.*" also matches "abc", and "my.file.*" matches "my.file".
    if (mask.size() >= 2 && mask.ends_with(".*"))
        return globMatch(mask.substr(0, mask.size() - 2), name);
    return false;
}

// "*.txt; ;*.log" gives "*.txt" and "*.log": blanks around a mask are trimmed and empty parts
// dropped.
std::vector<std::string> splitMaskList(std::string_view list)
{
    std::vector<std::string> masks;
    while (!list.empty()) {
        const std::size_t semi = list.find(';');
        std::string_view part = list.substr(0, semi);
        // Without the test for npos, semi + 1 would wrap to 0 and the loop would take the last
        // part for ever.
        list = semi == std::string_view::npos ? std::string_view() : list.substr(semi + 1);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t'))
            part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t'))
            part.remove_suffix(1);
        if (!part.empty())
            masks.emplace_back(part);
    }
    return masks;
}

bool matchesAny(const std::vector<std::string>& masks, std::string_view name)
{
    for (const std::string& m : masks)
        if (maskMatches(m, name))
            return true;
    return false;
}

// Builds a scan on findIn: what it finds goes to the sink as one batch under the empty relative
// folder name, and an empty result makes no call.
void FindSource::scan(const std::string& pattern, const ScanOptions& options, ScanReport& report,
                      const FindSink& sink)
{
    report = ScanReport{};
    std::vector<FindResult> found = findIn(pattern, report.folder);
    report.folderRead = true;
    report.folders.emplace(std::string(), report.folder);
    // Excluded names go before the count, so progress adds up the results that are kept.
    if (!options.exclude.empty())
        std::erase_if(found, [&](const FindResult& r) { return matchesAny(options.exclude, r.longName); });
    if (options.progress)
        options.progress->fetch_add(found.size(), std::memory_order_relaxed);
    if (!found.empty())
        sink({}, found);
}

void DirectoryFinder::scan(const std::string& pattern, const ScanOptions& options, ScanReport& report,
                           const FindSink& sink)
{
    report = ScanReport{};
    const PatternParts parts = splitPattern(pattern);
    // A pattern without a mask scans nothing: the sink is not called and the report stays fresh.
    if (parts.mask.empty())
        return;
    scanFolder(parts, options, report, sink);
}

std::vector<FindResult> DirectoryFinder::find(const std::string& pattern)
{
    FileIdentity folder;
    return findIn(pattern, folder);
}

// Goes the opposite way to FindSource::scan: it runs scan with default options and moves each
// batch into one list, dropping the batch's folder name.
std::vector<FindResult> DirectoryFinder::findIn(const std::string& pattern, FileIdentity& folderId)
{
    std::vector<FindResult> results;
    ScanReport report;
    scan(pattern, ScanOptions{}, report, [&](std::string_view, std::vector<FindResult>& batch) {
        std::move(batch.begin(), batch.end(), std::back_inserter(results));
    });
    folderId = report.folder;
    return results;
}

std::string FindSource::missingFolder(const std::string&, std::string_view)
{
    return {};
}

std::string DirectoryFinder::missingFolder(const std::string& pattern, std::string_view otherMask)
{
    return platform::missingFolder(pattern, otherMask);
}

// The folders above the last name: "a//b/c.txt" gives "a" and "b", as an empty part between two
// slashes is skipped. start never passes last inside the loop, so find always meets a slash.
std::vector<std::string> folderParts(std::string_view rel)
{
    std::vector<std::string> parts;
    const std::size_t last = rel.rfind('/');
    if (last == std::string_view::npos)
        return parts;
    for (std::size_t start = 0; start <= last;) {
        const std::size_t slash = rel.find('/', start);
        if (slash > start)
            parts.emplace_back(rel.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

std::string fieldDirectory(std::string_view field)
{
    return directoryPart(field);
}

// Keeps the last slash, so directoryPart followed by namePart gives the path back.
std::string directoryPart(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string namePart(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string expandHome(std::string_view text)
{
    // Just "~" alone or before a slash is expanded; "~name/x" stays as typed.
    if (text.empty() || text[0] != '~' || (text.size() > 1 && text[1] != '/'))
        return std::string(text);
    std::string t = homeFolder();
    t += text.substr(1);
    // A home of "/" must not give "//...".
    if (t.size() > 1 && t.rfind("//", 0) == 0)
        t.erase(0, 1);
    return t;
}

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(x) == lower(y);
           });
}

// Answers with the part of text that names nothing, or an empty string. The folder is looked up
// first, as a name in a missing folder says little.
std::string missingFolder(std::string_view text, std::string_view otherMask)
{
    if (text.empty())
        return {};
    const std::string path = expandHome(text);
    const std::size_t slash = path.rfind('/');
    // The folder part, followed through links as the scan opens it.
    if (slash != std::string::npos && slash > 0 && lookUpPath(path.substr(0, slash + 1)) == ENOENT) {
        // Cuts the typed text, not the expanded path, so a "~" stays in the answer. A lone "~" has
        // no slash, and npos then returns it whole.
        const std::size_t typed = text.rfind('/');
        return std::string(text.substr(0, typed));
    }
    const std::string_view name = slash == std::string::npos ? std::string_view(path)
                                                             : std::string_view(path).substr(slash + 1);
    // No name, a mask with wildcards, or the same name as otherMask is not reported as missing.
    if (name.empty() || name.find_first_of("*?") != std::string_view::npos || sameIgnoringAsciiCase(name, otherMask))
        return {};
    return namesNothing(path, slash) ? std::string(text) : std::string();
}

} // namespace platform

#include "FileCommands.h"

#include "CopyQueue.h"
#include "Recheck.h"
#include "Removal.h"
#include "WriteBatch.h"
#include "Workers.h"

#include <platform/FileSystem.h>
#include <platform/Folders.h>
#include <platform/FreeSpace.h>
#include <platform/TemporaryFiles.h>
#include <platform/Trash.h>
#include <util/ErrorReport.h>
#include <util/FileCopy.h>
#include <util/StrUtil.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace fileops {

bool CancelRequested = false;

using engine::Category;
using engine::FileEntry;
using engine::Side;

namespace {

bool g_running = false;

constexpr std::array<SelectionSourceInfo, 10> kSources{{
    {12, false, DetailView::Only, Category::OnlyIn1},
    {21, false, DetailView::Only, Category::OnlyIn2},
    {121, false, DetailView::Both, Category::NewerIn1},
    {212, false, DetailView::Both, Category::NewerIn2},
    {31, false, DetailView::Both, Category::Identical},
    {112, true, DetailView::Only, Category::OnlyIn1},
    {221, true, DetailView::Only, Category::OnlyIn2},
    {1121, true, DetailView::Both, Category::NewerIn1},
    {2212, true, DetailView::Both, Category::NewerIn2},
    {32, true, DetailView::Both, Category::Identical},
}};

// The side a transfer copies or moves from.
Side transferSource(Category c, bool reversed)
{
    switch (c) {
    case Category::OnlyIn1: return Side::One;
    case Category::OnlyIn2: return Side::Two;
    case Category::NewerIn1: return reversed ? Side::Two : Side::One;
    case Category::NewerIn2: return reversed ? Side::One : Side::Two;
    case Category::Identical: break;
    }
    return Side::One;
}

// The folders the removal command takes files out of, in order.
std::vector<Side> removalSides(Category c, bool reversed)
{
    switch (c) {
    case Category::OnlyIn1: return {Side::One};
    case Category::OnlyIn2: return {Side::Two};
    // The older copies, or with the reverse state on the newer ones.
    case Category::NewerIn1: return {reversed ? Side::One : Side::Two};
    case Category::NewerIn2: return {reversed ? Side::Two : Side::One};
    case Category::Identical: return {Side::One, Side::Two};
    }
    return {};
}

std::string directoryOf(const CommandHost& host, Side side)
{
    return platform::fieldDirectory(host.folderField(side));
}

// The comparison's record of a listed name: the entry of each folder, null
// where that folder has none.  False when the name is not a line of the
// category in the comparison now on screen.
bool recordedPair(const engine::Comparison& cmp, Category c, const std::string& name,
                  std::array<const FileEntry*, 2>& pair)
{
    const engine::CategoryInfo& info = engine::categoryInfo(c);
    const engine::FolderListing& mine = cmp.listing(info.nameSide);
    const std::ptrdiff_t i = mine.findExact(name);
    if (i < 0)
        return false;
    const FileEntry& entry = mine[static_cast<std::size_t>(i)];
    if (entry.Code != info.code)
        return false;
    const Side other = engine::otherSide(info.nameSide);
    pair = {};
    pair[engine::sideIndex(info.nameSide)] = &entry;
    if (entry.partner >= 0)
        pair[engine::sideIndex(other)] = &cmp.listing(other)[static_cast<std::size_t>(entry.partner)];
    return true;
}

// The two folders of a command, held from its start.
class HeldFolders {
public:
    explicit HeldFolders(const CommandHost& host)
    {
        const engine::Comparison& cmp = host.comparison();
        for (Side s : {Side::One, Side::Two}) {
            const int k = engine::sideIndex(s);
            m_sides[static_cast<std::size_t>(k)].open(directoryOf(host, s), cmp.folderId[static_cast<std::size_t>(k)],
                                                      &cmp.scanReport[static_cast<std::size_t>(k)]);
        }
    }
    HeldSide& operator[](Side s) { return m_sides[static_cast<std::size_t>(engine::sideIndex(s))]; }

private:
    std::array<HeldSide, 2> m_sides;
};

enum class Verdict { Go, Changed, SameFile, WrongWay, Failed };

// A file of a listed pair as a command reaches it: its held folder, its
// name there, and the scan's record of it (null: none).
struct Reached {
    HeldWay way;
    platform::Folder folder; // the last of the way
    std::string name;
    const FileEntry* entry = nullptr;
};

// What the check right before an act found.
struct Checked {
    Verdict verdict = Verdict::Go;
    std::string reason; // for WrongWay: the folder and what it is
    std::array<Reached, 2> at;
    Reached& operator[](Side s) { return at[static_cast<std::size_t>(engine::sideIndex(s))]; }
};

// What the check needs to know of the act it comes before.
struct ActChecked {
    Side last;                       // checked last, the nearest to the act
    std::optional<Side> actedOn;     // its file must still be there: a transfer's source
    std::optional<Side> kept;        // its file must stay the one compared
    std::optional<Side> target;      // reached even without a file there (a transfer's target)
    bool makeFolders = false;        // missing folders of the target are made
};

// Right before a command acts on a listed name: both folders are still the
// folders scanned, every folder on the way to each file is opened one name at
// a time and is the folder the scan recorded, the pair is not one file under
// two names, and each of its files is still the file recorded.  A file that
// vanished passes (a removal's own failure path tells of it), except a
// transfer's source and the one kept.
Checked recheck(const CommandHost& host, HeldFolders& held, Category c, const std::string& name,
                const ActChecked& act)
{
    Checked r;
    const engine::Comparison& cmp = host.comparison();
    std::array<const FileEntry*, 2> pair{};
    if (!recordedPair(cmp, c, name, pair)) {
        r.verdict = Verdict::Changed;
        return r;
    }
    const FileEntry* a = pair[0];
    const FileEntry* b = pair[1];
    if (a && b && a->id.known() && a->id.device == b->id.device && a->id.inode == b->id.inode) {
        r.verdict = Verdict::SameFile;
        return r;
    }
    const Side nameSide = engine::categoryInfo(c).nameSide;
    for (Side s : {engine::otherSide(act.last), act.last}) {
        const FileEntry* entry = pair[engine::sideIndex(s)];
        if (!entry && act.target != s)
            continue;
        Reached& at = r[s];
        at.entry = entry;
        std::string where;
        int error = 0;
        const HeldSide* makeFrom = act.makeFolders && act.target == s ? &held[engine::otherSide(s)] : nullptr;
        switch (held[s].reach(ownName(cmp, nameSide, name, s), at.way, at.name, where, error, makeFrom)) {
        case Way::Held: at.folder = at.way.last(); break;
        case Way::Changed: r.verdict = Verdict::Changed; return r;
        case Way::LinkToFolder:
            r.verdict = Verdict::WrongWay;
            r.reason = where + " is a link to a folder";
            return r;
        case Way::NotAFolder:
            r.verdict = Verdict::WrongWay;
            r.reason = where + " is a file, not a folder";
            return r;
        case Way::Failed: r.verdict = Verdict::Failed; return r;
        }
        if (!entry)
            continue;
        const NameState state = recheckName(at.folder, at.name, *entry);
        if (state == NameState::Changed
            || (state == NameState::Vanished && (act.kept == s || act.actedOn == s))) {
            r.verdict = Verdict::Changed;
            return r;
        }
    }
    return r;
}

// Right before the batch puts a copy in place or removes a moved source:
// every folder on the way is still reached by its name, and the name in the
// last one still leads to the file recorded.  Empty when there is nothing
// to check.
std::function<bool()> stillCompared(const Reached& at)
{
    if (!at.entry && !at.way.nested())
        return {};
    return [way = at.way, name = at.name, entry = at.entry] {
        return way.stillLeads() && (!entry || recheckName(way.last(), name, *entry) != NameState::Changed);
    };
}

// A file the recheck stopped is noted for the box at the end (or, when a
// folder could not be opened, reported as failed); it does not count.
bool leftAloneFor(const Checked& c, const std::string& name, LeftAlone& leftAlone, CommandHost& host,
                  const std::string& failedText)
{
    switch (c.verdict) {
    case Verdict::Go: return false;
    case Verdict::Changed: leftAlone.add(LeftAlone::Changed, name); break;
    case Verdict::SameFile: leftAlone.add(LeftAlone::SameFile, name); break;
    case Verdict::WrongWay: leftAlone.add(LeftAlone::WrongWay, name + " (" + c.reason + ")"); break;
    case Verdict::Failed: host.showError(failedText + name); break;
    }
    return true;
}

// Pending: the file's copy is in flight; the walk hears how it ended later
// (Frame::settled).
enum class Step { Done, NotDone, Abort, Pending };

// Marks a command as running for as long as it lives.
class Running {
public:
    explicit Running(CommandHost& host) : m_host(host)
    {
        g_running = true;
        m_host.setBusy(true);
    }
    ~Running()
    {
        g_running = false;
        m_host.setBusy(false);
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    CommandHost& m_host;
};

// One command's walk over the selection and its end steps.
class Frame {
public:
    Frame(CommandHost& host, const SelectionSourceInfo& source, int n) : m_host(host), m_source(source), m_n(n) {}

    using PerFile = std::function<Step(const std::string& name)>;

    // A list sweep, or for a detail view the detail chain; with events false
    // (the removal chain) no events are handled and Cancel is not looked at.
    // False when a step aborted the command.
    bool walk(bool events, const PerFile& step)
    {
        return m_source.detail ? chain(events, step) : sweep(step);
    }

    // Clears the cancel request, hides the progress window and the detail
    // view that held the selection, runs a comparison pass, and shows what
    // was left alone.
    void end()
    {
        CancelRequested = false;
        m_host.statusDisplay().hideProgress();
        if (m_source.detail)
            m_host.hideDetailPanel(m_source.view);
        m_host.runPass();
        if (!m_leftAlone.empty())
            m_host.showLeftAlone(m_leftAlone);
    }

    LeftAlone& leftAlone() { return m_leftAlone; }

    // How a file whose step was Pending ended.
    void settled(Step r)
    {
        if (r == Step::Done)
            advance();
    }

    // Names of the selection the walk passes over: the user chose to leave
    // them (see askBeforeUndoing).
    void hold(std::set<std::string> names) { m_held = std::move(names); }

    // A wipe's input/output failure: its box, then the end steps, so that
    // no stale window stays open over stale lists.
    void endAfterWipeFailure(const WipeFailure& failure)
    {
        m_host.showError(wipeFailureText(failure));
        end();
    }

private:
    void advance()
    {
        ++m_done;
        m_position += 100 / m_n;
        m_host.statusDisplay().setProgress(m_position);
    }

    Step process(const std::string& name, const PerFile& step)
    {
        if (m_held.count(name))
            return Step::NotDone;
        m_host.statusDisplay().showFileName(name);
        const Step r = step(name);
        if (r == Step::Done)
            advance();
        return r;
    }

    bool sweep(const PerFile& step)
    {
        // The files done in this sweep (a removal from both folders sweeps twice).
        const int before = m_done;
        for (int line = 0;; ++line) {
            m_host.processEvents();
            if (!CancelRequested && line < m_host.lineCount(m_source.category)
                && m_host.lineSelected(m_source.category, line)) {
                if (process(m_host.lineName(m_source.category, line), step) == Step::Abort)
                    return false;
            }
            if (CancelRequested || m_done - before == m_n || line + 1 >= m_host.lineCount(m_source.category))
                return true;
        }
    }

    bool chain(bool events, const PerFile& step)
    {
        int row = -1;
        for (int round = 0; round < m_n; ++round) {
            if (events) {
                m_host.processEvents();
                if (CancelRequested)
                    continue; // the remaining rounds only handle events
            }
            row = m_host.nextSelectedRow(m_source.view, row);
            if (row < 0)
                return true;
            if (process(m_host.rowName(m_source.view, row), step) == Step::Abort)
                return false;
        }
        return true;
    }

    CommandHost& m_host;
    const SelectionSourceInfo& m_source;
    int m_n;
    int m_done = 0;
    int m_position = 0;
    LeftAlone m_leftAlone;
    std::set<std::string> m_held;
};

// Start of every command: the count, "No files selected", the source row.
const SelectionSourceInfo* startCommand(CommandHost& host, int& n)
{
    if (g_running)
        return nullptr;
    n = selectedCount(host);
    if (n < 1) {
        host.showError("No files selected");
        return nullptr;
    }
    return selectionSourceInfo(host.selectionSource());
}

// A folder the command would write to that the last pass found missing:
// the command refuses, saying so ("Folder 2 does not exist: ~/Bx").  Its
// field's text would name another folder (the one holding it).
bool refusedForMissingFolder(CommandHost& host, const std::vector<Side>& sides)
{
    for (Side side : sides) {
        const std::string& missing = host.comparison().missingFolder[engine::sideIndex(side)];
        if (!missing.empty()) {
            host.showError(engine::missingFolderText(side, missing));
            return true;
        }
    }
    return false;
}

// The folders below the side's folder that hold files of the selection,
// each once, as directory parts ("sub/deep/").
std::set<std::string> selectedSubfolders(const CommandHost& host, const SelectionSourceInfo& source, Side side)
{
    std::set<std::string> folders;
    const engine::Comparison& cmp = host.comparison();
    const Side nameSide = engine::categoryInfo(source.category).nameSide;
    auto note = [&](const std::string& name) {
        if (name.find('/') != std::string::npos)
            folders.insert(platform::directoryPart(ownName(cmp, nameSide, name, side)));
    };
    if (source.detail) {
        for (int row = host.nextSelectedRow(source.view, -1); row >= 0; row = host.nextSelectedRow(source.view, row))
            note(host.rowName(source.view, row));
    } else {
        const int lines = host.lineCount(source.category);
        for (int line = 0; line < lines; ++line)
            if (host.lineSelected(source.category, line))
                note(host.lineName(source.category, line));
    }
    return folders;
}

// The names of the selection, in the order of the walk.
std::vector<std::string> selectedNames(const CommandHost& host, const SelectionSourceInfo& source)
{
    std::vector<std::string> names;
    if (source.detail) {
        for (int row = host.nextSelectedRow(source.view, -1); row >= 0; row = host.nextSelectedRow(source.view, row))
            names.push_back(host.rowName(source.view, row));
    } else {
        const int lines = host.lineCount(source.category);
        for (int line = 0; line < lines; ++line)
            if (host.lineSelected(source.category, line))
                names.push_back(host.lineName(source.category, line));
    }
    return names;
}

enum class Act { Copy, Move, Remove };

// Before a walk: the selected files that the memory of matched files says
// the command would settle against the user's own changes (replacing a file
// changed in both folders, bringing back a file deleted from the other
// folder, removing a file changed since the folders last matched) are asked
// about once, No the default; on No the walk leaves them and does the rest.
// The memory only asks: with Yes, or without marks, the command is as ever.
void askBeforeUndoing(CommandHost& host, const SelectionSourceInfo& source, Act act, Frame& frame)
{
    using engine::SinceLastMatch;
    const Category c = source.category;
    const bool plain = c == Category::OnlyIn1 || c == Category::OnlyIn2;
    if (c == Category::Identical || !host.asksAboutMatches())
        return;
    const Side nameSide = engine::categoryInfo(c).nameSide;
    std::set<std::string> asked;
    for (std::string& name : selectedNames(host, source)) {
        std::array<const FileEntry*, 2> pair{};
        if (!recordedPair(host.comparison(), c, name, pair) || !pair[engine::sideIndex(nameSide)])
            continue;
        const SinceLastMatch mark = pair[engine::sideIndex(nameSide)]->sinceLastMatch;
        bool asks = false;
        if (!plain) {
            asks = mark == SinceLastMatch::ChangedInBoth;
        } else if (act == Act::Remove) {
            // Removing an unchanged file carries the deletion over; a changed one is asked about.
            asks = mark == SinceLastMatch::ChangedIn1DeletedIn2 || mark == SinceLastMatch::ChangedIn2DeletedIn1;
        } else {
            asks = mark != SinceLastMatch::None;
        }
        if (asks)
            asked.insert(std::move(name));
    }
    if (asked.empty())
        return;
    std::string text = std::to_string(asked.size()) + " of the selected files ";
    if (!plain) {
        text += "changed in both folders since they last matched. ";
        text += act == Act::Remove ? "Remove them anyway?" : "Replace them anyway?";
    } else if (act == Act::Remove) {
        text += "changed since the folders last matched. Remove them anyway?";
    } else {
        text += util::cat({"were deleted from Folder ", c == Category::OnlyIn1 ? "2" : "1",
                           " since the folders last matched. ", act == Act::Move ? "Move" : "Copy",
                           " them back anyway?"});
    }
    if (!host.confirmWarning(text))
        frame.hold(std::move(asked));
}

// Before a wipe's walk: where overwriting may not reach the old data in a
// folder the walk removes from, one question lists why.  A subfolder of the
// selection on a file system of its own (a mount inside the folder) is
// asked about too.  False when the user answers No.
bool wipeMayGoOn(CommandHost& host, const SelectionSourceInfo& source, const std::vector<Side>& sides)
{
    if (host.deleteMode() != engine::Wipe)
        return true;
    std::vector<std::string> reasons;
    auto ask = [&](const platform::Folder& dir) {
        for (std::string& r : platform::wipeCaveats(host.storageProbe().factsOf(dir)))
            if (std::find(reasons.begin(), reasons.end(), r) == reasons.end())
                reasons.push_back(std::move(r));
    };
    std::set<std::uint64_t> devices;
    HeldFolders held(host);
    for (Side side : sides) {
        if (!held[side].topHeld())
            continue;
        ask(held[side].top());
        devices.insert(held[side].top().device());
    }
    for (Side side : sides) {
        for (const std::string& sub : selectedSubfolders(host, source, side)) {
            HeldWay way;
            std::string name, where;
            int error = 0;
            if (held[side].reach(sub, way, name, where, error) == Way::Held
                && devices.insert(way.last().device()).second)
                ask(way.last());
        }
    }
    if (reasons.empty())
        return true;
    std::string text = "Wiping may not erase the old data here: ";
    for (std::size_t k = 0; k < reasons.size(); ++k)
        text += (k ? ", " : "") + reasons[k];
    text += ". The files will still be overwritten and deleted. Continue?";
    return host.confirmWarning(text);
}

// Before a removal from one folder that cannot be undone: "Delete 3 files
// permanently?" or "Wipe 3 files?", one file by its name.  The trash needs
// no question.  False when the user answers No.
bool removalConfirmed(CommandHost& host, const SelectionSourceInfo& source, int n)
{
    const int mode = host.deleteMode();
    if (mode != engine::Delete && mode != engine::Wipe)
        return true;
    std::string what;
    if (n == 1) {
        std::string name;
        if (source.detail) {
            name = host.rowName(source.view, host.nextSelectedRow(source.view, -1));
        } else {
            const int lines = host.lineCount(source.category);
            for (int line = 0; line < lines && name.empty(); ++line)
                if (host.lineSelected(source.category, line))
                    name = host.lineName(source.category, line);
        }
        what = "\"" + name + "\"";
    } else {
        what = std::to_string(n) + " files";
    }
    return host.confirmRemoval(mode == engine::Wipe ? "Wipe " + what + "?" : "Delete " + what + " permanently?");
}

int removalStatusMode(const CommandHost& host)
{
    return host.deleteMode() == engine::Recycle ? RecycleStatusMode : DeleteStatusMode;
}

// The per-file step that removes a file from one folder.  With report, a
// failure shows "Unable to delete file: " and does not count; otherwise the
// file always counts.  A wipe failure aborts with failure filled.  With kept,
// the file goes only while that folder's copy is still the one compared.
Frame::PerFile removalStep(CommandHost& host, HeldFolders& held, Frame& frame, const SelectionSourceInfo& source,
                           Side side, bool report, WipeFailure& failure, std::optional<Side> kept = std::nullopt)
{
    return [&host, &held, &frame, &source, side, report, &failure, kept](const std::string& name) {
        // Each file of a pair is checked before either goes.
        const Checked checked =
            recheck(host, held, source.category, name, ActChecked{side, std::nullopt, kept, std::nullopt});
        if (leftAloneFor(checked, name, frame.leftAlone(), host, "Unable to delete file: "))
            return Step::NotDone;
        const Reached& at = checked.at[static_cast<std::size_t>(engine::sideIndex(side))];
        RemovalCheck check;
        check.recorded = at.entry;
        WipeFailure wipe;
        const bool removed = RemoveFile(at.folder, at.name, host.deleteMode(), &wipe, &check);
        if (util::Halted)
            return Step::Abort;
        if (wipe.error != 0) {
            failure = wipe;
            return Step::Abort;
        }
        if (check.changed) {
            frame.leftAlone().add(LeftAlone::Changed, name);
            return Step::NotDone;
        }
        if (check.unlinkedOnly)
            frame.leftAlone().add(LeftAlone::OtherLinks, name);
        if (!report)
            return Step::Done;
        if (removed)
            return Step::Done;
        host.showError("Unable to delete file: " + name);
        return Step::NotDone;
    };
}

// The folders a removal changes, and the trash folder a recycle writes to.
void noteRemovalFolders(CommandHost& host, HeldFolders& held, WriteBatch& batch, Side side)
{
    batch.changed(held[side].top());
    if (host.deleteMode() == engine::Recycle)
        batch.changed(platform::homeTrashFolder());
}

// Leftover copies of a killed run go from each folder a command writes
// into, once per folder.
class LeftoverCleaner {
public:
    void clean(const platform::Folder& folder)
    {
        if (m_done.insert({folder.device(), folder.inode()}).second)
            platform::removeLeftovers(folder);
    }

private:
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_done;
};

void transfer(CommandHost& host, bool move)
{
    int n = 0;
    const SelectionSourceInfo* source = startCommand(host, n);
    if (!source)
        return;
    const Category category = source->category;
    {
        // A copy writes to its target, a move to both folders; on the
        // identical list, each removes from one folder.
        const Side from = transferSource(category, host.reversed());
        std::vector<Side> written{engine::otherSide(from)};
        if (move)
            written.push_back(from);
        if (category == Category::Identical)
            written = {move ? Side::Two : Side::One};
        if (refusedForMissingFolder(host, written))
            return;
    }
    Running running(host);
    Frame frame(host, *source, n);
    askBeforeUndoing(host, *source, move ? Act::Move : Act::Copy, frame);
    const std::string failedText = move ? "Unable to move file: " : "Unable to copy file: ";
    Workers workers(Workers::forThisProcess());
    WriteBatch batch([&](const std::string& name) { host.showError(failedText + name); },
                     [&](const std::string& name) { frame.leftAlone().add(LeftAlone::Changed, name); });
    batch.useWorkers(workers);
    if (host.verifyCopies())
        batch.verifyCopies([&](const std::string& name) { frame.leftAlone().add(LeftAlone::VerifyFailed, name); });

    if (category == Category::Identical) {
        // No transfer: copy removes from folder 1, move from folder 2.
        // The other folder's copy is what makes the removal safe: it must
        // still be the one compared.
        const Side side = move ? Side::Two : Side::One;
        if (!removalConfirmed(host, *source, n) || !wipeMayGoOn(host, *source, {side})) {
            host.runPass();
            return;
        }
        host.statusDisplay().showProgress(removalStatusMode(host), host.folderField(side), std::string());
        HeldFolders held(host);
        if (held[side].topHeld())
            platform::removeLeftovers(held[side].top());
        noteRemovalFolders(host, held, batch, side);
        WipeFailure failure;
        const bool walked =
            frame.walk(true, removalStep(host, held, frame, *source, side, true, failure, engine::otherSide(side)));
        if (!batch.finish() || (!walked && failure.error == 0))
            return;
        if (!walked)
            frame.endAfterWipeFailure(failure);
        else
            frame.end();
        return;
    }

    const bool reversed = host.reversed();
    const Side from = transferSource(category, reversed);
    const Side to = engine::otherSide(from);
    const bool plain = category == Category::OnlyIn1 || category == Category::OnlyIn2;
    const int mode = move ? MoveMode : CopyMode;
    if (plain)
        host.statusDisplay().showProgress(mode, host.folderField(from), host.folderField(to));
    else
        host.statusDisplay().showProgress(mode, directoryOf(host, from), directoryOf(host, to));

    HeldFolders held(host);
    // Copies killed half-way by an earlier run go before new ones are made.
    LeftoverCleaner cleaner;
    if (held[to].topHeld())
        cleaner.clean(held[to].top());
    batch.keepReplaced(!plain && host.keepReplacedFiles() && host.deleteMode() != engine::Wipe,
                       [&](const std::string& name) { frame.leftAlone().add(LeftAlone::NotKept, name); });
    batch.changed(held[to].top());
    if (move)
        batch.changed(held[from].top());

    CopyQueue queue(workers, batch.groupFiles());
    // Before a report that ends the command: the files taken up after the
    // one reported are dropped and their names withdrawn.  (A report that
    // ends nothing leaves them to be handed back as usual.)
    auto giveUpRest = [&] {
        if (util::ReportErrors && !util::Halted)
            queue.abandon([&](const std::string& name) { host.statusDisplay().withdrawFileName(name); });
    };
    batch.beforeReport(giveUpRest);
    // A copy staged on the workers, handed back in the walk's order: put in
    // the batch, or its failure told, as if it had been staged at its turn.
    auto placeStaged = [&](CopyQueue::Job& job) {
        const util::CopyFailure& failure = job.failure;
        if (!job.staged) {
            if (failure.changed) {
                frame.leftAlone().add(LeftAlone::Changed, job.name);
                return Step::NotDone;
            }
            if (failure.onlyInPlace) {
                frame.leftAlone().add(LeftAlone::NotKept, job.name);
                return Step::NotDone;
            }
            if (failure.code == 0) {
                host.showError(failedText + job.name);
                return Step::NotDone;
            }
            // What was copied before the failure is put in place and made
            // durable before the report, which ends the program; copies
            // staged after it are dropped.
            giveUpRest();
            if (batch.finish())
                failure.report();
            return util::Halted ? Step::Abort : Step::NotDone;
        }
        batch.add(std::move(job.copy), job.name, move, std::move(job.still));
        if (batch.full() && !batch.flush())
            return Step::Abort;
        return Step::Done;
    };
    // Hands back the copies staged meanwhile: every one with all, else only
    // those done (and the oldest while the queue is full).  False when one
    // ended the command.
    auto settle = [&](bool all) {
        while (std::unique_ptr<CopyQueue::Job> job = queue.take(all || queue.full())) {
            const Step r = placeStaged(*job);
            frame.settled(r);
            if (r == Step::Abort)
                return false;
        }
        return true;
    };

    auto step = [&](const std::string& name) {
        Checked checked = recheck(host, held, category, name, ActChecked{to, from, std::nullopt, to, plain});
        if (checked.verdict != Verdict::Go) {
            // Told after the files before it, in the walk's order.
            if (!settle(true))
                return Step::Abort;
            leftAloneFor(checked, name, frame.leftAlone(), host, failedText);
            return Step::NotDone;
        }
        const Reached& src = checked[from];
        const Reached& tgt = checked[to];
        cleaner.clean(tgt.folder);
        // The batch replaces the older version and removes a moved source
        // later: each is checked once more right before.
        auto stillChecks = [&] {
            WriteBatch::StillCompared still;
            still.target = stillCompared(tgt);
            still.source = stillCompared(src);
            return still;
        };
        // One file system for both folders: rename; otherwise copy and delete.
        const bool sameVolume = move && src.folder.device() == tgt.folder.device();
        if (sameVolume && !settle(true))
            return Step::Abort;
        if (sameVolume && batch.keepsReplaced()) {
            // The rename waits for the batch, which first makes the older
            // version's place in the trash durable.
            batch.addRename(name, src.folder, src.name, tgt.folder, tgt.name, stillChecks());
            if (batch.full() && !batch.flush())
                return Step::Abort;
            return Step::Done;
        }
        if (sameVolume) {
            // A rename is atomic: the target name holds the older version or
            // the moved file, never neither; a plain move replaces nothing.
            const int err = platform::renameAt(src.folder, src.name, tgt.folder, tgt.name,
                                               plain ? platform::RenameHow::NoReplace : platform::RenameHow::Replace);
            if (err == 0) {
                batch.changed(src.folder);
                batch.changed(tgt.folder);
                return Step::Done;
            }
            // Two mounts of one file system take no rename between them: the
            // file is copied and its source removed, as across file systems.
            if (err != EXDEV) {
                host.showError(failedText + name);
                return Step::NotDone;
            }
        }
        auto job = std::make_unique<CopyQueue::Job>();
        job->sourceFolder = src.folder;
        job->sourceName = src.name;
        job->targetFolder = tgt.folder;
        job->targetName = tgt.name;
        job->how = plain                  ? util::CopyTarget::CreateNew
                   : batch.keepsReplaced() ? util::CopyTarget::ReplaceWhole
                                           : util::CopyTarget::Replace;
        // The source opened for the copy must still be the file compared.
        if (src.entry) {
            job->check = [entry = src.entry](const platform::FileStatus& opened) {
                return matchesRecord(opened, *entry);
            };
            job->size = src.entry->Size;
        }
        job->name = name;
        job->still = stillChecks();
        queue.submit(std::move(job));
        return settle(false) ? Step::Pending : Step::Abort;
    };

    // Halted inside a utility routine: no end steps.
    if (!frame.walk(true, step) || !settle(true) || !batch.finish())
        return;
    frame.end();
}

} // namespace

void CommandHost::setBusy(bool) {}

void StatusDisplay::withdrawFileName(const std::string&) {}

bool CommandHost::keepReplacedFiles() const
{
    return false;
}

bool CommandHost::verifyCopies() const
{
    return false;
}

bool CommandHost::confirmRemoval(const std::string& text)
{
    return confirmWarning(text);
}

void CommandHost::showWarning(const std::string& text)
{
    showError(text);
}

void CommandHost::showLeftAlone(const LeftAlone& names)
{
    showWarning(names.text());
}

const platform::StorageProbe& CommandHost::storageProbe() const
{
    static const platform::StorageProbe system;
    return system;
}

int CommandHost::selectedLineCount(engine::Category list) const
{
    int count = 0;
    const int lines = lineCount(list);
    for (int i = 0; i < lines; ++i)
        if (lineSelected(list, i))
            ++count;
    return count;
}

bool operationRunning()
{
    return g_running;
}

const SelectionSourceInfo* selectionSourceInfo(int code)
{
    for (const SelectionSourceInfo& s : kSources)
        if (s.code == code)
            return &s;
    return nullptr;
}

int selectedCount(const CommandHost& host)
{
    const SelectionSourceInfo* s = selectionSourceInfo(host.selectionSource());
    if (!s)
        return 0;
    return s->detail ? host.selectedRowCount(s->view) : host.selectedLineCount(s->category);
}

std::string ownName(const engine::Comparison& comparison, Side listSide, const std::string& name, Side wanted)
{
    if (wanted == listSide)
        return name;
    const engine::FolderListing& mine = comparison.listing(listSide);
    const std::ptrdiff_t i = mine.findExact(name);
    if (i < 0)
        return name;
    // The other folder's own spelling is that of the entry the pairing chose;
    // a file only in this folder keeps its name.
    const std::int32_t partner = mine[static_cast<std::size_t>(i)].partner;
    return partner >= 0 ? std::string(comparison.listing(wanted)[static_cast<std::size_t>(partner)].Name) : name;
}

void copySelection(CommandHost& host)
{
    transfer(host, false);
}

void moveSelection(CommandHost& host)
{
    transfer(host, true);
}

void removeSelection(CommandHost& host)
{
    int n = 0;
    const SelectionSourceInfo* source = startCommand(host, n);
    if (!source)
        return;
    if (refusedForMissingFolder(host, removalSides(source->category, host.reversed())))
        return;
    Running running(host);
    const bool both = source->category == Category::Identical;
    if (both && !host.confirm("Delete files from BOTH Folders?")) {
        host.runPass();
        return;
    }
    const std::vector<Side> sides = removalSides(source->category, host.reversed());
    if ((!both && !removalConfirmed(host, *source, n)) || !wipeMayGoOn(host, *source, sides)) {
        host.runPass();
        return;
    }
    Frame frame(host, *source, n);
    askBeforeUndoing(host, *source, Act::Remove, frame);
    host.statusDisplay().showProgress(removalStatusMode(host), host.folderField(sides.front()), std::string());
    WriteBatch batch([](const std::string&) {});
    WipeFailure failure;
    HeldFolders held(host);
    for (std::size_t k = 0; k < sides.size(); ++k) {
        if (k > 0) {
            // A cancel during the first walk also skips the second.
            if (CancelRequested)
                break;
            host.statusDisplay().showFromDirectory(directoryOf(host, sides[k]));
        }
        if (held[sides[k]].topHeld())
            platform::removeLeftovers(held[sides[k]].top());
        noteRemovalFolders(host, held, batch, sides[k]);
        // Detail views are walked by the removal chain: no events, no Cancel.
        if (!frame.walk(!source->detail, removalStep(host, held, frame, *source, sides[k], both, failure))) {
            if (batch.finish() && failure.error != 0)
                frame.endAfterWipeFailure(failure);
            return;
        }
    }
    if (batch.finish())
        frame.end();
}

} // namespace fileops

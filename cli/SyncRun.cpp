/*
 * Carries out a plan by driving the file commands through a host that stands in for their window.
 * For each step executePlan has the host select the entries, runs a copy or a removal, and closes
 * the step; meanwhile the commands call back with file names, errors and files left alone, which
 * the host ties to plan entries by name. The host marks entries as reached and feeds a progress
 * line. At the end, or from the halt handler when a utility routine gives up, settleOutcomes turns
 * those marks into final outcomes, checking some of them against the folders.
 */
#include "SyncRun.h"

#include "JsonWriter.h"

#include <fileops/CommandHost.h>
#include <fileops/FileCommands.h>
#include <fileops/Recheck.h>
#include <platform/Console.h>
#include <platform/FileSystem.h>
#include <platform/FreeSpace.h>
#include <util/ErrorReport.h>
#include <util/StrUtil.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace cli {

using engine::Category;
using engine::Side;

namespace {

constexpr const char* kProgram = "zelvaran-compare: ";

const char* sideDigit(Side s)
{
    return s == Side::One ? "1" : "2";
}

// "1:05" or "2:03:07".
std::string clockText(std::int64_t seconds)
{
    char buf[32];
    // With hours shown, the minutes are taken modulo 60: 7387 seconds give 2, 3 and 7, printed as
    // 2:03:07.
    if (seconds >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return buf;
}

// The one line of a run's progress on a terminal: files and bytes done of
// the total, the rate and the time left, written over itself at most ten
// times a second.
class ProgressLine {
public:
    ProgressLine(std::FILE* err, bool on, std::int64_t files, std::int64_t bytes)
        : m_err(err), m_on(on), m_files(files), m_bytes(bytes), m_start(Clock::now())
    {
    }

    void update(std::int64_t files, std::int64_t bytes, bool force = false)
    {
        if (!m_on)
            return;
        const Clock::time_point now = Clock::now();
        // The limit holds only while a line is on the screen. After clear() the next update draws
        // at once, so the line comes back right after a file's own line has been printed.
        if (!force && m_shown && now - m_last < std::chrono::milliseconds(100))
            return;
        m_last = now;
        const double seconds = std::chrono::duration<double>(now - m_start).count();
        std::string line = util::cat({std::to_string(files), "/", std::to_string(m_files), " files, ",
                                      engine::formatFreeSpace(bytes), " of ", engine::formatFreeSpace(m_bytes)});
        // The rate waits for half a second and some bytes, which also keeps both divisions away
        // from zero. With 50 MB of 200 MB done in 10 seconds the rate is 5 MB/s, and the 150 MB to
        // go show as 0:30; the added 0.5 rounds to the nearest second.
        if (seconds >= 0.5 && bytes > 0) {
            const double rate = bytes / seconds;
            line += util::cat({", ", engine::formatFreeSpace(static_cast<std::int64_t>(rate)), "/s, ",
                               clockText(static_cast<std::int64_t>((m_bytes - bytes) / rate + 0.5)), " left"});
        }
        // The carriage return goes back to the first column and the escape sequence erases to the
        // end of the line, so a shorter text leaves no tail of the longer one before it.
        std::fprintf(m_err, "\r%s\033[K", line.c_str());
        std::fflush(m_err);
        m_shown = true;
    }

    // Takes the line away before other text is written.
    void clear()
    {
        // Nothing is written unless a line is showing, so a run with progress off sends no escape
        // sequences to the error stream.
        if (m_shown) {
            std::fputs("\r\033[K", m_err);
            std::fflush(m_err);
            m_shown = false;
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    std::FILE* m_err;
    bool m_on;
    std::int64_t m_files, m_bytes;
    Clock::time_point m_start, m_last;
    bool m_shown = false;
};

// A failure of the utility routines during a run: its message, then what
// the run did up to there, and the end of the program as trouble.
class HaltOnCommandLine final : public util::HaltHandler {
public:
    HaltOnCommandLine(std::FILE* err, ProgressLine& progress, std::function<void(const std::string&)> report)
        : m_err(err), m_progress(progress), m_report(std::move(report))
    {
    }
    void showHaltMessage(std::string_view message) override
    {
        m_progress.clear();
        // Kept for endProgram, which is not given the text but hands it to the report.
        m_message = message;
        // The message's lines stay lines; control characters in them do not reach the terminal.
        std::string shown;
        // Each line of the message gets the program's prefix. The test is "from <= size" so that
        // an empty message still prints one line; when no further newline is found, end becomes
        // the size and the next start lies past it, which ends the loop.
        for (std::size_t from = 0; from <= message.size();) {
            const std::size_t end = std::min(message.find('\n', from), message.size());
            shown += util::cat({kProgram, terminalName(message.substr(from, end - from)), "\n"});
            from = end + 1;
        }
        std::fputs(shown.c_str(), m_err);
        std::fflush(m_err);
    }
    [[noreturn]] void endProgram(int) override
    {
        // The report runs before the exit because std::exit does not unwind the stack: executePlan
        // never resumes, so its own settling of outcomes would not take place.
        if (m_report)
            m_report(m_message);
        std::fflush(nullptr);
        // The status is the value of ExitStatus::Trouble.
        std::exit(2);
    }

private:
    std::FILE* m_err;
    ProgressLine& m_progress;
    std::function<void(const std::string&)> m_report;
    std::string m_message;
};

// The command line as the file commands' window: a step's entries are the
// selection of its list, the options answer what the window's menus would,
// and what the window would show goes to standard output and error.
class CommandLineHost final : public fileops::CommandHost, public fileops::StatusDisplay {
public:
    CommandLineHost(RunPlan& plan, const engine::Comparison& cmp, const Arguments& args, std::FILE* out, std::FILE* err,
                    const RunHooks& hooks, const platform::StopSignals& signals, ProgressLine& progress)
        : m_plan(plan), m_cmp(cmp), m_args(args), m_out(out), m_err(err), m_hooks(hooks), m_signals(signals),
          m_progress(progress), m_outIsTerminal(platform::isTerminal(out))
    {
        for (int s = 0; s < 2; ++s)
            m_fields[s] = cmp.pattern[s];
    }

    // Selects the step's entries and nothing else.
    void begin(const PlanStep& step)
    {
        // Only the address is kept, so the step must stay in place in the plan until endStep.
        m_step = &step;
        for (auto& lines : m_selected)
            lines.clear();
        auto& lines = m_selected[engine::categoryIndex(step.list)];
        // The chosen list gets one flag per item and the others stay empty, which lineSelected
        // reads as not selected.
        lines.assign(m_cmp.panes.lists[engine::categoryIndex(step.list)].items.size(), 0);
        m_byName.clear();
        for (std::size_t at : step.entries) {
            lines[m_plan.entries[at].item] = 1;
            // The commands' callbacks give names, not indices, so this map is how they find the
            // plan entry. It holds the current step's names only, and emplace keeps the first
            // entry if a name came twice.
            m_byName.emplace(m_plan.entries[at].name, at);
        }
    }

    void endStep()
    {
        // No further name follows the step's last file, so it is counted here.
        settlePending();
        m_step = nullptr;
    }

    const std::vector<bool>& reachedEntries() const { return m_reached; }
    bool trouble() const { return m_trouble; }
    std::int64_t filesDone() const { return m_filesDone; }
    std::int64_t bytesDone() const { return m_bytesDone; }

    // fileops::CommandHost
    void processEvents() override
    {
        // A stop signal is passed on as the commands' cancel flag when they call in to have events
        // processed.
        if (m_signals.pending())
            fileops::CancelRequested = true;
    }
    int selectionSource() const override { return m_step ? engine::categoryInfo(m_step->list).selectionSource : 0; }
    bool reversed() const override { return m_step && m_step->reversed; }
    int deleteMode() const override { return m_args.removeMode; }
    bool verifyCopies() const override { return m_args.verify; }
    bool keepReplacedFiles() const override { return m_args.keepReplaced; }
    std::string folderField(Side side) const override { return m_fields[engine::sideIndex(side)]; }
    const engine::Comparison& comparison() const override { return m_cmp; }
    int lineCount(Category list) const override
    {
        return static_cast<int>(m_cmp.panes.lists[engine::categoryIndex(list)].items.size());
    }
    bool lineSelected(Category list, int line) const override
    {
        const auto& lines = m_selected[engine::categoryIndex(list)];
        return line >= 0 && static_cast<std::size_t>(line) < lines.size() && lines[static_cast<std::size_t>(line)];
    }
    std::string lineName(Category list, int line) const override
    {
        return std::string(m_cmp.itemEntry(list, static_cast<std::size_t>(line)).Name);
    }
    int selectedLineCount(Category list) const override
    {
        // Matches the flags set by begin, as the step holds one index for each item it selects.
        return m_step && m_step->list == list ? static_cast<int>(m_step->entries.size()) : 0;
    }
    int selectedRowCount(fileops::DetailView) const override { return 0; }
    int nextSelectedRow(fileops::DetailView, int) const override { return -1; }
    std::string rowName(fileops::DetailView, int) const override { return {}; }
    void hideDetailPanel(fileops::DetailView) override {}
    fileops::StatusDisplay& statusDisplay() override { return *this; }

    void showError(const std::string& text) override
    {
        m_progress.clear();
        std::fprintf(m_err, "%s%s\n", kProgram, terminalName(text).c_str());
        std::fflush(m_err);
        // The file is known only from the message, so the text after a known prefix must equal a
        // name of the current step. A match fails that one entry; an error that fits no entry
        // makes the whole run trouble instead.
        for (std::string_view prefix : {"Unable to copy file: ", "Unable to move file: ", "Unable to delete file: "}) {
            if (std::string_view(text).substr(0, prefix.size()) != prefix)
                continue;
            if (auto it = m_byName.find(text.substr(prefix.size())); it != m_byName.end()) {
                PlanEntry& e = m_plan.entries[it->second];
                e.outcome = Outcome::Failed;
                e.error = text;
                return;
            }
        }
        m_trouble = true;
    }
    void showWarning(const std::string& text) override
    {
        m_progress.clear();
        std::fprintf(m_err, "%s%s\n", kProgram, terminalName(text).c_str());
    }
    void showLeftAlone(const fileops::LeftAlone& names) override
    {
        using L = fileops::LeftAlone;
        for (L::Reason r : {L::Changed, L::SameFile, L::VerifyFailed, L::OtherLinks}) {
            for (const std::string& name : names.names(r)) {
                auto it = m_byName.find(name);
                if (it == m_byName.end())
                    continue;
                PlanEntry& e = m_plan.entries[it->second];
                // Other links are a note on a removal, not a refusal: the outcome stays Planned,
                // so settleOutcomes can still call the entry done.
                if (r == L::OtherLinks) {
                    e.otherLinks = true;
                    continue;
                }
                e.outcome = Outcome::LeftAlone;
                e.reason = r == L::Changed    ? Reason::Changed
                           : r == L::SameFile ? Reason::SameFile
                                              : Reason::VerifyFailed;
            }
        }
    }
    // A question with no rule of its own is answered with no.
    bool confirm(const std::string&) override { return false; }
    // "Delete 3 files permanently?": --remove=delete or --remove=wipe said Yes.
    bool confirmRemoval(const std::string&) override { return true; }
    // The plan decided what the run does; the memory of matched files
    // asks nobody.
    bool asksAboutMatches() const override { return false; }
    bool confirmWarning(const std::string& text) override
    {
        // Only a wipe asks, when the storage may keep the old data: the
        // files are still overwritten and deleted, as --remove=wipe asked.
        m_progress.clear();
        std::fprintf(m_err, "%s%s Yes (--remove=wipe)\n", kProgram, text.c_str());
        return true;
    }
    // The plan's comparison stays: every later step re-checks against it.
    void runPass() override {}

    // fileops::StatusDisplay
    void showProgress(int, const std::string&, const std::string&) override {}
    void showFileName(const std::string& name) override
    {
        // A new name means the command has finished with the file before, so that one is counted
        // first, even when the new name belongs to no entry.
        settlePending();
        auto it = m_byName.find(name);
        if (it == m_byName.end())
            return;
        const std::size_t at = it->second;
        // Sized at the first file reached. Until then the vector is empty, so its readers must
        // check an index against its size.
        if (m_reached.size() < m_plan.entries.size())
            m_reached.resize(m_plan.entries.size(), false);
        // The hook runs before the entry is marked and gets the number of files reached so far, 0
        // for the first.
        if (m_hooks.beforeFile)
            m_hooks.beforeFile(name, m_reachedCount);
        m_reached[at] = true;
        ++m_reachedCount;
        m_pending = at;
        if (!m_args.quiet && !m_args.json) {
            // A line for the same terminal first takes the progress line away.
            if (m_outIsTerminal)
                m_progress.clear();
            const std::string line = planLine(m_plan.entries[at], m_args.removeMode) + "\n";
            std::fwrite(line.data(), 1, line.size(), m_out);
            std::fflush(m_out);
        }
        m_progress.update(m_filesDone, m_bytesDone);
    }
    // Taken up but dropped before it was done: not reached after all.
    void withdrawFileName(const std::string& name) override
    {
        // A name that was not reached is ignored, so the count cannot drop twice for the same
        // file.
        auto it = m_byName.find(name);
        if (it == m_byName.end() || it->second >= m_reached.size() || !m_reached[it->second])
            return;
        m_reached[it->second] = false;
        --m_reachedCount;
        // Forgetting the pending file keeps its bytes out of the progress totals.
        if (m_pending == it->second)
            m_pending = kNone;
    }
    void showFromDirectory(const std::string&) override {}
    void setProgress(int) override {}
    void hideProgress() override {}

private:
    // The file taken up before counts as done for the progress line.
    void settlePending()
    {
        // Counts a file once, when the next name comes or the step ends. Files that failed or were
        // left alone count too, so the line can still arrive at its total.
        if (m_pending == kNone)
            return;
        ++m_filesDone;
        m_bytesDone += m_plan.entries[m_pending].bytes;
        m_pending = kNone;
        m_progress.update(m_filesDone, m_bytesDone);
    }

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    RunPlan& m_plan;
    const engine::Comparison& m_cmp;
    const Arguments& m_args;
    std::FILE* m_out;
    std::FILE* m_err;
    const RunHooks& m_hooks;
    const platform::StopSignals& m_signals;
    ProgressLine& m_progress;
    bool m_outIsTerminal;
    std::string m_fields[2];
    const PlanStep* m_step = nullptr;
    std::array<std::vector<char>, engine::kCategoryCount> m_selected;
    std::unordered_map<std::string, std::size_t> m_byName;
    std::vector<bool> m_reached;
    std::size_t m_reachedCount = 0;
    std::size_t m_pending = kNone;
    std::int64_t m_filesDone = 0, m_bytesDone = 0;
    bool m_trouble = false;
};

// A removal said to be done: the name no longer leads to the file
// compared.  (A removal from one folder that the trash refused tells no one.)
bool removalHappened(const engine::Comparison& cmp, const PlanEntry& e)
{
    const Side nameSide = engine::categoryInfo(e.list).nameSide;
    const std::string own = fileops::ownName(cmp, nameSide, e.name, e.from);
    const std::string path = platform::fieldDirectory(cmp.pattern[engine::sideIndex(e.from)]) + own;
    const std::ptrdiff_t i = cmp.listing(e.from).findExact(own);
    // Without a recorded entry there is nothing to check the path against, and the command's word
    // is taken.
    if (i < 0)
        return true;
    // Any state but Unchanged counts as removed, so a different file that has since taken the name
    // does not turn the removal into a failure.
    return fileops::recheckName(path, cmp.listing(e.from)[static_cast<std::size_t>(i)])
           != fileops::NameState::Unchanged;
}

// A copy said to be done: the target holds a file of the source's size and
// exact modification time.
bool copyInPlace(const engine::Comparison& cmp, const PlanEntry& e)
{
    const Side nameSide = engine::categoryInfo(e.list).nameSide;
    const Side to = engine::otherSide(e.from);
    const std::string own = fileops::ownName(cmp, nameSide, e.name, e.from);
    const std::ptrdiff_t i = cmp.listing(e.from).findExact(own);
    // The opposite default to removalHappened: a copy whose source entry is not found counts as
    // not in place.
    if (i < 0)
        return false;
    const engine::FileEntry& source = cmp.listing(e.from)[static_cast<std::size_t>(i)];
    const std::string target = platform::fieldDirectory(cmp.pattern[engine::sideIndex(to)])
                               + fileops::ownName(cmp, nameSide, e.name, to);
    platform::FileStatus st;
    // When the source's identity is not known, its time cannot be compared, and a regular file of
    // the right size is enough.
    return platform::fileStatus(target, st) == 0 && st.regular && st.size == source.Size
           && (!source.id.known()
               || (st.mtime.tv_sec == source.id.mtimeSec && st.mtime.tv_nsec == long(source.id.mtimeNsec)));
}

// Each entry of the plan's steps that no command has judged: done when a
// command reached it, otherwise not done.  After a halt, whether a reached
// file was done is read from the folders.
void settleOutcomes(RunPlan& plan, const engine::Comparison& cmp, const std::vector<bool>& reached,
                    const std::string& halt, std::FILE* err)
{
    for (const PlanStep& step : plan.steps)
        for (std::size_t at : step.entries) {
            PlanEntry& e = plan.entries[at];
            // Failed and LeftAlone were set by the host during the run and must not be overwritten
            // by what the reached marks say.
            if (e.outcome != Outcome::Planned)
                continue;
            // The size test covers entries past the end of the marks, as when a run stopped before
            // its first file.
            e.outcome = at < reached.size() && reached[at] ? Outcome::Done : Outcome::NotDone;
            if (e.outcome != Outcome::Done)
                continue;
            // Removals are checked after every run, copies only after a halt: then the file in
            // hand may be half written though its name was reached, and the halt's message becomes
            // its error.
            if (e.action == Action::Remove && !removalHappened(cmp, e)) {
                e.outcome = Outcome::Failed;
                e.error = "Unable to delete file: " + e.name;
                std::fprintf(err, "%s%s\n", kProgram, terminalName(e.error).c_str());
            } else if (!halt.empty() && e.action != Action::Remove && !copyInPlace(cmp, e)) {
                e.outcome = Outcome::Failed;
                e.error = halt;
            }
        }
    // Entries the plan itself left alone are in no step, so the loop above did not meet them.
    for (PlanEntry& e : plan.entries)
        if (e.action == Action::LeftAlone)
            e.outcome = Outcome::LeftAlone;
}

} // namespace

// Builds lines such as "copy 1 to 2: a.txt", "remove from 2 (trash): a.txt" and "left alone
// (conflict): a.txt".
std::string planLine(const PlanEntry& e, int removeMode)
{
    std::string line = actionWord(e.action);
    switch (e.action) {
    case Action::Copy:
    case Action::Replace:
        line += util::cat({" ", sideDigit(e.from), " to ", sideDigit(engine::otherSide(e.from))});
        break;
    case Action::Remove: {
        // Modes 1, 2 and 3 pick trash, delete and wipe; any other value reads as trash, which also
        // keeps the index inside the table.
        static constexpr const char* kHow[] = {"trash", "delete", "wipe"};
        line += util::cat(
            {" from ", sideDigit(e.from), " (", kHow[removeMode >= 1 && removeMode <= 3 ? removeMode - 1 : 0], ")"});
        break;
    }
    case Action::LeftAlone: line += util::cat({" (", reasonKey(e.reason), ")"}); break;
    }
    return util::cat({line, ": ", terminalName(e.name)});
}

RunResult executePlan(RunPlan& plan, const engine::Comparison& cmp, const Arguments& args, std::FILE* out,
                      std::FILE* err, const RunHooks& hooks, const std::function<void(const RunResult&)>& haltReport)
{
    RunResult result;
    // The totals are taken over the steps, not over all entries, so files the plan leaves alone do
    // not count towards the progress.
    std::int64_t files = 0, bytes = 0;
    for (const PlanStep& step : plan.steps)
        for (std::size_t at : step.entries) {
            ++files;
            bytes += plan.entries[at].bytes;
        }
    ProgressLine progress(err, !args.quiet && platform::isTerminal(err), files, bytes);
    platform::StopSignals signals;
    CommandLineHost host(plan, cmp, args, out, err, hooks, signals, progress);
    // The handler works on this function's locals by reference, which holds because the program
    // ends while this call is still active. An empty message is replaced by "halted", since
    // settleOutcomes takes an empty text to mean that no halt happened and would skip the check of
    // the copies.
    HaltOnCommandLine halt(err, progress, [&](const std::string& message) {
        settleOutcomes(plan, cmp, host.reachedEntries(), message.empty() ? std::string("halted") : message, err);
        RunResult halted;
        halted.stopSignal = signals.pending();
        halted.trouble = true;
        if (haltReport)
            haltReport(halted);
    });
    util::SetHaltHandler(&halt);
    for (const PlanStep& step : plan.steps) {
        // A stop between two steps keeps the later ones from starting; their entries were never
        // reached and end as NotDone.
        if (signals.pending())
            break;
        host.begin(step);
        if (step.remove)
            fileops::removeSelection(host);
        else
            fileops::copySelection(host);
        host.endStep();
    }
    // The handler is a local object, so it must be taken out before the function returns.
    util::SetHaltHandler(nullptr);
    progress.update(host.filesDone(), host.bytesDone(), true);
    // settleOutcomes may still print failures to the same stream, so the progress line has to be
    // gone first.
    progress.clear();
    result.stopSignal = signals.pending();
    result.trouble = host.trouble();
    // The outcomes are written into the caller's plan; the result itself holds only the stop
    // signal and the trouble flag.
    settleOutcomes(plan, cmp, host.reachedEntries(), {}, err);
    return result;
}

} // namespace cli

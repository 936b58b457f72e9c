#include "WriteBatch.h"

#include <platform/Errors.h>
#include <platform/FileSystem.h>
#include <util/ErrorReport.h>
#include <util/StrUtil.h>

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <utility>

namespace fileops {

namespace {

// A group is flushed at this many bytes or files.  Each flush waits for the
// device, so groups are large (10,000 small files make one group where the
// process may open that many); their files stay open (each holds the lock on
// its temporary name), so the process may open enough files for a group.
constexpr std::int64_t kGroupBytes = std::int64_t(256) << 20;
constexpr std::size_t kGroupFiles = 16384;

std::size_t maxGroupFiles()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 64;
    const rlim_t wanted = 4 * kGroupFiles;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(limit.rlim_max, wanted);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY)
        return kGroupFiles;
    // A quarter of what may be open is left to the rest of the program.
    return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 4 * 3), 1, kGroupFiles);
}

// The date check of a copy: the target gets the source's date text if the
// two texts differ.
void checkDate(const std::string& sourcePath, const std::string& targetPath)
{
    const std::string sourceDate = util::FileDateText(sourcePath);
    if (util::FileDateText(targetPath) != sourceDate)
        util::SetFileDate(targetPath, sourceDate);
}

} // namespace

WriteBatch::WriteBatch(NotPlaced notPlaced, NotPlaced leftAlone)
    : m_notPlaced(std::move(notPlaced)), m_leftAlone(std::move(leftAlone)), m_maxFiles(maxGroupFiles())
{
}

WriteBatch::~WriteBatch()
{
    for (std::vector<Entry>* entries : {&m_group, &m_copies})
        for (Entry& e : *entries)
            takeBack(e);
}

void WriteBatch::verifyCopies(NotPlaced failed)
{
    m_verifyFailed = std::move(failed);
    m_verifier = std::make_unique<util::CopyVerifier>();
}

void WriteBatch::add(util::StagedCopy copy, std::string name, std::string sourcePath, bool removeSource,
                     StillCompared still)
{
    m_groupBytes += copy.size();
    Entry e;
    e.copy = std::move(copy);
    e.name = std::move(name);
    e.sourcePath = std::move(sourcePath);
    e.removeSource = removeSource;
    e.still = std::move(still);
    m_group.push_back(std::move(e));
}

void WriteBatch::addRename(std::string name, std::string sourcePath, std::string targetPath, StillCompared still)
{
    Entry e;
    e.name = std::move(name);
    e.sourcePath = std::move(sourcePath);
    e.still = std::move(still);
    e.renamedTo = std::move(targetPath);
    m_group.push_back(std::move(e));
}

bool WriteBatch::full() const
{
    return m_group.size() >= m_maxFiles || m_groupBytes >= kGroupBytes;
}

bool WriteBatch::failed(int err, const std::string& where)
{
    for (std::vector<Entry>* entries : {&m_group, &m_copies}) {
        for (Entry& e : *entries) {
            e.copy.drop();
            takeBack(e);
        }
        entries->clear();
    }
    m_groupBytes = 0;
    util::ReportError(platform::errorCodeFromErrno(err, true), util::cat({"Error writing ", where, " [syncfs]"}));
    return false;
}

void WriteBatch::keepOlderVersions()
{
    for (Entry& e : m_group) {
        if (!e.replacing() || !e.kept.file.empty())
            continue;
        // Where no link was made the trash is asked again before the rename
        // (it finds nothing when the older version has gone meanwhile).
        e.trashFirst = platform::linkIntoTrash(platform::absolutePath(e.target()), e.kept) != 0;
    }
}

bool WriteBatch::trashIfUnlinked(Entry& e)
{
    if (!std::exchange(e.trashFirst, false) || platform::trashFile(platform::absolutePath(e.target())) == 0)
        return true;
    // An older version gone meanwhile leaves nothing to keep.
    platform::FileStatus st;
    return platform::fileStatusNoFollow(e.target(), st) == ENOENT;
}

void WriteBatch::notKept(const std::string& name)
{
    (m_notKept ? m_notKept : m_notPlaced)(name);
}

void WriteBatch::takeBack(Entry& e)
{
    if (!e.kept.file.empty())
        platform::removeTrashLink(e.kept);
    e.kept = {};
}

bool WriteBatch::copyInstead(Entry& e)
{
    util::StagedCopy copy;
    util::CopyFailure failure;
    const util::CopyTarget how = m_keep ? util::CopyTarget::ReplaceWhole : util::CopyTarget::Replace;
    if (!util::StageCopy(e.sourcePath, e.renamedTo, how, copy, failure)) {
        if (!failure.onlyInPlace)
            return false;
        takeBack(e);
        notKept(e.name);
        return true;
    }
    Entry c;
    c.copy = std::move(copy);
    c.name = e.name;
    c.sourcePath = e.sourcePath;
    c.removeSource = true;
    c.still = std::move(e.still);
    c.kept = std::exchange(e.kept, {});
    m_copies.push_back(std::move(c));
    return true;
}

void WriteBatch::placeRename(Entry& e)
{
    if ((e.still.target && !e.still.target()) || (e.still.source && !e.still.source())) {
        takeBack(e);
        if (m_leftAlone)
            m_leftAlone(e.name);
        return;
    }
    if (!trashIfUnlinked(e)) {
        notKept(e.name);
        return;
    }
    const int err = platform::renameReplacing(e.sourcePath, e.renamedTo);
    // Two mounts of one file system take no rename between them: the file
    // is copied and its source removed, as across file systems.
    if (err == EXDEV && copyInstead(e))
        return;
    if (err != 0) {
        takeBack(e);
        m_notPlaced(e.name);
        return;
    }
    e.kept = {};
    changed(platform::directoryPart(e.renamedTo));
    changed(platform::directoryPart(e.sourcePath));
}

// One flush per file system among the group's folders: those of its copies
// and of its trash links (each on its older version's file system).
bool WriteBatch::syncGroup()
{
    std::vector<std::string> folders;
    for (const Entry& e : m_group) {
        if (!e.renamedTo.empty() && e.kept.file.empty())
            continue;
        std::string folder = platform::directoryPart(e.target());
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    return syncFileSystems(folders);
}

bool WriteBatch::flush()
{
    if (m_group.empty())
        return true;
    if (m_keep)
        keepOlderVersions();
    if (!syncGroup())
        return false;
    // The group is on the device: each copy is read back from there.
    std::vector<util::CopyVerifier::Item> checks;
    if (m_verifier) {
        for (Entry& e : m_group)
            if (e.renamedTo.empty())
                checks.push_back({&e.copy, &e.sourcePath});
        m_verifier->check(checks);
    }
    std::size_t checked = 0;
    bool anyRemoval = false;
    for (Entry& e : m_group) {
        if (!e.renamedTo.empty()) {
            placeRename(e);
            continue;
        }
        const bool inPlace = e.copy.inPlace();
        if (m_verifier && !checks[checked++].matches) {
            e.copy.discard();
            takeBack(e);
            e.removeSource = false;
            if (inPlace)
                changed(platform::directoryPart(e.copy.target()));
            m_verifyFailed(e.name);
            continue;
        }
        if (!inPlace && e.still.target && !e.still.target()) {
            // The older version changed since the comparison: it stays.
            e.copy.drop();
            takeBack(e);
            e.removeSource = false;
            if (m_leftAlone)
                m_leftAlone(e.name);
            continue;
        }
        if (!inPlace && !trashIfUnlinked(e)) {
            e.copy.drop();
            e.removeSource = false;
            notKept(e.name);
            continue;
        }
        // A copy made in place keeps its file open until the second flush.
        if (int err = inPlace ? 0 : e.copy.commit(); err != 0) {
            takeBack(e);
            e.removeSource = false;
            m_notPlaced(e.name);
            continue;
        }
        e.kept = {};
        changed(platform::directoryPart(e.copy.target()));
        // A copy that took the source's exact time has its date already.
        if (!e.copy.exactTime()) {
            checkDate(e.sourcePath, e.copy.target());
            if (util::Halted)
                return false;
        }
        anyRemoval = anyRemoval || e.removeSource;
    }
    if (anyRemoval) {
        // The new names reach the device before any source goes.
        std::vector<std::string> targets;
        for (const Entry& e : m_group) {
            std::string folder = platform::directoryPart(e.copy.target());
            if (e.removeSource && std::find(targets.begin(), targets.end(), folder) == targets.end())
                targets.push_back(std::move(folder));
        }
        if (!syncFileSystems(targets))
            return false;
        for (Entry& e : m_group) {
            if (!e.removeSource)
                continue;
            if (e.still.source && !e.still.source()) {
                if (m_leftAlone)
                    m_leftAlone(e.name);
                continue;
            }
            platform::removeFile(e.sourcePath);
            changed(platform::directoryPart(e.sourcePath));
        }
    }
    m_group.clear();
    m_groupBytes = 0;
    if (m_copies.empty())
        return true;
    // The renames that became copies are put in place as a group of their own.
    m_group = std::exchange(m_copies, {});
    for (const Entry& e : m_group)
        m_groupBytes += e.copy.size();
    return flush();
}

void WriteBatch::changed(const std::string& folder)
{
    if (std::find(m_changed.begin(), m_changed.end(), folder) == m_changed.end())
        m_changed.push_back(folder);
}

bool WriteBatch::finish()
{
    if (!flush())
        return false;
    const std::vector<std::string> changed = std::move(m_changed);
    m_changed.clear();
    return syncFileSystems(changed);
}

bool WriteBatch::syncFileSystems(const std::vector<std::string>& folders)
{
    std::vector<std::uint64_t> done;
    for (const std::string& folder : folders) {
        platform::FileStatus st;
        if (platform::fileStatus(folder.empty() ? std::string(".") : folder, st) != 0
            || std::find(done.begin(), done.end(), st.device) != done.end())
            continue;
        if (int err = platform::syncFileSystem(folder))
            return failed(err, folder);
        done.push_back(st.device);
    }
    return true;
}

} // namespace fileops

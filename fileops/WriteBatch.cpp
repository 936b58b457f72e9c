#include "WriteBatch.h"

#include <platform/Errors.h>
#include <platform/FileSystem.h>
#include <platform/HeldFolder.h>
#include <util/ErrorReport.h>
#include <util/StrUtil.h>

#include <algorithm>
#include <cerrno>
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
    const std::uint64_t limit = platform::raiseOpenFileLimit(4 * kGroupFiles);
    if (limit == 0)
        return 64;
    if (limit == platform::kNoOpenFileLimit)
        return kGroupFiles;
    // A quarter of what may be open is left to the rest of the program.
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(limit / 4 * 3, 1, kGroupFiles));
}

// The date check of a copy: the target gets the source's date text if the
// two texts differ.
void checkDate(const util::StagedCopy& copy)
{
    platform::FileStatus source, target;
    if (platform::statusAt(copy.sourceFolder(), copy.sourceName(), source, true) != 0)
        return;
    const std::string sourceDate = util::FileDateText(source);
    const bool known = platform::statusAt(copy.folder(), copy.name(), target) == 0;
    if (!known || util::FileDateText(target) != sourceDate)
        util::SetFileDateAt(copy.folder(), copy.name(), sourceDate);
}

void addOnce(std::vector<platform::Folder>& folders, const platform::Folder& folder)
{
    for (const platform::Folder& f : folders)
        if (f.sameAs(folder))
            return;
    folders.push_back(folder);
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

void WriteBatch::add(util::StagedCopy copy, std::string name, bool removeSource, StillCompared still)
{
    m_groupBytes += copy.size();
    Entry e;
    e.sourceFolder = copy.sourceFolder();
    e.sourceName = copy.sourceName();
    e.copy = std::move(copy);
    e.name = std::move(name);
    e.removeSource = removeSource;
    e.still = std::move(still);
    m_group.push_back(std::move(e));
}

void WriteBatch::addRename(std::string name, const platform::Folder& sourceFolder, std::string sourceName,
                           const platform::Folder& targetFolder, std::string targetName, StillCompared still)
{
    Entry e;
    e.name = std::move(name);
    e.sourceFolder = sourceFolder;
    e.sourceName = std::move(sourceName);
    e.still = std::move(still);
    e.rename = true;
    e.renameFolder = targetFolder;
    e.renamedTo = std::move(targetName);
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
        // The link moves the older version's change time: it is checked
        // now, and later against what it is right after the link, which
        // must be what it was before but for that time.
        platform::FileStatus before;
        if ((e.still.target && !e.still.target())
            || platform::statusAt(e.targetFolder(), e.targetName(), before, true) != 0)
            continue;
        // Where no link was made the trash is asked again before the rename
        // (it finds nothing when the older version has gone meanwhile).
        e.trashFirst = platform::linkIntoTrash(e.targetFolder(), e.targetName(), e.kept) != 0;
        if (e.trashFirst)
            continue;
        platform::FileStatus& after = e.linkedStatus;
        if (platform::statusAt(e.targetFolder(), e.targetName(), after, true) != 0 || after.device != before.device
            || after.inode != before.inode || after.size != before.size || after.mtime.tv_sec != before.mtime.tv_sec
            || after.mtime.tv_nsec != before.mtime.tv_nsec)
            after = {};
    }
}

bool WriteBatch::targetStill(Entry& e)
{
    if (e.kept.name.empty())
        return !e.still.target || e.still.target();
    const platform::FileStatus& was = e.linkedStatus;
    platform::FileStatus now;
    return was.exists && platform::statusAt(e.targetFolder(), e.targetName(), now, true) == 0
           && now.device == was.device && now.inode == was.inode && now.size == was.size
           && now.mtime.tv_sec == was.mtime.tv_sec && now.mtime.tv_nsec == was.mtime.tv_nsec
           && now.ctime.tv_sec == was.ctime.tv_sec && now.ctime.tv_nsec == was.ctime.tv_nsec;
}

bool WriteBatch::trashIfUnlinked(Entry& e)
{
    if (!std::exchange(e.trashFirst, false) || platform::trashAt(e.targetFolder(), e.targetName()) == 0)
        return true;
    // An older version gone meanwhile leaves nothing to keep.
    platform::FileStatus st;
    return platform::statusAt(e.targetFolder(), e.targetName(), st) == ENOENT;
}

void WriteBatch::notKept(const std::string& name)
{
    (m_notKept ? m_notKept : m_notPlaced)(name);
}

void WriteBatch::takeBack(Entry& e)
{
    if (!e.kept.name.empty())
        platform::removeTrashLink(e.kept);
    e.kept = {};
}

bool WriteBatch::copyInstead(Entry& e)
{
    util::StagedCopy copy;
    util::CopyFailure failure;
    const util::CopyTarget how = m_keep ? util::CopyTarget::ReplaceWhole : util::CopyTarget::Replace;
    if (!util::StageCopy(e.sourceFolder, e.sourceName, e.renameFolder, e.renamedTo, how, copy, failure)) {
        if (!failure.onlyInPlace)
            return false;
        takeBack(e);
        notKept(e.name);
        return true;
    }
    Entry c;
    c.copy = std::move(copy);
    c.name = e.name;
    c.sourceFolder = e.sourceFolder;
    c.sourceName = e.sourceName;
    c.removeSource = true;
    c.still = std::move(e.still);
    c.kept = std::exchange(e.kept, {});
    c.linkedStatus = e.linkedStatus;
    m_copies.push_back(std::move(c));
    return true;
}

void WriteBatch::placeRename(Entry& e)
{
    if (!targetStill(e) || (e.still.source && !e.still.source())) {
        takeBack(e);
        if (m_leftAlone)
            m_leftAlone(e.name);
        return;
    }
    if (!trashIfUnlinked(e)) {
        notKept(e.name);
        return;
    }
    const int err =
        platform::renameAt(e.sourceFolder, e.sourceName, e.renameFolder, e.renamedTo, platform::RenameHow::Replace);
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
    changed(e.renameFolder);
    changed(e.sourceFolder);
}

// One flush per file system among the group's folders: those of its copies
// and of its trash links (each on its older version's file system).
bool WriteBatch::syncGroup()
{
    std::vector<platform::Folder> folders;
    for (const Entry& e : m_group) {
        if (e.rename && e.kept.name.empty())
            continue;
        addOnce(folders, e.targetFolder());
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
            if (!e.rename)
                checks.push_back({&e.copy});
        m_verifier->check(checks);
    }
    std::size_t checked = 0;
    bool anyRemoval = false;
    for (Entry& e : m_group) {
        if (e.rename) {
            placeRename(e);
            continue;
        }
        const bool inPlace = e.copy.inPlace();
        if (m_verifier && !checks[checked++].matches) {
            e.copy.discard();
            takeBack(e);
            e.removeSource = false;
            if (inPlace)
                changed(e.copy.folder());
            m_verifyFailed(e.name);
            continue;
        }
        if (!inPlace && !targetStill(e)) {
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
        changed(e.copy.folder());
        // A copy that took the source's exact time has its date already.
        if (!e.copy.exactTime()) {
            checkDate(e.copy);
            if (util::Halted)
                return false;
        }
        anyRemoval = anyRemoval || e.removeSource;
    }
    if (anyRemoval) {
        // The new names reach the device before any source goes.
        std::vector<platform::Folder> targets;
        for (const Entry& e : m_group)
            if (e.removeSource)
                addOnce(targets, e.copy.folder());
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
            platform::removeAt(e.sourceFolder, e.sourceName);
            changed(e.sourceFolder);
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

void WriteBatch::changed(const platform::Folder& folder)
{
    if (folder.isOpen())
        addOnce(m_changed, folder);
}

void WriteBatch::changed(const std::string& folder)
{
    platform::Folder held;
    if (platform::Folder::open(folder, held) == 0)
        changed(held);
}

bool WriteBatch::finish()
{
    if (!flush())
        return false;
    const std::vector<platform::Folder> changed = std::move(m_changed);
    m_changed.clear();
    return syncFileSystems(changed);
}

bool WriteBatch::syncFileSystems(const std::vector<platform::Folder>& folders)
{
    std::vector<std::uint64_t> done;
    for (const platform::Folder& folder : folders) {
        if (std::find(done.begin(), done.end(), folder.device()) != done.end())
            continue;
        if (int err = platform::syncFileSystem(folder))
            return failed(err, folder.path());
        done.push_back(folder.device());
    }
    return true;
}

} // namespace fileops

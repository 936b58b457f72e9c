#include "Recheck.h"

#include <platform/Folders.h>
#include <util/StrUtil.h>

#include <cerrno>

namespace fileops {

bool matchesRecord(const platform::FileStatus& status, const engine::FileEntry& recorded)
{
    const platform::FileIdentity& id = recorded.id;
    if (!id.known())
        return true;
    return status.exists && status.regular && status.device == id.device && status.inode == id.inode
           && status.size == recorded.Size && status.mtime.tv_sec == id.mtimeSec
           && status.mtime.tv_nsec == static_cast<long>(id.mtimeNsec) && status.ctime.tv_sec == id.ctimeSec
           && status.ctime.tv_nsec == static_cast<long>(id.ctimeNsec);
}

NameState recheckName(const std::string& path, const engine::FileEntry& recorded)
{
    platform::FileStatus name;
    // ENOTDIR means a parent in the path is no longer a folder, so the name is gone too. Other
    // errors, such as EACCES, leave the file unknown and count as Changed.
    if (int err = platform::fileStatusNoFollow(path, name))
        return err == ENOENT || err == ENOTDIR ? NameState::Vanished : NameState::Changed;
    if (!recorded.id.known())
        return NameState::Unchanged;
    // Needed besides matchesRecord: a new link could lead to the recorded file itself and match in
    // every field.
    if (name.symlink != recorded.id.viaLink)
        return NameState::Changed;
    if (!name.symlink)
        return matchesRecord(name, recorded) ? NameState::Unchanged : NameState::Changed;
    platform::FileStatus file;
    if (platform::fileStatus(path, file) != 0)
        return NameState::Changed; // the link leads nowhere now
    return matchesRecord(file, recorded) ? NameState::Unchanged : NameState::Changed;
}

NameState recheckName(const platform::Folder& folder, const std::string& name, const engine::FileEntry& recorded)
{
    platform::FileStatus st;
    if (int err = platform::statusAt(folder, name, st))
        return err == ENOENT || err == ENOTDIR ? NameState::Vanished : NameState::Changed;
    if (!recorded.id.known())
        return NameState::Unchanged;
    if (st.symlink != recorded.id.viaLink)
        return NameState::Changed;
    if (st.symlink && platform::statusAt(folder, name, st, true) != 0)
        return NameState::Changed; // the link leads nowhere now
    return matchesRecord(st, recorded) ? NameState::Unchanged : NameState::Changed;
}

void HeldSide::open(const std::string& top, const platform::FileIdentity& recorded,
                    const platform::ScanReport* report)
{
    m_report = report;
    m_parts.clear();
    m_held.clear();
    m_way.clear();
    m_topError = platform::Folder::open(top, m_top);
    m_topMatches = m_topError == 0 && m_top.is(recorded);
}

const platform::FileIdentity* HeldSide::recordOf(const std::string& way) const
{
    if (!m_report)
        return nullptr;
    const auto found = m_report->folders.find(way);
    return found == m_report->folders.end() ? nullptr : &found->second;
}

bool HeldWay::stillLeads() const
{
    for (std::size_t k = 0; k < names.size(); ++k) {
        platform::FileStatus st;
        if (platform::statusAt(folders[k], names[k], st) != 0 || !st.directory || st.device != folders[k + 1].device()
            || st.inode != folders[k + 1].inode())
            return false;
    }
    return true;
}

Way HeldSide::reach(std::string_view rel, HeldWay& held, std::string& name, std::string& where, int& error,
                    const HeldSide* makeFrom)
{
    error = 0;
    where.clear();
    if (!m_top.isOpen()) {
        error = m_topError;
        return m_topError == ENOENT || m_topError == ENOTDIR ? Way::Changed : Way::Failed;
    }
    if (!m_topMatches)
        return Way::Changed;
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t slash = rel.find('/', start);
        if (slash == std::string_view::npos) {
            name = std::string(rel.substr(start));
            break;
        }
        if (slash > start)
            parts.emplace_back(rel.substr(start, slash - start));
        start = slash + 1;
    }
    // The folders held from the last file, as far as this way shares them,
    // each looked at once more: its name in the folder above must still lead
    // to it.
    std::size_t kept = 0;
    while (kept < parts.size() && kept < m_parts.size() && parts[kept] == m_parts[kept])
        ++kept;
    std::string way;
    for (std::size_t k = 0; k < kept; ++k) {
        const platform::Folder& above = k == 0 ? m_top : m_held[k - 1];
        const std::string spelt = platform::namePart(m_held[k].path().substr(0, m_held[k].path().size() - 1));
        platform::FileStatus st;
        if (platform::statusAt(above, spelt, st) != 0 || !st.directory || st.device != m_held[k].device()
            || st.inode != m_held[k].inode()) {
            kept = k;
            break;
        }
        way += spelt + "/";
    }
    m_parts.resize(kept);
    m_held.resize(kept);
    for (std::size_t k = kept; k < parts.size(); ++k) {
        const platform::Folder& above = k == 0 ? m_top : m_held[k - 1];
        std::string spelt = parts[k];
        platform::Folder next;
        int err = above.openChild(spelt, next);
        if ((err == ENOENT || err == ENOTDIR || err == ELOOP) && makeFrom) {
            // Where no folder has the name, a folder of the same name in
            // another letter case is used under its own spelling; else a
            // missing folder is made.
            if (std::string other; platform::folderIgnoringCase(above, parts[k], other)) {
                spelt = other;
                err = above.openChild(spelt, next);
            } else if (err == ENOENT) {
                unsigned mode = 0777;
                if (k < makeFrom->m_held.size()) {
                    platform::FileStatus st;
                    if (platform::statusAt(makeFrom->m_held[k], ".", st) == 0)
                        mode = (st.mode & 07777) | 0700;
                }
                // The owner keeps the right to write and enter it: a folder made
                // with a read-only folder's bits could not take the file.
                err = platform::makeFolderAt(above, spelt, mode);
                if (err == 0 || err == EEXIST)
                    err = above.openChild(spelt, next);
            }
        }
        where = way + parts[k];
        const platform::FileIdentity* recorded = recordOf(way + spelt + "/");
        if (err != 0) {
            error = err;
            if (err == ENOENT)
                return Way::Changed;
            if (err == ELOOP || err == ENOTDIR) {
                if (recorded)
                    return Way::Changed; // a folder at the scan, something else now
                platform::FileStatus st;
                const bool toFolder = platform::statusAt(above, spelt, st, true) == 0 && st.directory;
                return err == ELOOP && toFolder ? Way::LinkToFolder : Way::NotAFolder;
            }
            return Way::Failed;
        }
        if (recorded && !next.is(*recorded))
            return Way::Changed;
        way += spelt + "/";
        m_parts.push_back(parts[k]);
        m_held.push_back(std::move(next));
    }
    where.clear();
    m_way = way;
    held.folders.clear();
    held.folders.push_back(m_top);
    held.folders.insert(held.folders.end(), m_held.begin(), m_held.end());
    held.names.clear();
    for (const platform::Folder& f : m_held)
        held.names.push_back(platform::namePart(f.path().substr(0, f.path().size() - 1)));
    return Way::Held;
}

void LeftAlone::add(Reason reason, const std::string& name)
{
    // The set filters repeats; the vector keeps the order of adding.
    if (m_seen[reason].insert(name).second)
        m_names[reason].push_back(name);
}

bool LeftAlone::empty() const
{
    for (const auto& names : m_names)
        if (!names.empty())
            return false;
    return true;
}

std::string LeftAlone::text() const
{
    // A section is a heading line with the names below it, or with no
    // heading, one line per name that says it all.
    struct Section {
        const char* heading;
        const char* linePrefix;
    };
    static constexpr Section kSections[] = {
        {"Changed since the comparison, left alone:", ""},
        {"Same file in both folders, left alone:", ""},
        {"Has other links, removed without overwriting:", ""},
        {"", "Copy verification failed: "},
        {"Could not keep the older version, left alone:", ""},
        {"Left alone:", ""},
    };
    std::string text;
    for (std::size_t r = 0; r < m_names.size(); ++r) {
        const std::vector<std::string>& names = m_names[r];
        if (names.empty())
            continue;
        if (!text.empty())
            text += "\n\n";
        const Section& section = kSections[r];
        std::string_view separator;
        if (*section.heading) {
            text += section.heading;
            separator = "\n";
        }
        const std::size_t shown = std::min(names.size(), kMaxLines);
        for (std::size_t i = 0; i < shown; ++i) {
            text += util::cat({separator, section.linePrefix, names[i]});
            separator = "\n";
        }
        if (names.size() > shown)
            text += util::cat({"\nand ", std::to_string(names.size() - shown), " more"});
    }
    return text;
}

} // namespace fileops

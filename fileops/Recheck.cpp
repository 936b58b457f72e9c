#include "Recheck.h"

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
           && status.mtime.tv_nsec == static_cast<long>(id.mtimeNsec);
}

NameState recheckName(const std::string& path, const engine::FileEntry& recorded)
{
    platform::FileStatus name;
    if (int err = platform::fileStatusNoFollow(path, name))
        return err == ENOENT || err == ENOTDIR ? NameState::Vanished : NameState::Changed;
    if (!recorded.id.known())
        return NameState::Unchanged;
    if (name.symlink != recorded.id.viaLink)
        return NameState::Changed;
    if (!name.symlink)
        return matchesRecord(name, recorded) ? NameState::Unchanged : NameState::Changed;
    platform::FileStatus file;
    if (platform::fileStatus(path, file) != 0)
        return NameState::Changed; // the link leads nowhere now
    return matchesRecord(file, recorded) ? NameState::Unchanged : NameState::Changed;
}

bool sameFolder(const std::string& directory, const platform::FileIdentity& recorded)
{
    if (!recorded.known())
        return true;
    platform::FileStatus st;
    if (platform::fileStatus(directory.empty() ? std::string(".") : directory, st) != 0)
        return false;
    return st.directory && st.device == recorded.device && st.inode == recorded.inode;
}

void LeftAlone::add(Reason reason, const std::string& name)
{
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

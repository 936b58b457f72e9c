#pragma once
// Puts the copies of a copy or move command in place a group at a time and
// makes everything a command wrote durable.  Copies are staged one by one
// under temporary names; a group's data reaches the device with one flush per
// file system, then the group's copies take their names; for a move a second
// flush puts those folder entries on the device before the group's sources
// are removed.  Every folder a command changed is flushed once more when it
// ends, so a command that says it is done has all it wrote on the device.
//
// With the older versions kept, each version a group replaces gets a second
// name in the trash of its own file system before the group's flush, so the
// link and its record reach the device with the group's data and the name
// never goes missing; the new version is then renamed over it.
// With verifying on, each copy of a flushed group is read back from the
// device and compared with its source before it takes its name.

#include <platform/Trash.h>
#include <util/FileCopy.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fileops {

class Workers;

class WriteBatch {
public:
    // Called for a copy that could not take its name (a file took the name
    // meanwhile, the rename failed): nothing of it is left behind.
    using NotPlaced = std::function<void(const std::string& name)>;
    // leftAlone hears of a copy dropped, or a source kept, because
    // StillCompared said no.
    explicit WriteBatch(NotPlaced notPlaced, NotPlaced leftAlone = {});
    // Takes back the trash links of a group that was never put in place.
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    // Keeps the older version of every file a copy or rename replaces in
    // the desktop trash: linked there where its file system allows, else
    // moved there right before the new version takes its name.  Where
    // neither works the replacement does not happen: the older version and
    // the source stay, the new copy goes, and notKept hears of the name.
    void keepReplaced(bool on, NotPlaced notKept = {})
    {
        m_keep = on;
        m_notKept = std::move(notKept);
    }
    bool keepsReplaced() const { return m_keep; }

    // Asked right before the batch replaces a copy's older target and right
    // before it removes a move's source: is that file still the one the
    // comparison saw?  An empty check passes.
    struct StillCompared {
        std::function<bool()> target, source;
    };

    // The group's copies take their names, and a move's sources go, on
    // these threads as well as the caller's (where none is kept in the
    // trash, which is done one at a time).  The workers must outlive the batch.
    void useWorkers(Workers& workers);
    // The most files a group holds (their copies stay open until named).
    std::size_t groupFiles() const { return m_maxFiles; }
    // Called right before a failed flush is reported (the report may end
    // the program).
    void beforeReport(std::function<void()> call) { m_beforeReport = std::move(call); }

    // From now on every copy is read back and compared with its source
    // before it takes its name; failed hears of one that did not match (or
    // could not be read back): it is given up, its older version and its
    // source stay.
    void verifyCopies(NotPlaced failed);

    // Adds a staged copy; with removeSource its source is removed once the
    // copy is durably under its name.
    void add(util::StagedCopy copy, std::string name, bool removeSource, StillCompared still = {});
    // Adds a move within one file system over an older version: the rename
    // waits for the flush, when that version is safe in the trash.
    void addRename(std::string name, const platform::Folder& sourceFolder, std::string sourceName,
                   const platform::Folder& targetFolder, std::string targetName, StillCompared still = {});
    // The group holds enough to be flushed now.
    bool full() const;
    // Flushes the group and puts it in place.  False after a report of a
    // failed flush (the group's copies are dropped and the sources stay) or
    // when a date check halted.
    bool flush();
    // Notes a folder the command changed otherwise (a rename, a removal).
    void changed(const platform::Folder& folder);
    // The same for a folder by its path (the trash), when it can be opened.
    void changed(const std::string& folder);
    // Flushes the group, then every file system the command changed.  False
    // after a report of a failed flush.
    bool finish();

private:
    struct Entry {
        util::StagedCopy copy; // nothing for a rename
        std::string name;
        platform::Folder sourceFolder;
        std::string sourceName;
        bool removeSource = false;
        StillCompared still;
        bool rename = false;
        platform::Folder renameFolder; // the target of a rename
        std::string renamedTo;
        platform::TrashLink kept; // the older version's link in the trash, if made
        // The older version as it was right after the link above, which
        // moved its change time: what it must still be when replaced.
        platform::FileStatus linkedStatus;
        bool trashFirst = false; // no link could be made: trashed right before

        const platform::Folder& targetFolder() const { return rename ? renameFolder : copy.folder(); }
        const std::string& targetName() const { return rename ? renamedTo : copy.name(); }
        bool replacing() const { return rename || (!copy.inPlace() && copy.replaces()); }
    };
    // Links each older version the group replaces into the trash.
    void keepOlderVersions();
    // Right before an entry's new version takes the name: the older one
    // goes to the trash where no link holds it.  False when it is still
    // there: it cannot be kept.
    static bool trashIfUnlinked(Entry& e);
    void notKept(const std::string& name);
    // Removes an entry's trash link: its older version keeps its name.
    static void takeBack(Entry& e);
    // The older version is still the one compared (or the one linked).
    static bool targetStill(Entry& e);
    // How putting a copy in place went.
    enum class Placed { Done, VerifyFailed, Changed, NotKept, NotPlaced };
    // Puts one copy of a flushed group in place (or gives it up), making
    // file calls only: what it tells and notes is left to the caller.
    Placed place(Entry& e, bool verified);
    // Renames a move's file over the older version; a rename the file
    // system refuses between two mounts is staged as a copy instead.
    void placeRename(Entry& e);
    bool copyInstead(Entry& e);
    bool syncGroup();
    // One flush per file system among the folders.
    bool syncFileSystems(const std::vector<platform::Folder>& folders);
    bool failed(int err, const std::string& where);

    NotPlaced m_notPlaced;
    NotPlaced m_leftAlone;
    NotPlaced m_verifyFailed;
    NotPlaced m_notKept;
    std::unique_ptr<util::CopyVerifier> m_verifier;
    Workers* m_workers = nullptr;
    std::function<void()> m_beforeReport;
    std::vector<Entry> m_group;
    std::vector<Entry> m_copies; // renames of the group that became copies
    std::int64_t m_groupBytes = 0;
    std::size_t m_maxFiles;
    std::vector<platform::Folder> m_changed;
    bool m_keep = false;
};

} // namespace fileops

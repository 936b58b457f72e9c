#pragma once
// Puts the copies of a copy or move command in place a group at a time and
// makes everything a command wrote durable.  Copies are staged one by one
// under temporary names; a group's data reaches the device with one flush per
// file system, then the group's copies take their names; for a move a second
// flush puts those folder entries on the device before the group's sources
// are removed.  Every folder a command changed is flushed once more when it
// ends, so a command that says it is done has all it wrote on the device.
// With verifying on, each copy of a flushed group is read back from the
// device and compared with its source before it takes its name.

#include <util/FileCopy.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fileops {

class WriteBatch {
public:
    // Called for a copy that could not take its name (a file took the name
    // meanwhile, the rename failed): nothing of it is left behind.
    using NotPlaced = std::function<void(const std::string& name)>;
    // leftAlone hears of a copy dropped, or a source kept, because
    // StillCompared said no.
    explicit WriteBatch(NotPlaced notPlaced, NotPlaced leftAlone = {});

    // Asked right before the batch replaces a copy's older target and right
    // before it removes a move's source: is that file still the one the
    // comparison saw?  An empty check passes.
    struct StillCompared {
        std::function<bool()> target, source;
    };

    // From now on every copy is read back and compared with its source
    // before it takes its name; failed hears of one that did not match (or
    // could not be read back): it is given up, its older version and its
    // source stay.
    void verifyCopies(NotPlaced failed);

    // Adds a staged copy of sourcePath; with removeSource the source is
    // removed once the copy is durably under its name.
    void add(util::StagedCopy copy, std::string name, std::string sourcePath, bool removeSource,
             StillCompared still = {});
    // The group holds enough to be flushed now.
    bool full() const;
    // Flushes the group and puts it in place.  False after a report of a
    // failed flush (the group's copies are dropped and the sources stay) or
    // when a date check halted.
    bool flush();
    // Notes a folder the command changed otherwise (a rename, a removal).
    void changed(const std::string& folder);
    // Flushes the group, then every file system the command changed.  False
    // after a report of a failed flush.
    bool finish();

private:
    struct Entry {
        util::StagedCopy copy;
        std::string name;
        std::string sourcePath;
        bool removeSource = false;
        StillCompared still;
    };
    bool syncGroup();
    // One flush per file system among the folders.
    bool syncFileSystems(const std::vector<std::string>& folders);
    bool failed(int err, const std::string& where);

    NotPlaced m_notPlaced;
    NotPlaced m_leftAlone;
    NotPlaced m_verifyFailed;
    std::unique_ptr<util::CopyVerifier> m_verifier;
    std::vector<Entry> m_group;
    std::int64_t m_groupBytes = 0;
    std::size_t m_maxFiles;
    std::vector<std::string> m_changed;
};

} // namespace fileops

#pragma once
// Folders held open by their descriptors, and the file calls made relative
// to them.  A command opens each folder on a file's way one name at a time,
// never through a link, checks it against what the scan recorded, and from
// then on names files only within folders it holds: a name swapped for a
// link after the check can never send a call elsewhere, and no path is too
// long.  Every call passes through the file-call hook under the folder's
// path followed by the name.

#include "FileSystem.h"
#include "FindFiles.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Folder {
public:
    Folder() = default;

    bool isOpen() const { return m_handle != nullptr; }
    int fd() const;
    // The path the folder was reached by, ending in "/" (empty for the
    // working folder); for the hook and for messages only, never opened.
    const std::string& path() const { return m_path; }
    std::string pathOf(std::string_view name) const { return m_path + std::string(name); }
    // Device and inode as opened.
    std::uint64_t device() const;
    std::uint64_t inode() const;
    // The folder is the one recorded (an unknown record always matches).
    bool is(const FileIdentity& recorded) const
    {
        return !recorded.known() || (isOpen() && recorded.device == device() && recorded.inode == inode());
    }
    bool sameAs(const Folder& other) const { return device() == other.device() && inode() == other.inode(); }

    // Opens the folder a path names: a top folder the user named (a link
    // there is followed, as the user chose it).  ENOTDIR for no folder.
    static int open(const std::string& path, Folder& out);
    // Opens the subfolder name (one name, no "/") of this folder, never
    // through a link: ELOOP for a link (to anything), ENOTDIR for something
    // else than a folder, ENOENT when nothing has the name.
    int openChild(const std::string& name, Folder& out) const;
    // The folder above this one (".."), path ending one name shorter.
    int openParent(Folder& out) const;

    // Holds the descriptor of an open folder; closes it with the last copy.
    struct Handle;

private:
    static int fromDescriptor(int fd, std::string path, Folder& out);
    // The path of the folder above, as openParent names it: this one's
    // without its last name.
    std::string parentPath() const
    {
        std::string shown = m_path;
        if (!shown.empty())
            shown.pop_back();
        return directoryPart(shown);
    }
    std::shared_ptr<const Handle> m_handle;
    std::string m_path;
};

// The full path of the file that the link name in the folder leads to, all
// links on the way resolved; 0 or errno.
int resolveLinkAt(const Folder& folder, const std::string& name, std::string& resolved);

// The status of the name in the folder, links not followed (follow: the
// file a link leads to).  0 or errno.
int statusAt(const Folder& folder, const std::string& name, FileStatus& out, bool follow = false);
int removeAt(const Folder& folder, const std::string& name);
enum class RenameHow {
    Replace,   // an existing target is replaced
    NoReplace, // EEXIST when the target exists
    Exchange,  // the two names swap their files; both must exist
};
int renameAt(const Folder& from, const std::string& fromName, const Folder& to, const std::string& toName,
             RenameHow how);
// A second name for a file (never following a link); EEXIST when taken.
int linkAt(const Folder& from, const std::string& fromName, const Folder& to, const std::string& toName);
// A new folder; EEXIST when the name is taken.
int makeFolderAt(const Folder& folder, const std::string& name, unsigned mode);
// Sets the modification time of the name (a link itself, never its file).
int setModificationTimeAt(const Folder& folder, const std::string& name, const timespec& mtime);
// Flushes the file system holding the folder.
int syncFileSystem(const Folder& folder);

// Opens a regular file of the folder for reading; a link to a file is
// followed, as the scan lists it.  status, when given, is the open file's.
int openReadAt(const Folder& folder, const std::string& name, File& out, FileStatus* status = nullptr);
// Opens an existing regular file for writing in place or for reading and
// writing, never through a link (ELOOP).
int openWriteAt(const Folder& folder, const std::string& name, File& out);
int openReadWriteAt(const Folder& folder, const std::string& name, File& out);
// Creates a new file without a name in the folder with the permission bits
// mode (under the creation mask), named later by linkNameAt; ENOTSUP where
// the file system has no such files.
int createUnnamedIn(const Folder& folder, File& out, unsigned mode = 0600);
// Gives a file made by createUnnamedIn its name in the folder; EEXIST when
// taken, which is never replaced.
int linkNameAt(File& file, const Folder& folder, const std::string& name);
// Creates a new file of the folder named prefix, six generated characters
// and suffix (mode 0600), holding an exclusive advisory lock on it while it
// is open; name gets the name made.  A name a cleaner took before the lock
// is given up and another one made.
int createLockedTempIn(const Folder& folder, const std::string& prefix, const std::string& suffix, File& out,
                       std::string& name);
// Creates a new file that must not exist (EEXIST when it does).
int createNewAt(const Folder& folder, const std::string& name, unsigned mode, File& out);

} // namespace platform

/*
 * Opens folders and acts on names relative to the held handle rather than through a full path.
 * Folder::open, openChild and openParent end in a shared Folder::Handle, which is also entered in
 * a process-wide map so that the free functions can find its table of names. statusAt writes the
 * identity of what it saw into that table; openToChange and targetStillChecked compare against it
 * before a name is removed, renamed, linked or replaced. Files from createOwnNew take another
 * path: they carry a deletion mark from the start and are acted on through the handle they already
 * have. Errors come back as errno values, 0 for success.
 */
#include "HeldFolder.h"

#include "Native.h"
#include "SystemFile.h"

#include <cerrno>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace platform {

using namespace win32;

// The folder's handle, held without FILE_SHARE_DELETE so that neither it
// nor a folder above it can be renamed or removed while it is held, and
// the identities of the names last looked at in it: a call that removes,
// renames or links such a name opens it, checks that it is still the file
// looked at, and acts through that opening, which shares no deletion.
struct Folder::Handle {
    // While this is INVALID_HANDLE_VALUE the destructor does nothing; once set, the destructor
    // closes it, so nobody else may.
    HANDLE h = INVALID_HANDLE_VALUE;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // Guards checked and order. All three are mutable because a Folder reaches its Handle through
    // a pointer to const.
    mutable std::mutex mutex;
    // Name to (device, inode), as last seen by statusAt. A name without an entry passes the check.
    mutable std::unordered_map<std::string, std::pair<std::uint64_t, std::uint64_t>> checked;
    // The names in the order they were added, so that noteChecked can drop the one at the front
    // when the table is full.
    mutable std::deque<std::string> order;
    ~Handle();
};

namespace {

// The held folders by their handles, so that the calls on a Folder find
// its table of names.
std::mutex g_heldMutex;
// Each caller must hold g_heldMutex for as long as it uses the map. The pointers in it own
// nothing: an entry lives from fromHandle until the Handle's destructor.
std::unordered_map<HANDLE, const Folder::Handle*>& heldFolders()
{
    static std::unordered_map<HANDLE, const Folder::Handle*> map;
    return map;
}

// Null when no folder is held, which the callers take as "no table, nothing to compare". The
// pointer is good only while some Folder still shares the handle, so use it within the call and
// don't store it.
const Folder::Handle* heldOf(const Folder& folder)
{
    if (!folder.isOpen())
        return nullptr;
    const std::lock_guard lock(g_heldMutex);
    auto it = heldFolders().find(handleOf(folder.fd()));
    return it == heldFolders().end() ? nullptr : it->second;
}

} // namespace

Folder::Handle::~Handle()
{
    if (h == INVALID_HANDLE_VALUE)
        return;
    {
        // The entry goes before the handle is closed. The system may give a closed handle's value
        // to the next opening at once, and erasing afterwards could then remove another folder's
        // entry.
        const std::lock_guard lock(g_heldMutex);
        heldFolders().erase(h);
    }
    ::CloseHandle(h);
}

namespace {

// Enough for the names of one group of a command; the oldest goes first.
constexpr std::size_t kCheckedNames = 65536;

// The full set of rights. Folder::open and openChild try again without FILE_LIST_DIRECTORY when it
// is denied, so a held folder is not sure to be listable.
constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

HANDLE rootOf(const Folder& folder)
{
    return folder.isOpen() ? handleOf(folder.fd()) : nullptr;
}

// Opens name in the folder (the working folder when none is held).
NTSTATUS openIn(const Folder& folder, const std::string& name, ACCESS_MASK access, ULONG share, ULONG disposition,
                ULONG options, HANDLE& out, ULONG attributes = FILE_ATTRIBUTE_NORMAL)
{
    if (folder.isOpen())
        return createRelative(rootOf(folder), toWide(name), access, share, disposition, options, out, attributes);
    // With no folder held, the working folder is opened just for this call. Its handle closes on
    // return; the file opened through it stays open on its own. A failure has to be given as an
    // NTSTATUS, so EACCES keeps its meaning and any other error becomes the second code.
    Folder here;
    if (int err = Folder::open("", here))
        return err == EACCES ? static_cast<NTSTATUS>(0xC0000022L) : static_cast<NTSTATUS>(0xC0000034L);
    return createRelative(rootOf(here), toWide(name), access, share, disposition, options, out, attributes);
}

int identity(HANDLE h, std::uint64_t& device, std::uint64_t& inode)
{
    return identityOfHandle(h, device, inode);
}

void noteChecked(const Folder::Handle* held, const std::string& name, HANDLE h)
{
    // When the identity can't be read, an earlier record for the name stays as it was.
    std::uint64_t device = 0, inode = 0;
    if (!held || identity(h, device, inode) != 0)
        return;
    const std::lock_guard lock(held->mutex);
    // A name already in the table gets the new identity but keeps its place in order. Only an
    // added name can make the table grow: the 65537th push drops the front one.
    auto [it, added] = held->checked.insert_or_assign(name, std::make_pair(device, inode));
    (void)it;
    if (added) {
        held->order.push_back(name);
        if (held->order.size() > kCheckedNames) {
            held->checked.erase(held->order.front());
            held->order.pop_front();
        }
    }
}

// The name is still the file last looked at under it (or was not looked at).
bool matchesChecked(const Folder::Handle* held, const std::string& name, HANDLE h)
{
    if (!held)
        return true;
    // Copied out so that the lock is not held while the system is asked for the identity of h.
    std::pair<std::uint64_t, std::uint64_t> was;
    {
        const std::lock_guard lock(held->mutex);
        auto it = held->checked.find(name);
        if (it == held->checked.end())
            return true;
        was = it->second;
    }
    std::uint64_t device = 0, inode = 0;
    // An identity that can't be read counts as a mismatch, so the caller refuses to act rather
    // than act on an unknown file.
    return identity(h, device, inode) == 0 && device == was.first && inode == was.second;
}

} // namespace

// The same test for code outside this file that has made its own opening of the name. True when
// the folder isn't held or the name has no record.
bool win32::stillChecked(const Folder& folder, const std::string& name, HANDLE h)
{
    return matchesChecked(heldOf(folder), name, h);
}

namespace {

// Called after a name was removed or renamed here. With the old record left in place, the next
// change to a new file under that name would be refused with EBUSY.
void forgetChecked(const Folder::Handle* held, const std::string& name)
{
    if (!held)
        return;
    const std::lock_guard lock(held->mutex);
    held->checked.erase(name);
}

// Takes over h in every case: it is closed here on failure, and by the Handle's destructor after
// success. The caller must not close it either way.
int fromHandle(HANDLE h, std::string path, Folder& out, std::shared_ptr<const Folder::Handle>& slot)
{
    FileStatus st;
    if (int err = statusOfHandle(h, st)) {
        ::CloseHandle(h);
        return err;
    }
    if (!st.directory) {
        ::CloseHandle(h);
        return ENOTDIR;
    }
    auto handle = std::make_shared<Folder::Handle>();
    handle->h = h;
    handle->device = st.device;
    handle->inode = st.inode;
    {
        // Entered before any Folder holds the handle, so heldOf finds the table from the first
        // call on.
        const std::lock_guard lock(g_heldMutex);
        heldFolders()[h] = handle.get();
    }
    slot = std::move(handle);
    (void)out;
    (void)path;
    return 0;
}

// "C:/A" becomes "C:/A/"; a path that ends in either kind of slash stays as it is. An empty path
// stays empty, since adding a slash would turn the working folder into a root.
std::string withSeparator(std::string path)
{
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    return path;
}

} // namespace

int Folder::fd() const
{
    return m_handle ? fdOf(m_handle->h) : -1;
}

std::uint64_t Folder::device() const
{
    return m_handle ? m_handle->device : 0;
}

std::uint64_t Folder::inode() const
{
    return m_handle ? m_handle->inode : 0;
}

// Takes over the descriptor, also on failure. out changes only once the handle has proved to be a
// folder; open and openChild empty it themselves beforehand.
int Folder::fromDescriptor(int fd, std::string path, Folder& out)
{
    std::shared_ptr<const Handle> handle;
    if (int err = fromHandle(handleOf(fd), path, out, handle))
        return err;
    out.m_handle = std::move(handle);
    out.m_path = std::move(path);
    return 0;
}

int Folder::open(const std::string& path, Folder& out)
{
    // Emptied first, so that a caller who overlooks the error holds no folder rather than the
    // previous one.
    out = Folder();
    if (int err = runFileOpHook(FileOp::OpenFolder, path))
        return err;
    // An empty path means the working folder. Only the opening uses "."; the stored path stays
    // empty, so names shown to the user get no prefix.
    const std::wstring wide = longPath(path.empty() ? std::string(".") : path);
    HANDLE h = ::CreateFileW(wide.c_str(), kFolderAccess | SYNCHRONIZE, kFolderShare, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // A folder we may enter but not list is held all the same.
    if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED)
        h = ::CreateFileW(wide.c_str(), FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kFolderShare, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // After a denied first try this is the error of the second, narrower one.
    if (h == INVALID_HANDLE_VALUE)
        return lastErrno();
    return fromDescriptor(fdOf(h), withSeparator(path), out);
}

int Folder::openChild(const std::string& name, Folder& out) const
{
    // out must not be this same object: it is emptied before this folder's path and handle are
    // used.
    out = Folder();
    const std::string shown = pathOf(name) + "/";
    if (int err = runFileOpHook(FileOp::OpenFolder, shown))
        return err;
    if (!plainName(name))
        return EINVAL;
    // FILE_DIRECTORY_FILE makes the system refuse a plain file, and FILE_OPEN_REPARSE_POINT opens
    // a link itself instead of passing through it, so that the isNameSurrogate test below can see
    // it.
    const ULONG options = FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT;
    HANDLE h;
    NTSTATUS status = openIn(*this, name, kFolderAccess, kFolderShare, FILE_OPEN, options, h);
    if (static_cast<ULONG>(status) == 0xC0000022UL) // STATUS_ACCESS_DENIED
        status = openIn(*this, name, FILE_TRAVERSE | FILE_READ_ATTRIBUTES, kFolderShare, FILE_OPEN, options, h);
    if (status < 0) {
        int err = errnoFromStatus(status);
        FileStatus st;
        // A link to a file is no directory either, so it fails as ENOTDIR. A second look at the
        // entry tells the two apart, and a link is reported as ELOOP, as it is further down.
        if (err == ENOTDIR && statusAt(*this, name, st) == 0 && st.symlink)
            err = ELOOP;
        return err;
    }
    // A link to a folder does open, as itself. It is refused here, so a descent through openChild
    // never leaves by way of a link.
    if (isNameSurrogate(h)) {
        ::CloseHandle(h);
        return ELOOP;
    }
    return fromDescriptor(fdOf(h), shown, out);
}

int Folder::openParent(Folder& out) const
{
    out = Folder();
    std::string shown = parentPath();
    if (int err = runFileOpHook(FileOp::OpenFolder, shown))
        return err;
    // The system opens no ".." relative to a folder: the parent of where
    // the folder is now, which must still hold it under its name.
    std::string here = finalPath(rootOf(*this));
    while (!here.empty() && (here.back() == '\\' || here.back() == '/'))
        here.pop_back();
    // Trailing separators are gone by now, so a drive root such as "C:/" has shrunk to "C:", two
    // characters, and falls under the length test below.
    const std::string above = directoryPart(here);
    if (above.empty() || here.size() <= 3) {
        out = *this; // a root is its own parent
        out.m_path = shown;
        return 0;
    }
    Folder parent;
    if (int err = Folder::open(above, parent))
        return err;
    // The folder may have been moved between asking for its path and opening the one above.
    // Opening the child by name and comparing it with this folder proves that the parent found is
    // the real one; otherwise the answer is ENOENT.
    Folder again;
    if (parent.openChild(namePart(here), again) != 0 || !again.sameAs(*this))
        return ENOENT;
    // The caller's way of writing the path is kept, not the system's final path that was used for
    // opening.
    parent.m_path = shown;
    out = parent;
    return 0;
}

int resolveLinkAt(const Folder& folder, const std::string& name, std::string& resolved)
{
    if (!plainName(name))
        return EINVAL;
    HANDLE h;
    // Opened without FILE_OPEN_REPARSE_POINT, so the system follows the links, and the path of the
    // handle is that of the file at their end. A name that is no link gives its own final path.
    const NTSTATUS status = openIn(folder, name, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_OPEN_FOR_BACKUP_INTENT, h);
    if (status < 0)
        return errnoFromStatus(status);
    resolved = finalPath(h);
    ::CloseHandle(h);
    return resolved.empty() ? ENOENT : 0;
}

int statusAt(const Folder& folder, const std::string& name, FileStatus& out, bool follow)
{
    out = FileStatus{};
    if (int err = runFileOpHook(FileOp::Status, folder.pathOf(name)))
        return err;
    // The folder itself is asked through its held handle; an empty name or "." could not be opened
    // as an entry.
    if ((name.empty() || name == ".") && folder.isOpen())
        return statusOfHandle(rootOf(folder), out);
    if (!plainName(name))
        return EINVAL;
    HANDLE h;
    const ULONG options = FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT;
    NTSTATUS status = openIn(folder, name, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, options, h);
    if (status < 0)
        return errnoFromStatus(status);
    // Noted from the first opening, which is the entry itself. For a link this is the link's
    // identity even with follow set, and that is what openToChange will open and compare later.
    noteChecked(heldOf(folder), name, h);
    int err = statusOfHandle(h, out, true);
    ::CloseHandle(h);
    if (err != 0 || !follow || !out.symlink)
        return err;
    // Second opening, this time through the link. If its target can't be opened the error is
    // returned, and out still holds the status of the link.
    status = openIn(folder, name, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_OPEN_FOR_BACKUP_INTENT, h);
    if (status < 0)
        return errnoFromStatus(status);
    err = statusOfHandle(h, out);
    ::CloseHandle(h);
    return err;
}

namespace {

// Opens a name to be removed, renamed or linked: the entry itself, never a
// link's file, sharing no deletion, and only if it is still what was last
// looked at under that name (EBUSY otherwise: it changed under our hands).
int openToChange(const Folder& folder, const std::string& name, ACCESS_MASK access, ULONG options, HANDLE& h)
{
    // Without FILE_SHARE_DELETE nobody else can open the file for deletion or renaming while h is
    // open, so what is compared below is what gets changed.
    constexpr ULONG share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    options |= FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT;
    // The right to write is wanted only so that a rename can be flushed afterwards. A file that
    // refuses it, such as a read-only one, is opened again without it, and the error of that
    // second try is the one that counts.
    NTSTATUS status = openIn(folder, name, access | FILE_WRITE_DATA, share, FILE_OPEN, options, h);
    if (status < 0)
        status = openIn(folder, name, access, share, FILE_OPEN, options, h);
    if (status < 0)
        return errnoFromStatus(status);
    // Checked on the open handle, not before opening: a file swapped in earlier is noticed here,
    // and one swapped in later is not reached by h.
    if (!matchesChecked(heldOf(folder), name, h)) {
        ::CloseHandle(h);
        return EBUSY;
    }
    return 0;
}

HANDLE ownNewIn(const Folder& folder, const std::string& name)
{
    return folder.isOpen() ? ownNewHandle(folder.device(), folder.inode(), name) : INVALID_HANDLE_VALUE;
}

} // namespace

int removeAt(const Folder& folder, const std::string& name)
{
    if (int err = runFileOpHook(FileOp::Remove, folder.pathOf(name)))
        return err;
    if (!plainName(name))
        return EINVAL;
    // A file still marked for deletion can't be opened again by name, so its existing handle is
    // used. It stays open, as it belongs to the File that adopted it.
    if (const HANDLE own = ownNewIn(folder, name); own != INVALID_HANDLE_VALUE) {
        // Goes when its file closes; its writes need no flush any more.
        forgetOwnNew(own);
        noteFlushed(own);
        return markForDeletion(own, true);
    }
    HANDLE h;
    // FILE_NON_DIRECTORY_FILE keeps this call from removing folders.
    if (int err = openToChange(folder, name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                               FILE_NON_DIRECTORY_FILE, h))
        return err;
    const int err = markForDeletion(h, true);
    ::CloseHandle(h);
    if (err == 0)
        forgetChecked(heldOf(folder), name);
    return err;
}

namespace {

// Takes the read-only attribute from the file about to be replaced, which
// the system would not replace otherwise; true when it was set.
bool clearReadOnly(const Folder& folder, const std::string& name, DWORD& attributes)
{
    HANDLE h;
    if (openIn(folder, name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, FILE_OPEN,
               FILE_OPEN_REPARSE_POINT | FILE_NON_DIRECTORY_FILE, h)
        < 0)
        return false;
    FILE_BASIC_INFO basic{};
    bool cleared = false;
    if (::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)
        && (basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
        // Set only when the read-only attribute was found. The caller needs the old value for
        // restoreAttributes if the rename fails after all.
        attributes = basic.FileAttributes;
        FILE_BASIC_INFO plain{};
        // Times left at zero are not changed by the system, and neither are attributes of zero. A
        // file with nothing but the read-only attribute (0x1) would come to 0 and stay read-only;
        // with FILE_ATTRIBUTE_NORMAL added it becomes 0x80, and the change takes effect.
        plain.FileAttributes = (attributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_NORMAL;
        cleared = ::SetFileInformationByHandle(h, FileBasicInfo, &plain, sizeof plain) != 0;
    }
    ::CloseHandle(h);
    return cleared;
}

// Does what it can and reports nothing: the caller returns the error of the failed rename, which
// matters more.
void restoreAttributes(const Folder& folder, const std::string& name, DWORD attributes)
{
    HANDLE h;
    if (openIn(folder, name, FILE_WRITE_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT, h) < 0)
        return;
    FILE_BASIC_INFO back{};
    back.FileAttributes = attributes;
    ::SetFileInformationByHandle(h, FileBasicInfo, &back, sizeof back);
    ::CloseHandle(h);
}

// The file that is to be replaced is still the one looked at.
bool targetStillChecked(const Folder& to, const std::string& toName)
{
    HANDLE h;
    // Opens the entry itself, so a link is compared with what statusAt noted for the link, not
    // with the file it leads to.
    if (openIn(to, toName, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT, h) < 0)
        return true; // nothing there to replace
    const bool same = matchesChecked(heldOf(to), toName, h);
    ::CloseHandle(h);
    return same;
}

// Renames the open file; a replacing rename takes the read-only attribute
// off its target first.  Then the rename reaches the device (write-through).
int renameThrough(HANDLE h, bool canFlush, const Folder& to, const std::string& toName, bool replace)
{
    const std::wstring wide = toWide(toName);
    int err = renameHandle(h, rootOf(to), wide, replace);
    DWORD attributes = 0;
    // The attribute is touched only after a refusal, so a rename that works at once changes
    // nothing else. After a successful second try there is nothing to restore, as the file that
    // had the attribute has been replaced.
    if (err == EACCES && replace && clearReadOnly(to, toName, attributes)) {
        err = renameHandle(h, rootOf(to), wide, true);
        if (err != 0)
            restoreAttributes(to, toName, attributes);
    }
    // Flushing needs a handle with the right to write, hence canFlush. Its result is not returned,
    // because the rename has already happened and an error would say that it had not.
    if (err == 0 && canFlush)
        ::FlushFileBuffers(h);
    return err;
}

} // namespace

int renameAt(const Folder& from, const std::string& fromName, const Folder& to, const std::string& toName,
             RenameHow how)
{
    const FileOp op = how == RenameHow::Replace ? FileOp::Rename
                      : how == RenameHow::NoReplace ? FileOp::RenameNoReplace
                                                    : FileOp::Exchange;
    if (int err = runFileOpHook(op, from.pathOf(fromName), to.pathOf(toName)))
        return err;
    if (!plainName(fromName) || !plainName(toName))
        return EINVAL;
    // No file system here swaps two names in one step.
    if (how == RenameHow::Exchange)
        return ENOTSUP;
    const bool replace = how == RenameHow::Replace;
    // Asked before anything is altered, so EBUSY leaves both names and the deletion mark as they
    // were.
    if (replace && !targetStillChecked(to, toName))
        return EBUSY;
    if (const HANDLE own = ownNewIn(from, fromName); own != INVALID_HANDLE_VALUE) {
        // Our new file: its deletion mark goes only with its new name.
        if (int err = markForDeletion(own, false))
            return err;
        const int err = renameThrough(own, true, to, toName, replace);
        // The mark is put back, and the file stays registered as our own: it still vanishes when
        // closed, and the caller may try another name.
        if (err != 0) {
            markForDeletion(own, true);
            return err;
        }
        // From here on it is an ordinary file. If it stayed registered, a later removeAt or
        // renameAt would treat its handle as that of an unfinished one.
        forgetOwnNew(own);
        noteFlushed(own);
        forgetChecked(heldOf(to), toName);
        return 0;
    }
    HANDLE h;
    if (int err = openToChange(from, fromName, DELETE | FILE_READ_ATTRIBUTES, 0, h))
        return err;
    FILE_ACCESS_INFORMATION granted{};
    IO_STATUS_BLOCK io{};
    // openToChange doesn't tell which of its two tries succeeded, so the rights of the handle are
    // read back. When the query fails the rename goes on without a flush.
    const bool canFlush = ::NtQueryInformationFile(h, &io, &granted, sizeof granted, FileAccessInformation) >= 0
                          && (granted.AccessFlags & FILE_WRITE_DATA);
    const int err = renameThrough(h, canFlush, to, toName, replace);
    ::CloseHandle(h);
    // The old name no longer stands for the file, and the new name now stands for another file
    // than the one noted, so both records go.
    if (err == 0) {
        forgetChecked(heldOf(from), fromName);
        forgetChecked(heldOf(to), toName);
    }
    return err;
}

int linkAt(const Folder& from, const std::string& fromName, const Folder& to, const std::string& toName)
{
    if (int err = runFileOpHook(FileOp::Link, from.pathOf(fromName), to.pathOf(toName)))
        return err;
    if (!plainName(fromName) || !plainName(toName))
        return EINVAL;
    HANDLE h;
    // No DELETE here, unlike in renameAt: a link adds a name and takes none away. Folders are
    // refused by FILE_NON_DIRECTORY_FILE.
    if (int err = openToChange(from, fromName, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_NON_DIRECTORY_FILE, h))
        return err;
    const int err = linkHandle(h, rootOf(to), toWide(toName));
    ::CloseHandle(h);
    return err;
}

int makeFolderAt(const Folder& folder, const std::string& name, unsigned mode)
{
    (void)mode; // a folder's read-only attribute means nothing to the system
    if (int err = runFileOpHook(FileOp::MakeFolder, folder.pathOf(name)))
        return err;
    if (!plainName(name))
        return EINVAL;
    HANDLE h;
    // FILE_CREATE fails when the name is taken, by a file or a folder, so success means that this
    // call made it.
    const NTSTATUS status =
        openIn(folder, name, FILE_LIST_DIRECTORY, kShareAll, FILE_CREATE, FILE_DIRECTORY_FILE, h, FILE_ATTRIBUTE_NORMAL);
    if (status < 0)
        return static_cast<ULONG>(status) == 0xC0000035UL ? EEXIST : errnoFromStatus(status);
    ::CloseHandle(h);
    return 0;
}

int setModificationTimeAt(const Folder& folder, const std::string& name, const timespec& mtime)
{
    if (int err = runFileOpHook(FileOp::SetTime, folder.pathOf(name)))
        return err;
    if (!plainName(name))
        return EINVAL;
    HANDLE h;
    // The entry itself is opened, so for a link the link's own time is set. Folders can be opened
    // as well.
    const NTSTATUS status = openIn(folder, name, FILE_WRITE_ATTRIBUTES, kShareAll, FILE_OPEN,
                                   FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT, h);
    if (status < 0)
        return errnoFromStatus(status);
    // The other times and the attributes stay zero, which the system takes as "leave as it is".
    FILE_BASIC_INFO change{};
    change.LastWriteTime.QuadPart = fileTimeFromTimespec(mtime);
    // The error is read at once, before the flush and the close can overwrite the thread's last
    // error.
    const int err = ::SetFileInformationByHandle(h, FileBasicInfo, &change, sizeof change) ? 0 : lastErrno();
    ::FlushFileBuffers(h);
    ::CloseHandle(h);
    return err;
}

int syncFileSystem(const Folder& folder)
{
    if (int err = runFileOpHook(FileOp::SyncFileSystem, folder.path()))
        return err;
    // The folder only supplies the path for the hook; flushWritten is not told which folder is
    // meant.
    return flushWritten();
}

namespace {

int openExisting(FileOp op, const Folder& folder, const std::string& name, ACCESS_MASK access, bool follow, File& out,
                 FileStatus* status)
{
    const std::string shown = folder.pathOf(name);
    if (int err = runFileOpHook(op, shown))
        return err;
    if (!plainName(name))
        return EINVAL;
    HANDLE h;
    // Without follow a link is opened as itself, is then no regular file, and ends as ELOOP below
    // instead of leading to its target.
    const ULONG options = FILE_NON_DIRECTORY_FILE | (follow ? 0 : FILE_OPEN_REPARSE_POINT);
    const NTSTATUS st = openIn(folder, name, access | FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, options, h);
    if (st < 0)
        return errnoFromStatus(st);
    FileStatus opened;
    // Folders were already refused by the opening; this turns away links and whatever else is not
    // regular. out and *status are written only after it, so a failure leaves both untouched.
    if (int err = statusOfHandle(h, opened, !follow); err != 0 || !opened.regular) {
        ::CloseHandle(h);
        return err ? err : opened.symlink ? ELOOP : EINVAL;
    }
    if (status)
        *status = opened;
    out = File::adopt(fdOf(h), shown);
    return 0;
}

} // namespace

int openReadAt(const Folder& folder, const std::string& name, File& out, FileStatus* status)
{
    return openExisting(FileOp::OpenRead, folder, name, GENERIC_READ, true, out, status);
}

// Writing doesn't follow a link, while openReadAt does: a write can't land in a file elsewhere
// that the name merely points to.
int openWriteAt(const Folder& folder, const std::string& name, File& out)
{
    return openExisting(FileOp::OpenWrite, folder, name, GENERIC_WRITE, false, out, nullptr);
}

int openReadWriteAt(const Folder& folder, const std::string& name, File& out)
{
    return openExisting(FileOp::OpenReadWrite, folder, name, GENERIC_READ | GENERIC_WRITE, false, out, nullptr);
}

namespace {

// Makes a new file under a generated name, open for reading and writing,
// shared with no one who would delete it, and marked for deletion at once:
// a killed process leaves nothing behind, and until the mark goes with its
// new name no other program can open it.
int createOwnNew(const Folder& folder, const std::string& prefix, const std::string& suffix, HANDLE& h,
                 std::string& name)
{
    // Each round draws a new random name. A taken name leads to another round, any other failure
    // ends the search, and 1000 taken names in a row give EEXIST.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string candidate =
            native::randomName(prefix, suffix, native::kOneCaseNameLetters, ::GetCurrentProcessId());
        // DELETE is asked for now because both the deletion mark and the later rename work through
        // this one handle; the marked file can't be opened again to gain it.
        const NTSTATUS status =
            openIn(folder, candidate, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                   FILE_CREATE, FILE_NON_DIRECTORY_FILE, h);
        if (status < 0) {
            const ULONG s = static_cast<ULONG>(status);
            if (s == 0xC0000035UL || s == 0xC0000056UL) // taken, or on its way out
                continue;
            return errnoFromStatus(status);
        }
        if (int err = markForDeletion(h, true)) {
            ::CloseHandle(h);
            return err;
        }
        name = std::move(candidate);
        // Registered under the folder's identity and the name, which is how ownNewIn finds the
        // handle for removeAt and renameAt; linkNameAt asks by the handle itself.
        registerOwnNew(h, folder.device(), folder.inode(), name);
        return 0;
    }
    return EEXIST;
}

} // namespace

int createUnnamedIn(const Folder& folder, File& out, unsigned)
{
    if (int err = runFileOpHook(FileOp::CreateTemp, folder.path()))
        return err;
    HANDLE h;
    // The generated name is not passed on, so the file can be reached only through out. It gets a
    // lasting name from linkNameAt, or goes when it is closed.
    std::string name;
    if (int err = createOwnNew(folder, ".zelvaran-", ".part", h, name))
        return err;
    out = File::adopt(fdOf(h), folder.path());
    return 0;
}

int linkNameAt(File& file, const Folder& folder, const std::string& name)
{
    const std::string shown = folder.pathOf(name);
    if (int err = runFileOpHook(FileOp::Link, file.path(), shown))
        return err;
    if (!plainName(name))
        return EINVAL;
    const HANDLE h = handleOf(file.fd());
    // Only files from createOwnNew that have no final name yet are taken. Any other file would be
    // moved away from its name, because the work below is a rename and not a second link.
    if (!isOwnNew(h))
        return EINVAL;
    if (int err = markForDeletion(h, false))
        return err;
    // Never replaces: a taken name is an error, after which the mark is set again and the file can
    // be offered under another name.
    if (int err = renameThrough(h, true, folder, name, false)) {
        markForDeletion(h, true);
        return err;
    }
    forgetOwnNew(h);
    noteFlushed(h);
    return 0;
}

int createNewAt(const Folder& folder, const std::string& name, unsigned mode, File& out)
{
    const std::string shown = folder.pathOf(name);
    if (int err = runFileOpHook(FileOp::Create, shown))
        return err;
    if (!plainName(name))
        return EINVAL;
    HANDLE h;
    // Of the mode only the owner's write bit counts: 0644 & 0200 is not zero and gives a normal
    // file, 0444 & 0200 is 0 and gives a read-only one. The handle opened here can still write,
    // since the attribute only bars later openings.
    const ULONG attributes = (mode & 0200) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    // Unlike the files of createOwnNew this one has its final name at once and no deletion mark,
    // so it stays even if the program ends early.
    const NTSTATUS status =
        openIn(folder, name, GENERIC_WRITE | FILE_READ_ATTRIBUTES, kShareAll, FILE_CREATE, FILE_NON_DIRECTORY_FILE, h,
               attributes);
    if (status < 0)
        return static_cast<ULONG>(status) == 0xC0000035UL ? EEXIST : errnoFromStatus(status);
    out = File::adopt(fdOf(h), shown);
    return 0;
}

int createLockedTempIn(const Folder& folder, const std::string& prefix, const std::string& suffix, File& out,
                       std::string& name)
{
    // The hook runs before a name has been drawn, so it is shown the pattern with X letters in
    // place of the random part.
    if (int err = runFileOpHook(FileOp::CreateTemp, folder.pathOf(prefix + "XXXXXX" + suffix)))
        return err;
    HANDLE h;
    if (int err = createOwnNew(folder, prefix, suffix, h, name))
        return err;
    // The File carries the real generated path, and name returns it too, so the caller can pass it
    // to renameAt or removeAt, which find the open handle by it.
    out = File::adopt(fdOf(h), folder.pathOf(name));
    return 0;
}

} // namespace platform

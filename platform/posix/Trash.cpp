#include "Trash.h"

#include "FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::string percentEncoded(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-'
            || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The longest name a trash takes as it is: its record is the name followed by
// ".trashinfo", and a name has at most 255 bytes.
constexpr std::size_t kLongestTrashName = 255 - 10;

// The name a file is kept under in the trash: the name itself, or for a name
// too long for its record the first bytes of it (cut before a UTF-8
// continuation byte), room left for the ".n" that makes it unique.
std::string trashBaseName(const std::string& name)
{
    if (name.size() <= kLongestTrashName)
        return name;
    std::size_t cut = kLongestTrashName - 6;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

// The subfolder name of parent, made (mode 0700) where missing, opened never
// through a link, and ours alone.
int ownPrivateChild(const Folder& parent, const std::string& name, Folder& out)
{
    int err = parent.openChild(name, out);
    if (err == ENOENT) {
        err = makeFolderAt(parent, name, 0700);
        if (err != 0 && err != EEXIST)
            return err;
        err = parent.openChild(name, out);
    }
    if (err != 0)
        return err;
    struct stat st;
    if (::fstat(out.fd(), &st) != 0)
        return errno;
    return st.st_uid == ::getuid() ? 0 : EACCES;
}

// A trash folder held open with its files/ and info/ folders.
struct TrashFolders {
    Folder top, files, info;
    std::uint64_t device = 0;
};

// The line that marks a record as written by this program; the trash's
// clients ignore lines they do not know.
constexpr std::string_view kOwnRecordMark = "\nX-Zelvaran-Record=true\n";
constexpr std::string_view kRecordSuffix = ".trashinfo";

// Removes the records of the trash that this program wrote and whose file
// is not in files/: a kill between a record and its file leaves one, which
// the trash's clients list and nothing can restore.  A record without the
// mark, one whose file is there, and one its writer still holds locked (its
// file is on the way) all stay.
void removeOwnOrphanRecords(const TrashFolders& trash)
{
    const int info = trash.info.fd(), files = trash.files.fd();
    const int listing = ::openat(info, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!dir && listing >= 0)
        ::close(listing);
    std::vector<std::string> orphans;
    while (dir) {
        const dirent* e = ::readdir(dir);
        if (!e)
            break;
        const std::string_view name = e->d_name;
        struct stat st;
        if ((e->d_type == DT_REG || e->d_type == DT_UNKNOWN) && name.size() > kRecordSuffix.size()
            && name.ends_with(kRecordSuffix)
            && ::fstatat(files, std::string(name.substr(0, name.size() - kRecordSuffix.size())).c_str(), &st,
                         AT_SYMLINK_NOFOLLOW) != 0
            && errno == ENOENT)
            orphans.emplace_back(name);
    }
    if (dir)
        ::closedir(dir);
    for (const std::string& name : orphans) {
        const int fd = ::openat(info, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The mark is the record's last line.
        struct stat byFd, byName, file;
        char head[13], tail[kOwnRecordMark.size()];
        const bool marked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &byFd) == 0 && S_ISREG(byFd.st_mode)
                            && byFd.st_size >= static_cast<off_t>(sizeof head + sizeof tail)
                            && ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head)
                            && ::pread(fd, tail, sizeof tail, byFd.st_size - static_cast<off_t>(sizeof tail))
                                   == static_cast<ssize_t>(sizeof tail)
                            && std::string_view(head, sizeof head) == "[Trash Info]\n"
                            && std::string_view(tail, sizeof tail) == kOwnRecordMark;
        // Looked at again under the lock: the file still absent, the name
        // still the record read.
        if (marked
            && ::fstatat(files, name.substr(0, name.size() - kRecordSuffix.size()).c_str(), &file,
                         AT_SYMLINK_NOFOLLOW) != 0
            && errno == ENOENT && ::fstatat(info, name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) == 0
            && byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino)
            ::unlinkat(info, name.c_str(), 0);
        ::close(fd);
    }
}

// Opens the trash folder's files/ and info/, and the trash loses the
// records of ours left without their file: done once a run for each trash
// (again where it was removed meanwhile), when it is first opened.
int openTrashFolders(const Folder& top, TrashFolders& out)
{
    out.top = top;
    out.device = top.device();
    if (int err = ownPrivateChild(top, "files", out.files))
        return err;
    if (int err = ownPrivateChild(top, "info", out.info))
        return err;
    removeOwnOrphanRecords(out);
    return 0;
}

// The trash folders already opened in this run, by where they are: each
// request would otherwise open (and try to make) them again.  A folder
// removed since is opened again.
std::mutex g_cacheMutex;
std::map<std::string, TrashFolders>& cache()
{
    static std::map<std::string, TrashFolders> folders;
    return folders;
}

bool stillThere(const TrashFolders& t)
{
    struct stat a, b;
    return ::fstat(t.files.fd(), &a) == 0 && a.st_nlink > 0 && ::fstat(t.info.fd(), &b) == 0 && b.st_nlink > 0;
}

// The user's trash, held, when it lies on the device: its nearest existing
// folder tells, and the missing ones are made, private to the user.
// ENOENT when it lies on another file system.
int homeTrash(std::uint64_t device, TrashFolders& out)
{
    const std::string path = homeTrashFolder();
    const std::string key = "home:" + path;
    {
        const std::lock_guard lock(g_cacheMutex);
        auto found = cache().find(key);
        if (found != cache().end() && stillThere(found->second)) {
            if (found->second.device != device)
                return ENOENT;
            out = found->second;
            return 0;
        }
    }
    std::vector<std::string> missing;
    std::string probe = path;
    Folder held;
    while (!probe.empty()) {
        const int err = Folder::open(probe, held);
        if (err == 0)
            break;
        if (err != ENOENT)
            return err;
        std::string trimmed = probe;
        while (trimmed.size() > 1 && trimmed.back() == '/')
            trimmed.pop_back();
        missing.push_back(namePart(trimmed));
        probe = directoryPart(trimmed);
    }
    if (!held.isOpen())
        return ENOENT;
    if (held.device() != device)
        return ENOENT;
    for (auto part = missing.rbegin(); part != missing.rend(); ++part) {
        Folder next;
        if (int err = ownPrivateChild(held, *part, next))
            return err;
        held = next;
    }
    TrashFolders t;
    if (int err = openTrashFolders(held, t))
        return err;
    const std::lock_guard lock(g_cacheMutex);
    cache()[key] = t;
    out = t;
    return 0;
}

// The top of the mount holding the held folder, found by going up while the
// device stays the same; levels gets the number of folders gone up.
int mountTopOf(const Folder& folder, Folder& top, std::size_t& levels)
{
    top = folder;
    levels = 0;
    for (;;) {
        Folder parent;
        if (int err = top.openParent(parent))
            return err;
        if (parent.device() != top.device() || parent.sameAs(top))
            return 0;
        top = parent;
        ++levels;
    }
}

// The mount's own trash folder, $topdir/.Trash-UID, held.
int mountTrash(const Folder& top, TrashFolders& out)
{
    const std::string key = "mount:" + std::to_string(top.device()) + ":" + std::to_string(top.inode());
    {
        const std::lock_guard lock(g_cacheMutex);
        auto found = cache().find(key);
        if (found != cache().end() && stillThere(found->second)) {
            out = found->second;
            return 0;
        }
    }
    Folder trash;
    if (int err = ownPrivateChild(top, ".Trash-" + std::to_string(::getuid()), trash))
        return err;
    TrashFolders t;
    if (int err = openTrashFolders(trash, t))
        return err;
    const std::lock_guard lock(g_cacheMutex);
    cache()[key] = t;
    out = t;
    return 0;
}

// The folders of a path, without empty parts and "." parts.
std::vector<std::string> pathParts(const std::string& path)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0; start < path.size();) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > start && path.compare(start, slash - start, ".") != 0)
            parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// The trash folder on the file's own file system, and the path its record
// keeps: the absolute path in the user's trash, the path below the mount's
// top in a mount's own.
int trashOnFileSystemOf(const Folder& folder, const std::string& name, TrashFolders& trash, std::string& recorded)
{
    FileStatus st;
    if (int err = statusAt(folder, name, st))
        return err;
    const std::string absolute = absolutePath(folder.pathOf(name));
    if (homeTrash(st.device, trash) == 0) {
        recorded = absolute;
        return 0;
    }
    Folder top;
    std::size_t levels = 0;
    if (int err = mountTopOf(folder, top, levels))
        return err;
    if (top.device() != st.device)
        return EXDEV; // the name is a mount point of its own
    if (int err = mountTrash(top, trash))
        return err;
    const std::vector<std::string> parts = pathParts(absolutePath(folder.path()));
    recorded.clear();
    for (std::size_t k = parts.size() > levels ? parts.size() - levels : 0; k < parts.size(); ++k)
        recorded += parts[k] + "/";
    recorded += name;
    return 0;
}

// How a file goes into a trash folder: moved there, or given a second name
// there (a hard link) while it keeps its own.
enum class Placing { Move, Link };

// Puts the file into the trash folders: a record made exclusively in info/,
// then the file moved or linked into files/, both under one free name.
int trashInto(const TrashFolders& trash, const Folder& folder, const std::string& name,
              const std::string& recorded, Placing how, TrashLink* made)
{
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
    const std::string info =
        "[Trash Info]\nPath=" + percentEncoded(recorded) + "\nDeletionDate=" + date + std::string(kOwnRecordMark);

    const std::string base = trashBaseName(name);
    for (int n = 1; n < 10000; ++n) {
        // A shortened name always carries its number: it is never the name.
        const std::string kept = n == 1 && base == name ? base : base + "." + std::to_string(n);
        const std::string record = kept + std::string(kRecordSuffix);
        int fd = -1;
        int err = runFileOpHook(FileOpEvent(FileOp::Create, trash.info.pathOf(record)));
        if (err == 0) {
            fd = ::openat(trash.info.fd(), record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          0600);
            err = fd < 0 ? errno : 0;
        }
        if (err != 0) {
            if (err == EEXIST)
                continue;
            return err;
        }
        // Locked until its file is in files/: the sweep of orphan records
        // leaves a locked record alone.
        ::flock(fd, LOCK_EX);
        // A file left in files/ without its record (another program's crash)
        // keeps the name: a record claimed over it would, if this process
        // were killed before its own file arrives, name that stray file.
        // A files/ that cannot be looked at says why, once, rather than
        // passing over every number.
        struct stat taken;
        const int seen = ::fstatat(trash.files.fd(), kept.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
        if (seen != ENOENT) {
            ::unlinkat(trash.info.fd(), record.c_str(), 0);
            ::close(fd);
            if (seen == 0)
                continue;
            return seen;
        }
        const ssize_t written = ::write(fd, info.data(), info.size());
        if (written != static_cast<ssize_t>(info.size())) {
            err = written < 0 ? errno : ENOSPC;
            ::unlinkat(trash.info.fd(), record.c_str(), 0);
            ::close(fd);
            return err;
        }
        err = how == Placing::Move ? renameAt(folder, name, trash.files, kept, RenameHow::NoReplace)
                                   : linkAt(folder, name, trash.files, kept);
        if (err != 0)
            ::unlinkat(trash.info.fd(), record.c_str(), 0);
        ::close(fd);
        if (err == 0) {
            if (made)
                *made = TrashLink{trash.files, trash.info, kept, trash.files.pathOf(kept)};
            return 0;
        }
        if (err != EEXIST)
            return err;
    }
    return EEXIST;
}

int placeInTrash(const Folder& folder, const std::string& name, Placing how, TrashLink* made)
{
    TrashFolders trash;
    std::string recorded;
    if (int err = trashOnFileSystemOf(folder, name, trash, recorded))
        return err;
    int err = trashInto(trash, folder, name, recorded, how, made);
    if (err == ENOENT && !stillThere(trash)) {
        // The trash folder went away since it was opened: opened again once.
        if ((err = trashOnFileSystemOf(folder, name, trash, recorded)) == 0)
            err = trashInto(trash, folder, name, recorded, how, made);
    }
    return err;
}

} // namespace

std::string homeTrashFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return std::string(data) + "/Trash";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.local/share/Trash";
}

int trashAt(const Folder& folder, const std::string& name)
{
    const std::string shown = folder.pathOf(name);
    if (int err = runFileOpHook(FileOpEvent(FileOp::Trash, shown)))
        return err;
    return placeInTrash(folder, name, Placing::Move, nullptr);
}

int linkIntoTrash(const Folder& folder, const std::string& name, TrashLink& made)
{
    made = TrashLink{};
    return placeInTrash(folder, name, Placing::Link, &made);
}

void removeTrashLink(const TrashLink& link)
{
    if (link.name.empty())
        return;
    // The record first: a record without its file is what the trash's
    // clients skip, a file without a record is one they do not show.
    ::unlinkat(link.info.fd(), (link.name + ".trashinfo").c_str(), 0);
    removeAt(link.files, link.name);
}

} // namespace platform

#include "Trash.h"

#include "FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <ctime>
#include <fcntl.h>
#include <gio/gio.h>
#include <set>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// GIO is loaded on the first trash request, so programs that never trash a
// file start without it (and the window finds it already loaded with GLib).
struct Gio {
    decltype(&g_file_new_for_path) newForPath = nullptr;
    decltype(&g_file_trash) trash = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_io_error_quark) ioErrorQuark = nullptr;
    bool loaded = false;
};

const Gio& gio()
{
    static const Gio g = [] {
        Gio r;
        void* lib = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
        if (!lib)
            return r;
        r.newForPath = reinterpret_cast<decltype(r.newForPath)>(::dlsym(lib, "g_file_new_for_path"));
        r.trash = reinterpret_cast<decltype(r.trash)>(::dlsym(lib, "g_file_trash"));
        r.errorFree = reinterpret_cast<decltype(r.errorFree)>(::dlsym(lib, "g_error_free"));
        r.objectUnref = reinterpret_cast<decltype(r.objectUnref)>(::dlsym(lib, "g_object_unref"));
        r.ioErrorQuark = reinterpret_cast<decltype(r.ioErrorQuark)>(::dlsym(lib, "g_io_error_quark"));
        r.loaded = r.newForPath && r.trash && r.errorFree && r.objectUnref && r.ioErrorQuark;
        return r;
    }();
    return g;
}

int errnoFromGio(const GError* error)
{
    if (!error || error->domain != gio().ioErrorQuark())
        return EIO;
    switch (error->code) {
    case G_IO_ERROR_NOT_FOUND: return ENOENT;
    case G_IO_ERROR_PERMISSION_DENIED: return EACCES;
    case G_IO_ERROR_NO_SPACE: return ENOSPC;
    case G_IO_ERROR_READ_ONLY: return EROFS;
    case G_IO_ERROR_BUSY: return EBUSY;
    case G_IO_ERROR_NOT_SUPPORTED: return ENOTSUP;
    case G_IO_ERROR_IS_DIRECTORY: return EISDIR;
    default: return EIO;
    }
}

// The top folder of the mount holding path: the last ancestor on its device.
std::string mountTop(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    const dev_t dev = st.st_dev;
    std::string dir = directoryPart(path);
    while (dir.size() > 1) {
        std::string parent = dir.substr(0, dir.size() - 1);
        parent = directoryPart(parent);
        if (parent.empty() || ::stat(parent.c_str(), &st) != 0 || st.st_dev != dev)
            break;
        dir = parent;
    }
    return dir;
}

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

bool ownPrivateFolder(const std::string& dir)
{
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// Makes the folder and any missing parents, all private to the user.
bool ownPrivateFolders(const std::string& dir)
{
    for (std::size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1))
        ::mkdir(dir.substr(0, slash).c_str(), 0700);
    return ownPrivateFolder(dir);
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

// The line that marks a record as written by this program; the trash's
// clients ignore lines they do not know.
constexpr std::string_view kOwnRecordMark = "\nX-Zelvaran-Record=true\n";
constexpr std::string_view kRecordSuffix = ".trashinfo";

// Removes the records of the trash that this program wrote and whose file
// is not in files/: a kill between a record and its file leaves one, which
// the trash's clients list and nothing can restore.  A record without the
// mark, one whose file is there, and one its writer still holds locked (its
// file is on the way) all stay.
void removeOwnOrphanRecords(const std::string& trash)
{
    const int info = ::open((trash + "/info").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int files = ::open((trash + "/files").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* dir = info < 0 || files < 0 ? nullptr : ::fdopendir(::dup(info));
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
    if (info >= 0)
        ::close(info);
    if (files >= 0)
        ::close(files);
}

// Trash folders whose own orphan records were looked for in this run.
void removeOwnOrphanRecordsOnce(const std::string& trash)
{
    static std::set<std::string> swept;
    if (swept.insert(trash).second)
        removeOwnOrphanRecords(trash);
}

// How a file goes into a trash folder: moved there, or given a second name
// there (a hard link) while it keeps its own.
enum class Placing { Move, Link };

// Trash folders already made in this run: each request would otherwise try
// to make them again.
std::set<std::string>& readyTrashFolders()
{
    static std::set<std::string> ready;
    return ready;
}

bool trashFolderReady(const std::string& trash)
{
    if (readyTrashFolders().count(trash))
        return true;
    if (!ownPrivateFolders(trash) || !ownPrivateFolder(trash + "/files") || !ownPrivateFolder(trash + "/info"))
        return false;
    readyTrashFolders().insert(trash);
    removeOwnOrphanRecordsOnce(trash);
    return true;
}

// Puts the file into a trash folder of the freedesktop.org layout: a record
// made exclusively in info/, then the file moved or linked into files/, both
// under one free name.  recorded is the path the record keeps (relative to
// the mount's top for a mount's own trash).  made, when given, gets the two
// names.
int trashInto(const std::string& trash, const std::string& absolutePath, const std::string& recorded, Placing how,
              TrashLink* made = nullptr)
{
    if (!trashFolderReady(trash))
        return EACCES;

    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
    const std::string info =
        "[Trash Info]\nPath=" + percentEncoded(recorded) + "\nDeletionDate=" + date + std::string(kOwnRecordMark);

    const std::string original = namePart(absolutePath);
    const std::string base = trashBaseName(original);
    for (int n = 1; n < 10000; ++n) {
        // A shortened name always carries its number: it is never the name.
        const std::string name = n == 1 && base == original ? base : base + "." + std::to_string(n);
        const std::string infoPath = trash + "/info/" + name + ".trashinfo";
        int fd = -1;
        int err = runFileOpHook(FileOpEvent(FileOp::Create, infoPath));
        if (err == 0) {
            fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            err = fd < 0 ? errno : 0;
        }
        if (err != 0) {
            if (err == EEXIST)
                continue;
            // The trash folder went away since it was made: made again once.
            if (err == ENOENT && readyTrashFolders().erase(trash) > 0 && trashFolderReady(trash)) {
                --n;
                continue;
            }
            return err;
        }
        // Locked until its file is in files/: the sweep of orphan records
        // leaves a locked record alone.
        ::flock(fd, LOCK_EX);
        const ssize_t written = ::write(fd, info.data(), info.size());
        if (written != static_cast<ssize_t>(info.size())) {
            err = written < 0 ? errno : ENOSPC;
            ::unlink(infoPath.c_str());
            ::close(fd);
            return err;
        }
        const std::string filePath = trash + "/files/" + name;
        err = how == Placing::Move ? renameNoReplace(absolutePath, filePath) : linkFile(absolutePath, filePath);
        if (err != 0)
            ::unlink(infoPath.c_str());
        ::close(fd);
        if (err == 0) {
            if (made)
                *made = TrashLink{filePath, infoPath};
            return 0;
        }
        if (err != EEXIST)
            return err;
    }
    return EEXIST;
}

// The mount's own trash folder, $topdir/.Trash-UID, and the path its
// records keep, relative to the mount's top.
bool mountTrash(const std::string& absolutePath, std::string& trash, std::string& recorded)
{
    const std::string top = mountTop(absolutePath);
    if (top.empty())
        return false;
    trash = top + ".Trash-" + std::to_string(::getuid());
    recorded = absolutePath.substr(top.size());
    return true;
}

// For mounts where GIO declines (system mounts such as /dev/shm).
int trashOnMount(const std::string& absolutePath)
{
    std::string trash, recorded;
    if (!mountTrash(absolutePath, trash, recorded))
        return ENOENT;
    return trashInto(trash, absolutePath, recorded, Placing::Move);
}

// The trash folder on the file's own file system: the user's trash when the
// file lies on its file system (records with the absolute path), else the
// mount's own.  0 or errno.
int trashOnFileSystemOf(const std::string& absolutePath, std::string& trash, std::string& recorded)
{
    const std::string home = homeTrashFolder();
    std::string probe = home;
    struct stat file, trashFs;
    if (::lstat(absolutePath.c_str(), &file) != 0)
        return errno;
    // The trash folder may not exist yet: its nearest existing ancestor
    // tells the file system.
    while (!probe.empty() && ::stat(probe.c_str(), &trashFs) != 0)
        probe = directoryPart(probe.substr(0, probe.size() - 1));
    if (!probe.empty() && trashFs.st_dev == file.st_dev) {
        trash = home;
        recorded = absolutePath;
        return 0;
    }
    return mountTrash(absolutePath, trash, recorded) ? 0 : ENOENT;
}

// A name too long for GIO's record.
int trashLongName(const std::string& absolutePath)
{
    std::string trash, recorded;
    if (int err = trashOnFileSystemOf(absolutePath, trash, recorded))
        return err;
    return trashInto(trash, absolutePath, recorded, Placing::Move);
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

int trashFile(const std::string& absolutePath)
{
    const FileOpEvent e(FileOp::Trash, absolutePath);
    if (int err = runFileOpHook(e))
        return err;
    if (namePart(absolutePath).size() > kLongestTrashName)
        return trashLongName(absolutePath);
    if (std::string trash, recorded; trashOnFileSystemOf(absolutePath, trash, recorded) == 0)
        removeOwnOrphanRecordsOnce(trash);
    const Gio& g = gio();
    if (!g.loaded)
        return trashOnMount(absolutePath) == 0 ? 0 : ENOTSUP;
    // g_file_new_for_path takes the path as bytes, whatever their encoding.
    GFile* file = g.newForPath(absolutePath.c_str());
    GError* error = nullptr;
    const gboolean ok = g.trash(file, nullptr, &error);
    int err = ok ? 0 : errnoFromGio(error);
    if (error)
        g.errorFree(error);
    g.objectUnref(file);
    if (err == ENOTSUP)
        err = trashOnMount(absolutePath);
    return err;
}

int linkIntoTrash(const std::string& absolutePath, TrashLink& made)
{
    std::string trash, recorded;
    if (int err = trashOnFileSystemOf(absolutePath, trash, recorded))
        return err;
    return trashInto(trash, absolutePath, recorded, Placing::Link, &made);
}

void removeTrashLink(const TrashLink& link)
{
    // The record first: a record without its file is what the trash's
    // clients skip, a file without a record is one they do not show.
    ::unlink(link.info.c_str());
    removeFile(link.file);
}

} // namespace platform

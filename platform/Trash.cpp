#include "Trash.h"

#include "FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <ctime>
#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The mount's own trash folder, $topdir/.Trash-UID, for mounts where GIO
// declines (system mounts such as /dev/shm): an info file made exclusively,
// then the file renamed into files/, both under one free name.
int trashOnMount(const std::string& absolutePath)
{
    const std::string top = mountTop(absolutePath);
    if (top.empty())
        return ENOENT;
    const std::string trash = top + ".Trash-" + std::to_string(::getuid());
    if (!ownPrivateFolder(trash) || !ownPrivateFolder(trash + "/files") || !ownPrivateFolder(trash + "/info"))
        return EACCES;

    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
    const std::string info = "[Trash Info]\nPath=" + percentEncoded(absolutePath.substr(top.size())) +
                             "\nDeletionDate=" + date + "\n";

    const std::string base = namePart(absolutePath);
    for (int n = 1; n < 10000; ++n) {
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        const std::string infoPath = trash + "/info/" + name + ".trashinfo";
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        const bool written = ::write(fd, info.data(), info.size()) == static_cast<ssize_t>(info.size());
        ::close(fd);
        if (!written) {
            ::unlink(infoPath.c_str());
            return EIO;
        }
        const int err = renameNoReplace(absolutePath, trash + "/files/" + name);
        if (err == 0)
            return 0;
        ::unlink(infoPath.c_str());
        if (err != EEXIST)
            return err;
    }
    return EEXIST;
}

} // namespace

int trashFile(const std::string& absolutePath)
{
    const FileOpEvent e(FileOp::Trash, absolutePath);
    if (int err = runFileOpHook(e))
        return err;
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

} // namespace platform

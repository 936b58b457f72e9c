#include "Trash.h"

#include "FileSystem.h"

#include <cerrno>
#include <gio/gio.h>

namespace platform {

namespace {

int errnoFromGio(const GError* error)
{
    if (!error || error->domain != G_IO_ERROR)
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

} // namespace

int trashFile(const std::string& absolutePath)
{
    const FileOpEvent e(FileOp::Trash, absolutePath);
    if (int err = runFileOpHook(e))
        return err;
    // g_file_new_for_path takes the path as bytes, whatever their encoding.
    GFile* file = g_file_new_for_path(absolutePath.c_str());
    GError* error = nullptr;
    const gboolean ok = g_file_trash(file, nullptr, &error);
    const int err = ok ? 0 : errnoFromGio(error);
    if (error)
        g_error_free(error);
    g_object_unref(file);
    return err;
}

} // namespace platform

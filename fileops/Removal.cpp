#include "Removal.h"

#include "Recheck.h"

#include <engine/Comparison.h>
#include <platform/Errors.h>
#include <platform/FileSystem.h>
#include <platform/Trash.h>
#include <util/ErrorReport.h>
#include <util/FileCopy.h>
#include <util/StrUtil.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>
#include <vector>

namespace fileops {

namespace {

// Passes go out in large blocks; each block holds the pass byte only, so the
// bytes at every offset are those of 128-byte records and a byte-wise tail.
constexpr std::size_t kWipeBlock = std::size_t(1) << 20;

bool fail(WipeFailure& failure, int error, bool writing, const std::string& path)
{
    failure.error = error;
    failure.writing = writing;
    failure.path = path;
    return false;
}

// A "TZP" name with six random letters and digits.
std::string spareName()
{
    static std::mt19937 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string name = "TZP";
    for (int i = 0; i < 6; ++i)
        name += kLetters[pick(random)];
    return name;
}

} // namespace

// The path forms open the file's folder once and act within it.
bool RecycleFile(const std::string& path)
{
    platform::Folder folder;
    return platform::Folder::open(platform::directoryPart(path), folder) == 0
           && RecycleFile(folder, platform::namePart(path));
}

bool RecycleFile(const platform::Folder& folder, const std::string& name)
{
    platform::FileStatus st;
    if (platform::statusAt(folder, name, st, true) != 0 || !st.regular)
        return false;
    return platform::trashAt(folder, name) == 0;
}

bool DeleteFile(const platform::Folder& folder, const std::string& name)
{
    return platform::removeAt(folder, name) == 0;
}

WipeBytes drawWipeBytes()
{
    // Seeded from the clock at every call.
    std::mt19937 random(static_cast<std::mt19937::result_type>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> byte(0, 254);
    WipeBytes w{};
    w.a = static_cast<unsigned char>(byte(random));
    w.c = static_cast<unsigned char>(w.a ^ 255);
    w.b = static_cast<unsigned char>(byte(random));
    return w;
}

bool WipeFile(const std::string& path, WipeFailure& failure, RemovalCheck* check)
{
    platform::Folder folder;
    if (int err = platform::Folder::open(platform::directoryPart(path), folder))
        return fail(failure, err, false, path);
    return WipeFile(folder, platform::namePart(path), failure, check);
}

bool WipeFile(const platform::Folder& folder, const std::string& name, WipeFailure& failure, RemovalCheck* check)
{
    RemovalCheck unused;
    RemovalCheck& result = check ? *check : unused;
    const std::string path = folder.pathOf(name);
    platform::FileStatus st;
    if (int err = platform::statusAt(folder, name, st))
        return fail(failure, err, false, path);
    const engine::FileEntry* recorded = result.recorded && result.recorded->id.known() ? result.recorded : nullptr;
    if (st.symlink) {
        // A name that became a link since the scan is not the file compared.
        if (recorded && !recorded->id.viaLink) {
            result.changed = true;
            return true;
        }
        // A link is removed; the file it leads to is not touched.
        if (int err = platform::removeAt(folder, name))
            return fail(failure, err, true, path);
        result.unlinkedOnly = true;
        return true;
    }
    if (!st.regular)
        return fail(failure, EINVAL, false, path);

    // What is open now is what gets overwritten, so it is checked here, on
    // the open file, before anything changes.
    platform::File file;
    const int openError = platform::openReadWriteAt(folder, name, file);
    const bool link = openError == ELOOP; // put in the file's place since the look above
    if (openError && !link)
        return fail(failure, openError, false, path);
    platform::FileStatus opened;
    if (!link) {
        if (int err = file.status(opened))
            return fail(failure, err, false, path);
    }
    if (recorded && (link || !matchesRecord(opened, *recorded))) {
        // Another file than the one compared: left alone, untouched.
        result.changed = true;
        return true;
    }
    if (link || opened.links > 1) {
        // Overwriting would destroy what the file's other names still hold:
        // only this name goes.
        file.close();
        if (int err = platform::removeAt(folder, name))
            return fail(failure, err, true, path);
        result.unlinkedOnly = true;
        return true;
    }

    // The spare name is drawn in the file's own folder, never onto an
    // existing name (that file would be wiped in its place): the wipe needs
    // no file anywhere else.
    const WipeBytes w = drawWipeBytes();
    std::string wiped;
    int renamed = EEXIST;
    for (int attempt = 0; attempt < 100 && renamed == EEXIST; ++attempt) {
        wiped = spareName();
        renamed = platform::renameAt(folder, name, folder, wiped, platform::RenameHow::NoReplace);
    }
    if (renamed != 0)
        return fail(failure, renamed, true, path);
    // The name may have been given to another file between the open and
    // the rename: that one gets its name back, untouched.
    platform::FileStatus moved;
    if (platform::statusAt(folder, wiped, moved) != 0 || moved.device != opened.device
        || moved.inode != opened.inode) {
        if (int err = platform::renameAt(folder, wiped, folder, name, platform::RenameHow::NoReplace))
            return fail(failure, err, true, folder.pathOf(wiped));
        result.changed = true;
        return true;
    }
    const std::string wipedPath = folder.pathOf(wiped);
    const std::int64_t length = file.size();
    if (length < 0)
        return fail(failure, static_cast<int>(-length), false, wipedPath);
    if (int err = file.close())
        return fail(failure, err, false, wipedPath);

    std::vector<unsigned char> block;
    for (unsigned char passByte : {w.a, w.c, w.b}) {
        block.assign(static_cast<std::size_t>(std::min<std::int64_t>(length, kWipeBlock)), passByte);
        // Each pass opens the private name again: it must still be the file
        // checked above.
        if (int err = platform::openReadWriteAt(folder, wiped, file))
            return fail(failure, err, false, wipedPath);
        platform::FileStatus again;
        if (int err = file.status(again))
            return fail(failure, err, false, wipedPath);
        if (again.device != opened.device || again.inode != opened.inode)
            return fail(failure, EIO, false, wipedPath);
        for (std::int64_t offset = 0; offset < length;) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(length - offset, kWipeBlock));
            if (int err = file.writeAll(block.data(), n, offset))
                return fail(failure, err, true, wipedPath);
            offset += static_cast<std::int64_t>(n);
        }
        // The pass reaches the device before the next one starts.
        if (int err = file.sync())
            return fail(failure, err, true, wipedPath);
        if (int err = file.close())
            return fail(failure, err, true, wipedPath);
    }
    platform::removeAt(folder, wiped);
    return true;
}

bool RemoveFile(const std::string& path, int deleteMode, WipeFailure* wipeFailure, RemovalCheck* check)
{
    platform::Folder folder;
    if (int err = platform::Folder::open(platform::directoryPart(path), folder)) {
        if (deleteMode == engine::Wipe && wipeFailure)
            fail(*wipeFailure, err, false, path);
        return false;
    }
    return RemoveFile(folder, platform::namePart(path), deleteMode, wipeFailure, check);
}

bool RemoveFile(const platform::Folder& folder, const std::string& name, int deleteMode, WipeFailure* wipeFailure,
                RemovalCheck* check)
{
    switch (deleteMode) {
    case engine::Recycle: return RecycleFile(folder, name);
    case engine::Delete: return DeleteFile(folder, name);
    case engine::Wipe: {
        WipeFailure failure;
        if (WipeFile(folder, name, failure, check))
            return true;
        if (wipeFailure)
            *wipeFailure = failure;
        return false;
    }
    default: return false;
    }
}

std::string wipeFailureText(const WipeFailure& failure)
{
    return util::cat({util::ErrorMessage(platform::errorCodeFromErrno(failure.error, failure.writing)), "\n",
                      failure.path});
}

} // namespace fileops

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

bool RecycleFile(const std::string& path)
{
    if (!util::FilePresent(path))
        return false;
    return platform::trashFile(platform::absolutePath(path)) == 0;
}

bool DeleteFile(const std::string& path)
{
    return platform::removeFile(path) == 0;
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
    RemovalCheck unused;
    RemovalCheck& result = check ? *check : unused;
    platform::FileStatus st;
    if (int err = platform::fileStatusNoFollow(path, st))
        return fail(failure, err, false, path);
    const engine::FileEntry* recorded = result.recorded && result.recorded->id.known() ? result.recorded : nullptr;
    if (st.symlink) {
        // A name that became a link since the scan is not the file compared.
        if (recorded && !recorded->id.viaLink) {
            result.changed = true;
            return true;
        }
        // A link is removed; the file it leads to is not touched.
        if (int err = platform::removeFile(path))
            return fail(failure, err, true, path);
        result.unlinkedOnly = true;
        return true;
    }
    if (!st.regular)
        return fail(failure, EINVAL, false, path);

    const WipeBytes w = drawWipeBytes();
    // The spare name is drawn in the file's own folder, never onto an
    // existing name (that file would be wiped in its place): the wipe needs
    // no file anywhere else.
    std::string wiped;
    int renamed = EEXIST;
    for (int attempt = 0; attempt < 100 && renamed == EEXIST; ++attempt) {
        wiped = platform::directoryPart(path) + spareName();
        renamed = platform::renameNoReplace(path, wiped);
    }
    if (renamed != 0)
        return fail(failure, renamed, true, path);

    // Under its private name the file is ours alone: what is open now is what
    // gets overwritten, so it is checked here, on the open file.
    platform::File file;
    const int openError = platform::File::openReadWriteNoFollow(wiped, file);
    const bool link = openError == ELOOP; // put in the file's place since the look above
    if (openError && !link)
        return fail(failure, openError, false, wiped);
    platform::FileStatus opened;
    if (!link) {
        if (int err = file.status(opened))
            return fail(failure, err, false, wiped);
    }
    if (recorded && (link || !matchesRecord(opened, *recorded))) {
        // Another file than the one compared: it gets its name back, untouched.
        file.close();
        if (int err = platform::renameNoReplace(wiped, path))
            return fail(failure, err, true, wiped);
        result.changed = true;
        return true;
    }
    if (link || opened.links > 1) {
        // Overwriting would destroy what the file's other names still hold:
        // only this name goes.
        file.close();
        if (int err = platform::removeFile(wiped))
            return fail(failure, err, true, wiped);
        result.unlinkedOnly = true;
        return true;
    }
    const std::int64_t length = file.size();
    if (length < 0)
        return fail(failure, static_cast<int>(-length), false, wiped);
    if (int err = file.close())
        return fail(failure, err, false, wiped);

    std::vector<unsigned char> block;
    for (unsigned char passByte : {w.a, w.c, w.b}) {
        block.assign(static_cast<std::size_t>(std::min<std::int64_t>(length, kWipeBlock)), passByte);
        if (int err = platform::File::openReadWriteNoFollow(wiped, file))
            return fail(failure, err, false, wiped);
        for (std::int64_t offset = 0; offset < length;) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(length - offset, kWipeBlock));
            if (int err = file.writeAll(block.data(), n, offset))
                return fail(failure, err, true, wiped);
            offset += static_cast<std::int64_t>(n);
        }
        // The pass reaches the device before the next one starts.
        if (int err = file.sync())
            return fail(failure, err, true, wiped);
        if (int err = file.close())
            return fail(failure, err, true, wiped);
    }
    platform::removeFile(wiped);
    return true;
}

bool RemoveFile(const std::string& path, int deleteMode, WipeFailure* wipeFailure, RemovalCheck* check)
{
    switch (deleteMode) {
    case engine::Recycle: return RecycleFile(path);
    case engine::Delete: return DeleteFile(path);
    case engine::Wipe: {
        WipeFailure failure;
        if (WipeFile(path, failure, check))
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

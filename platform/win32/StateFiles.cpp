#include "StateFiles.h"

#include "FileSystem.h"
#include "HeldFolder.h"

#include "Native.h"

#include <shlobj.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform
{

using namespace win32;

namespace
{

bool absolute(std::string_view path)
{
    return (!path.empty() && (path[0] == '/' || path[0] == '\\'))
           || (path.size() >= 3 && path[1] == ':' && (path[2] == '/' || path[2] == '\\'));
}

// The user's own folder for the data of programs on this machine: as the
// system gives it to every process in LOCALAPPDATA (which tests point at a
// folder of their own), else as the shell knows it.
std::string localAppData()
{
    if (const char* env = std::getenv("LOCALAPPDATA"); env && absolute(env))
        return env;
    PWSTR wide = nullptr;
    std::string path;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &wide)))
        path = fromWide(wide);
    ::CoTaskMemFree(wide);
    return path;
}

// Opens the state folder, and with create first makes each missing level,
// each opened from the one above, never through a link; 0, or the errno.
int openStateFolder(bool create, Folder& out)
{
    std::string probe = stateFolder();
    std::vector<std::string> missing;
    for (;;) {
        const int err = Folder::open(probe, out);
        if (err == 0)
            break;
        if (err != ENOENT || !create)
            return err;
        while (probe.size() > 1 && (probe.back() == '/' || probe.back() == '\\'))
            probe.pop_back();
        const std::string above = directoryPart(probe);
        if (above.empty() || above == probe)
            return err;
        missing.push_back(namePart(probe));
        probe = above;
    }
    for (auto part = missing.rbegin(); part != missing.rend(); ++part) {
        Folder next;
        int err = out.openChild(*part, next);
        if (err == ENOENT) {
            err = makeFolderAt(out, *part, 0700);
            if (err == 0 || err == EEXIST)
                err = out.openChild(*part, next);
        }
        if (err != 0)
            return err;
        out = next;
    }
    return 0;
}

bool stateName(std::string_view name)
{
    return plainName(name);
}

} // namespace

std::string stateFolder()
{
    std::string base = localAppData();
    for (char& c : base)
        if (c == '\\')
            c = '/';
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/zelvaran";
}

int readStateFile(std::string_view name, std::string& out)
{
    out.clear();
    if (!stateName(name))
        return EINVAL;
    Folder folder;
    if (const int e = openStateFolder(false, folder))
        return e;
    FileStatus st;
    if (int err = statusAt(folder, std::string(name), st))
        return err;
    if (!st.regular)
        return EINVAL;
    File file;
    if (int err = openReadAt(folder, std::string(name), file))
        return err;
    char buf[1 << 16];
    for (;;) {
        const std::int64_t n = file.read(buf, sizeof buf);
        if (n < 0) {
            out.clear();
            return static_cast<int>(-n);
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return 0;
}

int replaceStateFile(std::string_view name, std::string_view bytes)
{
    if (!stateName(name))
        return EINVAL;
    Folder folder;
    if (const int e = openStateFolder(true, folder))
        return e;
    // A new file of its own, marked for deletion until it takes the name:
    // a writer killed half-way leaves nothing, and two writers never share
    // a half-written file.
    File file;
    std::string temp;
    if (int err = createLockedTempIn(folder, std::string(name) + ".new-", "", file, temp))
        return err;
    int result = file.writeAll(bytes.data(), bytes.size());
    if (result == 0)
        result = file.sync();
    if (result == 0)
        result = renameAt(folder, temp, folder, std::string(name), RenameHow::Replace);
    if (result != 0)
        removeAt(folder, temp);
    file.close();
    return result;
}

int setStateFileAside(std::string_view name, std::string& asideName)
{
    if (!stateName(name))
        return EINVAL;
    Folder folder;
    if (const int e = openStateFolder(false, folder))
        return e;
    for (int n = 1; n < 10000; ++n) {
        const std::string aside = std::string(name) + ".set-aside-" + std::to_string(n);
        const int err = renameAt(folder, std::string(name), folder, aside, RenameHow::NoReplace);
        if (err == 0) {
            asideName = aside;
            return 0;
        }
        if (err != EEXIST)
            return err;
    }
    return EEXIST;
}

int removeStateFile(std::string_view name)
{
    if (!stateName(name))
        return EINVAL;
    Folder folder;
    if (const int e = openStateFolder(false, folder))
        return e == ENOENT ? 0 : e;
    const int err = removeAt(folder, std::string(name));
    return err == ENOENT ? 0 : err;
}

} // namespace platform

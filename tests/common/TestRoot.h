#pragma once
// The one way a test removes files: a TestRoot is the test's own temporary
// folder, and it removes only below itself.  It records the folder's device
// and inode when it is made and checks them before every removal; it walks
// with descriptors, one name at a time, never following a link and never
// entering another mount; and it refuses (with a result the caller checks)
// anything that is not strictly below it.  No path is cut as a string.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <utility>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace fixture {

// What a removal did: ok, or why it refused or stopped.
struct Removal {
    bool ok = true;
    std::string why;
    explicit operator bool() const { return ok; }
};

// Fails the test with the reason when a removal refused or stopped.
#define QVERIFY_REMOVED(removal)                                                                                     \
    do {                                                                                                             \
        const ::fixture::Removal removal_ = (removal);                                                               \
        QVERIFY2(removal_.ok, removal_.why.c_str());                                                                 \
    } while (false)

namespace rootwalk {

// A descriptor closed when it goes.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    Fd& operator=(Fd&& o) noexcept
    {
        std::swap(fd, o.fd);
        return *this;
    }
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool mountRoot = false;
};

inline bool identify(int dirFd, const char* name, int flags, Identity& id)
{
    struct statx sx {};
    if (::statx(dirFd, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_INO | STATX_TYPE, &sx) != 0)
        return false;
    id.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    id.inode = sx.stx_ino;
    id.mountRoot = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return true;
}

inline std::vector<std::string> components(const std::string& path, bool& dotDot)
{
    std::vector<std::string> parts;
    dotDot = false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..")
            dotDot = true;
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

inline Removal refused(const std::string& why)
{
    return Removal{false, why};
}

inline Removal failed(const std::string& what, int error)
{
    return Removal{false, what + ": " + std::strerror(error)};
}

// Makes a folder we hold readable, writable and searchable by its owner, so
// that what a test locked can still be emptied.  The folder is reached
// through its own descriptor (O_PATH, hence /proc), never by name.
inline bool openUp(int pathFd)
{
    struct stat st {};
    if (::fstat(pathFd, &st) != 0)
        return false;
    if ((st.st_mode & 0700) == 0700)
        return true;
    const std::string self = "/proc/self/fd/" + std::to_string(pathFd);
    return ::chmod(self.c_str(), (st.st_mode & 07777) | 0700) == 0;
}

Removal removeEntry(int parentFd, const std::string& name, dev_t device, const std::string& shown);

// Removes everything in the folder held by pathFd (an O_PATH descriptor).
inline Removal emptyFolder(int pathFd, dev_t device, const std::string& shown)
{
    if (!openUp(pathFd))
        return failed("cannot open up " + shown, errno);
    const int readFd = ::openat(pathFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readFd < 0)
        return failed("cannot read " + shown, errno);
    DIR* dir = ::fdopendir(readFd);
    if (!dir) {
        const int e = errno;
        ::close(readFd);
        return failed("cannot read " + shown, e);
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    ::closedir(dir);
    for (const std::string& n : names)
        if (Removal r = removeEntry(pathFd, n, device, shown + "/" + n); !r)
            return r;
    return {};
}

// Removes one name of the folder parentFd: a link or a file by itself, a
// folder with all it holds.  A mount is never entered.
inline Removal removeEntry(int parentFd, const std::string& name, dev_t device, const std::string& shown)
{
    struct stat st {};
    if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Removal{} : failed("cannot look at " + shown, errno);
    if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(parentFd, name.c_str(), 0) != 0 && errno != ENOENT)
            return failed("cannot remove " + shown, errno);
        return {};
    }
    Fd folder(::openat(parentFd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd < 0)
        return failed("cannot open " + shown, errno);
    Identity id;
    if (!identify(folder.fd, "", AT_EMPTY_PATH, id))
        return failed("cannot look at " + shown, errno);
    if (id.device != st.st_dev || id.inode != st.st_ino)
        return refused(shown + " changed while it was being removed");
    if (id.device != device || id.mountRoot)
        return refused(shown + " is a mount: not entered");
    if (Removal r = emptyFolder(folder.fd, device, shown); !r)
        return r;
    if (::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        return failed("cannot remove " + shown, errno);
    return {};
}

} // namespace rootwalk

class TestRoot;

// The test's roots alive now, for helpers that are handed a path only.
inline std::vector<const TestRoot*>& liveRoots()
{
    static std::vector<const TestRoot*> roots;
    return roots;
}

class TestRoot {
public:
    // A new temporary folder (as QTemporaryDir makes it: under TMPDIR, or
    // from the template given), removed with all it holds when the TestRoot
    // goes.
    TestRoot() : m_tmp(std::make_unique<QTemporaryDir>()) { record(); }
    explicit TestRoot(const QString& templatePath) : m_tmp(std::make_unique<QTemporaryDir>(templatePath))
    {
        record();
    }
    explicit TestRoot(const char* templatePath) : TestRoot(QString::fromUtf8(templatePath)) {}
    // An existing folder that the test owns as a whole (the folder ctest
    // gives it): removals below it are checked the same way, but the folder
    // itself is never removed.
    struct Adopt {};
    TestRoot(Adopt, const std::string& folder) : m_path(folder)
    {
        while (m_path.size() > 1 && m_path.back() == '/')
            m_path.pop_back();
        record();
    }
    TestRoot(const TestRoot&) = delete;
    TestRoot& operator=(const TestRoot&) = delete;

    ~TestRoot()
    {
        std::vector<const TestRoot*>& live = liveRoots();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
        if (!m_tmp || !m_valid)
            return;
        m_tmp->setAutoRemove(false);
        const Removal r = removeRoot();
        if (r)
            return;
        const std::string text = "the test's temporary folder was not removed: " + r.why;
        if (QTest::currentTestFunction())
            QTest::qFail(text.c_str(), __FILE__, __LINE__);
        else
            qFatal("%s", text.c_str());
    }

    bool isValid() const { return m_valid; }
    // The folder, without a final "/" (as QTemporaryDir gives it).
    QString path() const { return QFile::decodeName(QByteArray::fromStdString(m_path)); }
    const std::string& nativePath() const { return m_path; }
    QString filePath(const QString& name) const { return path() + QLatin1Char('/') + name; }

    // Removes path (absolute, or relative to the root) with everything
    // below it.  Refused: the root itself, anything outside it or given with
    // "..", a way through a link or into another mount, a root that is no
    // longer the folder made.  A path that names nothing is no failure.
    [[nodiscard]] Removal removeBelow(const std::string& path) const
    {
        std::vector<std::string> rel;
        if (Removal r = relativeParts(path, rel); !r)
            return r;
        if (rel.empty())
            return rootwalk::refused("\"" + path + "\" is the test's root itself, not below it");
        rootwalk::Fd root;
        if (Removal r = openRoot(root); !r)
            return r;
        rootwalk::Fd here(::dup(root.fd));
        std::string shown = m_path;
        for (std::size_t k = 0; k + 1 < rel.size(); ++k) {
            if (!rootwalk::openUp(here.fd))
                return rootwalk::failed("cannot open up " + shown, errno);
            shown += "/" + rel[k];
            rootwalk::Fd next(::openat(here.fd, rel[k].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (next.fd < 0) {
                if (errno == ENOENT)
                    return {};
                if (errno == ELOOP || errno == ENOTDIR)
                    return rootwalk::refused("\"" + path + "\" leads through " + shown
                                             + ", which is not a folder (a link is never followed)");
                return rootwalk::failed("cannot open " + shown, errno);
            }
            rootwalk::Identity id;
            if (!rootwalk::identify(next.fd, "", AT_EMPTY_PATH, id))
                return rootwalk::failed("cannot look at " + shown, errno);
            if (id.device != m_device || id.mountRoot)
                return rootwalk::refused("\"" + path + "\" leads into the mount " + shown);
            here = std::move(next);
        }
        if (!rootwalk::openUp(here.fd))
            return rootwalk::failed("cannot open up " + shown, errno);
        return rootwalk::removeEntry(here.fd, rel.back(), m_device, shown + "/" + rel.back());
    }
    [[nodiscard]] Removal removeBelow(const QString& path) const
    {
        return removeBelow(QFile::encodeName(path).toStdString());
    }
    [[nodiscard]] Removal removeBelow(const char* path) const { return removeBelow(std::string(path)); }

    // Whether path (absolute) lies strictly below the root, name by name;
    // the number of the root's names it starts with, else 0.
    std::size_t depthOf(const std::string& path) const
    {
        std::vector<std::string> rel;
        if (path.empty() || path.front() != '/' || !relativeParts(path, rel) || rel.empty())
            return 0;
        return m_parts.size();
    }

    // Removes everything the root holds; the root stays.
    [[nodiscard]] Removal clear() const
    {
        rootwalk::Fd root;
        if (Removal r = openRoot(root); !r)
            return r;
        return rootwalk::emptyFolder(root.fd, m_device, m_path);
    }

private:
    void record()
    {
        if (m_tmp) {
            if (!m_tmp->isValid())
                return;
            m_path = QFile::encodeName(m_tmp->path()).toStdString();
        }
        if (m_path.empty() || m_path.front() != '/')
            return;
        rootwalk::Fd root(::open(m_path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        rootwalk::Identity id;
        if (root.fd < 0 || !rootwalk::identify(root.fd, "", AT_EMPTY_PATH, id))
            return;
        m_device = id.device;
        m_inode = id.inode;
        bool dotDot = false;
        m_parts = rootwalk::components(m_path, dotDot);
        if (dotDot)
            return;
        // The same folder as the system spells it, for paths a test took
        // from the working folder.
        if (char* real = ::realpath(m_path.c_str(), nullptr)) {
            m_realParts = rootwalk::components(real, dotDot);
            std::free(real);
        }
        m_valid = true;
        liveRoots().push_back(this);
    }

    // The names of path below the root, compared name by name with the
    // root's own (so "root" + "x" is not below "root").
    Removal relativeParts(const std::string& path, std::vector<std::string>& rel) const
    {
        if (!m_valid)
            return rootwalk::refused("no test root to remove \"" + path + "\" from");
        bool dotDot = false;
        std::vector<std::string> parts = rootwalk::components(path, dotDot);
        if (dotDot)
            return rootwalk::refused("\"" + path + "\" holds \"..\"");
        if (path.empty())
            return rootwalk::refused("an empty path");
        if (path.front() != '/') {
            rel = std::move(parts);
            return {};
        }
        for (const std::vector<std::string>* root : {&m_parts, &m_realParts}) {
            if (root->empty() || parts.size() < root->size())
                continue;
            if (std::equal(root->begin(), root->end(), parts.begin())) {
                rel.assign(parts.begin() + std::ptrdiff_t(root->size()), parts.end());
                return {};
            }
        }
        return rootwalk::refused("\"" + path + "\" is not below the test's root " + m_path);
    }

    // The root, checked to be the folder recorded when it was made.
    Removal openRoot(rootwalk::Fd& root) const
    {
        if (!m_valid)
            return rootwalk::refused("no test root");
        root = rootwalk::Fd(::open(m_path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (root.fd < 0)
            return rootwalk::failed("the test's root " + m_path + " cannot be opened", errno);
        rootwalk::Identity id;
        if (!rootwalk::identify(root.fd, "", AT_EMPTY_PATH, id))
            return rootwalk::failed("cannot look at the test's root " + m_path, errno);
        if (id.device != m_device || id.inode != m_inode)
            return rootwalk::refused("the test's root " + m_path + " is no longer the folder it made");
        return {};
    }

    // Everything below the root, then the root itself from its parent, if
    // the name there is still the folder made.
    Removal removeRoot() const
    {
        if (Removal r = clear(); !r)
            return r;
        const std::size_t slash = m_path.rfind('/');
        const std::string parent = slash == 0 ? std::string("/") : m_path.substr(0, slash);
        const std::string name = m_path.substr(slash + 1);
        rootwalk::Fd up(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        rootwalk::Identity id;
        if (up.fd < 0 || !rootwalk::identify(up.fd, name.c_str(), 0, id))
            return errno == ENOENT ? Removal{} : rootwalk::failed("cannot look at " + m_path, errno);
        if (id.device != m_device || id.inode != m_inode)
            return rootwalk::refused("the test's root " + m_path + " is no longer the folder it made");
        if (::unlinkat(up.fd, name.c_str(), AT_REMOVEDIR) != 0)
            return rootwalk::failed("cannot remove " + m_path, errno);
        return {};
    }

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::string m_path;
    std::vector<std::string> m_parts, m_realParts;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    bool m_valid = false;
};

// Removes a path below the root when the scope ends, also when a check
// returns early; a refusal fails the test.
class RemovedAtEnd {
public:
    RemovedAtEnd(const TestRoot& root, std::string path) : m_root(root), m_path(std::move(path)) {}
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;
    ~RemovedAtEnd()
    {
        if (const Removal r = m_root.removeBelow(m_path); !r)
            QTest::qFail(r.why.c_str(), __FILE__, __LINE__);
    }

private:
    const TestRoot& m_root;
    std::string m_path;
};

// The same, as a free function.
[[nodiscard]] inline Removal removeBelow(const TestRoot& root, const std::string& path)
{
    return root.removeBelow(path);
}
[[nodiscard]] inline Removal removeBelow(const TestRoot& root, const QString& path)
{
    return root.removeBelow(path);
}

const TestRoot& environmentRoot();

// Removes path (absolute) below the innermost of the test's roots alive now
// (or the folder ctest gives the test) that holds it; refused when none does.
[[nodiscard]] inline Removal removeBelowOwnRoot(const std::string& path)
{
    const TestRoot* best = nullptr;
    std::size_t depth = 0;
    for (const TestRoot* root : liveRoots())
        if (const std::size_t d = root->depthOf(path); d > depth) {
            best = root;
            depth = d;
        }
    if (!best)
        best = &environmentRoot();
    return best->removeBelow(path);
}
[[nodiscard]] inline Removal removeBelowOwnRoot(const QString& path)
{
    return removeBelowOwnRoot(QFile::encodeName(path).toStdString());
}

// The folder ctest gives this test (ZELVARAN_TEST_ENV): its HOME, XDG
// folders and TMPDIR lie below it.  Without it (a test run by hand outside
// ctest) every removal there is refused, so the user's own settings and
// trash are never touched.
inline const TestRoot& environmentRoot()
{
    static const TestRoot root(TestRoot::Adopt{}, [] {
        const char* env = std::getenv("ZELVARAN_TEST_ENV");
        return std::string(env ? env : "");
    }());
    return root;
}

} // namespace fixture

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

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <string>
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

// A file's identity: its device (volume) and inode (file index).
struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool mountRoot = false;
};

std::string errorText(int error);

inline Removal refused(const std::string& why)
{
    return Removal{false, why};
}

inline Removal failed(const std::string& what, int error)
{
    return Removal{false, what + ": " + errorText(error)};
}

} // namespace rootwalk
} // namespace fixture

#ifdef _WIN32
#include "common/RootWalkWin32.h"
#else
#include "common/RootWalkPosix.h"
#endif

namespace fixture {
namespace rootwalk {

inline std::vector<std::string> components(const std::string& path, bool& dotDot)
{
    std::vector<std::string> parts;
    dotDot = false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !isSeparator(path[end]))
            ++end;
        const std::string part = path.substr(start, end - start);
        if (part == "..")
            dotDot = true;
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// Names as the system takes them: UTF-8 on Windows, the locale's bytes on
// POSIX.
inline std::string encodeName(const QString& name)
{
#ifdef _WIN32
    return name.toUtf8().toStdString();
#else
    return QFile::encodeName(name).toStdString();
#endif
}
inline QString decodeName(const std::string& name)
{
#ifdef _WIN32
    return QString::fromStdString(name);
#else
    return QFile::decodeName(QByteArray::fromStdString(name));
#endif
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
        while (m_path.size() > 1 && rootwalk::isSeparator(m_path.back()))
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
    QString path() const { return rootwalk::decodeName(m_path); }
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
        rootwalk::Fd here = rootwalk::duplicate(root);
        std::string shown = m_path;
        for (std::size_t k = 0; k + 1 < rel.size(); ++k) {
            if (!rootwalk::openUp(here))
                return rootwalk::failed("cannot open up " + shown, rootwalk::lastError());
            shown += "/" + rel[k];
            rootwalk::Fd next = rootwalk::openFolderAt(here, rel[k]);
            if (!next.valid()) {
                const int e = rootwalk::lastError();
                if (rootwalk::isMissing(e))
                    return {};
                if (rootwalk::isNotAFolder(e))
                    return rootwalk::refused("\"" + path + "\" leads through " + shown
                                             + ", which is not a folder (a link is never followed)");
                return rootwalk::failed("cannot open " + shown, e);
            }
            rootwalk::Identity id;
            if (!rootwalk::identify(next, id))
                return rootwalk::failed("cannot look at " + shown, rootwalk::lastError());
            if (id.device != m_device || id.mountRoot)
                return rootwalk::refused("\"" + path + "\" leads into the mount " + shown);
            here = std::move(next);
        }
        if (!rootwalk::openUp(here))
            return rootwalk::failed("cannot open up " + shown, rootwalk::lastError());
        return rootwalk::removeEntry(here, rel.back(), m_device, shown + "/" + rel.back());
    }
    [[nodiscard]] Removal removeBelow(const QString& path) const
    {
        return removeBelow(rootwalk::encodeName(path));
    }
    [[nodiscard]] Removal removeBelow(const char* path) const { return removeBelow(std::string(path)); }

    // Whether path (absolute) lies strictly below the root, name by name;
    // the number of the root's names it starts with, else 0.
    std::size_t depthOf(const std::string& path) const
    {
        std::vector<std::string> rel;
        if (!rootwalk::isAbsolute(path) || !relativeParts(path, rel) || rel.empty())
            return 0;
        return m_parts.size();
    }

    // Removes everything the root holds; the root stays.
    [[nodiscard]] Removal clear() const
    {
        rootwalk::Fd root;
        if (Removal r = openRoot(root); !r)
            return r;
        return rootwalk::emptyFolder(root, m_device, m_path);
    }

private:
    void record()
    {
        if (m_tmp) {
            if (!m_tmp->isValid())
                return;
            m_path = rootwalk::encodeName(m_tmp->path());
        }
        if (!rootwalk::isAbsolute(m_path))
            return;
        const rootwalk::Fd root = rootwalk::openFolder(m_path);
        rootwalk::Identity id;
        if (!root.valid() || !rootwalk::identify(root, id))
            return;
        m_device = id.device;
        m_inode = id.inode;
        bool dotDot = false;
        m_parts = rootwalk::components(m_path, dotDot);
        if (dotDot)
            return;
        // The same folder as the system spells it, for paths a test took
        // from the working folder.
        if (const std::string real = rootwalk::realPath(m_path); !real.empty())
            m_realParts = rootwalk::components(real, dotDot);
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
        if (!rootwalk::isAbsolute(path)) {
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
        root = rootwalk::openFolder(m_path);
        if (!root.valid())
            return rootwalk::failed("the test's root " + m_path + " cannot be opened", rootwalk::lastError());
        rootwalk::Identity id;
        if (!rootwalk::identify(root, id))
            return rootwalk::failed("cannot look at the test's root " + m_path, rootwalk::lastError());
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
        std::size_t slash = m_path.size();
        while (slash > 0 && !rootwalk::isSeparator(m_path[slash - 1]))
            --slash;
        if (slash == 0)
            return rootwalk::refused("the test's root " + m_path + " has no folder above it");
        // "/" or "C:/" stays whole; any other parent loses its final separator.
        std::string parent = m_path.substr(0, slash);
        if (parent.size() > 1 && !(parent.size() == 3 && parent[1] == ':'))
            parent.pop_back();
        const std::string name = m_path.substr(slash);
        const rootwalk::Fd up = rootwalk::openFolder(parent, true);
        if (!up.valid()) {
            const int e = rootwalk::lastError();
            return rootwalk::isMissing(e) ? Removal{} : rootwalk::failed("cannot look at " + m_path, e);
        }
        rootwalk::Identity expected;
        expected.device = m_device;
        expected.inode = m_inode;
        return rootwalk::removeFolderIf(up, name, expected, m_path);
    }

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::string m_path;
    std::vector<std::string> m_parts, m_realParts;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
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
    return removeBelowOwnRoot(rootwalk::encodeName(path));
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

// The tests' removal helper: it removes below its own root and nothing else,
// whatever path it is handed and whatever stands in the way.

#include "common/CoreFixtures.h"
#include "common/TestRoot.h"

#include <QTest>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <memory>
#include <string>

using fixture::TestRoot;

namespace {

#ifdef _WIN32
using fixture::rootwalk::longPath;

// The name itself, a link not followed.
bool exists(const std::string& path)
{
    return ::GetFileAttributesW(longPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool makeFile(const std::string& path)
{
    const HANDLE h = ::CreateFileW(longPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(h);
    return true;
}

bool makeFolder(const std::string& path)
{
    return ::CreateDirectoryW(longPath(path).c_str(), nullptr) != 0;
}

// A symbolic link to a folder, where the system lets this user make one.
// Checked afterwards: Wine says it made the link and makes nothing.
bool makeLink(const std::string& target, const std::string& link)
{
    if (!::CreateSymbolicLinkW(longPath(link).c_str(), longPath(target).c_str(),
                               SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        return false;
    const DWORD a = ::GetFileAttributesW(longPath(link).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool renameTo(const std::string& from, const std::string& to)
{
    return ::MoveFileExW(longPath(from).c_str(), longPath(to).c_str(), 0) != 0;
}

// What a user can lock on Windows without taking rights away: read-only.
bool lock(const std::string& path)
{
    const DWORD a = ::GetFileAttributesW(longPath(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && ::SetFileAttributesW(longPath(path).c_str(), a | FILE_ATTRIBUTE_READONLY);
}
#else
bool exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool makeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool makeFolder(const std::string& path)
{
    return ::mkdir(path.c_str(), 0755) == 0;
}

bool makeLink(const std::string& target, const std::string& link)
{
    return ::symlink(target.c_str(), link.c_str()) == 0;
}

bool renameTo(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// No permission left at all.
bool lock(const std::string& path)
{
    return ::chmod(path.c_str(), 0) == 0;
}
#endif

} // namespace

// Windows lets only some users make symbolic links (and Wine none).
#define SKIP_WITHOUT_LINKS()                                                                                         \
    do {                                                                                                             \
        if (!m_linked)                                                                                               \
            QSKIP("this user cannot make a symbolic link to a folder here");                                         \
    } while (false)

class TestTestRoot : public QObject {
    Q_OBJECT

    // outer holds the root under test and what lies beside it: a sibling
    // folder and a folder whose name is the root's with an "x" added.
    std::unique_ptr<TestRoot> m_outer;
    std::unique_ptr<TestRoot> m_root;
    std::string outer, root, sibling, prefixTwin;
    bool m_linked = false;

private Q_SLOTS:
    void init()
    {
        m_outer = std::make_unique<TestRoot>();
        QVERIFY(m_outer->isValid());
        outer = m_outer->nativePath();
        m_root = std::make_unique<TestRoot>(m_outer->path() + QStringLiteral("/root-XXXXXX"));
        QVERIFY(m_root->isValid());
        root = m_root->nativePath();
        sibling = outer + "/sibling";
        prefixTwin = root + "x";
        for (const std::string& dir : {sibling, prefixTwin}) {
            QVERIFY(makeFolder(dir));
            QVERIFY(makeFile(dir + "/keep"));
        }
        QVERIFY(makeFolder(root + "/sub"));
        QVERIFY(makeFile(root + "/sub/file"));
        m_linked = makeLink(sibling, root + "/out");
#ifndef _WIN32
        QVERIFY(m_linked);
#endif
    }
    void cleanup()
    {
        m_root.reset();
        QVERIFY(exists(sibling + "/keep"));
        QVERIFY(exists(prefixTwin + "/keep"));
        QVERIFY(!exists(root));
        m_outer.reset();
    }

    void refusesWhatIsNotBelowItsRoot_data()
    {
        QTest::addColumn<QString>("path"); // "ROOT" stands for the root, "OUTER" for the folder holding it
        QTest::newRow("a sibling") << "OUTER/sibling";
        QTest::newRow("a file of a sibling") << "OUTER/sibling/keep";
        QTest::newRow("the folder holding the root") << "OUTER";
        QTest::newRow("the system's root") << "/";
        QTest::newRow("the root itself") << "ROOT";
        QTest::newRow("the root with a final slash") << "ROOT/";
        QTest::newRow("the root as ROOT/.") << "ROOT/.";
        QTest::newRow("the root, relatively") << ".";
        QTest::newRow("up and out") << "ROOT/../sibling";
        QTest::newRow("down, then up and out") << "ROOT/sub/../../sibling";
        QTest::newRow("up, relatively") << "../sibling";
        QTest::newRow("the root's name with x added") << "ROOTx";
        QTest::newRow("a file of the root's name with x added") << "ROOTx/keep";
        QTest::newRow("through a link leading out") << "ROOT/out/keep";
        QTest::newRow("through a link, relatively") << "out/keep";
        QTest::newRow("an empty path") << "";
    }
    void refusesWhatIsNotBelowItsRoot()
    {
        QFETCH(QString, path);
        if (path.contains(QLatin1String("out/")))
            SKIP_WITHOUT_LINKS();
        path.replace(QLatin1String("ROOT"), QFile::decodeName(QByteArray::fromStdString(root)));
        path.replace(QLatin1String("OUTER"), QFile::decodeName(QByteArray::fromStdString(outer)));
        const fixture::Removal r = m_root->removeBelow(path);
        QVERIFY(!r);
        QVERIFY(!r.why.empty());
        QVERIFY(exists(sibling + "/keep"));
        QVERIFY(exists(prefixTwin + "/keep"));
        QVERIFY(exists(root + "/sub/file"));
    }

    // A link below the root goes as a link: what it leads to stays.
    void removesALinkAsALink()
    {
        SKIP_WITHOUT_LINKS();
        QVERIFY_REMOVED(m_root->removeBelow(root + "/out"));
        QVERIFY(!exists(root + "/out"));
        QVERIFY(exists(sibling + "/keep"));
    }

    // A folder of the root swapped for a link to a folder outside after
    // the test made it: the link goes, the folder outside keeps its files.
    void removesASwappedFolderAsALink()
    {
        SKIP_WITHOUT_LINKS();
        QVERIFY(renameTo(root + "/sub", root + "/sub-aside"));
        QVERIFY(makeLink(sibling, root + "/sub"));
        QVERIFY_REMOVED(m_root->removeBelow(root + "/sub"));
        QVERIFY(!exists(root + "/sub"));
        QVERIFY(exists(sibling + "/keep"));
        QVERIFY(!m_root->removeBelow(root + "/sub-aside/../out/keep"));
        QVERIFY_REMOVED(m_root->clear());
        QVERIFY(exists(sibling + "/keep"));
        QVERIFY(exists(root));
    }

    // A folder the test locked, and a tree deeper than a whole path can
    // name, are removed all the same.
    void removesLockedAndDeepTrees()
    {
        const std::string deepName = "deep" + std::string(200, 'n');
#ifdef _WIN32
        // Deeper than MAX_PATH, yet within what Wine can map onto a path of
        // the system below it.
        std::string dir = root;
        for (int level = 0; level < 12; ++level) {
            dir += "/" + deepName;
            QVERIFY(makeFolder(dir));
        }
        QVERIFY(makeFile(dir + "/leaf"));
        QVERIFY(lock(dir + "/leaf"));
        QVERIFY(lock(root + "/sub/file"));
#else
        const int top = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(top >= 0);
        int dir = ::dup(top);
        for (int level = 0; level < 24; ++level) {
            QCOMPARE(::mkdirat(dir, deepName.c_str(), 0755), 0);
            const int next = ::openat(dir, deepName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(dir);
            QVERIFY(next >= 0);
            dir = next;
        }
        const int f = ::openat(dir, "leaf", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(f >= 0);
        ::close(f);
        QCOMPARE(::fchmod(dir, 0), 0);
        ::close(dir);
        ::close(top);
        QVERIFY(lock(root + "/sub"));
#endif
        // Without the superuser's right to pass any permission, as a user runs.
        fixture::Removal deep, file, whole;
        fixture::withoutAccessOverride([&] {
            deep = m_root->removeBelow(deepName);
            file = m_root->removeBelow(root + "/sub/file");
            whole = m_root->clear();
        });
        QVERIFY_REMOVED(deep);
        QVERIFY_REMOVED(file);
        QVERIFY_REMOVED(whole);
        QVERIFY(exists(root));
        QVERIFY(!exists(root + "/sub"));
        QVERIFY(!exists(root + "/" + deepName));
    }

    // A path that names nothing below the root is no failure.
    void nothingToRemoveIsNoFailure()
    {
        QVERIFY_REMOVED(m_root->removeBelow(root + "/none"));
        QVERIFY_REMOVED(m_root->removeBelow(root + "/none/deeper"));
    }

    // The root's name taken by another folder, or by a link to one, after
    // the root was made: nothing is removed there.
    void refusesARootThatIsNoLongerItsFolder_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("a link to a folder outside") << true;
        QTest::newRow("another folder") << false;
    }
    void refusesARootThatIsNoLongerItsFolder()
    {
        QFETCH(bool, link);
        const std::string aside = outer + "/aside";
        if (link)
            SKIP_WITHOUT_LINKS();
        QVERIFY(renameTo(root, aside));
        if (link) {
            QVERIFY(makeLink(sibling, root));
        } else {
            QVERIFY(makeFolder(root));
            QVERIFY(makeFile(root + "/keep"));
        }
        QVERIFY(!m_root->removeBelow(root + "/keep"));
        QVERIFY(!m_root->clear());
        QVERIFY(exists(sibling + "/keep"));
        QVERIFY(exists(root + "/keep"));
        // Put back for the clean-up.
        QVERIFY_REMOVED(m_outer->removeBelow(root));
        QVERIFY(renameTo(aside, root));
    }

    // A file system mounted inside the root is not entered.
    void doesNotEnterAMount()
    {
#ifdef _WIN32
        QSKIP("a volume mounted in a folder needs the administrator's rights and a volume to mount (Wine has neither)");
#else
        const std::string mnt = root + "/mnt";
        QVERIFY(makeFolder(mnt));
        if (::mount("zelvaran-test", mnt.c_str(), "tmpfs", 0, "size=1m") != 0)
            QSKIP("cannot mount a tmpfs here");
        const bool made = makeFile(mnt + "/inside");
        const fixture::Removal whole = m_root->clear();
        const fixture::Removal file = m_root->removeBelow(mnt + "/inside");
        const bool stayed = exists(mnt + "/inside");
        QCOMPARE(::umount2(mnt.c_str(), MNT_DETACH), 0);
        QVERIFY(made);
        QVERIFY(!whole);
        QVERIFY(!file);
        QVERIFY(stayed);
#endif
    }

    // The folder ctest gives the test: below it only.
    void environmentRootRemovesBelowItOnly()
    {
        const fixture::TestRoot& env = fixture::environmentRoot();
        QVERIFY2(env.isValid(), "ZELVARAN_TEST_ENV names no folder");
        const std::string data = env.nativePath() + "/data";
        QVERIFY(makeFolder(data + "/zelvaran-testroot"));
        QVERIFY_REMOVED(env.removeBelow(data + "/zelvaran-testroot"));
        QVERIFY(!exists(data + "/zelvaran-testroot"));
        QVERIFY(!env.removeBelow(env.nativePath()));
        QVERIFY(!env.removeBelow(env.nativePath() + "/../x"));
        // Names that would be outside it (and name nothing, should this fail).
        QVERIFY(!env.removeBelow(env.nativePath() + "-outside/none"));
        QVERIFY(!env.removeBelow(std::string("/zelvaran-none")));
    }
};

QTEST_GUILESS_MAIN(TestTestRoot)
#include "tst_testroot.moc"

// The tests' removal helper: it removes below its own root and nothing else,
// whatever path it is handed and whatever stands in the way.

#include "common/CoreFixtures.h"
#include "common/TestRoot.h"

#include <QTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

using fixture::TestRoot;

namespace {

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

} // namespace

class TestTestRoot : public QObject {
    Q_OBJECT

    // outer holds the root under test and what lies beside it: a sibling
    // folder and a folder whose name is the root's with an "x" added.
    std::unique_ptr<TestRoot> m_outer;
    std::unique_ptr<TestRoot> m_root;
    std::string outer, root, sibling, prefixTwin;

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
            QCOMPARE(::mkdir(dir.c_str(), 0755), 0);
            QVERIFY(makeFile(dir + "/keep"));
        }
        QCOMPARE(::mkdir((root + "/sub").c_str(), 0755), 0);
        QVERIFY(makeFile(root + "/sub/file"));
        QCOMPARE(::symlink(sibling.c_str(), (root + "/out").c_str()), 0);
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
        QVERIFY_REMOVED(m_root->removeBelow(root + "/out"));
        QVERIFY(!exists(root + "/out"));
        QVERIFY(exists(sibling + "/keep"));
    }

    // A folder of the root swapped for a link to a folder outside after
    // the test made it: the link goes, the folder outside keeps its files.
    void removesASwappedFolderAsALink()
    {
        QCOMPARE(::rename((root + "/sub").c_str(), (root + "/sub-aside").c_str()), 0);
        QCOMPARE(::symlink(sibling.c_str(), (root + "/sub").c_str()), 0);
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
        const int top = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(top >= 0);
        int dir = ::dup(top);
        for (int level = 0; level < 24; ++level) {
            const std::string name = "deep" + std::string(200, 'n');
            QCOMPARE(::mkdirat(dir, name.c_str(), 0755), 0);
            const int next = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
        QCOMPARE(::chmod((root + "/sub").c_str(), 0), 0);
        // Without the superuser's right to pass any permission, as a user runs.
        fixture::Removal deep, file, whole;
        fixture::withoutAccessOverride([&] {
            deep = m_root->removeBelow("deep" + std::string(200, 'n'));
            file = m_root->removeBelow(root + "/sub/file");
            whole = m_root->clear();
        });
        QVERIFY_REMOVED(deep);
        QVERIFY_REMOVED(file);
        QVERIFY_REMOVED(whole);
        QVERIFY(exists(root));
        QVERIFY(!exists(root + "/sub"));
        QVERIFY(!exists(root + "/deep" + std::string(200, 'n')));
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
        QCOMPARE(::rename(root.c_str(), aside.c_str()), 0);
        if (link) {
            QCOMPARE(::symlink(sibling.c_str(), root.c_str()), 0);
        } else {
            QCOMPARE(::mkdir(root.c_str(), 0755), 0);
            QVERIFY(makeFile(root + "/keep"));
        }
        QVERIFY(!m_root->removeBelow(root + "/keep"));
        QVERIFY(!m_root->clear());
        QVERIFY(exists(sibling + "/keep"));
        QVERIFY(exists(root + "/keep"));
        // Put back for the clean-up.
        QVERIFY_REMOVED(m_outer->removeBelow(root));
        QCOMPARE(::rename(aside.c_str(), root.c_str()), 0);
    }

    // A file system mounted inside the root is not entered.
    void doesNotEnterAMount()
    {
        const std::string mnt = root + "/mnt";
        QCOMPARE(::mkdir(mnt.c_str(), 0755), 0);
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
    }

    // The folder ctest gives the test: below it only.
    void environmentRootRemovesBelowItOnly()
    {
        const fixture::TestRoot& env = fixture::environmentRoot();
        QVERIFY2(env.isValid(), "ZELVARAN_TEST_ENV names no folder");
        const std::string data = qEnvironmentVariable("XDG_DATA_HOME").toStdString();
        QCOMPARE(::mkdir((data + "/zelvaran-testroot").c_str(), 0755), 0);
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

// The temporary files of the file commands: which names are ours, that a scan
// never lists them, and which of them a later command may remove.

#include "common/CoreFixtures.h"

#include <platform/FindFiles.h>
#include <platform/TemporaryFiles.h>

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> listed(const std::string& dir)
{
    std::vector<std::string> out;
    DirectoryFinder finder;
    for (const FindResult& r : finder.find(dir + "*.*"))
        out.push_back(r.longName);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

class TestTemporaryFiles : public QObject {
    Q_OBJECT

    QTemporaryDir* m_tmp = nullptr;
    std::string m_dir;

private Q_SLOTS:
    void init()
    {
        m_tmp = new QTemporaryDir;
        QVERIFY(m_tmp->isValid());
        m_dir = m_tmp->path().toStdString() + "/";
    }
    void cleanup() { delete m_tmp; }

    void ourNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("ours");
        QTest::newRow("made by a copy") << QByteArray(".zelvaran-a1B2c3.part") << true;
        QTest::newRow("five generated characters") << QByteArray(".zelvaran-a1B2c.part") << false;
        QTest::newRow("seven generated characters") << QByteArray(".zelvaran-a1B2c3d.part") << false;
        QTest::newRow("other suffix") << QByteArray(".zelvaran-a1B2c3.txt") << false;
        QTest::newRow("no leading dot") << QByteArray("zelvaran-a1B2c3.part") << false;
        QTest::newRow("punctuation in the generated part") << QByteArray(".zelvaran-a1-2c3.part") << false;
        QTest::newRow("user's file") << QByteArray("report.part") << false;
    }
    void ourNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, ours);
        QCOMPARE(isTemporaryName(name.toStdString()), ours);
    }

    // A copy being written is locked and hidden; the scan lists the user's
    // look-alike names as usual.
    void scanSkipsOurNames()
    {
        File copy;
        QCOMPARE(createTemporaryCopy(m_dir, copy), 0);
        QVERIFY(isTemporaryName(namePart(copy.path())));
        QVERIFY(fixture::writeFile(m_dir + "user.txt", 3));
        QVERIFY(fixture::writeFile(m_dir + ".zelvaran-notes.txt", 3));
        QVERIFY(fixture::writeFile(m_dir + ".zelvaran-Ab12Cd.part", 3));
        QCOMPARE(listed(m_dir), (std::vector<std::string>{".zelvaran-notes.txt", "user.txt"}));
    }

    // Leftovers of a killed copy go; a copy that another process is still
    // writing stays, and so do look-alike names, folders and links of ours.
    void leftoversUnderLock()
    {
        QVERIFY(fixture::writeFile(m_dir + ".zelvaran-Ab12Cd.part", 10));
        QVERIFY(fixture::writeFile(m_dir + ".zelvaran-notes.txt", 3));
        QCOMPARE(::mkdir((m_dir + ".zelvaran-Folder.part").c_str(), 0755), 0);
        QVERIFY(fixture::writeFile(m_dir + "target", 3));
        QCOMPARE(::symlink("target", (m_dir + ".zelvaran-LinkXX.part").c_str()), 0);

        // A copy in progress in a child process, holding its lock.
        int ready[2], release[2];
        QCOMPARE(::pipe(ready), 0);
        QCOMPARE(::pipe(release), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            File copy;
            const int err = createTemporaryCopy(m_dir, copy);
            const std::string name = err == 0 ? namePart(copy.path()) : std::string();
            [[maybe_unused]] ssize_t w = ::write(ready[1], name.c_str(), name.size() + 1);
            char c;
            [[maybe_unused]] ssize_t r = ::read(release[0], &c, 1);
            ::_exit(0);
        }
        char buf[64] = {};
        QVERIFY(::read(ready[0], buf, sizeof buf) > 0);
        const std::string running = m_dir + buf;
        QVERIFY(isTemporaryName(buf));

        QCOMPARE(removeLeftovers(m_dir), 1);
        QVERIFY(!exists(m_dir + ".zelvaran-Ab12Cd.part"));
        QVERIFY(exists(running));
        QVERIFY(exists(m_dir + ".zelvaran-notes.txt"));
        QVERIFY(exists(m_dir + ".zelvaran-Folder.part"));
        QVERIFY(exists(m_dir + ".zelvaran-LinkXX.part"));
        QVERIFY(exists(m_dir + "target"));

        // Once its writer is gone (killed), the copy is a leftover too.
        QCOMPARE(::write(release[1], "x", 1), ssize_t(1));
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QCOMPARE(removeLeftovers(m_dir), 1);
        QVERIFY(!exists(running));
        for (int fd : {ready[0], ready[1], release[0], release[1]})
            ::close(fd);
    }

    // A copy's own file is locked from the moment it exists.
    void newCopyIsLocked()
    {
        File copy;
        QCOMPARE(createTemporaryCopy(m_dir, copy), 0);
        const int fd = ::open(copy.path().c_str(), O_RDONLY);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), -1);
        ::close(fd);
        QCOMPARE(removeLeftovers(m_dir), 0);
        QVERIFY(exists(copy.path()));
    }
};

QTEST_GUILESS_MAIN(TestTemporaryFiles)
#include "tst_temporaryfiles.moc"

// Replacing copies and moves with "Keep Replaced Files in Trash": the older
// version goes into the trash of its own file system under its own name and
// path (checked with trash-cli and the trash's own record), its name never
// goes missing, and without the option, or with removals set to wipe, a
// replaced file is replaced as before.

#include "FileFixture.h"
#include "RunCommand.h"
#include "StandInHost.h"

#include <fileops/FileCommands.h>
#include <platform/FileSystem.h>

#include <QProcess>
#include <QTest>

#include <cerrno>
#include <filesystem>
#include <memory>

using namespace fixture;
using engine::Category;
using platform::FileOp;

namespace {

// What the system refuses: a hard link in the trash (the older version is
// then moved there), any trash at all, or the rename of a move (as between
// two mounts of one file system: the file is then copied).
enum class Refusal { None, NoLink, NoTrash, NoRename };

// The trash that takes the older versions of files below dir and the path
// its records keep for path.
std::string trashFor(const std::string& dir)
{
    return startsWith(dir, "/dev/shm/") ? memoryTrash() : qEnvironmentVariable("XDG_DATA_HOME").toStdString() + "/Trash";
}
std::string recordedPath(const std::string& path)
{
    return startsWith(path, "/dev/shm/") ? pathInMemoryTrash(path) : path;
}

// The contents of the trash's entries whose record keeps path.
QList<QByteArray> trashedAs(const std::string& path)
{
    QList<QByteArray> out;
    const std::string trash = trashFor(path);
    for (const TrashEntry& e : trashEntries(trash))
        if (e.path == recordedPath(path))
            out << readFile(trash + "/files/" + e.name);
    return out;
}

QString trashList()
{
    QProcess p;
    p.start(QStringLiteral("trash-list"), {});
    if (!p.waitForStarted())
        return QStringLiteral("<not started>");
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Refusal)

class TestKeepReplaced : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::TestRoot> m_disk, m_shm;

    bool haveShm() const
    {
        return m_shm && m_shm->isValid() && !platform::sameFileSystem(slash(m_shm->path()), slash(m_disk->path()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The home trash is this test's own.
        QVERIFY(qEnvironmentVariable("XDG_DATA_HOME").contains(QStringLiteral("test-env")));
    }
    void init()
    {
        m_disk = std::make_unique<fixture::TestRoot>();
        QVERIFY(m_disk->isValid());
        m_shm = std::make_unique<fixture::TestRoot>(QStringLiteral("/dev/shm/zelvaran-keep-XXXXXX"));
    }
    void cleanup()
    {
        QVERIFY_REMOVED(fixture::removeBelowOwnRoot(qEnvironmentVariable("XDG_DATA_HOME").toStdString() + "/Trash"));
        if (m_shm->isValid())
            removeTrashEntries(memoryTrash(), pathInMemoryTrash(slash(m_shm->path())));
        m_shm.reset();
        m_disk.reset();
    }

    void replacedVersion_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<int>("mode");        // the Delete Options
        QTest::addColumn<bool>("sourceOnShm"); // the folder copied or moved from
        QTest::addColumn<bool>("targetOnShm"); // the folder whose file is replaced
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<bool>("kept");

        const int rec = engine::Recycle, del = engine::Delete, wipe = engine::Wipe;
        const Refusal none = Refusal::None;
        QTest::newRow("copy, kept") << Copy << false << true << rec << false << false << false << none << true;
        QTest::newRow("copy, reversed, kept") << Copy << true << true << rec << false << false << false << none << true;
        QTest::newRow("copy, removals delete, kept")
            << Copy << false << true << del << false << false << false << none << true;
        QTest::newRow("copy, option off") << Copy << false << false << rec << false << false << false << none << false;
        QTest::newRow("copy, removals wipe") << Copy << false << true << wipe << false << false << false << none << false;
        QTest::newRow("move, kept") << Move << false << true << rec << false << false << false << none << true;
        QTest::newRow("move, reversed, kept") << Move << true << true << del << false << false << false << none << true;
        QTest::newRow("move, option off") << Move << false << false << rec << false << false << false << none << false;
        QTest::newRow("move, removals wipe") << Move << true << true << wipe << false << false << false << none << false;
        QTest::newRow("copy onto another file system, kept")
            << Copy << false << true << rec << false << true << false << none << true;
        QTest::newRow("move onto another file system, kept")
            << Move << false << true << rec << false << true << false << none << true;
        QTest::newRow("move within another file system, kept")
            << Move << true << true << rec << true << true << false << none << true;
        QTest::newRow("copy in subfolders, kept") << Copy << false << true << rec << false << false << true << none << true;
        QTest::newRow("move in subfolders, kept") << Move << true << true << rec << false << false << true << none << true;
        QTest::newRow("copy, no link in the trash: moved there")
            << Copy << false << true << rec << false << false << false << Refusal::NoLink << true;
        QTest::newRow("move, no link in the trash: moved there")
            << Move << false << true << rec << false << false << false << Refusal::NoLink << true;
        QTest::newRow("copy onto another file system, no link in the trash: moved there")
            << Copy << false << true << rec << false << true << false << Refusal::NoLink << true;
        QTest::newRow("copy, no trash: replaced")
            << Copy << false << true << rec << false << false << false << Refusal::NoTrash << false;
        QTest::newRow("move, no trash: replaced")
            << Move << false << true << rec << false << false << false << Refusal::NoTrash << false;
        QTest::newRow("move between two mounts of one file system, kept")
            << Move << false << true << rec << false << false << false << Refusal::NoRename << true;
        QTest::newRow("move between two mounts of one file system, option off")
            << Move << false << false << rec << false << false << false << Refusal::NoRename << false;
    }
    void replacedVersion()
    {
        QFETCH(Command, command);
        QFETCH(bool, reversed);
        QFETCH(bool, keep);
        QFETCH(int, mode);
        QFETCH(bool, sourceOnShm);
        QFETCH(bool, targetOnShm);
        QFETCH(bool, subfolders);
        QFETCH(Refusal, refusal);
        QFETCH(bool, kept);
        if ((sourceOnShm || targetOnShm) && !haveShm())
            QSKIP("no second file system");

        // Folder 1 holds the newer file; reversed, folder 2's older one is
        // copied over it.
        const std::string disk = slash(m_disk->path()), shm = m_shm->isValid() ? slash(m_shm->path()) : disk;
        const bool oneOnShm = reversed ? targetOnShm : sourceOnShm, twoOnShm = reversed ? sourceOnShm : targetOnShm;
        const std::string d1 = (oneOnShm ? shm : disk) + "one/", d2 = (twoOnShm ? shm : disk) + "two/";
        const std::string sub = subfolders ? "sub/" : "";
        for (const std::string& d : {d1, d2}) {
            QCOMPARE(::mkdir(d.c_str(), 0755), 0);
            if (subfolders)
                QCOMPARE(::mkdir((d + sub).c_str(), 0755), 0);
        }
        writeFile(d1 + sub + "a.txt", "newer version", kNew);
        writeFile(d2 + sub + "a.txt", "older", kOld);
        writeFile(d1 + "bystander", "same", kOld);
        writeFile(d2 + "bystander", "same", kOld);
        const std::string source = (reversed ? d2 : d1) + sub + "a.txt", target = (reversed ? d1 : d2) + sub + "a.txt";
        const QByteArray sourceBytes = readFile(source), targetBytes = readFile(target);

        StandInHost h(d1 + "*.*", d2 + "*.*");
        h.keep = keep;
        h.mode = mode;
        h.reverse = reversed;
        h.cmp.scanOptions.subfolders = subfolders;
        h.pass();
        h.select(Category::NewerIn1);
        QCOMPARE(h.names(Category::NewerIn1), std::vector<std::string>{sub + "a.txt"});

        // The calls on the target's name, in order: the older version's link
        // into the trash, the flushes, the new version's rename over it (and
        // whether the name was there right before).
        std::vector<FileOp> calls;
        bool presentAtRename = false;
        FaultHook hook([&](const platform::FileOpEvent& e) {
            if (e.op == FileOp::Link && e.path == target) {
                calls.push_back(e.op);
                if (refusal == Refusal::NoLink || refusal == Refusal::NoTrash)
                    return EPERM;
            }
            if (e.op == FileOp::Trash && refusal == Refusal::NoTrash)
                return EPERM;
            if (e.op == FileOp::SyncFileSystem)
                calls.push_back(e.op);
            if (e.op == FileOp::Rename && e.target == target) {
                calls.push_back(e.op);
                presentAtRename = exists(target);
                if (refusal == Refusal::NoRename && e.path == source)
                    return EXDEV;
            }
            return 0;
        });
        runCommand(command, h);

        QCOMPARE(h.errors, std::vector<std::string>{});
        QCOMPARE(h.notices, std::vector<std::string>{});
        QCOMPARE(readFile(target), sourceBytes);
        QCOMPARE(mtimeOf(target).tv_sec, reversed ? kOld : kNew);
        QCOMPARE(exists(source), command == Copy);
        QCOMPARE(trashedAs(target), kept ? QList<QByteArray>{targetBytes} : QList<QByteArray>{});
        if (kept && refusal == Refusal::None) {
            // Linked, made durable, then replaced: the name was never missing.
            const auto link = std::find(calls.begin(), calls.end(), FileOp::Link);
            const auto rename = std::find(calls.begin(), calls.end(), FileOp::Rename);
            QVERIFY(link != calls.end() && rename != calls.end());
            QVERIFY(std::find(link, rename, FileOp::SyncFileSystem) != rename);
            QVERIFY(presentAtRename);
        }
        if (!kept)
            return;
        const QString listed = trashList();
        if (listed == QStringLiteral("<not started>"))
            QSKIP("trash-cli is not installed");
        QVERIFY2(listed.contains(QString::fromStdString(target)), qPrintable(listed));
    }

    // An older version that changed after the comparison is neither replaced
    // nor kept: its link into the trash is taken back.
    void changedOlderVersionStays_data()
    {
        QTest::addColumn<Command>("command");
        QTest::newRow("copy") << Copy;
        QTest::newRow("move") << Move;
    }
    void changedOlderVersionStays()
    {
        QFETCH(Command, command);
        const std::string d1 = slash(m_disk->path()) + "one/", d2 = slash(m_disk->path()) + "two/";
        ::mkdir(d1.c_str(), 0755);
        ::mkdir(d2.c_str(), 0755);
        writeFile(d1 + "a.txt", "newer version", kNew);
        writeFile(d2 + "a.txt", "older", kOld);
        StandInHost h(d1 + "*.*", d2 + "*.*");
        h.keep = true;
        h.pass();
        h.select(Category::NewerIn1);
        // The older version is written to right after its link is made.
        FaultHook hook([&](const platform::FileOpEvent& e) {
            if (e.op == FileOp::Link && e.path == d2 + "a.txt")
                writeFile(d2 + "a.txt", "edited meanwhile", kOld + 60);
            return 0;
        });
        runCommand(command, h);
        QCOMPARE(readFile(d2 + "a.txt"), QByteArray("edited meanwhile"));
        QCOMPARE(readFile(d1 + "a.txt"), QByteArray("newer version"));
        QCOMPARE(trashedAs(d2 + "a.txt"), QList<QByteArray>{});
        QCOMPARE(h.notices.size(), std::size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestKeepReplaced)
#include "tst_keepreplaced.moc"

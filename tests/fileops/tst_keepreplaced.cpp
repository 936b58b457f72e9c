// Replacing copies and moves with "Keep Replaced Files in Trash": the older
// version goes into the trash of its own file system under its own name and
// path (checked with trash-cli and the trash's own record), its name never
// goes missing, and without the option, or with removals set to wipe, a
// replaced file is replaced as before.  An older version that cannot be kept
// (a full file system, no trash, a copy that would be written in place) is
// not replaced; records of this program left without their file by a kill
// are taken out of the trash by the next command that uses it.

#include "FileFixture.h"
#include "RunCommand.h"
#include "StandInHost.h"

#include <fileops/FileCommands.h>
#include <platform/FileSystem.h>

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>

using namespace fixture;
using engine::Category;
using platform::FileOp;

namespace {

// What the system refuses: a hard link in the trash (the older version is
// then moved there), or the rename of a move (as between two mounts of one
// file system: the file is then copied).
enum class Refusal { None, NoLink, NoRename };

// Why an older version cannot be kept: no room for its record in the trash
// or for its link there (and so none for moving it there), no trash at all,
// or no new file in its folder, so that the copy would be written in place
// (for a move, one between two mounts of one file system too).
enum class NoKeep { RecordFull, LinkFull, NoTrash, InPlace, InPlaceAfterNoRename };

constexpr const char* kNotKeptHeading = "Could not keep the older version, left alone:";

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

// Two folders below top1 and top2 (or their subfolder "sub/"), folder 1
// with the newer a.txt; reversed, folder 2's older one is copied over it.
// Each top folder also holds an identical "bystander".
struct Replacement {
    std::string d1, d2, sub, source, target;
    QByteArray sourceBytes, targetBytes;
    std::time_t targetTime;

    Replacement(const std::string& top1, const std::string& top2, bool subfolders, bool reversed)
        : d1(top1 + "one/"), d2(top2 + "two/"), sub(subfolders ? "sub/" : "")
    {
        for (const std::string& d : {d1, d2}) {
            ::mkdir(d.c_str(), 0755);
            ::mkdir((d + sub).c_str(), 0755);
        }
        writeFile(d1 + sub + "a.txt", "newer version", kNew);
        writeFile(d2 + sub + "a.txt", "older", kOld);
        writeFile(d1 + "bystander", "same", kOld);
        writeFile(d2 + "bystander", "same", kOld);
        source = (reversed ? d2 : d1) + sub + "a.txt";
        target = (reversed ? d1 : d2) + sub + "a.txt";
        sourceBytes = readFile(source);
        targetBytes = readFile(target);
        targetTime = reversed ? kNew : kOld;
    }

    // A host over the two folders with the older versions kept and a.txt selected.
    void select(StandInHost& h, bool reversed) const
    {
        h.keep = true;
        h.reverse = reversed;
        h.cmp.scanOptions.subfolders = !sub.empty();
        h.pass();
        h.select(Category::NewerIn1);
        QCOMPARE(h.names(Category::NewerIn1), std::vector<std::string>{sub + "a.txt"});
    }

    // The replacement did not happen and left nothing behind: both versions
    // whole where they were, the target's folder holding no copy of ours,
    // and the box naming the file.
    void checkLeftAlone(const StandInHost& h) const
    {
        QCOMPARE(h.errors, std::vector<std::string>{});
        QCOMPARE(h.notices, std::vector<std::string>{box(kNotKeptHeading, {sub + "a.txt"})});
        QCOMPARE(readFile(target), targetBytes);
        QCOMPARE(mtimeOf(target).tv_sec, targetTime);
        QCOMPARE(readFile(source), sourceBytes);
        const std::string folder = platform::directoryPart(target);
        std::vector<std::string> names{"a.txt"};
        if (sub.empty())
            names.push_back("bystander");
        QCOMPARE(namesIn(folder), names);
    }
};

// A tmpfs of a few pages mounted at dir for its lifetime.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& dir) : m_dir(dir)
    {
        ::mkdir(dir.c_str(), 0755);
        m_mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") == 0;
        m_error = m_mounted ? 0 : errno;
    }
    ~SmallFileSystem()
    {
        if (m_mounted && ::umount2(m_dir.c_str(), 0) != 0)
            ::umount2(m_dir.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return m_mounted; }
    int error() const { return m_error; }

    // Fills it with files of one page each until not one byte more fits;
    // with roomForAPage the first of them gives its page back.
    bool fill(bool roomForAPage)
    {
        const QByteArray page(4096, 'f');
        for (int i = 0;; ++i) {
            const int fd = ::open((m_dir + "filler-" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0)
                return false;
            const ssize_t written = ::write(fd, page.constData(), std::size_t(page.size()));
            ::close(fd);
            if (written != page.size())
                break; // the last one got no page
        }
        // The first filler, one whole page, cannot grow by a byte.
        const std::string first = m_dir + "filler-0";
        const int fd = ::open(first.c_str(), O_WRONLY | O_APPEND);
        const bool full = fd >= 0 && ::write(fd, "x", 1) < 0 && errno == ENOSPC;
        ::close(fd);
        return full && (!roomForAPage || ::truncate(first.c_str(), 0) == 0);
    }

private:
    std::string m_dir;
    bool m_mounted = false;
    int m_error = 0;
};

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
Q_DECLARE_METATYPE(NoKeep)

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
                if (refusal == Refusal::NoLink)
                    return EPERM;
            }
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

    // With the option on, an older version that cannot be kept is not
    // replaced: it stays whole, the new copy goes, the source stays, and the
    // box at the end names the file.
    void olderVersionNotKept_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<bool>("targetOnShm"); // else both folders on the disk
        QTest::addColumn<NoKeep>("cause");

        QTest::newRow("copy, no room for the record") << Copy << false << false << false << NoKeep::RecordFull;
        QTest::newRow("copy, reversed, in a subfolder, no room for the record")
            << Copy << true << true << false << NoKeep::RecordFull;
        QTest::newRow("move, no room for the record") << Move << false << false << false << NoKeep::RecordFull;
        QTest::newRow("move, reversed, in a subfolder, no room for the record")
            << Move << true << true << false << NoKeep::RecordFull;
        QTest::newRow("move onto another file system, no room for the record")
            << Move << false << false << true << NoKeep::RecordFull;
        QTest::newRow("copy, no room for the link") << Copy << false << false << false << NoKeep::LinkFull;
        QTest::newRow("copy onto another file system, in a subfolder, no room for the link")
            << Copy << false << true << true << NoKeep::LinkFull;
        QTest::newRow("move, in a subfolder, no room for the link")
            << Move << false << true << false << NoKeep::LinkFull;
        QTest::newRow("copy, no trash") << Copy << false << false << false << NoKeep::NoTrash;
        QTest::newRow("move, reversed, no trash") << Move << true << false << false << NoKeep::NoTrash;
        QTest::newRow("copy, written in place") << Copy << false << false << false << NoKeep::InPlace;
        QTest::newRow("copy, reversed, in a subfolder, written in place")
            << Copy << true << true << false << NoKeep::InPlace;
        QTest::newRow("move onto another file system, written in place")
            << Move << false << false << true << NoKeep::InPlace;
        QTest::newRow("move between two mounts of one file system, written in place")
            << Move << false << false << false << NoKeep::InPlaceAfterNoRename;
    }
    void olderVersionNotKept()
    {
        QFETCH(Command, command);
        QFETCH(bool, reversed);
        QFETCH(bool, subfolders);
        QFETCH(bool, targetOnShm);
        QFETCH(NoKeep, cause);
        if (targetOnShm && !haveShm())
            QSKIP("no second file system");
        const std::string disk = slash(m_disk->path()), other = targetOnShm ? slash(m_shm->path()) : disk;
        const Replacement r(reversed ? other : disk, reversed ? disk : other, subfolders, reversed);
        StandInHost h(r.d1 + "*.*", r.d2 + "*.*");
        r.select(h, reversed);
        const std::string targetFolder = platform::directoryPart(r.target);
        FaultHook hook([&](const platform::FileOpEvent& e) {
            const bool link = e.op == FileOp::Link && e.path == r.target, trash = e.op == FileOp::Trash;
            switch (cause) {
            case NoKeep::RecordFull:
                return (e.op == FileOp::Create && e.path.ends_with(".trashinfo")) || trash ? ENOSPC : 0;
            case NoKeep::LinkFull: return link || trash ? ENOSPC : 0;
            case NoKeep::NoTrash: return link || trash ? EPERM : 0;
            case NoKeep::InPlaceAfterNoRename:
                if (e.op == FileOp::Rename && e.path == r.source)
                    return EXDEV;
                [[fallthrough]];
            case NoKeep::InPlace: return e.op == FileOp::CreateTemp && e.path.starts_with(targetFolder) ? EACCES : 0;
            }
            return 0;
        });
        runCommand(command, h);
        r.checkLeftAlone(h);
        QCOMPARE(trashedAs(r.target), QList<QByteArray>{});
    }

    // The same on a file system that is really full: the new copy fits, the
    // older version's record in the trash does not.
    void fullFileSystem_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<bool>("sourceOnIt"); // else on the disk

        QTest::newRow("copy onto it") << Copy << false << false << false;
        QTest::newRow("copy onto it, reversed, in a subfolder") << Copy << true << true << false;
        QTest::newRow("copy within it") << Copy << false << false << true;
        QTest::newRow("move within it") << Move << false << false << true;
        QTest::newRow("move within it, reversed, in a subfolder") << Move << true << true << true;
        QTest::newRow("move onto it") << Move << false << false << false;
        QTest::newRow("move onto it, reversed, in a subfolder") << Move << true << true << false;
    }
    void fullFileSystem()
    {
        QFETCH(Command, command);
        QFETCH(bool, reversed);
        QFETCH(bool, subfolders);
        QFETCH(bool, sourceOnIt);
        const std::string disk = slash(m_disk->path()), full = disk + "small/";
        SmallFileSystem small(full);
        if (!small.mounted())
            QSKIP(qPrintable(QStringLiteral("no tmpfs can be mounted here: ") + qt_error_string(small.error())));
        const std::string sourceTop = sourceOnIt ? full : disk;
        const Replacement r(reversed ? full : sourceTop, reversed ? sourceTop : full, subfolders, reversed);
        // Room for the new copy where one is written; a rename needs none.
        QVERIFY(small.fill(command == Copy || !sourceOnIt));
        StandInHost h(r.d1 + "*.*", r.d2 + "*.*");
        r.select(h, reversed);
        runCommand(command, h);
        r.checkLeftAlone(h);
        QCOMPARE(trashEntries(full + ".Trash-" + std::to_string(::getuid())).size(), std::size_t(0));
    }

    // A kill between the older version's record and its link leaves a
    // record without its file; the next command that uses that trash takes
    // such records of its own making out, and nothing else.
    void orphanRecordsOfOurOwn_data()
    {
        QTest::addColumn<bool>("recycle"); // the next command: a recycle, else a replacing copy
        QTest::newRow("then a replacing copy") << false;
        QTest::newRow("then a recycle") << true;
    }
    void orphanRecordsOfOurOwn()
    {
        QFETCH(bool, recycle);
        // A trash of this test's own: a process looks for orphans in a trash
        // at its first use there.
        const std::string disk = slash(m_disk->path()), trash = disk + "data/Trash";
        const QByteArray savedData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(disk + "data"));
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", savedData); });
        const Replacement r(disk, disk, false, false);

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            StandInHost h(r.d1 + "*.*", r.d2 + "*.*");
            r.select(h, false);
            platform::setFileOpHook([&](const platform::FileOpEvent& e) {
                if (e.op == FileOp::Link && e.path == r.target)
                    ::kill(::getpid(), SIGKILL);
                return 0;
            });
            runCommand(Copy, h);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        const std::vector<TrashEntry> killed = trashEntries(trash);
        QCOMPARE(killed.size(), std::size_t(1));
        QCOMPARE(killed[0].path, r.target);
        QVERIFY(!exists(trash + "/files/" + killed[0].name));
        QCOMPARE(readFile(r.target), r.targetBytes);
        const QByteArray ours = readFile(trash + "/info/" + killed[0].name + ".trashinfo");

        // What stays: another program's record without its file, a record
        // of ours whose file is there, one its writer holds locked, a file
        // that is no record, and a record's name that is a link.
        const std::string info = trash + "/info/";
        writeFile(info + "foreign.trashinfo", "[Trash Info]\nPath=/elsewhere\nDeletionDate=2026-01-01T00:00:00\n");
        writeFile(info + "present.trashinfo", ours);
        writeFile(trash + "/files/present", "kept");
        writeFile(info + "held.trashinfo", ours);
        writeFile(info + "notes", ours);
        writeFile(disk + "outside.trashinfo", ours);
        QCOMPARE(::symlink((disk + "outside.trashinfo").c_str(), (info + "link.trashinfo").c_str()), 0);
        const int held = ::open((info + "held.trashinfo").c_str(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        const auto unlock = qScopeGuard([&] { ::close(held); });
        QCOMPARE(::flock(held, LOCK_EX), 0);
        const std::vector<std::string> staying = {"foreign.trashinfo", "held.trashinfo", "link.trashinfo", "notes",
                                                  "present.trashinfo"};

        StandInHost h(r.d1 + "*.*", r.d2 + "*.*");
        if (recycle) {
            writeFile(r.d1 + "gone.txt", "recycled", kOld);
            h.mode = engine::Recycle;
            h.pass();
            h.select(Category::OnlyIn1);
            runCommand(Remove, h);
            QVERIFY(!exists(r.d1 + "gone.txt"));
            // The desktop's trash may have taken the file into this trash too.
            std::vector<std::string> now = namesIn(info);
            std::erase(now, "gone.txt.trashinfo");
            QCOMPARE(now, staying);
        } else {
            r.select(h, false);
            runCommand(Copy, h);
            QCOMPARE(readFile(r.target), r.sourceBytes);
            // The orphan's name is free again: the older version kept now takes it.
            std::vector<std::string> now = staying;
            now.push_back(killed[0].name + ".trashinfo");
            std::sort(now.begin(), now.end());
            QCOMPARE(namesIn(info), now);
            QCOMPARE(readFile(trash + "/files/" + killed[0].name), r.targetBytes);
        }
        QCOMPARE(h.errors, std::vector<std::string>{});
        QCOMPARE(readFile(disk + "outside.trashinfo"), ours);
        QCOMPARE(readFile(trash + "/files/present"), QByteArray("kept"));
    }
};

QTEST_GUILESS_MAIN(TestKeepReplaced)
#include "tst_keepreplaced.moc"

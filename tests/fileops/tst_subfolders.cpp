// The file commands on files of subfolders: folders made where a copy or
// move needs them, removals that leave folders in place, moves across file
// systems into new folders, and subfolders swapped for links between the
// comparison and the command, which never lead a command out of the folders
// compared.

#include "CommandFolders.h"
#include "RunCommand.h"

#include <fileops/FileCommands.h>
#include <platform/Folders.h>
#include <platform/TemporaryFiles.h>

#include <QTest>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/mount.h>

using namespace fixture;
using engine::Category;

namespace {

const std::string kChanged = "Changed since the comparison, left alone:";
const std::string kLeftAlone = "Left alone:";

void makeFolder(const std::string& path, unsigned mode = 0755)
{
    QCOMPARE(::mkdir(path.c_str(), mode), 0);
    QCOMPARE(::chmod(path.c_str(), mode), 0);
}

// Every name below the folders, links not followed, with what it is: a
// folder, a link and where it leads, or a file's bytes and time.  Our own
// temporary files are left out.
std::map<std::string, std::string> tree(const std::vector<std::string>& dirs)
{
    std::map<std::string, std::string> out;
    for (const std::string& top : dirs) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(top, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const std::string path = it->path().string();
            if (platform::isTemporaryName(platform::namePart(path)))
                continue;
            struct stat st {};
            ::lstat(path.c_str(), &st);
            if (S_ISDIR(st.st_mode))
                out[path] = "folder";
            else if (S_ISLNK(st.st_mode))
                out[path] = "link to " + std::filesystem::read_symlink(path).string();
            else
                out[path] = "file " + readFile(path).toStdString() + " " + std::to_string(st.st_mtim.tv_sec);
        }
    }
    return out;
}

// The trash holds a file with these bytes whose record keeps this path.
bool trashed(const std::string& path, const QByteArray& bytes)
{
    const std::string trash = qEnvironmentVariable("XDG_DATA_HOME").toStdString() + "/Trash/";
    for (const std::string& name : namesIn(trash + "files")) {
        const QByteArray info = readFile(trash + "info/" + name + ".trashinfo");
        const qsizetype at = info.indexOf("Path=") + 5;
        const QByteArray recorded = QByteArray::fromPercentEncoding(info.mid(at, info.indexOf('\n', at) - at));
        if (recorded.toStdString() == path && readFile(trash + "files/" + name) == bytes)
            return true;
    }
    return false;
}

} // namespace

class TestSubfolders : public QObject, protected CommandFolders {
    Q_OBJECT

private:
    std::unique_ptr<fixture::TestRoot> m_shm;
    std::string outside;
    std::vector<std::string> m_mounts;

    // Mounts a small new memory file system on the folder, as a mount inside
    // a compared folder; false where the machine does not allow it.
    bool mountInside(const std::string& dir, const char* options)
    {
        if (::mount("zelvaran-test", dir.c_str(), "tmpfs", 0, options) != 0)
            return false;
        m_mounts.push_back(dir);
        return true;
    }

    StandInHost& makeTreeHost()
    {
        host = std::make_unique<StandInHost>(d1 + "*.*", d2 + "*.*");
        host->cmp.scanOptions.subfolders = true;
        host->pass();
        return *host;
    }

    // Puts folder 2 on another file system; false when there is none.
    bool moveFolder2ToOtherFileSystem()
    {
        m_shm = std::make_unique<fixture::TestRoot>(QStringLiteral("/dev/shm/zelvaran-test-XXXXXX"));
        if (!m_shm->isValid() || platform::sameFileSystem(slash(m_shm->path()), d1))
            return false;
        d2 = slash(m_shm->path()) + "two/";
        makeFolder(d2);
        return true;
    }

private Q_SLOTS:
    void init()
    {
        makeFolders();
        outside = platform::directoryPart(d1.substr(0, d1.size() - 1)) + "outside/";
        makeFolder(outside);
        fileops::CancelRequested = false;
    }
    void cleanup()
    {
        QVERIFY(!fileops::operationRunning());
        QVERIFY(!fileops::CancelRequested);
        for (const std::string& dir : m_mounts)
            ::umount2(dir.c_str(), MNT_DETACH);
        m_mounts.clear();
        if (m_shm)
            QVERIFY_REMOVED(m_shm->clear());
        m_shm.reset();
        removeFolders();
    }

    // A copy of a file only in folder 1 into folder 2 as it stands: the
    // folders it needs are made, a folder that differs in letter case only is
    // used, and something in the way that is no folder is never gone through.
    void foldersMade_data()
    {
        QTest::addColumn<unsigned>("sourceBits"); // of folder 1's "sub"
        QTest::addColumn<unsigned>("umask");
        QTest::addColumn<QByteArray>("there"); // folder 2's "sub": none, "dir NAME", "file NAME", "link NAME"
        QTest::addColumn<QByteArray>("placed"); // where the file lands; empty: nowhere
        QTest::addColumn<unsigned>("madeBits"); // of a "sub" the command made
        QTest::addColumn<QByteArray>("said");   // "": nothing, else the reason the file was left alone
        // clang-format off
        QTest::newRow("source bits under the umask")    << 0775u << 027u << QByteArray() << QByteArray("sub/x") << 0750u << QByteArray();
        QTest::newRow("read-only source folder: the owner may still write")
                                                        << 0555u << 022u << QByteArray() << QByteArray("sub/x") << 0755u << QByteArray();
        QTest::newRow("private source folder")          << 0700u << 077u << QByteArray() << QByteArray("sub/x") << 0700u << QByteArray();
        QTest::newRow("other spelling there")           << 0755u << 022u << QByteArray("dir SUB") << QByteArray("SUB/x") << 0u << QByteArray();
        QTest::newRow("a file of the name, a folder in other case")
                                                        << 0755u << 022u << QByteArray("file sub;dir Sub") << QByteArray("Sub/x") << 0u << QByteArray();
        QTest::newRow("a file of the name")             << 0755u << 022u << QByteArray("file sub") << QByteArray() << 0u << QByteArray("sub is a file, not a folder");
        QTest::newRow("a link to a folder outside")     << 0755u << 022u << QByteArray("link sub") << QByteArray() << 0u << QByteArray("sub is a link to a folder");
        // clang-format on
    }
    void foldersMade()
    {
        QFETCH(unsigned, sourceBits);
        QFETCH(unsigned, umask);
        QFETCH(QByteArray, there);
        QFETCH(QByteArray, placed);
        QFETCH(unsigned, madeBits);
        QFETCH(QByteArray, said);
        makeFolder(d1 + "sub");
        writeFile(d1 + "sub/x", "x", kOld, 0644);
        QCOMPARE(::chmod((d1 + "sub").c_str(), sourceBits), 0);
        for (const QByteArray& item : there.split(';')) {
            if (item.isEmpty())
                continue;
            const QList<QByteArray> kind = item.split(' ');
            const std::string path = d2 + kind[1].toStdString();
            if (kind[0] == "dir")
                makeFolder(path);
            else if (kind[0] == "file")
                writeFile(path, "a file", kOld);
            else
                QCOMPARE(::symlink(outside.c_str(), path.c_str()), 0);
        }
        const auto outsideBefore = tree({outside});
        const mode_t oldMask = ::umask(mode_t(umask));
        StandInHost& h = makeTreeHost();
        h.select(Category::OnlyIn1, {"sub/x"});
        fileops::copySelection(h);
        ::umask(oldMask);
        ::chmod((d1 + "sub").c_str(), 0755);

        QCOMPARE(h.errors, std::vector<std::string>{});
        QCOMPARE(h.notices, said.isEmpty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{box(kLeftAlone, {"sub/x (" + said.toStdString() + ")"})});
        QCOMPARE(tree({outside}), outsideBefore);
        if (!placed.isEmpty()) {
            QCOMPARE(readFile(d2 + placed.toStdString()), QByteArray("x"));
            QCOMPARE(mtimeOf(d2 + placed.toStdString()).tv_sec, kOld);
        }
        if (madeBits != 0)
            QCOMPARE(modeOf(d2 + "sub"), madeBits);
        QCOMPARE(readFile(d1 + "sub/x"), QByteArray("x"));
    }

    // A subfolder on a file's way is swapped for a link to a folder outside
    // (the real folder moved there, so every file behind the link is the one
    // compared), before the command or while it runs: no command writes,
    // replaces or removes anything through the link; the file is named in the
    // box and all else is done.
    void folderSwappedForLink_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("deleteMode");
        QTest::addColumn<int>("swappedSide");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("trigger"); // the first file call of this kind; -1: before the command
        QTest::addColumn<bool>("otherFileSystem");
        QTest::addColumn<QString>("placed"); // a copy in place in folder 2 by then

        const int newer = int(Category::NewerIn1), only = int(Category::OnlyIn1), same = int(Category::Identical);
        const int del = engine::Delete, rec = engine::Recycle, wipe = engine::Wipe;
        const int before = -1, flushed = int(platform::FileOp::SyncFileSystem);
        const int placing = int(platform::FileOp::Link); // a new file made without a name gets it
        // clang-format off
        QTest::newRow("copy newer: target's folder")            << int(Copy) << newer << del << 2 << "sub/f" << before << false << "";
        QTest::newRow("copy newer: source's folder")            << int(Copy) << newer << del << 1 << "sub/f" << before << false << "";
        QTest::newRow("copy only in 1: target's folder")        << int(Copy) << only << del << 2 << "sub/o" << before << false << "";
        QTest::newRow("copy only in 1: source's folder")        << int(Copy) << only << del << 1 << "sub/o" << before << false << "";
        QTest::newRow("move newer: target's folder")            << int(Move) << newer << del << 2 << "sub/f" << before << false << "";
        QTest::newRow("move only in 1: source's folder")        << int(Move) << only << del << 1 << "sub/o" << before << false << "";
        QTest::newRow("move newer across file systems: target's folder")
                                                                << int(Move) << newer << del << 2 << "sub/f" << before << true << "";
        QTest::newRow("delete older")                           << int(Remove) << newer << del << 2 << "sub/f" << before << false << "";
        QTest::newRow("recycle older")                          << int(Remove) << newer << rec << 2 << "sub/f" << before << false << "";
        QTest::newRow("wipe older")                             << int(Remove) << newer << wipe << 2 << "sub/f" << before << false << "";
        QTest::newRow("copy on identical: the kept copy's folder")
                                                                << int(Copy) << same << del << 2 << "sub/i" << before << false << "";
        QTest::newRow("copy on identical: the removed copy's folder")
                                                                << int(Copy) << same << del << 1 << "sub/i" << before << false << "";
        QTest::newRow("delete from both")                       << int(Remove) << same << del << 1 << "sub/i" << before << false << "";
        QTest::newRow("copy only in 1: target's folder while the copy is written")
                                                                << int(Copy) << only << del << 2 << "sub/o" << flushed << false << "";
        QTest::newRow("copy newer: target's folder while the copy is written")
                                                                << int(Copy) << newer << del << 2 << "sub/f" << flushed << false << "";
        QTest::newRow("move only in 1 across file systems: source's folder as the copy takes its name")
                                                                << int(Move) << only << del << 1 << "sub/o" << placing << true << "sub/o";
        // clang-format on
    }
    void folderSwappedForLink()
    {
        QFETCH(int, command);
        QFETCH(int, category);
        QFETCH(int, deleteMode);
        QFETCH(int, swappedSide);
        QFETCH(QString, name);
        QFETCH(int, trigger);
        QFETCH(bool, otherFileSystem);
        QFETCH(QString, placed);
        if (otherFileSystem && !moveFolder2ToOtherFileSystem())
            QSKIP("no second file system");
        for (const std::string& d : {d1, d2})
            makeFolder(d + "sub");
        writeFile(d1 + "sub/f", "newer!", kNew);
        writeFile(d2 + "sub/f", "older!", kOld);
        writeFile(d1 + "sub/i", "same", kOld);
        writeFile(d2 + "sub/i", "same", kOld);
        writeFile(d1 + "sub/o", "only", kOld);
        StandInHost& h = makeTreeHost();
        h.mode = deleteMode;
        h.select(Category(category), {name.toStdString()});
        QCOMPARE(h.selected[engine::categoryIndex(Category(category))].size(), size_t(1));

        // The outside folder on the swapped folder's file system, so the
        // moved folder keeps its files' identities.
        const std::string folder = swappedSide == 1 ? d1 : d2;
        const std::string out = platform::directoryPart(folder.substr(0, folder.size() - 1)) + "out/";
        makeFolder(out);
        auto swap = [&] {
            QCOMPARE(::rename((folder + "sub").c_str(), (out + "moved").c_str()), 0);
            QCOMPARE(::symlink((out + "moved").c_str(), (folder + "sub").c_str()), 0);
        };
        std::map<std::string, std::string> before;
        bool swapped = false;
        {
            FaultHook hook([&](const platform::FileOpEvent& e) {
                if (!swapped && int(e.op) == trigger && (startsWith(e.path, d1) || startsWith(e.path, d2))) {
                    swapped = true;
                    swap();
                    before = tree({d1, d2, out});
                }
                return 0;
            });
            if (trigger < 0) {
                swapped = true;
                swap();
                before = tree({d1, d2, out});
            }
            runCommand(Command(command), h);
        }
        QVERIFY(swapped);
        QCOMPARE(h.errors, std::vector<std::string>{});
        QCOMPARE(h.notices, std::vector<std::string>{box(kChanged, {name.toStdString()})});
        auto after = tree({d1, d2, out});
        if (!placed.isEmpty()) {
            const std::string copy = d2 + placed.toStdString();
            QCOMPARE(readFile(copy), QByteArray("only"));
            after.erase(copy);
        }
        QCOMPARE(after, before);
        for (const std::string& d : {d1 + "sub/", d2 + "sub/", out + "moved/"})
            for (const std::string& n : namesIn(d))
                QVERIFY2(!platform::isTemporaryName(n), (d + n).c_str());
    }

    // Removals in subfolders take files only: every folder stays, empty or
    // not, and a recycled file's trash record keeps its whole path.
    void removalsLeaveFolders_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("deleteMode");
        QTest::addColumn<QStringList>("gone"); // files removed, "1:" or "2:" and the path
        const int only = int(Category::OnlyIn1), same = int(Category::Identical);
        // clang-format off
        QTest::newRow("delete only in 1")  << int(Remove) << only << int(engine::Delete) << QStringList{"1:a/b/x"};
        QTest::newRow("recycle only in 1") << int(Remove) << only << int(engine::Recycle) << QStringList{"1:a/b/x"};
        QTest::newRow("wipe only in 1")    << int(Remove) << only << int(engine::Wipe) << QStringList{"1:a/b/x"};
        QTest::newRow("delete from both")  << int(Remove) << same << int(engine::Delete) << QStringList{"1:a/i", "2:A/i"};
        QTest::newRow("recycle from both") << int(Remove) << same << int(engine::Recycle) << QStringList{"1:a/i", "2:A/i"};
        QTest::newRow("copy on identical") << int(Copy) << same << int(engine::Delete) << QStringList{"1:a/i"};
        QTest::newRow("move on identical") << int(Move) << same << int(engine::Recycle) << QStringList{"2:A/i"};
        // clang-format on
    }
    void removalsLeaveFolders()
    {
        QFETCH(int, command);
        QFETCH(int, category);
        QFETCH(int, deleteMode);
        QFETCH(QStringList, gone);
        makeFolder(d1 + "a");
        makeFolder(d1 + "a/b");
        makeFolder(d2 + "A");
        writeFile(d1 + "a/b/x", "only in 1", kOld);
        writeFile(d1 + "a/i", "same in a", kOld);
        writeFile(d2 + "A/i", "same in A", kOld);
        StandInHost& h = makeTreeHost();
        h.mode = deleteMode;
        h.select(Category(category));
        auto expected = tree({d1, d2});
        std::map<std::string, QByteArray> removed;
        for (const QString& g : gone) {
            const std::string path = (g.startsWith(QLatin1String("1:")) ? d1 : d2) + g.mid(2).toStdString();
            removed[path] = readFile(path);
            QVERIFY(expected.erase(path));
        }
        runCommand(Command(command), h);

        QCOMPARE(h.errors, std::vector<std::string>{});
        QCOMPARE(h.notices, std::vector<std::string>{});
        QCOMPARE(tree({d1, d2}), expected);
        if (deleteMode == engine::Recycle)
            for (const auto& [path, bytes] : removed)
                QVERIFY2(trashed(path, bytes), path.c_str());
        for (const std::string& folder : {d1 + "a", d1 + "a/b", d2 + "A"})
            QVERIFY2(S_ISDIR(statOf(folder).st_mode), folder.c_str());
    }

    // A move into folders the target lacks where rename cannot do it: folder
    // 2 on another file system, or a subfolder that is a mount of its own
    // (rename refuses it).  The file is copied whole, its folders made, and
    // only then is the source removed; the source's folders stay.
    void moveAcrossFileSystemsIntoNewFolder_data()
    {
        QTest::addColumn<bool>("otherFileSystem");
        QTest::addColumn<bool>("mountedSubfolder"); // folder 1's "sub" is a mount of its own
        QTest::addColumn<bool>("renameRefused");    // every rename out of folder 1 fails as across file systems
        QTest::newRow("folder 2 on a tmpfs") << true << false << false;
        QTest::newRow("a subfolder that is a mount of its own") << false << true << false;
        QTest::newRow("rename refused across file systems") << false << false << true;
    }
    void moveAcrossFileSystemsIntoNewFolder()
    {
        QFETCH(bool, otherFileSystem);
        QFETCH(bool, mountedSubfolder);
        QFETCH(bool, renameRefused);
        if (otherFileSystem && !moveFolder2ToOtherFileSystem())
            QSKIP("no second file system");
        makeFolder(d1 + "sub", 0750);
        if (mountedSubfolder && !mountInside(d1 + "sub", "size=1m,mode=0750"))
            QSKIP("no mounts here");
        makeFolder(d1 + "sub/deep", 0705);
        writeFile(d1 + "sub/deep/x.txt", "moved bytes", kOld, 0640, 7000);
        writeFile(d1 + "sub/y.txt", "second", kOld, 0600);
        const mode_t oldMask = ::umask(022);
        StandInHost& h = makeTreeHost();
        h.select(Category::OnlyIn1);
        std::vector<std::string> renamed;
        {
            FaultHook hook([&](const platform::FileOpEvent& e) {
                const bool rename = e.op == platform::FileOp::Rename || e.op == platform::FileOp::RenameNoReplace;
                if (rename && startsWith(e.path, d1)) {
                    renamed.emplace_back(e.path);
                    return renameRefused ? EXDEV : 0;
                }
                return 0;
            });
            fileops::moveSelection(h);
        }
        ::umask(oldMask);
        // Folders known to lie on two file systems are not asked to rename.
        QCOMPARE(renamed.size(), size_t(otherFileSystem || mountedSubfolder ? 0 : 2));
        QCOMPARE(h.errors, std::vector<std::string>{});
        QCOMPARE(readFile(d2 + "sub/deep/x.txt"), QByteArray("moved bytes"));
        QCOMPARE(mtimeOf(d2 + "sub/deep/x.txt").tv_sec, kOld);
        QCOMPARE(mtimeOf(d2 + "sub/deep/x.txt").tv_nsec, 7000L);
        QCOMPARE(readFile(d2 + "sub/y.txt"), QByteArray("second"));
        QCOMPARE(modeOf(d2 + "sub"), 0750u);
        QCOMPARE(modeOf(d2 + "sub/deep"), 0705u);
        QVERIFY(!exists(d1 + "sub/deep/x.txt"));
        QVERIFY(!exists(d1 + "sub/y.txt"));
        QVERIFY(S_ISDIR(statOf(d1 + "sub/deep").st_mode));
        QCOMPARE(h.names(Category::OnlyIn2), (std::vector<std::string>{"sub/deep/x.txt", "sub/y.txt"}));
    }

    // A wipe asks about the storage of every file system it wipes on, a
    // subfolder mounted inside a folder too, once for each.
    void wipeAsksForMountedSubfolder_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("asked");
        QTest::newRow("a file of the mounted folder") << QStringList{"top", "mnt/x"} << true;
        QTest::newRow("files of its folder below") << QStringList{"mnt/deep/y"} << true;
        QTest::newRow("only files beside it") << QStringList{"top", "plain/z"} << false;
    }
    void wipeAsksForMountedSubfolder()
    {
        QFETCH(QStringList, selected);
        QFETCH(bool, asked);
        makeFolder(d1 + "mnt");
        if (!mountInside(d1 + "mnt", "size=1m"))
            QSKIP("no mounts here");
        makeFolder(d1 + "mnt/deep");
        makeFolder(d1 + "plain");
        for (const char* name : {"top", "mnt/x", "mnt/deep/y", "plain/z"})
            writeFile(d1 + name, name, kOld);
        StandInHost& h = makeTreeHost();
        h.mode = engine::Wipe;
        h.storage.folders[d1 + "mnt/"] = platform::StorageFacts{"btrfs", false};
        h.storage.folders[d1 + "mnt/deep/"] = platform::StorageFacts{"btrfs", false};
        std::set<std::string> names;
        for (const QString& n : selected)
            names.insert(n.toStdString());
        h.select(Category::OnlyIn1, names);
        h.answers = {false};
        const auto before = tree({d1});
        fileops::removeSelection(h);
        QCOMPARE(h.warnings.size(), size_t(asked ? 1 : 0));
        if (asked) {
            QCOMPARE(h.warnings[0], std::string("Wiping may not erase the old data here: copy-on-write file system "
                                                "(btrfs). The files will still be overwritten and deleted. Continue?"));
            QCOMPARE(tree({d1}), before);
        } else {
            QVERIFY(!exists(d1 + "top"));
            QVERIFY(exists(d1 + "mnt/x"));
        }
    }

    // A file whose whole path passes the system's path limit (its field's
    // folder lies deep, the other one does not) is copied, moved and removed
    // like any other: every call names it within a folder held open.  The
    // same where the file's path fits but the name the command puts beside
    // it for the time being does not.
    void pathsBeyondTheLimit_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("longSide"); // 1 or 2: the folder whose paths pass the limit
        QTest::addColumn<bool>("nearLimit"); // the file's path fits, with a few bytes to spare
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("after1"); // the file's bytes in folder 1 afterwards; "none": gone
        QTest::addColumn<QByteArray>("after2");
        const int only = int(Category::OnlyIn1), newer = int(Category::NewerIn1), same = int(Category::Identical);
        const int del = int(engine::Delete), wipe = int(engine::Wipe), rec = int(engine::Recycle);
        const QByteArray fresh("new bytes"), older("older"), none("none");
        // clang-format off
        QTest::newRow("copy only in 1, long source")            << int(Copy) << only << 1 << false << del << fresh << fresh;
        QTest::newRow("copy only in 1, long target")            << int(Copy) << only << 2 << false << del << fresh << fresh;
        QTest::newRow("copy newer, long target")                << int(Copy) << newer << 2 << false << del << fresh << fresh;
        QTest::newRow("move only in 1, long target")            << int(Move) << only << 2 << false << del << none << fresh;
        QTest::newRow("move newer, long source")                << int(Move) << newer << 1 << false << del << none << fresh;
        QTest::newRow("copy on identical, long copy to remove") << int(Copy) << same << 1 << false << del << none << older;
        QTest::newRow("copy on identical, long copy to keep")   << int(Copy) << same << 2 << false << del << none << older;
        QTest::newRow("delete only in 1")                       << int(Remove) << only << 1 << false << del << none << none;
        QTest::newRow("recycle only in 1")                      << int(Remove) << only << 1 << false << rec << none << none;
        QTest::newRow("delete older")                           << int(Remove) << newer << 2 << false << del << fresh << none;
        QTest::newRow("delete from both")                       << int(Remove) << same << 2 << false << del << none << none;
        QTest::newRow("copy newer, no room for the temporary copy") << int(Copy) << newer << 2 << true << del << fresh << fresh;
        QTest::newRow("wipe older, no room for its private name")   << int(Remove) << newer << 2 << true << wipe << fresh << none;
        // clang-format on
    }
    void pathsBeyondTheLimit()
    {
        QFETCH(int, command);
        QFETCH(int, category);
        QFETCH(int, longSide);
        QFETCH(bool, nearLimit);
        QFETCH(int, mode);
        QFETCH(QByteArray, after1);
        QFETCH(QByteArray, after2);
        std::string& longTop = longSide == 1 ? d1 : d2;
        for (int level = 0; level < 17; ++level)
            makeFolder(longTop += std::string(200, 'n') + std::to_string(level + 10) + "/");
        // The folders' own clean-up walks by descriptors: no whole path is
        // too long for it.
        std::string rel;
        for (int level = 0; level < 2; ++level)
            rel += std::string(200, 'm') + std::to_string(level) + "/";
        // The last folder makes the file's path 4,090 bytes near the limit,
        // else some hundred bytes past it.
        const std::size_t last = nearLimit ? 4090 - 2 - longTop.size() - rel.size() : 250;
        QVERIFY(last > 0 && last < 256);
        rel += std::string(last, 'l') + "/";
        QCOMPARE(longTop.size() + rel.size() + 1 > 4095, !nearLimit);
        QVERIFY((longSide == 1 ? d2 : d1).size() + rel.size() < 4000);
        // Made below each top folder with calls that take the path in parts.
        auto put = [&](const std::string& top, const char* bytes, std::time_t t) {
            const int dir = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            QVERIFY(dir >= 0);
            for (std::size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1))
                ::mkdirat(dir, rel.substr(0, slash).c_str(), 0755);
            const int f = ::openat(dir, (rel + "x").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ::close(dir);
            QVERIFY(f >= 0);
            QCOMPARE(::write(f, bytes, std::strlen(bytes)), ssize_t(std::strlen(bytes)));
            const timespec times[2] = {{t, 0}, {t, 0}};
            QCOMPARE(::futimens(f, times), 0);
            ::close(f);
        };
        // The file's bytes below the top folder, read with calls that take
        // the path in parts; "none" when it is not there.
        auto content = [&](const std::string& top) {
            const int dir = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int fd = dir;
            std::size_t start = 0;
            for (std::size_t slash = rel.find('/'); fd >= 0 && slash != std::string::npos;
                 slash = rel.find('/', start)) {
                const int next = ::openat(fd, rel.substr(start, slash - start).c_str(), O_RDONLY | O_DIRECTORY);
                ::close(fd);
                fd = next;
                start = slash + 1;
            }
            const int f = fd >= 0 ? ::openat(fd, "x", O_RDONLY | O_CLOEXEC) : -1;
            if (fd >= 0)
                ::close(fd);
            if (f < 0)
                return QByteArray("none");
            char buffer[64];
            const ssize_t n = ::read(f, buffer, sizeof buffer);
            ::close(f);
            return QByteArray(buffer, int(std::max<ssize_t>(n, 0)));
        };
        put(d1, "new bytes", category == int(Category::Identical) ? kOld : kNew);
        if (category != int(Category::OnlyIn1))
            put(d2, "older", kOld);

        StandInHost& h = makeTreeHost();
        h.mode = mode;
        QCOMPARE(h.names(Category(category)), std::vector<std::string>{rel + "x"});
        h.select(Category(category));
        RecordingHalt halt;
        runCommand(Command(command), h);
        QCOMPARE(halt.messages, std::vector<std::string>{});
        QCOMPARE(h.notices, std::vector<std::string>{});
        QCOMPARE(h.errors, std::vector<std::string>{});
        QCOMPARE(content(d1), after1);
        QCOMPARE(content(d2), after2);
        if (mode == int(engine::Recycle)) {
            // The trash holds it under its own name, its record the whole path.
            const std::string trash = qEnvironmentVariable("XDG_DATA_HOME").toStdString() + "/Trash/";
            bool recorded = false;
            for (const TrashEntry& e : trashEntries(trash))
                recorded = recorded || e.path == d1 + rel + "x";
            QVERIFY(recorded);
        }
    }

    // The check of the folders on a file's way.
    void folderChain_data()
    {
        QTest::addColumn<QByteArray>("rel");
        QTest::addColumn<int>("expected");
        QTest::newRow("file of the top folder") << QByteArray("x") << 0;
        QTest::newRow("real folders") << QByteArray("real/deep/x") << 0;
        QTest::newRow("a link on the way") << QByteArray("real/link/x") << int(ELOOP);
        QTest::newRow("a link first") << QByteArray("link/x") << int(ELOOP);
        QTest::newRow("a file on the way") << QByteArray("real/file/x") << int(ENOTDIR);
        QTest::newRow("missing folder") << QByteArray("real/none/x") << int(ENOENT);
        QTest::newRow("searchable only") << QByteArray("locked/inner/x") << 0;
    }
    void folderChain()
    {
        QFETCH(QByteArray, rel);
        QFETCH(int, expected);
        makeFolder(d1 + "real");
        makeFolder(d1 + "real/deep");
        writeFile(d1 + "real/file", "f");
        QCOMPARE(::symlink(outside.c_str(), (d1 + "real/link").c_str()), 0);
        QCOMPARE(::symlink(outside.c_str(), (d1 + "link").c_str()), 0);
        makeFolder(d1 + "locked");
        makeFolder(d1 + "locked/inner");
        QCOMPARE(::chmod((d1 + "locked").c_str(), 0100), 0);
        const int result = platform::checkFolderChain(d1, rel.toStdString());
        ::chmod((d1 + "locked").c_str(), 0755);
        QCOMPARE(result, expected);
    }
};

QTEST_GUILESS_MAIN(TestSubfolders)
#include "tst_subfolders.moc"

// The file commands against folders that change between the comparison and
// the command: every file whose source or target is no longer what the
// comparison saw is left alone and named in one box at the end, a pair that
// is one file under two names is never taken for two copies, and a wipe
// never overwrites data that another name still holds.

#include "FileFixture.h"
#include "RunCommand.h"
#include "StandInHost.h"

#include <fileops/FileCommands.h>
#include <fileops/Recheck.h>
#include <platform/TemporaryFiles.h>

#include <QTest>

#include <filesystem>
#include <map>
#include <memory>

using namespace fixture;
using engine::Category;

namespace {

constexpr std::time_t kLater = kNew + 3600;

const std::string kChanged = "Changed since the comparison, left alone:";
const std::string kSameFile = "Same file in both folders, left alone:";
const std::string kOtherLinks = "Has other links, removed without overwriting:";

// What is done to a file between the comparison and the command.
enum Race {
    Edit,           // rewritten in place, dated now
    Nanosecond,     // its time moved by one nanosecond, nothing else
    Grow,           // a byte appended, its time put back
    Recreate,       // replaced by a new file with the same bytes and time
    LinkOutside,    // replaced by a symbolic link to a file outside both folders
    HardLinkOutside, // replaced by a hard link of a file outside both folders
    TimeSetBack,     // rewritten in place at the same size, its time put back to the nanosecond
    BitsChanged,     // its permission bits changed and changed back
    NewName          // given a second name (a hard link) outside both folders
};

// A file's state as a text: kind, bytes, time to the nanosecond, bits, links.
std::string stateOf(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return "missing";
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        return "link to " + std::string(target, n > 0 ? size_t(n) : 0);
    }
    return "file " + readFile(path).toStdString() + " " + std::to_string(st.st_mtim.tv_sec) + "."
           + std::to_string(st.st_mtim.tv_nsec) + " mode " + std::to_string(st.st_mode & 07777) + " links "
           + std::to_string(st.st_nlink);
}

// Every name of the folders with its state.
std::map<std::string, std::string> snapshot(const std::vector<std::string>& dirs)
{
    std::map<std::string, std::string> out;
    for (const std::string& d : dirs)
        for (const std::string& n : namesIn(d))
            if (!platform::isTemporaryName(n))
                out[d + n] = stateOf(d + n);
    return out;
}

void setTime(const std::string& path, timespec t)
{
    const timespec times[2] = {{0, UTIME_OMIT}, t};
    QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Rewrites a file in place (same inode), dated t.
void editInPlace(const std::string& path, const QByteArray& content, std::time_t t)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
    setTime(path, {t, 0});
}

// Makes the race real at path; outside is a folder on the same file system
// beside both folders.
void race(Race r, const std::string& path, const std::string& outside)
{
    const QByteArray bytes = readFile(path);
    const timespec mtime = mtimeOf(path);
    const unsigned mode = modeOf(path);
    switch (r) {
    case Edit: editInPlace(path, "edited", kLater); break;
    case Nanosecond: setTime(path, {mtime.tv_sec, mtime.tv_nsec + 1}); break;
    case Grow: {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "+", 1), ssize_t(1));
        ::close(fd);
        setTime(path, mtime);
        break;
    }
    case Recreate:
        // Made while the old file still exists, so it cannot reuse its inode.
        writeFile(path + ".new", bytes, mtime.tv_sec, mode, mtime.tv_nsec);
        QCOMPARE(::rename((path + ".new").c_str(), path.c_str()), 0);
        break;
    case LinkOutside:
        writeFile(outside + "x", bytes, mtime.tv_sec, mode, mtime.tv_nsec);
        QCOMPARE(::symlink((outside + "x").c_str(), (path + ".new").c_str()), 0);
        QCOMPARE(::rename((path + ".new").c_str(), path.c_str()), 0);
        break;
    case HardLinkOutside:
        writeFile(outside + "x", bytes, mtime.tv_sec, mode, mtime.tv_nsec);
        QCOMPARE(::link((outside + "x").c_str(), (path + ".new").c_str()), 0);
        QCOMPARE(::rename((path + ".new").c_str(), path.c_str()), 0);
        break;
    case TimeSetBack: {
        QByteArray edited = bytes;
        edited.fill('E');
        editInPlace(path, edited, mtime.tv_sec);
        setTime(path, mtime);
        break;
    }
    case BitsChanged:
        QCOMPARE(::chmod(path.c_str(), mode ^ 0040), 0);
        QCOMPARE(::chmod(path.c_str(), mode), 0);
        break;
    case NewName: QCOMPARE(::link(path.c_str(), (outside + "second").c_str()), 0); break;
    }
}

} // namespace

class TestRecheck : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<fixture::TestRoot> m_tmp, m_shm;
    std::string base, d1, d2, outside;
    std::unique_ptr<StandInHost> host;

    StandInHost& makeHost(const std::string& field1, const std::string& field2)
    {
        host = std::make_unique<StandInHost>(field1 + "*.*", field2 + "*.*");
        host->pass();
        return *host;
    }
    StandInHost& makeHost() { return makeHost(d1, d2); }

    // Puts folder 2 (and the outside folder beside it) on another file system.
    bool moveFolder2ToOtherFileSystem()
    {
        m_shm = std::make_unique<fixture::TestRoot>(QStringLiteral("/dev/shm/zelvaran-test-XXXXXX"));
        if (!m_shm->isValid() || platform::sameFileSystem(slash(m_shm->path()), d1))
            return false;
        d2 = slash(m_shm->path()) + "two/";
        ::mkdir(d2.c_str(), 0755);
        return true;
    }

    // A pair newer in folder 1 ("f"), an identical pair ("i") and a file
    // only in folder 1 ("o").
    void writeMixed()
    {
        writeFile(d1 + "f", "newer!", kNew);
        writeFile(d2 + "f", "older!", kOld);
        writeFile(d1 + "i", "same", kOld);
        writeFile(d2 + "i", "same", kOld);
        writeFile(d1 + "o", "only", kOld);
    }

private Q_SLOTS:
    void init()
    {
        m_tmp = std::make_unique<fixture::TestRoot>();
        QVERIFY(m_tmp->isValid());
        base = slash(m_tmp->path());
        d1 = base + "one/";
        d2 = base + "two/";
        outside = base + "outside/";
        for (const std::string& d : {d1, d2, outside})
            ::mkdir(d.c_str(), 0755);
        fileops::CancelRequested = false;
    }
    void cleanup()
    {
        QVERIFY(!fileops::operationRunning());
        QVERIFY(!fileops::CancelRequested);
        host.reset();
        QVERIFY_REMOVED(m_tmp->clear());
        if (m_shm)
            QVERIFY_REMOVED(m_shm->clear());
        m_shm.reset();
        m_tmp.reset();
    }

    // A file changed in any of the ways a user or a program changes it after
    // the comparison is left as it is, whichever command reaches it, and the
    // box names it once the pass has run.
    void changedFileLeftAlone_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("deleteMode");
        QTest::addColumn<int>("racedSide");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("raceKind");
        QTest::addColumn<bool>("otherFileSystem");

        const int newer = int(Category::NewerIn1), only = int(Category::OnlyIn1), same = int(Category::Identical);
        const int del = engine::Delete, rec = engine::Recycle, wipe = engine::Wipe;
        // clang-format off
        QTest::newRow("copy newer: older target edited")               << int(Copy) << newer << del << 2 << "f" << int(Edit) << false;
        QTest::newRow("copy newer: older target's time moved 1 ns")    << int(Copy) << newer << del << 2 << "f" << int(Nanosecond) << false;
        QTest::newRow("copy newer: older target recreated")            << int(Copy) << newer << del << 2 << "f" << int(Recreate) << false;
        QTest::newRow("copy newer: older target now a link outside")   << int(Copy) << newer << del << 2 << "f" << int(LinkOutside) << false;
        QTest::newRow("copy newer: older target now a hard link of an outside file")
                                                                       << int(Copy) << newer << del << 2 << "f" << int(HardLinkOutside) << false;
        QTest::newRow("copy newer: source edited")                     << int(Copy) << newer << del << 1 << "f" << int(Edit) << false;
        QTest::newRow("copy only in 1: source grew")                   << int(Copy) << only << del << 1 << "o" << int(Grow) << false;
        QTest::newRow("copy on identical: kept copy edited")           << int(Copy) << same << rec << 2 << "i" << int(Edit) << false;
        QTest::newRow("copy on identical: copy in 1 recreated")        << int(Copy) << same << del << 1 << "i" << int(Recreate) << false;
        QTest::newRow("move newer: older target edited")               << int(Move) << newer << del << 2 << "f" << int(Edit) << false;
        QTest::newRow("move newer: source now a link outside")         << int(Move) << newer << del << 1 << "f" << int(LinkOutside) << false;
        QTest::newRow("move only in 1: source recreated")              << int(Move) << only << del << 1 << "o" << int(Recreate) << false;
        QTest::newRow("move on identical: kept copy grew")             << int(Move) << same << del << 1 << "i" << int(Grow) << false;
        QTest::newRow("move newer across file systems: older target edited")
                                                                       << int(Move) << newer << del << 2 << "f" << int(Edit) << true;
        QTest::newRow("move only in 1 across file systems: source edited")
                                                                       << int(Move) << only << del << 1 << "o" << int(Edit) << true;
        QTest::newRow("delete older: recreated")                       << int(Remove) << newer << del << 2 << "f" << int(Recreate) << false;
        QTest::newRow("recycle older: edited")                         << int(Remove) << newer << rec << 2 << "f" << int(Edit) << false;
        QTest::newRow("wipe older: now a hard link of an outside file")
                                                                       << int(Remove) << newer << wipe << 2 << "f" << int(HardLinkOutside) << false;
        QTest::newRow("wipe older: now a link outside")                << int(Remove) << newer << wipe << 2 << "f" << int(LinkOutside) << false;
        QTest::newRow("wipe only in 1: time moved 1 ns")               << int(Remove) << only << wipe << 1 << "o" << int(Nanosecond) << false;
        QTest::newRow("delete from both: copy in 2 edited")            << int(Remove) << same << del << 2 << "i" << int(Edit) << false;
        // Edits that keep size and time, and changes of a file's status: its
        // change time moved.
        QTest::newRow("copy newer: older target rewritten, time set back")
                                                                       << int(Copy) << newer << del << 2 << "f" << int(TimeSetBack) << false;
        QTest::newRow("copy newer: source rewritten, time set back")   << int(Copy) << newer << del << 1 << "f" << int(TimeSetBack) << false;
        QTest::newRow("move newer: older target rewritten, time set back")
                                                                       << int(Move) << newer << del << 2 << "f" << int(TimeSetBack) << false;
        QTest::newRow("move newer across file systems: source rewritten, time set back")
                                                                       << int(Move) << newer << del << 1 << "f" << int(TimeSetBack) << true;
        QTest::newRow("delete older: rewritten, time set back")        << int(Remove) << newer << del << 2 << "f" << int(TimeSetBack) << false;
        QTest::newRow("recycle older: rewritten, time set back")       << int(Remove) << newer << rec << 2 << "f" << int(TimeSetBack) << false;
        QTest::newRow("wipe older: rewritten, time set back")          << int(Remove) << newer << wipe << 2 << "f" << int(TimeSetBack) << false;
        QTest::newRow("copy on identical: kept copy rewritten, time set back")
                                                                       << int(Copy) << same << del << 2 << "i" << int(TimeSetBack) << false;
        QTest::newRow("delete only in 1: bits changed and back")       << int(Remove) << only << del << 1 << "o" << int(BitsChanged) << false;
        QTest::newRow("delete older: a second name")                   << int(Remove) << newer << del << 2 << "f" << int(NewName) << false;
        // clang-format on
    }
    void changedFileLeftAlone()
    {
        QFETCH(int, command);
        QFETCH(int, category);
        QFETCH(int, deleteMode);
        QFETCH(int, racedSide);
        QFETCH(QString, name);
        QFETCH(int, raceKind);
        QFETCH(bool, otherFileSystem);
        if (otherFileSystem && !moveFolder2ToOtherFileSystem())
            QSKIP("no second file system");
        writeMixed();
        StandInHost& h = makeHost();
        h.mode = deleteMode;
        h.select(Category(category), {name.toStdString()});

        const std::string folder = racedSide == 1 ? d1 : d2;
        const std::string raced = folder + name.toStdString();
        // Outside both folders, on the raced folder's file system.
        const std::string out = platform::directoryPart(folder.substr(0, folder.size() - 1)) + "outside/";
        ::mkdir(out.c_str(), 0755);
        race(Race(raceKind), raced, out);
        const auto before = snapshot({d1, d2, out});

        runCommand(Command(command), h);

        QVERIFY(h.errors.empty());
        QCOMPARE(h.notices, std::vector<std::string>{box(kChanged, {name.toStdString()})});
        QCOMPARE(h.passes, 1);
        QCOMPARE(h.passesBeforeNotice, 1); // the pass runs first, as usual
        QCOMPARE(snapshot({d1, d2, out}), before);
    }

    // A comparison gone stale on the way to a file (a subfolder renamed,
    // renamed in letter case or removed, a source deleted) never ends the
    // program: the file is left alone and named, and the walk goes on.
    void staleComparisonGoesOn_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("stale"); // the selected file the change makes stale
        QTest::addColumn<QString>("change");
        for (const Command c : {Copy, Move}) {
            const std::string what = c == Copy ? "copy: " : "move: ";
            QTest::newRow((what + "subfolder renamed").c_str()) << int(c) << "sub/a" << "rename sub sub2";
            QTest::newRow((what + "subfolder renamed in letter case").c_str()) << int(c) << "sub/a" << "rename sub SUB";
            QTest::newRow((what + "subfolder removed").c_str()) << int(c) << "sub/a" << "remove sub";
            QTest::newRow((what + "source deleted").c_str()) << int(c) << "b" << "remove b";
        }
    }
    void staleComparisonGoesOn()
    {
        QFETCH(int, command);
        QFETCH(QString, stale);
        QFETCH(QString, change);
        ::mkdir((d1 + "sub").c_str(), 0755);
        writeFile(d1 + "sub/a", "a", kOld);
        writeFile(d1 + "b", "b", kOld);
        writeFile(d1 + "z", "z", kOld);
        host = std::make_unique<StandInHost>(d1 + "*.*", d2 + "*.*");
        StandInHost& h = *host;
        h.cmp.scanOptions.subfolders = true;
        h.pass();
        h.select(Category::OnlyIn1);
        const QStringList words = change.split(' ');
        const std::string what = d1 + words[1].toStdString();
        if (words[0] == "rename")
            QCOMPARE(::rename(what.c_str(), (d1 + words[2].toStdString()).c_str()), 0);
        else
            QVERIFY_REMOVED(fixture::removeBelowOwnRoot(what));
        RecordingHalt halt;
        runCommand(Command(command), h);
        QCOMPARE(halt.messages, std::vector<std::string>{});
        QCOMPARE(h.errors, std::vector<std::string>{});
        QCOMPARE(h.notices, std::vector<std::string>{box(kChanged, {stale.toStdString()})});
        // The rest of the selection is done.
        QCOMPARE(readFile(d2 + "z"), QByteArray("z"));
        QCOMPARE(exists(d2 + "b"), stale != "b");
        QCOMPARE(exists(d2 + "sub/a"), stale == "b");
    }

    // Only the changed file is left alone; the rest of the selection is done.
    void othersStillDone()
    {
        for (const char* n : {"a", "b", "c"})
            writeFile(d1 + n, n, kOld);
        StandInHost& h = makeHost();
        h.select(Category::OnlyIn1);
        editInPlace(d1 + "b", "B", kNew);
        fileops::copySelection(h);
        QCOMPARE(namesIn(d2), (std::vector<std::string>{"a", "c"}));
        QCOMPARE(h.notices, std::vector<std::string>{box(kChanged, {"b"})});
        QCOMPARE(h.status.position, 66); // the left-alone file does not count
    }

    // Folders nobody changed: no box.
    void unchangedFoldersNoBox_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("deleteMode");
        QTest::newRow("copy newer") << int(Copy) << int(Category::NewerIn1) << int(engine::Delete);
        QTest::newRow("move newer") << int(Move) << int(Category::NewerIn1) << int(engine::Delete);
        QTest::newRow("copy only in 1") << int(Copy) << int(Category::OnlyIn1) << int(engine::Delete);
        QTest::newRow("copy on identical") << int(Copy) << int(Category::Identical) << int(engine::Delete);
        QTest::newRow("wipe older") << int(Remove) << int(Category::NewerIn1) << int(engine::Wipe);
        QTest::newRow("wipe from both") << int(Remove) << int(Category::Identical) << int(engine::Wipe);
    }
    void unchangedFoldersNoBox()
    {
        QFETCH(int, command);
        QFETCH(int, category);
        QFETCH(int, deleteMode);
        writeMixed();
        StandInHost& h = makeHost();
        h.mode = deleteMode;
        h.select(Category(category));
        runCommand(Command(command), h);
        QVERIFY(h.errors.empty());
        QVERIFY(h.notices.empty());
        QCOMPARE(h.lineCount(Category(category)), 0);
    }

    // Folder 2 swapped for a link to another folder that holds the same
    // files with the same times: nothing in either is touched.
    void folderSwapped_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("category");
        QTest::newRow("copy newer") << int(Copy) << int(Category::NewerIn1);
        QTest::newRow("copy on identical") << int(Copy) << int(Category::Identical);
        QTest::newRow("delete from both") << int(Remove) << int(Category::Identical);
    }
    void folderSwapped()
    {
        QFETCH(int, command);
        QFETCH(int, category);
        writeMixed();
        StandInHost& h = makeHost();
        h.select(Category(category));
        const std::string away = base + "away/";
        const std::string lookalike = base + "lookalike/";
        QCOMPARE(::rename(d2.c_str(), away.c_str()), 0);
        ::mkdir(lookalike.c_str(), 0755);
        for (const char* n : {"f", "i"})
            writeFile(lookalike + n, readFile(away + n), mtimeOf(away + n).tv_sec);
        const std::string link = d2.substr(0, d2.size() - 1);
        QCOMPARE(::symlink(lookalike.c_str(), link.c_str()), 0);
        const auto before = snapshot({d1, away, lookalike});

        runCommand(Command(command), h);

        QVERIFY(h.errors.empty());
        QCOMPARE(h.notices, std::vector<std::string>{box(kChanged, {category == int(Category::Identical) ? "i" : "f"})});
        QCOMPARE(snapshot({d1, away, lookalike}), before);
    }

    // A file that vanished keeps the message it always had; only the copy
    // that must stay when the other goes counts as changed when it is gone.
    void vanished_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("deleteMode");
        QTest::addColumn<int>("goneSide");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("copy on identical, recycle: copy in 1 gone")
            << int(Copy) << int(Category::Identical) << int(engine::Recycle) << 1 << "i"
            << QStringList{"Unable to delete file: i"} << QStringList{};
        QTest::newRow("delete only in 1: gone")
            << int(Remove) << int(Category::OnlyIn1) << int(engine::Delete) << 1 << "o" << QStringList{}
            << QStringList{};
        QTest::newRow("copy on identical: kept copy in 2 gone")
            << int(Copy) << int(Category::Identical) << int(engine::Delete) << 2 << "i" << QStringList{}
            << QStringList{QString::fromStdString(box(kChanged, {"i"}))};
    }
    void vanished()
    {
        QFETCH(int, command);
        QFETCH(int, category);
        QFETCH(int, deleteMode);
        QFETCH(int, goneSide);
        QFETCH(QString, name);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);
        writeMixed();
        StandInHost& h = makeHost();
        h.mode = deleteMode;
        h.select(Category(category), {name.toStdString()});
        const std::string gone = (goneSide == 1 ? d1 : d2) + name.toStdString();
        QVERIFY(exists(gone));
        QVERIFY_REMOVED(fixture::removeBelowOwnRoot(gone));
        const auto before = snapshot({d1, d2});
        runCommand(Command(command), h);
        QStringList shownErrors, shownWarnings;
        for (const std::string& e : h.errors)
            shownErrors << QString::fromStdString(e);
        for (const std::string& w : h.notices)
            shownWarnings << QString::fromStdString(w);
        QCOMPARE(shownErrors, errors);
        QCOMPARE(shownWarnings, warnings);
        QCOMPARE(snapshot({d1, d2}), before);
    }

    // Changes made while the command runs, after the file was checked at its
    // turn and right before the step that touches it: a wipe's setting aside,
    // the replacing of an older version by a copy written beside it, the
    // removal of a moved source once its copy is in place.
    void changedDuringCommand_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("deleteMode");
        QTest::addColumn<int>("raceKind");
        QTest::addColumn<int>("racedSide");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("trigger"); // the first file call of this kind in either folder
        QTest::addColumn<bool>("otherFileSystem");
        QTest::addColumn<QString>("placed"); // the copy in place in folder 2 by then

        const int newer = int(Category::NewerIn1), only = int(Category::OnlyIn1);
        const int setAside = int(platform::FileOp::RenameNoReplace);
        const int named = int(platform::FileOp::Link); // a new file made without a name gets it
        const int flushed = int(platform::FileOp::SyncFileSystem);
        // clang-format off
        QTest::newRow("wipe: file recreated before it is set aside")
            << int(Remove) << newer << int(engine::Wipe) << int(Recreate) << 2 << "f" << setAside << false << "";
        QTest::newRow("wipe: file made a link before it is set aside")
            << int(Remove) << newer << int(engine::Wipe) << int(LinkOutside) << 2 << "f" << setAside << false << "";
        QTest::newRow("copy newer: older target edited while the copy is written")
            << int(Copy) << newer << int(engine::Delete) << int(Edit) << 2 << "f" << flushed << false << "";
        QTest::newRow("copy newer: older target recreated while the copy is written")
            << int(Copy) << newer << int(engine::Delete) << int(Recreate) << 2 << "f" << flushed << false << "";
        QTest::newRow("move newer across file systems: older target edited while the copy is written")
            << int(Move) << newer << int(engine::Delete) << int(Edit) << 2 << "f" << flushed << true << "";
        QTest::newRow("move only in 1 across file systems: source edited as its copy takes its name")
            << int(Move) << only << int(engine::Delete) << int(Edit) << 1 << "o" << named << true << "only";
        // clang-format on
    }
    void changedDuringCommand()
    {
        QFETCH(int, command);
        QFETCH(int, category);
        QFETCH(int, deleteMode);
        QFETCH(int, raceKind);
        QFETCH(int, racedSide);
        QFETCH(QString, name);
        QFETCH(int, trigger);
        QFETCH(bool, otherFileSystem);
        QFETCH(QString, placed);
        if (otherFileSystem && !moveFolder2ToOtherFileSystem())
            QSKIP("no second file system");
        writeMixed();
        StandInHost& h = makeHost();
        h.mode = deleteMode;
        h.select(Category(category), {name.toStdString()});
        const std::string folder = racedSide == 1 ? d1 : d2;
        const std::string out = platform::directoryPart(folder.substr(0, folder.size() - 1)) + "outside/";
        ::mkdir(out.c_str(), 0755);
        std::map<std::string, std::string> before;
        bool raced = false;
        {
            FaultHook hook([&](const platform::FileOpEvent& e) {
                if (!raced && int(e.op) == trigger && (startsWith(e.path, d1) || startsWith(e.path, d2))) {
                    raced = true;
                    race(Race(raceKind), folder + name.toStdString(), out);
                    before = snapshot({d1, d2, out});
                }
                return 0;
            });
            runCommand(Command(command), h);
        }
        QVERIFY(raced);
        QVERIFY(h.errors.empty());
        QCOMPARE(h.notices, std::vector<std::string>{box(kChanged, {name.toStdString()})});
        auto after = snapshot({d1, d2, out});
        if (!placed.isEmpty()) {
            QCOMPARE(readFile(d2 + name.toStdString()), placed.toUtf8());
            after.erase(d2 + name.toStdString());
        }
        QCOMPARE(after, before);
        for (const std::string& d : {d1, d2})
            for (const std::string& n : namesIn(d))
                QVERIFY2(!platform::isTemporaryName(n), n.c_str());
    }

    // One file under two names, in both folders: never two copies.  Files of
    // the pair stay; a real pair beside them is handled as always.
    void sameFileInBothFolders_data()
    {
        QTest::addColumn<int>("layout"); // 0 one folder twice, 1 a link to it, 2 hard links
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("deleteMode");
        for (int layout = 0; layout < 3; ++layout) {
            const char* what[] = {"same folder", "link to the folder", "hard links"};
            QTest::addRow("%s: copy on identical", what[layout]) << layout << int(Copy) << int(engine::Delete);
            QTest::addRow("%s: move on identical", what[layout]) << layout << int(Move) << int(engine::Recycle);
            QTest::addRow("%s: delete from both", what[layout]) << layout << int(Remove) << int(engine::Delete);
            QTest::addRow("%s: wipe from both", what[layout]) << layout << int(Remove) << int(engine::Wipe);
        }
    }
    void sameFileInBothFolders()
    {
        QFETCH(int, layout);
        QFETCH(int, command);
        QFETCH(int, deleteMode);
        writeFile(d1 + "a", "aaa", kOld);
        writeFile(d1 + "b", "bbb", kOld);
        std::string field2 = d1;
        if (layout == 1) {
            field2 = base + "link/";
            QCOMPARE(::symlink(d1.c_str(), (base + "link").c_str()), 0);
        } else if (layout == 2) {
            field2 = d2;
            for (const char* n : {"a", "b"})
                QCOMPARE(::link((d1 + n).c_str(), (d2 + n).c_str()), 0);
            // A real second copy beside them.
            writeFile(d1 + "c", "ccc", kOld);
            writeFile(d2 + "c", "ccc", kOld);
        }
        StandInHost& h = makeHost(d1, field2);
        h.mode = deleteMode;
        h.select(Category::Identical);
        runCommand(Command(command), h);

        QVERIFY(h.errors.empty());
        QCOMPARE(h.notices, std::vector<std::string>{box(kSameFile, {"a", "b"})});
        QCOMPARE(readFile(d1 + "a"), QByteArray("aaa"));
        QCOMPARE(readFile(d1 + "b"), QByteArray("bbb"));
        if (layout == 2) {
            QCOMPARE(readFile(d2 + "a"), QByteArray("aaa"));
            QCOMPARE(readFile(d2 + "b"), QByteArray("bbb"));
            QCOMPARE(exists(d1 + "c"), command == Move);
            QCOMPARE(exists(d2 + "c"), command == Copy);
        }
    }

    // A wipe overwrites no data that another name still holds: the name goes,
    // the data stays, and the box says so.
    void wipeKeepsOtherNames_data()
    {
        QTest::addColumn<bool>("symbolic");
        QTest::newRow("second hard link outside both folders") << false;
        QTest::newRow("symbolic link to a file outside") << true;
    }
    void wipeKeepsOtherNames()
    {
        QFETCH(bool, symbolic);
        writeFile(outside + "x", "precious", kOld);
        writeFile(d1 + "plain", "plain", kOld);
        QCOMPARE((symbolic ? ::symlink : ::link)((outside + "x").c_str(), (d1 + "x").c_str()), 0);
        StandInHost& h = makeHost();
        h.mode = engine::Wipe;
        h.select(Category::OnlyIn1);
        fileops::removeSelection(h);
        QVERIFY(namesIn(d1).empty());
        QCOMPARE(readFile(outside + "x"), QByteArray("precious"));
        QCOMPARE(namesIn(outside), std::vector<std::string>{"x"});
        QVERIFY(h.errors.empty());
        QCOMPARE(h.notices, std::vector<std::string>{box(kOtherLinks, {"x"})});
    }

    // The box: a section per reason in a fixed order, at most 20 names each,
    // then the count of the rest.  Verification failures have no heading:
    // each line says it.
    void boxText_data()
    {
        QTest::addColumn<int>("changed");
        QTest::addColumn<int>("same");
        QTest::addColumn<int>("unverified");
        QTest::addColumn<QString>("expected");
        auto lines = [](const QString& prefix, int from, int to) {
            QString s;
            for (int i = from; i <= to; ++i)
                s += QStringLiteral("\n%1n%2").arg(prefix).arg(i, 2, 10, QLatin1Char('0'));
            return s;
        };
        auto names = [&](int from, int to) { return lines(QString(), from, to); };
        // Without the line break the first line has above it.
        auto failed = [&](int from, int to) { return lines(QStringLiteral("Copy verification failed: "), from, to).mid(1); };
        const QString changed = QString::fromStdString(kChanged);
        const QString same = QString::fromStdString(kSameFile);
        QTest::newRow("one") << 1 << 0 << 0 << changed + names(1, 1);
        QTest::newRow("twenty") << 20 << 0 << 0 << changed + names(1, 20);
        QTest::newRow("twenty-one") << 21 << 0 << 0 << changed + names(1, 20) + "\nand 1 more";
        QTest::newRow("twenty-five") << 25 << 0 << 0 << changed + names(1, 20) + "\nand 5 more";
        QTest::newRow("two sections") << 2 << 1 << 0 << changed + names(1, 2) + "\n\n" + same + names(1, 1);
        QTest::newRow("one verification failure") << 0 << 0 << 1 << failed(1, 1);
        QTest::newRow("twenty-two verification failures") << 0 << 0 << 22 << failed(1, 20) + "\nand 2 more";
        QTest::newRow("changed and unverified") << 1 << 0 << 2 << changed + names(1, 1) + "\n\n" + failed(1, 2);
    }
    void boxText()
    {
        QFETCH(int, changed);
        QFETCH(int, same);
        QFETCH(int, unverified);
        QFETCH(QString, expected);
        fileops::LeftAlone left;
        QVERIFY(left.empty());
        auto name = [](int i) { return QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')).toStdString(); };
        for (int i = 1; i <= unverified; ++i)
            left.add(fileops::LeftAlone::VerifyFailed, name(i));
        for (int i = 1; i <= same; ++i)
            left.add(fileops::LeftAlone::SameFile, name(i));
        for (int i = 1; i <= changed; ++i) {
            left.add(fileops::LeftAlone::Changed, name(i));
            left.add(fileops::LeftAlone::Changed, name(i)); // once per reason
        }
        QCOMPARE(QString::fromStdString(left.text()), expected);
    }

    // Many changed files through a command: the box stays short.
    void manyChanged()
    {
        for (int i = 0; i < 25; ++i)
            writeFile(d1 + "f" + std::to_string(100 + i), "x", kOld);
        StandInHost& h = makeHost();
        h.select(Category::OnlyIn1);
        for (int i = 0; i < 25; ++i)
            editInPlace(d1 + "f" + std::to_string(100 + i), "y", kNew);
        fileops::copySelection(h);
        QCOMPARE(h.notices.size(), size_t(1));
        const std::string& w = h.notices.front();
        QCOMPARE(std::count(w.begin(), w.end(), '\n'), 21L);
        QVERIFY(w.find("\nf119\nand 5 more") != std::string::npos);
        QVERIFY(namesIn(d2).empty());
    }
};

QTEST_GUILESS_MAIN(TestRecheck)
#include "tst_recheck.moc"

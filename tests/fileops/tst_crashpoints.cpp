// Every form of file command, on files of the folders themselves and of
// subfolders, stopped at each of its file calls in turn: by a kill of the
// process running it, by an input/output error and by a full disk.  After each stop every user file in both folders is whole in its old
// or its new version, what the finished command keeps is still somewhere,
// and the next pass lists no file of ours.

#include "FileFixture.h"
#include "StandInHost.h"

#include <fileops/FileCommands.h>
#include <platform/FindFiles.h>
#include <platform/TemporaryFiles.h>

#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace fixture;
using engine::Category;
using platform::FileOp;

namespace {

enum class Command { Copy, Move, Remove };

// How a run is stopped at the chosen call: not at all (the calls are
// counted), a kill, or an error the call returns.
enum class Stop { None, Kill, Error };

// One form of command: the list its selection comes from and the states
// that decide what it does.
struct Form {
    Command command;
    Category list;
    bool reversed = false;
    int deleteMode = engine::Delete;
    bool otherFileSystem = false;
    bool kernelCopy = false; // else the block loop, which has a call per block
    bool subfolders = false; // the selected files lie two folders down, which folder 2 may lack
    bool unnamedFiles = true; // else new files are made under temporary names
    bool keep = false;        // "Keep Replaced Files in Trash"
    bool verify = false;      // copies are read back and compared before they take their names
};

// A file as a user and the comparison see it: its bytes and its modification
// time to the second.  (Where setting the exact time fails, the date check
// of the copy still gives the file the source's date to the second.)
struct Version {
    QByteArray content;
    std::int64_t seconds = 0;
    bool operator==(const Version&) const = default;
};
using Snapshot = std::map<std::string, std::optional<Version>>; // "1/name", "2/name"

// The selected files' folder below each folder.
std::string filesFolder(const Form& form)
{
    return form.subfolders ? "sub/deep/" : "";
}

// The user files of a form's folders.
std::vector<std::string> userFiles(const Form& form)
{
    return {"other", filesFolder(form) + "big", filesFolder(form) + "small"};
}

std::optional<Version> versionOf(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return Version{readFile(path), st.st_mtim.tv_sec};
}

// The bystander "other" is identical in both folders and never selected.
// With subfolders folder 2 lacks the files' folders where it has none of them.
void populate(const std::string& top1, const std::string& top2, const Form& form)
{
    const QByteArray big1(150 * 1024, 'N'), big2(100 * 1024, 'o');
    writeFile(top1 + "other", "bystander", kOld);
    writeFile(top2 + "other", "bystander", kOld);
    const std::string d1 = top1 + filesFolder(form), d2 = top2 + filesFolder(form);
    if (form.subfolders) {
        for (const std::string& top : {top1, top2}) {
            if (top == top2 && form.list == Category::OnlyIn1)
                continue;
            ::mkdir((top + "sub").c_str(), 0750);
            ::mkdir((top + "sub/deep").c_str(), 0705);
        }
    }
    switch (form.list) {
    case Category::OnlyIn1:
        writeFile(d1 + "big", big1, kNew, 0640, 777);
        writeFile(d1 + "small", "small one", kOld);
        break;
    case Category::NewerIn1:
        writeFile(d1 + "big", big1, kNew, 0640, 777);
        writeFile(d2 + "big", big2, kOld, 0644);
        writeFile(d1 + "small", "newer small", kNew);
        writeFile(d2 + "small", "older small one", kOld, 0444);
        break;
    default:
        writeFile(d1 + "big", big1, kOld);
        writeFile(d2 + "big", big1, kOld);
        writeFile(d1 + "small", "small one", kOld);
        writeFile(d2 + "small", "small one", kOld);
        break;
    }
}

Snapshot snapshot(const Form& form, const std::string& d1, const std::string& d2)
{
    Snapshot s;
    for (const std::string& name : userFiles(form)) {
        s["1/" + name] = versionOf(d1 + name);
        s["2/" + name] = versionOf(d2 + name);
    }
    return s;
}

// Runs the command in a child process over the two folders; the number of
// file calls it made (for Stop::None), or -1.
long runInChild(const Form& form, const std::string& d1, const std::string& d2, Stop stop, long at, int error)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        ::close(pipeFds[0]);
        StandInHost h(d1 + "*.*", d2 + "*.*");
        h.mode = form.deleteMode;
        h.reverse = form.reversed;
        h.keep = form.keep;
        h.verify = form.verify;
        h.cmp.scanOptions.subfolders = form.subfolders;
        h.pass();
        h.select(form.list);
        h.answers = {true, true, true};
        RecordingHalt halt;
        long calls = 0;
        platform::setFileOpHook([&](const platform::FileOpEvent& e) {
            const long call = calls++;
            if (call == at && stop == Stop::Kill)
                ::kill(::getpid(), SIGKILL);
            if (call == at && stop == Stop::Error)
                return error;
            if (e.op == FileOp::CopyRange && !form.kernelCopy)
                return EXDEV;
            if (e.op == FileOp::CreateTemp && !form.unnamedFiles && e.path.find("XXXXXX") == std::string::npos)
                return ENOTSUP;
            return 0;
        });
        switch (form.command) {
        case Command::Copy: fileops::copySelection(h); break;
        case Command::Move: fileops::moveSelection(h); break;
        case Command::Remove: fileops::removeSelection(h); break;
        }
        platform::setFileOpHook({});
        [[maybe_unused]] const ssize_t w = ::write(pipeFds[1], &calls, sizeof calls);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    long calls = -1;
    if (::read(pipeFds[0], &calls, sizeof calls) != ssize_t(sizeof calls))
        calls = -1;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (stop == Stop::Kill && killed)
        return 0;
    // Any other end (a crash, a sanitizer's report) fails the run.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? calls : -1;
}

QByteArray describe(const std::optional<Version>& v)
{
    if (!v)
        return "(none)";
    return QByteArray::number(v->content.size()) + " bytes \"" + v->content.left(12) + "\" at " +
           QByteArray::number(v->seconds);
}

// The trash that takes the older versions of files below dir, and the path
// its records keep for a path there.
std::string trashFor(const std::string& dir)
{
    return startsWith(dir, "/dev/shm/") ? memoryTrash() : qEnvironmentVariable("XDG_DATA_HOME").toStdString() + "/Trash";
}
std::string recordedPath(const std::string& path)
{
    return startsWith(path, "/dev/shm/") ? pathInMemoryTrash(path) : path;
}

// What the trash holds of the files below the two folders: the version of
// each entry (whose file is there) by the path its record keeps.
std::multimap<std::string, Version> trashedBelow(const std::string& d1, const std::string& d2)
{
    std::multimap<std::string, Version> out;
    std::set<std::string> trashes{trashFor(d1), trashFor(d2)};
    for (const std::string& trash : trashes)
        for (const TrashEntry& e : trashEntries(trash))
            for (const std::string& dir : {d1, d2})
                if (startsWith(e.path, recordedPath(dir)))
                    if (const auto v = versionOf(trash + "/files/" + e.name))
                        out.emplace(e.path, *v);
    return out;
}

void forgetTrashed(const std::string& d1, const std::string& d2)
{
    for (const std::string& dir : {d1, d2})
        removeTrashEntries(trashFor(dir), recordedPath(dir));
}

} // namespace

Q_DECLARE_METATYPE(Form)

class TestCrashPoints : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::TestRoot> m_tmp, m_shm;
    int m_run = 0;

    bool haveShm() const
    {
        return m_shm->isValid() && !platform::sameFileSystem(slash(m_shm->path()), slash(m_tmp->path()));
    }

    // A new pair of folders for one run.  Where there is a memory file system
    // the folders of most forms lie on it, where a flush costs nothing: the
    // many runs stay quick on a busy disk.  Recycling stays on the disk of
    // the test's own trash.
    bool freshFolders(const Form& form, std::string& d1, std::string& d2)
    {
        const std::string run = "run" + std::to_string(++m_run) + "-";
        const bool memory = haveShm() && form.deleteMode != engine::Recycle;
        d1 = slash((memory ? m_shm : m_tmp)->path()) + run + "one/";
        d2 = slash((memory != form.otherFileSystem ? m_shm : m_tmp)->path()) + run + "two/";
        return ::mkdir(d1.c_str(), 0755) == 0 && ::mkdir(d2.c_str(), 0755) == 0;
    }

    // What a stop at one call left: each file in its old or new version, the
    // versions the finished command keeps all present, no file of ours in
    // the next pass.  An empty text when all holds.
    static QByteArray check(const Form& form, const Snapshot& before, const Snapshot& after, const std::string& d1,
                            const std::string& d2)
    {
        const Snapshot now = snapshot(form, d1, d2);
        // The trash holds nothing but older versions of the files it names:
        // a stop between the link and the rename leaves a second name of the
        // file that still has its own, whole.
        for (const auto& [path, version] : trashedBelow(d1, d2)) {
            bool older = false;
            for (const auto& [key, v] : before)
                older = older || (v == version && recordedPath((key[0] == '1' ? d1 : d2) + key.substr(2)) == path);
            if (!older)
                return QByteArray::fromStdString("the trash holds " + path + " as ") + describe(version);
        }
        for (const auto& [key, version] : now)
            if (version != before.at(key) && version != after.at(key))
                return QByteArray::fromStdString(key) + " is " + describe(version) + ", neither " +
                       describe(before.at(key)) + " nor " + describe(after.at(key));
        const std::vector<std::string> files = userFiles(form);
        for (const std::string& name : files) {
            for (const char* side : {"1/", "2/"}) {
                const auto& kept = after.at(side + name);
                if (kept && now.at("1/" + name) != kept && now.at("2/" + name) != kept)
                    return QByteArray::fromStdString("the kept version of " + name + " is nowhere: ") + describe(kept);
            }
        }
        platform::DirectoryFinder finder;
        platform::ScanOptions options;
        options.subfolders = form.subfolders;
        QByteArray listed;
        for (const std::string& dir : {d1, d2}) {
            platform::ScanReport report;
            finder.scan(dir + "*.*", options, report,
                        [&](std::string_view folder, std::vector<platform::FindResult>& batch) {
                            for (const platform::FindResult& r : batch) {
                                const std::string name = std::string(folder) + r.longName;
                                if (listed.isEmpty() && std::find(files.begin(), files.end(), name) == files.end()
                                    // A wipe that stops keeps its file under the spare name
                                    // the removal gave it, as a wipe that fails does.
                                    && !(form.deleteMode == engine::Wipe && form.command == Command::Remove
                                         && startsWith(r.longName, "TZP")))
                                    listed = QByteArray::fromStdString("the pass lists " + dir + name);
                            }
                        });
        }
        return listed;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Recycled and replaced files go to this test's own trash.
        QVERIFY(qEnvironmentVariable("XDG_DATA_HOME").contains(QStringLiteral("test-env")));
        m_tmp = std::make_unique<fixture::TestRoot>();
        QVERIFY(m_tmp->isValid());
        m_shm = std::make_unique<fixture::TestRoot>(QStringLiteral("/dev/shm/zelvaran-crash-XXXXXX"));
    }
    void cleanupTestCase()
    {
        m_shm.reset();
        m_tmp.reset();
    }

    void stopAtEveryCall_data()
    {
        QTest::addColumn<Form>("form");
        using C = Command;
        const Category only = Category::OnlyIn1, newer = Category::NewerIn1, same = Category::Identical;
        QTest::newRow("plain copy") << Form{C::Copy, only};
        QTest::newRow("plain copy, kernel copy") << Form{C::Copy, only, false, engine::Delete, false, true};
        QTest::newRow("plain copy, temporary names")
            << Form{C::Copy, only, false, engine::Delete, false, false, false, false};
        QTest::newRow("replacing copy") << Form{C::Copy, newer};
        QTest::newRow("replacing copy, reversed") << Form{C::Copy, newer, true};
        QTest::newRow("copy on the identical list") << Form{C::Copy, same};
        QTest::newRow("plain move, same file system") << Form{C::Move, only};
        QTest::newRow("replacing move, same file system") << Form{C::Move, newer};
        QTest::newRow("replacing move, same file system, reversed") << Form{C::Move, newer, true};
        QTest::newRow("plain move, other file system") << Form{C::Move, only, false, engine::Delete, true};
        QTest::newRow("plain move, other file system, temporary names")
            << Form{C::Move, only, false, engine::Delete, true, false, false, false};
        QTest::newRow("replacing move, other file system") << Form{C::Move, newer, false, engine::Delete, true};
        QTest::newRow("replacing move, other file system, reversed")
            << Form{C::Move, newer, true, engine::Delete, true};
        QTest::newRow("recycle") << Form{C::Remove, only, false, engine::Recycle};
        QTest::newRow("delete older copies") << Form{C::Remove, newer, false, engine::Delete};
        QTest::newRow("delete newer copies, reversed") << Form{C::Remove, newer, true, engine::Delete};
        QTest::newRow("delete from both folders") << Form{C::Remove, same, false, engine::Delete};
        QTest::newRow("wipe") << Form{C::Remove, newer, false, engine::Wipe};
        const int del = engine::Delete;
        QTest::newRow("plain copy into folders it makes") << Form{C::Copy, only, false, del, false, false, true};
        QTest::newRow("replacing copy in subfolders") << Form{C::Copy, newer, false, del, false, false, true};
        QTest::newRow("plain move, other file system, into folders it makes")
            << Form{C::Move, only, false, del, true, false, true};
        QTest::newRow("delete from both folders' subfolders") << Form{C::Remove, same, false, del, false, false, true};
        const bool u = true; // unnamed files
        QTest::newRow("replacing copy, older versions kept")
            << Form{C::Copy, newer, false, del, false, false, false, u, true};
        QTest::newRow("replacing copy, reversed, older versions kept")
            << Form{C::Copy, newer, true, del, false, false, false, u, true};
        QTest::newRow("replacing move, same file system, older versions kept")
            << Form{C::Move, newer, false, del, false, false, false, u, true};
        QTest::newRow("replacing move, other file system, older versions kept")
            << Form{C::Move, newer, false, del, true, false, false, u, true};
        QTest::newRow("replacing copy in subfolders, older versions kept")
            << Form{C::Copy, newer, false, del, false, false, true, u, true};
        QTest::newRow("replacing copy, verified") << Form{.command = C::Copy, .list = newer, .verify = true};
        QTest::newRow("replacing move, other file system, temporary names, verified")
            << Form{.command = C::Move, .list = newer, .otherFileSystem = true, .unnamedFiles = false, .verify = true};
    }
    void stopAtEveryCall()
    {
        QFETCH(Form, form);
        if (form.otherFileSystem && !haveShm())
            QSKIP("no second file system");

        // The finished command: its file calls and the folders it leaves.
        std::string d1, d2;
        QVERIFY(freshFolders(form, d1, d2));
        populate(d1, d2, form);
        const Snapshot before = snapshot(form, d1, d2);
        const long calls = runInChild(form, d1, d2, Stop::None, -1, 0);
        QVERIFY(calls > 0);
        const Snapshot after = snapshot(form, d1, d2);
        QVERIFY2(after != before, "the command changed nothing");
        QVERIFY(check(form, before, after, d1, d2).isEmpty());
        // Each version a copy or move replaced is in the trash when it keeps them.
        if (form.command != Command::Remove) {
            std::size_t replaced = 0;
            for (const auto& [key, v] : before)
                replaced += v && after.at(key) && v != after.at(key);
            QCOMPARE(trashedBelow(d1, d2).size(), form.keep ? replaced : 0);
        }
        forgetTrashed(d1, d2);

        const std::pair<Stop, int> stops[] = {{Stop::Kill, 0}, {Stop::Error, EIO}, {Stop::Error, ENOSPC}};
        for (const auto& [stop, error] : stops) {
            for (long at = 0; at < calls; ++at) {
                QVERIFY(freshFolders(form, d1, d2));
                populate(d1, d2, form);
                QVERIFY2(snapshot(form, d1, d2) == before, "the fixture is not reproducible");
                const QByteArray where = (stop == Stop::Kill ? "killed" : error == EIO ? "EIO" : "ENOSPC") +
                                         QByteArray(" at call ") + QByteArray::number(qint64(at)) + ": ";
                QVERIFY2(runInChild(form, d1, d2, stop, at, error) >= 0, where + "the run did not end cleanly");
                const QByteArray fault = check(form, before, after, d1, d2);
                QVERIFY2(fault.isEmpty(), where + fault);
                forgetTrashed(d1, d2);
                QVERIFY_REMOVED(fixture::removeBelowOwnRoot(d1));
                QVERIFY_REMOVED(fixture::removeBelowOwnRoot(d2));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCrashPoints)
#include "tst_crashpoints.moc"

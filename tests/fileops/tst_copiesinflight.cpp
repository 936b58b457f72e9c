// Copies of many small files, several in flight at once: every promise of
// the one-file-at-a-time command still holds.  Each file's data is on the
// device before its name, and its name before its moved source goes, group
// after group; a kill at any file call leaves every file whole somewhere; a
// Cancel, a failure of one file or a folder swapped mid-group leaves the
// others right and nothing of ours behind.

#include "FileFixture.h"
#include "RunCommand.h"
#include "StandInHost.h"

#include <fileops/FileCommands.h>
#include <fileops/Workers.h>
#include <platform/TemporaryFiles.h>

#include <QTest>

#include <cerrno>
#include <csignal>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace fixture;
using engine::Category;
using platform::FileOp;

namespace {

std::string fileName(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "f%04d", i);
    return name;
}

// The bytes of file i: a few, different for each file.
QByteArray contentOf(int i)
{
    return QByteArray("content of ") + QByteArray::number(i) + QByteArray(i % 7 * 100, char('a' + i % 26));
}

// The folders of a test: "one/" on the memory file system where a move
// across file systems is wanted (and the machine has one), "two/" on disk;
// with inMemory both on the memory file system where there is one, so that
// flushes wait for no disk.
struct Folders {
    std::unique_ptr<TestRoot> disk, memory;
    std::string d1, d2;

    bool make(bool acrossFileSystems, bool inMemory = false)
    {
        disk = std::make_unique<TestRoot>();
        if (!disk->isValid())
            return false;
        d1 = slash(disk->path()) + "one/";
        d2 = slash(disk->path()) + "two/";
        if (acrossFileSystems || inMemory) {
            memory = std::make_unique<TestRoot>(QStringLiteral("/dev/shm/zelvaran-test-XXXXXX"));
            const bool other = memory->isValid() && !platform::sameFileSystem(slash(memory->path()), d2);
            if (acrossFileSystems && !other)
                return false;
            if (other)
                d1 = slash(memory->path()) + "one/";
            if (other && !acrossFileSystems)
                d2 = slash(memory->path()) + "two/";
        }
        ::mkdir(d1.c_str(), 0755);
        ::mkdir(d2.c_str(), 0755);
        return true;
    }
    void fill(int files) const
    {
        for (int i = 0; i < files; ++i)
            writeFile(d1 + fileName(i), contentOf(i), kOld + i);
    }
    // The window over the two folders after a pass, every file only in
    // folder 1 selected.
    std::unique_ptr<StandInHost> host(bool subfolders = false) const
    {
        auto h = std::make_unique<StandInHost>(d1 + "*.*", d2 + "*.*");
        h->cmp.scanOptions.subfolders = subfolders;
        h->pass();
        h->select(Category::OnlyIn1);
        return h;
    }
};

// The file i under folder is whole: the source's bytes and time.
bool whole(const std::string& folder, int i)
{
    const std::string path = folder + fileName(i);
    return exists(path) && readFile(path) == contentOf(i) && mtimeOf(path).tv_sec == kOld + i;
}

bool anyOfOurs(const std::string& folder)
{
    for (const std::string& n : namesIn(folder))
        if (platform::isTemporaryName(n))
            return true;
    return false;
}

// New files are made under our temporary names: each file's calls can be
// told apart by path (a file without a name has none).
int withTemporaryNames(const platform::FileOpEvent& e)
{
    return e.op == FileOp::CreateTemp && e.path.find("XXXXXX") == std::string::npos ? ENOTSUP : 0;
}

const std::string kChanged = "Changed since the comparison, left alone:";

struct Call {
    FileOp op;
    std::string path, target;
};

} // namespace

class TestCopiesInFlight : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Thousands of files, so that the command puts them in place in several
    // groups while later files are written: for every file, the flush of
    // the target's file system comes after its last write and before its
    // name, and for a move the name and another flush come before its
    // source goes.
    void orderOfDurability_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move across file systems") << true;
    }
    void orderOfDurability()
    {
        QFETCH(bool, move);
        constexpr int kFiles = 2100;
        Folders f;
        if (!f.make(move))
            QSKIP("no second file system");
        f.fill(kFiles);
        const auto hosted = f.host();
        StandInHost& h = *hosted;
        std::vector<Call> calls;
        {
            FaultHook hook([&](const platform::FileOpEvent& e) {
                calls.push_back({e.op, std::string(e.path), std::string(e.target)});
                return withTemporaryNames(e);
            });
            move ? fileops::moveSelection(h) : fileops::copySelection(h);
        }
        QVERIFY(h.errors.empty());
        QVERIFY(h.notices.empty());
        std::map<std::string, std::size_t> lastWrite; // temporary path -> its last write so far
        std::size_t lastTargetFlush = 0;              // index + 1 of the last flush of folder 2's file system
        std::map<std::string, std::size_t> named;     // target path -> index + 1 of the flush before it
        std::set<std::string> placed, removed;
        int groups = 0;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const Call& c = calls[i];
            switch (c.op) {
            case FileOp::Write:
            case FileOp::CopyRange:
            case FileOp::SetTime:
            case FileOp::Chmod: lastWrite[c.path] = i + 1; break;
            case FileOp::SyncFileSystem:
                if (startsWith(c.path, f.d2))
                    lastTargetFlush = i + 1;
                break;
            case FileOp::RenameNoReplace: {
                QVERIFY2(lastWrite.count(c.path), c.path.c_str());
                QVERIFY2(lastTargetFlush > lastWrite[c.path], c.target.c_str());
                if (named.empty() || lastTargetFlush != std::prev(named.end())->second)
                    ++groups;
                named[c.target] = lastTargetFlush;
                lastWrite.erase(c.path);
                placed.insert(c.target);
                break;
            }
            case FileOp::Remove: {
                const std::string target = f.d2 + platform::namePart(c.path);
                QVERIFY2(placed.count(target), c.path.c_str());
                QVERIFY2(lastTargetFlush > named[target], c.path.c_str());
                removed.insert(c.path);
                break;
            }
            default: break;
            }
        }
        QCOMPARE(int(placed.size()), kFiles);
        QCOMPARE(int(removed.size()), move ? kFiles : 0);
        // With threads the files go in groups (a few flushes, names given
        // while later files are still written).
        QVERIFY(groups >= (fileops::Workers::forThisProcess() > 0 ? 2 : 1));
        for (int i = 0; i < kFiles; ++i)
            QVERIFY2(whole(f.d2, i), fileName(i).c_str());
        QCOMPARE(int(namesIn(f.d2).size()), kFiles);
        QCOMPARE(int(namesIn(f.d1).size()), move ? 0 : kFiles);
    }

    // A kill at each file call of a copy or move of a few files, all in
    // flight together: every file is whole in its source or its target
    // (never only cut), a target name holds nothing but a whole copy, and
    // the next command finishes the work and tidies what was left.
    void killedWithCopiesInFlight_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("temporaryNames");
        QTest::newRow("copy, new files without names") << false << false;
        QTest::newRow("copy, temporary names") << false << true;
        QTest::newRow("move across file systems") << true << false;
        QTest::newRow("move across file systems, temporary names") << true << true;
    }
    void killedWithCopiesInFlight()
    {
        QFETCH(bool, move);
        QFETCH(bool, temporaryNames);
        constexpr int kFiles = 6;
        long calls = -1;
        for (long at = 0; calls < 0 || at < calls; ++at) {
            Folders f;
            if (!f.make(move, true))
                QSKIP("no second file system");
            f.fill(kFiles);
            const long counted = runInChild(f, move, temporaryNames, calls < 0 ? -1 : at);
            QVERIFY2(counted >= 0, "the command ended otherwise than by the kill");
            if (calls < 0) {
                calls = counted;
                QVERIFY(calls > kFiles);
                at = -1;
                continue;
            }
            for (int i = 0; i < kFiles; ++i) {
                const bool source = whole(f.d1, i), target = whole(f.d2, i);
                QVERIFY2(source || target, qPrintable(QString("call %1: %2 lost").arg(at).arg(fileName(i).c_str())));
                if (!move)
                    QVERIFY(source);
                if (exists(f.d2 + fileName(i)))
                    QVERIFY2(target, qPrintable(QString("call %1: %2 cut").arg(at).arg(fileName(i).c_str())));
            }
            // The next command: everything done, nothing of ours left.
            const auto hosted = f.host();
            StandInHost& h = *hosted;
            if (h.lineCount(Category::OnlyIn1) > 0)
                move ? fileops::moveSelection(h) : fileops::copySelection(h);
            QVERIFY2(h.errors.empty(), h.errors.empty() ? "" : h.errors.front().c_str());
            for (int i = 0; i < kFiles; ++i)
                QVERIFY(whole(f.d2, i));
            QVERIFY(!anyOfOurs(f.d1) && !anyOfOurs(f.d2));
        }
    }

    // Cancel while a group is written: the files taken up are finished and
    // whole, none after them is started, nothing of ours is left, the count
    // of the progress bar is that of the files done, and the next command
    // copies the rest.
    void cancelMidGroup()
    {
        constexpr int kFiles = 300, kCancelAt = 100;
        Folders f;
        QVERIFY(f.make(false));
        f.fill(kFiles);
        const auto hosted = f.host();
        StandInHost& h = *hosted;
        h.status.onFileName = [](const std::string& name) {
            if (name == fileName(kCancelAt))
                fileops::CancelRequested = true;
        };
        fileops::copySelection(h);
        const std::vector<std::string> reached = h.status.reached();
        QCOMPARE(int(reached.size()), kCancelAt + 1);
        QCOMPARE(namesIn(f.d2), reached);
        for (int i = 0; i <= kCancelAt; ++i)
            QVERIFY(whole(f.d2, i));
        QCOMPARE(int(h.status.positions.size()), kCancelAt + 1);
        QCOMPARE(h.lineCount(Category::OnlyIn1), kFiles - kCancelAt - 1);
        QVERIFY(!fileops::CancelRequested);
        QVERIFY(!anyOfOurs(f.d2));

        h.status.onFileName = nullptr;
        h.select(Category::OnlyIn1);
        fileops::copySelection(h);
        QCOMPARE(int(namesIn(f.d2).size()), kFiles);
    }

    // One file of a group fails while the files around it are in flight:
    // that one is told of (or left alone), every other is whole in place,
    // and nothing of ours is left.  A failure that ends the command keeps
    // the files before it and drops those after it.
    void oneFileFails_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("its name is refused") << 0;
        QTest::newRow("its source changes before it is read") << 1;
        QTest::newRow("its source cannot be read (the command halts)") << 2;
    }
    void oneFileFails()
    {
        QFETCH(int, kind);
        constexpr int kFiles = 200, kFailing = 50;
        Folders f;
        QVERIFY(f.make(false));
        f.fill(kFiles);
        const auto hosted = f.host();
        StandInHost& h = *hosted;
        RecordingHalt halt;
        const std::string failing = fileName(kFailing);
        bool changed = false;
        {
            FaultHook hook([&](const platform::FileOpEvent& e) {
                if (kind == 0 && e.op == FileOp::Link && e.target == f.d2 + failing)
                    return EACCES;
                if (kind == 1 && e.op == FileOp::OpenRead && e.path == f.d1 + failing && !changed) {
                    changed = true;
                    writeFile(f.d1 + failing, "edited meanwhile", kNew);
                }
                if (kind == 2 && e.op == FileOp::OpenRead && e.path == f.d1 + failing)
                    return EIO;
                return 0;
            });
            fileops::copySelection(h);
        }
        QVERIFY(!anyOfOurs(f.d2));
        QVERIFY(!exists(f.d2 + failing));
        switch (kind) {
        case 0: QCOMPARE(h.errors, std::vector<std::string>{"Unable to copy file: " + failing}); break;
        case 1: QCOMPARE(h.notices, std::vector<std::string>{box(kChanged, {failing})}); break;
        case 2: QCOMPARE(halt.statuses.size(), std::size_t(1)); break;
        }
        const int last = kind == 2 ? kFailing : kFiles;
        for (int i = 0; i < kFiles; ++i) {
            if (i == kFailing)
                continue;
            QCOMPARE(exists(f.d2 + fileName(i)), i < last);
            if (i < last)
                QVERIFY2(whole(f.d2, i), fileName(i).c_str());
        }
        if (kind == 2)
            QCOMPARE(int(h.status.reached().size()), kFailing + 1);
    }

    // The target's subfolder swapped for a link to a folder elsewhere while
    // its files are in flight: no file reaches the folder the link leads
    // to; each file is whole in the real subfolder or left alone and named.
    void folderSwappedMidGroup()
    {
        // Few enough that the box names every file left alone.
        constexpr int kFiles = 15, kSwapAt = 6;
        Folders f;
        QVERIFY(f.make(false));
        const std::string decoy = slash(f.disk->path()) + "decoy/";
        ::mkdir(decoy.c_str(), 0755);
        ::mkdir((f.d1 + "sub").c_str(), 0755);
        ::mkdir((f.d2 + "sub").c_str(), 0755);
        for (int i = 0; i < kFiles; ++i)
            writeFile(f.d1 + "sub/" + fileName(i), contentOf(i), kOld + i);
        const auto hosted = f.host(true);
        StandInHost& h = *hosted;
        bool swapped = false;
        {
            FaultHook hook([&](const platform::FileOpEvent& e) {
                if (!swapped && e.op == FileOp::OpenRead && e.path == f.d1 + "sub/" + fileName(kSwapAt)) {
                    swapped = ::rename((f.d2 + "sub").c_str(), (f.d2 + "sub.old").c_str()) == 0
                              && ::symlink(decoy.c_str(), (f.d2 + "sub").c_str()) == 0;
                }
                return 0;
            });
            fileops::copySelection(h);
        }
        QVERIFY(swapped);
        QVERIFY(h.errors.empty());
        QVERIFY(namesIn(decoy).empty());
        std::set<std::string> named;
        for (const std::string& notice : h.notices)
            for (int i = 0; i < kFiles; ++i)
                if (notice.find("sub/" + fileName(i)) != std::string::npos)
                    named.insert(fileName(i));
        int inPlace = 0;
        for (int i = 0; i < kFiles; ++i) {
            const std::string real = f.d2 + "sub.old/";
            if (exists(real + fileName(i))) {
                QVERIFY2(whole(real, i), fileName(i).c_str());
                QVERIFY(!named.count(fileName(i)));
                ++inPlace;
            } else {
                QVERIFY2(named.count(fileName(i)), fileName(i).c_str());
            }
        }
        QVERIFY(inPlace < kFiles);
        QVERIFY(!anyOfOurs(f.d2 + "sub.old/"));
    }

private:
    // Runs the command in a child process, killed at file call at (-1:
    // not at all); the number of calls it made, 0 after the kill, -1 for
    // any other end.
    static long runInChild(const Folders& f, bool move, bool temporaryNames, long at)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        const pid_t child = ::fork();
        if (child < 0)
            return -1;
        if (child == 0) {
            ::close(fds[0]);
            const auto hosted = f.host();
            StandInHost& h = *hosted;
            long calls = 0;
            platform::setFileOpHook([&](const platform::FileOpEvent& e) {
                if (calls++ == at)
                    ::kill(::getpid(), SIGKILL);
                return temporaryNames ? withTemporaryNames(e) : 0;
            });
            move ? fileops::moveSelection(h) : fileops::copySelection(h);
            platform::setFileOpHook({});
            [[maybe_unused]] const ssize_t w = ::write(fds[1], &calls, sizeof calls);
            ::_exit(h.errors.empty() ? 0 : 1);
        }
        ::close(fds[1]);
        long calls = -1;
        if (::read(fds[0], &calls, sizeof calls) != ssize_t(sizeof calls))
            calls = -1;
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (at >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            return 0;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? calls : -1;
    }
};

QTEST_GUILESS_MAIN(TestCopiesInFlight)
#include "tst_copiesinflight.moc"

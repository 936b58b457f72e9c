// How the copy and move commands write: under a temporary name, flushed to the
// device in groups before the new names appear and before any source goes,
// in place where the folder takes no new file, and tidying the leftovers of
// an earlier copy that was killed.

#include "CommandFolders.h"

#include <fileops/FileCommands.h>
#include <platform/TemporaryFiles.h>

#include <QTest>

#include <algorithm>
#include <cerrno>
#include <filesystem>

using namespace fixture;
using engine::Category;
using platform::FileOp;

namespace {

struct Call {
    FileOp op;
    std::string path;
};

// The file calls of a command, in order.
struct CallLog {
    std::vector<Call> calls;
    platform::FileOpHook hook()
    {
        return [this](const platform::FileOpEvent& e) {
            calls.push_back({e.op, std::string(e.path)});
            return 0;
        };
    }
    std::vector<std::size_t> positions(FileOp op) const
    {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].op == op)
                out.push_back(i);
        return out;
    }
    std::size_t count(FileOp op) const { return positions(op).size(); }
    // A flush of a file system between the two positions.
    bool flushBetween(std::size_t after, std::size_t before) const
    {
        for (std::size_t i = after + 1; i < before && i < calls.size(); ++i)
            if (calls[i].op == FileOp::SyncFileSystem)
                return true;
        return false;
    }
};

} // namespace

class TestSafeWrites : public QObject, protected CommandFolders {
    Q_OBJECT

    std::unique_ptr<fixture::TestRoot> m_shm;

    // Folder 2 on a second file system, when there is one.
    bool otherFileSystem()
    {
        m_shm = std::make_unique<fixture::TestRoot>(QStringLiteral("/dev/shm/zelvaran-test-XXXXXX"));
        if (!m_shm->isValid() || platform::sameFileSystem(slash(m_shm->path()), d1))
            return false;
        d2 = slash(m_shm->path());
        return true;
    }

private Q_SLOTS:
    void init() { makeFolders(); }
    void cleanup()
    {
        removeFolders();
        m_shm.reset();
    }

    // Every copy is whole, dated and on the device before it takes its name;
    // the last call of a command flushes what it wrote.  Files go in groups:
    // a few flushes serve many small files.
    void flushedBeforeNamed_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("plain copy") << false << true;
        QTest::newRow("plain copy, no files without a name") << false << false;
        QTest::newRow("replacing copy") << true << true;
    }
    void flushedBeforeNamed()
    {
        QFETCH(bool, replacing);
        QFETCH(bool, unnamed);
        constexpr int kFiles = 40;
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = std::string("f").append(std::to_string(i));
            writeFile(d1 + name, QByteArray::number(i), kNew, 0640);
            if (replacing)
                writeFile(d2 + name, "older", kOld, 0644);
        }
        StandInHost& h = makeHost();
        h.select(replacing ? Category::NewerIn1 : Category::OnlyIn1);
        CallLog log;
        {
            // A file system without files that have no name: each copy is
            // made under one of our temporary names instead.
            FaultHook hook([&log, unnamed, inner = log.hook()](const platform::FileOpEvent& e) {
                inner(e);
                const bool withoutName = e.op == FileOp::CreateTemp && e.path.find("XXXXXX") == std::string::npos;
                return withoutName && !unnamed ? ENOTSUP : 0;
            });
            fileops::copySelection(h);
        }
        QVERIFY(h.errors.empty());
        QCOMPARE(h.names(Category::Identical).size(), std::size_t(kFiles));
        QCOMPARE(namesIn(d2).size(), std::size_t(kFiles));

        // A new file gets its name once (it was made without one), a new
        // version is renamed over the older one.
        const FileOp naming = replacing ? FileOp::Rename : unnamed ? FileOp::Link : FileOp::RenameNoReplace;
        const auto names = log.positions(naming);
        QCOMPARE(names.size(), std::size_t(kFiles));
        std::size_t lastWrite = 0;
        for (FileOp op : {FileOp::Write, FileOp::CopyRange, FileOp::SetTime, FileOp::Chmod})
            for (std::size_t p : log.positions(op))
                lastWrite = std::max(lastWrite, p);
        QVERIFY(lastWrite < names.front());
        QVERIFY(log.flushBetween(lastWrite, names.front()));
        QCOMPARE(log.calls.back().op, FileOp::SyncFileSystem);
        QVERIFY(log.count(FileOp::SyncFileSystem) <= 3);
        QCOMPARE(log.count(FileOp::Sync), std::size_t(0));
    }

    // A move to another file system: the copies and their names are on the
    // device before the first source goes, and the removals before the
    // command ends.
    void moveRemovesSourcesLast()
    {
        if (!otherFileSystem())
            QSKIP("no second file system");
        for (const char* n : {"a", "b", "c"})
            writeFile(d1 + n, n, kOld);
        writeFile(d1 + "p", "newer", kNew);
        writeFile(d2 + "p", "older", kOld);
        StandInHost& h = makeHost();
        for (Category c : {Category::OnlyIn1, Category::NewerIn1}) {
            h.select(c);
            CallLog log;
            {
                FaultHook hook(log.hook());
                fileops::moveSelection(h);
            }
            QVERIFY(h.errors.empty());
            const FileOp naming = c == Category::OnlyIn1 ? FileOp::Link : FileOp::Rename;
            const auto names = log.positions(naming);
            const auto removals = log.positions(FileOp::Remove);
            QVERIFY(!names.empty());
            QCOMPARE(removals.size(), names.size());
            QVERIFY(names.back() < removals.front());
            QVERIFY(log.flushBetween(names.back(), removals.front()));
            for (std::size_t r : removals)
                QVERIFY(startsWith(log.calls[r].path, d1));
            QCOMPARE(log.calls.back().op, FileOp::SyncFileSystem);
        }
        QVERIFY(namesIn(d1).empty());
        QCOMPARE(readFile(d2 + "p"), QByteArray("newer"));
        QCOMPARE(namesIn(d2), (std::vector<std::string>{"a", "b", "c", "p"}));
    }

    // A removal's changes are on the device when it ends.
    void removalFlushed()
    {
        writeFile(d1 + "a", "a", kOld);
        StandInHost& h = makeHost();
        h.select(Category::OnlyIn1);
        CallLog log;
        {
            FaultHook hook(log.hook());
            fileops::removeSelection(h);
        }
        QVERIFY(!exists(d1 + "a"));
        const auto removals = log.positions(FileOp::Remove);
        QCOMPARE(removals.size(), std::size_t(1));
        QVERIFY(log.flushBetween(removals.back(), log.calls.size()));
    }

    // A folder that takes no new file (the user may not write it) but holds
    // a writable older version: that file is overwritten in place, as cp
    // does, and ends with the source's bytes, date and bits.  Where the older
    // version cannot be written either, the Part's report ends the program.
    void replaceInUnwritableFolder_data()
    {
        QTest::addColumn<unsigned>("olderMode");
        QTest::addColumn<bool>("writable");
        QTest::newRow("writable older version") << 0644u << true;
        QTest::newRow("read-only older version") << 0444u << true;
        QTest::newRow("older version not writable at all") << 0644u << false;
    }
    void replaceInUnwritableFolder()
    {
        QFETCH(unsigned, olderMode);
        QFETCH(bool, writable);
        writeFile(d1 + "f", "new", kNew, 0640, 123);
        writeFile(d2 + "f", "an older and longer version", kOld, olderMode);
        // Not ino_t: MinGW's is 16 bits, too few for a file id.
        const auto inode = statOf(d2 + "f").st_ino;
        StandInHost& h = makeHost();
        h.select(Category::NewerIn1);
        // Tests run as root, which ignores permission bits: the refusals are
        // injected where such a folder and file would give them.
        const std::string target = d2 + "f";
        const std::string folder = d2;
        FaultHook hook([&](const platform::FileOpEvent& e) {
            if ((e.op == FileOp::CreateTemp || e.op == FileOp::Create) && startsWith(e.path, folder))
                return EACCES;
            if (e.op == FileOp::OpenWrite && e.path == target && (!writable || (modeOf(target) & 0200) == 0))
                return EACCES;
            return 0;
        });
        RecordingHalt halt;
        fileops::copySelection(h);
        if (!writable) {
            QCOMPARE(halt.statuses, std::vector<int>{5});
            QVERIFY(halt.messages.at(0).find("Error writing " + target) != std::string::npos);
            QCOMPARE(readFile(target), QByteArray("an older and longer version"));
            QCOMPARE(modeOf(target), olderMode);
            return;
        }
        QVERIFY(halt.statuses.empty());
        QVERIFY(h.errors.empty());
        QCOMPARE(statOf(target).st_ino, inode);
        QCOMPARE(readFile(target), QByteArray("new"));
#ifdef Q_OS_WIN
        // Windows keeps no group or other bits: only the read-only attribute.
        QCOMPARE(modeOf(target), 0644u);
#else
        QCOMPARE(modeOf(target), 0640u);
#endif
        QCOMPARE(mtimeOf(target).tv_sec, kNew);
#ifdef Q_OS_WIN
        QCOMPARE(mtimeOf(target).tv_nsec, 100L); // times in steps of 100 ns
#else
        QCOMPARE(mtimeOf(target).tv_nsec, 123L);
#endif
        QCOMPARE(namesIn(d2), std::vector<std::string>{"f"});
        QCOMPARE(h.names(Category::Identical), std::vector<std::string>{"f"});
    }

    // Leftovers of a killed copy are never listed, and the next command that
    // writes into their folder removes them; a user's look-alike name stays.
    void leftoversTidied()
    {
        writeFile(d1 + "a", "a", kOld);
        writeFile(d2 + ".zelvaran-Ab12Cd.part", "cut-off cop", kNew);
        writeFile(d2 + ".zelvaran-notes.txt", "user's", kOld);
        StandInHost& h = makeHost();
        QCOMPARE(h.names(Category::OnlyIn2), std::vector<std::string>{".zelvaran-notes.txt"});
        h.select(Category::OnlyIn1);
        fileops::copySelection(h);
        QCOMPARE(namesIn(d2), (std::vector<std::string>{".zelvaran-notes.txt", "a"}));
    }

    // A file that takes the target's name while a plain copy is written is
    // never replaced: the copy is dropped and the file named.
    void nameTakenMeanwhile()
    {
        writeFile(d1 + "a", "copy", kOld);
        StandInHost& h = makeHost();
        h.select(Category::OnlyIn1);
        const std::string target = d2 + "a";
        bool made = false;
        FaultHook hook([&](const platform::FileOpEvent& e) {
            if (e.op == FileOp::Link && !made) {
                made = true;
                writeFile(target, "someone else's", kNew);
            }
            return 0;
        });
        fileops::copySelection(h);
        QCOMPARE(h.errors, std::vector<std::string>{"Unable to copy file: a"});
        QCOMPARE(readFile(target), QByteArray("someone else's"));
        QCOMPARE(namesIn(d2), std::vector<std::string>{"a"});
    }
};

QTEST_GUILESS_MAIN(TestSafeWrites)
#include "tst_safewrites.moc"

// Copies read back and compared with their sources: a copy whose bytes are
// changed between the write and the read-back is given up with one box at
// the end, its older version and its source stay, and the walk goes on; a
// clean read-back leaves everything as a command without it does.

#include "CommandFolders.h"

#include <fileops/FileCommands.h>

#include <QTest>

#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <map>
#include <unistd.h>

using namespace fixture;
using engine::Category;
using platform::FileOp;

namespace {

enum class Command { Copy, Move };

struct Form {
    Command command;
    Category list;
    bool otherFileSystem = false; // folder 2 on a memory file system
    bool temporaryNames = false;  // new files under temporary names, not unnamed
    bool inPlace = false;         // no new file in folder 2: the older version is overwritten
    bool subfolder = false;       // the files lie in "sub/", which folder 2 lacks for plain copies
};

const QByteArray kBadNew = "bad, new version", kBadOld = "bad, older version";
const QByteArray kGoodNew = "good, new version", kGoodOld = "good, older version";

// What a folder holds: bytes, modification time to the nanosecond and
// permission bits of every file, folders below it too.
using Contents = std::map<std::string, std::tuple<QByteArray, std::int64_t, unsigned>>;
Contents contentsOf(const std::string& dir)
{
    Contents out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file())
            continue;
        const std::string path = e.path().string();
        const timespec t = mtimeOf(path);
        out[path.substr(dir.size())] = {readFile(path), std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec,
                                        modeOf(path)};
    }
    return out;
}

// Changes the last byte of a file whose bytes are these, through the name
// the read-back opens it by: on the device, after the copy was written.
void corruptIf(const platform::FileOpEvent& e, const QByteArray& bytes)
{
    const std::string name(e.target);
    const int fd = ::open(name.c_str(), O_RDWR);
    if (fd < 0)
        return;
    QByteArray now(bytes.size() + 1, '\0');
    if (::pread(fd, now.data(), size_t(now.size()), 0) == bytes.size() && now.left(bytes.size()) == bytes) {
        const char x = char(bytes.back() ^ 0x01);
        [[maybe_unused]] const ssize_t w = ::pwrite(fd, &x, 1, bytes.size() - 1);
    }
    ::close(fd);
}

} // namespace

Q_DECLARE_METATYPE(Form)

class TestVerifyCopies : public QObject, protected CommandFolders {
    Q_OBJECT

    std::unique_ptr<fixture::TestRoot> m_shm;
    int m_readBacks = 0;

    // The two files of a form, "bad" and "good", in folder 1 and, for a
    // replacing form, older versions in folder 2.
    void populate(const Form& form, const std::string& one, const std::string& two)
    {
        const std::string sub = form.subfolder ? "sub/" : "";
        const bool replacing = form.list == Category::NewerIn1;
        ::mkdir((one + sub).c_str(), 0755);
        if (replacing)
            ::mkdir((two + sub).c_str(), 0755);
        writeFile(one + sub + "bad", kBadNew, kNew, 0640, 123);
        writeFile(one + sub + "good", kGoodNew, kNew, 0640, 456);
        if (replacing) {
            writeFile(two + sub + "bad", kBadOld, kOld, 0644);
            writeFile(two + sub + "good", kGoodOld, kOld, 0644);
        }
    }

    // Folder 2 on a memory file system for a form that wants another file
    // system; false where there is none.
    bool placeFolderTwo(const Form& form)
    {
        if (!form.otherFileSystem)
            return true;
        m_shm = std::make_unique<fixture::TestRoot>(QStringLiteral("/dev/shm/zelvaran-verify-XXXXXX"));
        if (!m_shm->isValid() || platform::sameFileSystem(slash(m_shm->path()), d1))
            return false;
        d2 = slash(m_shm->path());
        return true;
    }

    // Runs the form's command on both files.  corrupt: the bad file's copy
    // is changed between its write and its read-back.
    StandInHost& run(const Form& form, bool verify, bool corrupt)
    {
        StandInHost& h = makeHost();
        h.cmp.scanOptions.subfolders = form.subfolder;
        h.verify = verify;
        h.pass();
        h.select(form.list);
        m_readBacks = 0;
        FaultHook hook([&](const platform::FileOpEvent& e) {
            const bool generated = e.path.find("XXXXXX") != std::string::npos;
            if (e.op == FileOp::CreateTemp && form.temporaryNames && !generated)
                return ENOTSUP;
            if (e.op == FileOp::CreateTemp && form.inPlace && generated)
                return EACCES;
            if (e.op == FileOp::ReadBack) {
                ++m_readBacks;
                if (corrupt)
                    corruptIf(e, kBadNew);
            }
            return 0;
        });
        if (form.command == Command::Copy)
            fileops::copySelection(h);
        else
            fileops::moveSelection(h);
        return h;
    }

    void forms()
    {
        QTest::addColumn<Form>("form");
        const Category only = Category::OnlyIn1, newer = Category::NewerIn1;
        using C = Command;
        QTest::newRow("plain copy") << Form{C::Copy, only};
        QTest::newRow("plain copy, temporary names") << Form{C::Copy, only, false, true};
        QTest::newRow("plain copy into a folder it makes") << Form{C::Copy, only, false, false, false, true};
        QTest::newRow("replacing copy") << Form{C::Copy, newer};
        QTest::newRow("replacing copy in a subfolder") << Form{C::Copy, newer, false, false, false, true};
        QTest::newRow("replacing copy made in place") << Form{C::Copy, newer, false, false, true};
        QTest::newRow("plain move, other file system") << Form{C::Move, only, true};
        QTest::newRow("plain move, other file system, temporary names") << Form{C::Move, only, true, true};
        QTest::newRow("replacing move, other file system") << Form{C::Move, newer, true};
    }

private Q_SLOTS:
    void init() { makeFolders(); }
    void cleanup()
    {
        removeFolders();
        m_shm.reset();
    }

    void mismatchKeepsTheOlderVersionAndTheSource_data() { forms(); }
    void mismatchKeepsTheOlderVersionAndTheSource()
    {
        QFETCH(Form, form);
        if (!placeFolderTwo(form))
            QSKIP("no second file system");
        populate(form, d1, d2);
        const std::string sub = form.subfolder ? "sub/" : "";
        const bool replacing = form.list == Category::NewerIn1;
        StandInHost& h = run(form, true, true);

        QCOMPARE(h.errors, std::vector<std::string>{});
        QCOMPARE(h.notices, std::vector<std::string>{"Copy verification failed: " + sub + "bad"});
        QCOMPARE(m_readBacks, 2);
        // The source stays, even for a move; the walk went on with the good file.
        QCOMPARE(readFile(d1 + sub + "bad"), kBadNew);
        QCOMPARE(readFile(d2 + sub + "good"), kGoodNew);
        QCOMPARE(mtimeOf(d2 + sub + "good").tv_nsec, 456L);
        QCOMPARE(exists(d1 + sub + "good"), form.command == Command::Copy);
        // The older version is what folder 2 holds; an older version already
        // overwritten in place leaves no file that passes for a copy.
        if (replacing && !form.inPlace) {
            QCOMPARE(readFile(d2 + sub + "bad"), kBadOld);
            QCOMPARE(mtimeOf(d2 + sub + "bad").tv_sec, kOld);
        } else {
            QVERIFY(!exists(d2 + sub + "bad"));
        }
        // No file of ours is left, and the pass still lists the file to do.
        const std::vector<std::string> kept =
            replacing && !form.inPlace ? std::vector<std::string>{"bad", "good"} : std::vector<std::string>{"good"};
        QCOMPARE(namesIn(d2 + sub), kept);
        QCOMPARE(h.names(form.inPlace ? Category::OnlyIn1 : form.list), std::vector<std::string>{sub + "bad"});
    }

    // With the older versions kept in the trash too: the older version of a
    // wrong copy is back under its name and nothing of it is in the trash;
    // the good copy's older version is there.
    void mismatchWithOlderVersionsKept()
    {
        QVERIFY(qEnvironmentVariable("XDG_DATA_HOME").contains(QStringLiteral("test-env")));
        const std::string trash = qEnvironmentVariable("XDG_DATA_HOME").toStdString() + "/Trash";
        QVERIFY_REMOVED(fixture::removeBelowOwnRoot(trash));
        const Form form{Command::Copy, Category::NewerIn1};
        populate(form, d1, d2);
        StandInHost& h = makeHost();
        h.verify = true;
        h.keep = true;
        h.select(form.list);
        {
            FaultHook hook([](const platform::FileOpEvent& e) {
                if (e.op == FileOp::ReadBack)
                    corruptIf(e, kBadNew);
                return 0;
            });
            fileops::copySelection(h);
        }
        QCOMPARE(h.notices, std::vector<std::string>{"Copy verification failed: bad"});
        QCOMPARE(readFile(d2 + "bad"), kBadOld);
        QCOMPARE(readFile(d2 + "good"), kGoodNew);
        std::vector<std::string> trashed;
        for (const TrashEntry& e : trashEntries(trash)) {
            trashed.push_back(e.path);
            QCOMPARE(readFile(trash + "/files/" + e.name), kGoodOld);
        }
        QCOMPARE(trashed, std::vector<std::string>{d2 + "good"});
        QVERIFY_REMOVED(fixture::removeBelowOwnRoot(trash));
    }

    // A copy that cannot be read back is not taken for a good one.
    void unreadableReadBack_data()
    {
        QTest::addColumn<int>("op"); // the call that fails, for the first copy only
        QTest::newRow("read-back not opened") << int(FileOp::ReadBack);
        QTest::newRow("read-back not read") << int(FileOp::Read);
    }
    void unreadableReadBack()
    {
        QFETCH(int, op);
        const Form form{Command::Copy, Category::NewerIn1};
        populate(form, d1, d2);
        StandInHost& h = makeHost();
        h.verify = true;
        h.select(form.list);
        int readBacks = 0;
        FaultHook hook([&](const platform::FileOpEvent& e) {
            if (e.op == FileOp::ReadBack)
                ++readBacks;
            // The first read after the first read-back opened is its own.
            return readBacks == 1 && int(e.op) == op ? EIO : 0;
        });
        fileops::copySelection(h);
        QCOMPARE(h.notices, std::vector<std::string>{"Copy verification failed: bad"});
        QCOMPARE(readFile(d2 + "bad"), kBadOld);
        QCOMPARE(readFile(d2 + "good"), kGoodNew);
        QCOMPARE(namesIn(d2), (std::vector<std::string>{"bad", "good"}));
    }

    void cleanReadBackChangesNothing_data() { forms(); }
    void cleanReadBackChangesNothing()
    {
        QFETCH(Form, form);
        std::map<bool, std::pair<Contents, Contents>> results;
        for (bool verify : {false, true}) {
            if (verify) {
                removeFolders();
                makeFolders();
            }
            if (!placeFolderTwo(form))
                QSKIP("no second file system");
            populate(form, d1, d2);
            StandInHost& h = run(form, verify, false);
            QCOMPARE(h.errors, std::vector<std::string>{});
            QCOMPARE(h.notices, std::vector<std::string>{});
            QCOMPARE(m_readBacks, verify ? 2 : 0);
            results[verify] = {contentsOf(d1), contentsOf(d2)};
        }
        QCOMPARE(results[true], results[false]);
        QVERIFY(!results[true].second.empty());
    }
};

QTEST_GUILESS_MAIN(TestVerifyCopies)
#include "tst_verifycopies.moc"

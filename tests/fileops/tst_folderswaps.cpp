// A subfolder on a file's way swapped for a link to a folder elsewhere while
// a command runs: at each file call of each command form through the
// file-call hook, and by a thread exchanging the folder with a link in a loop.
// Nothing outside both folders changes; a file whose way changed is left
// alone and named, or was done inside the folders it was compared in.

#include "FileFixture.h"
#include "RunCommand.h"
#include "StandInHost.h"

#include <fileops/FileCommands.h>

#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace fixture;
using engine::Category;
using platform::FileOp;

namespace {

// Every entry below the folder by its path relative to it: folders, links
// (with what they lead to) and files (with bytes and time).  Paths below
// the folder "sub.old" (where a swap moves the real "sub") count as below
// "sub", and the link "sub" that took its place is left out.
std::map<std::string, std::string> treeOf(const std::string& top)
{
    std::map<std::string, std::string> out;
    std::error_code ec;
    const bool swapped = std::filesystem::is_directory(std::filesystem::symlink_status(top + "sub.old"));
    for (auto it = std::filesystem::recursive_directory_iterator(top, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string path = it->path().string();
        std::string rel = path.substr(top.size());
        if (swapped && rel == "sub")
            continue;
        if (startsWith(rel, "sub.old"))
            rel = "sub" + rel.substr(7);
        struct stat st {};
        ::lstat(path.c_str(), &st);
        if (S_ISDIR(st.st_mode))
            out[rel] = "folder";
        else if (S_ISLNK(st.st_mode))
            out[rel] = "link to " + std::filesystem::read_symlink(path).string();
        else
            out[rel] = "file " + readFile(path).toStdString() + " " + std::to_string(st.st_mtim.tv_sec);
    }
    return out;
}

// A new temporary folder in memory where the machine has /dev/shm, so that
// the commands' flushes wait for no disk.
std::unique_ptr<TestRoot> memoryFolder()
{
    auto dir = std::make_unique<TestRoot>("/dev/shm/zelvaran-test-XXXXXX");
    if (!dir->isValid())
        dir = std::make_unique<TestRoot>();
    return dir;
}

// The folders of one run: "one/" and "two/" (two on another file system for
// a move across file systems), and "decoy/" outside both, the folder a
// swapped name leads to, holding files of the same names.
struct Scene {
    std::unique_ptr<TestRoot> root, other;
    std::string d1, d2, decoy;
    std::string sub; // "sub/" or "sub/deep/"

    bool make(int depth, bool otherFileSystem)
    {
        root = memoryFolder();
        if (!root->isValid())
            return false;
        d1 = slash(root->path()) + "one/";
        d2 = slash(root->path()) + "two/";
        decoy = slash(root->path()) + "decoy/";
        if (otherFileSystem) {
            other = std::make_unique<TestRoot>();
            if (!other->isValid() || platform::sameFileSystem(slash(other->path()), slash(root->path())))
                return false;
            d2 = slash(other->path()) + "two/";
        }
        sub = depth == 1 ? "sub/" : "sub/deep/";
        for (const std::string& d : {d1, d2}) {
            ::mkdir(d.c_str(), 0755);
            ::mkdir((d + "sub").c_str(), 0755);
            if (depth == 2)
                ::mkdir((d + "sub/deep").c_str(), 0755);
        }
        ::mkdir(decoy.c_str(), 0755);
        if (depth == 2)
            ::mkdir((decoy + "deep").c_str(), 0755);
        // The decoy's files sit where the swapped link leads: under "sub/"
        // of the way (the link replaces "sub").
        const std::string lure = decoy + sub.substr(4);
        for (const char* n : {"f", "i", "o"})
            writeFile(lure + n, "victim's", kOld);
        writeFile(d1 + sub + "f", "newer!", kNew);
        writeFile(d2 + sub + "f", "older!", kOld);
        writeFile(d1 + sub + "i", "same", kOld);
        writeFile(d2 + sub + "i", "same", kOld);
        writeFile(d1 + sub + "o", "only", kOld);
        return true;
    }

    // The side's "sub" moves aside within its folder and a link to the
    // decoy takes its name.
    void swap(int side) const
    {
        const std::string& d = side == 1 ? d1 : d2;
        QCOMPARE(::rename((d + "sub").c_str(), (d + "sub.old").c_str()), 0);
        QCOMPARE(::symlink(decoy.c_str(), (d + "sub").c_str()), 0);
    }

    bool inFolders(std::string_view path) const { return startsWith(path, d1) || startsWith(path, d2); }

    // What the commands put in the shared trash of /dev/shm goes with the run.
    ~Scene()
    {
        if (root && startsWith(root->path().toStdString(), "/dev/shm/"))
            removeTrashEntries(memoryTrash(), slash(root->path()).substr(std::string("/dev/shm/").size()));
    }
};

struct Form {
    Command command;
    Category category;
    int mode;
    bool keep;
    bool otherFileSystem;
    const char* file; // the name of the selected file below sub
};

void declareForms()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("otherFileSystem");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("side");
    const int only = int(Category::OnlyIn1), newer = int(Category::NewerIn1), same = int(Category::Identical);
    const int del = engine::Delete, rec = engine::Recycle, wipe = engine::Wipe;
    struct Row {
        const char* name;
        Command command;
        int category, mode;
        bool keep, otherFs;
        const char* file;
    };
    // clang-format off
    const Row rows[] = {
        {"copy only in 1",                    Copy,   only,  del,  false, false, "o"},
        {"copy newer",                        Copy,   newer, del,  false, false, "f"},
        {"copy newer keeping the older",      Copy,   newer, rec,  true,  false, "f"},
        {"move only in 1",                    Move,   only,  del,  false, false, "o"},
        {"move newer",                        Move,   newer, del,  false, false, "f"},
        {"move newer keeping the older",      Move,   newer, rec,  true,  false, "f"},
        {"move only in 1 across file systems", Move,  only,  del,  false, true,  "o"},
        {"move newer across file systems",    Move,   newer, del,  false, true,  "f"},
        {"copy on identical",                 Copy,   same,  del,  false, false, "i"},
        {"move on identical",                 Move,   same,  del,  false, false, "i"},
        {"delete older",                      Remove, newer, del,  false, false, "f"},
        {"recycle older",                     Remove, newer, rec,  false, false, "f"},
        {"wipe older",                        Remove, newer, wipe, false, false, "f"},
        {"delete only in 1",                  Remove, only,  del,  false, false, "o"},
        {"delete from both",                  Remove, same,  del,  false, false, "i"},
    };
    // clang-format on
    for (const Row& r : rows)
        for (int depth : {1, 2})
            for (int side : {1, 2}) {
                if (r.category == only && side == 2 && r.command == Remove)
                    continue; // folder 2 plays no part
                const std::string name = std::string(r.name) + (depth == 1 ? ", one level" : ", two folders down")
                                         + ", folder " + std::to_string(side);
                QTest::newRow(name.c_str()) << int(r.command) << r.category << r.mode << r.keep << r.otherFs
                                            << QString::fromUtf8(r.file) << depth << side;
            }
}

} // namespace

class TestFolderSwaps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void swapAtEachCall_data() { declareForms(); }
    void swapAtEachCall()
    {
        QFETCH(int, command);
        QFETCH(int, category);
        QFETCH(int, mode);
        QFETCH(bool, keep);
        QFETCH(bool, otherFileSystem);
        QFETCH(QString, file);
        QFETCH(int, depth);
        QFETCH(int, side);

        // One run as the user means it, each of its file calls in the folders
        // shown to onCall; true when the file was named in a box.  What the
        // run reported or ended with goes to said.
        std::vector<std::string> said;
        auto run = [&](Scene& scene, const std::function<void(const platform::FileOpEvent&)>& onCall) -> bool {
            StandInHost h(scene.d1 + "*.*", scene.d2 + "*.*");
            h.cmp.scanOptions.subfolders = true;
            h.mode = mode;
            h.keep = keep;
            h.pass();
            const std::string name = scene.sub + file.toStdString();
            h.select(Category(category), {name});
            if (h.selected[engine::categoryIndex(Category(category))].size() != 1)
                said.push_back("not listed: " + name);
            RecordingHalt halt;
            {
                FaultHook hook([&](const platform::FileOpEvent& e) {
                    if (scene.inFolders(e.path) || scene.inFolders(e.target))
                        onCall(e);
                    return 0;
                });
                runCommand(Command(command), h);
            }
            said.insert(said.end(), halt.messages.begin(), halt.messages.end());
            said.insert(said.end(), h.errors.begin(), h.errors.end());
            bool listed = false;
            for (const std::string& notice : h.notices)
                listed = listed || notice.find(name) != std::string::npos;
            return listed;
        };

        Scene plain;
        if (!plain.make(depth, otherFileSystem))
            QSKIP("no second file system");
        const auto before1 = treeOf(plain.d1), before2 = treeOf(plain.d2), decoyBefore = treeOf(plain.decoy);
        int calls = 0;
        QVERIFY(!run(plain, [&](const platform::FileOpEvent&) { ++calls; }));
        QCOMPARE(said, std::vector<std::string>{});
        const auto done1 = treeOf(plain.d1), done2 = treeOf(plain.d2);
        QVERIFY(done1 != before1 || done2 != before2);
        QVERIFY(calls > 0);

        for (int at = 0; at < calls; ++at) {
            Scene scene;
            QVERIFY(scene.make(depth, otherFileSystem));
            int seen = 0;
            bool swapped = false;
            const bool listed = run(scene, [&](const platform::FileOpEvent&) {
                if (seen++ == at && !swapped) {
                    swapped = true;
                    scene.swap(side);
                }
            });
            if (!swapped)
                continue; // the run took fewer calls: the swap came too late to matter
            const std::string where = "swap at call " + std::to_string(at);
            QVERIFY2(said.empty(), (where + ": " + (said.empty() ? std::string() : said.front())).c_str());
            QVERIFY2(treeOf(scene.decoy) == decoyBefore, where.c_str());
            // Each folder is as before or as done; a file not fully done is named.
            const auto after1 = treeOf(scene.d1), after2 = treeOf(scene.d2);
            QVERIFY2(after1 == before1 || after1 == done1, where.c_str());
            QVERIFY2(after2 == before2 || after2 == done2, where.c_str());
            if (after1 != done1 || after2 != done2)
                QVERIFY2(listed, where.c_str());
        }
    }

    // A second user exchanging a subfolder with a link to their own folder
    // in a loop (renameat2 with RENAME_EXCHANGE) while a command works on
    // 1,000 files of it: nothing outside both folders is touched.
    void racingExchange_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("mode");
        QTest::newRow("delete") << int(Remove) << int(Category::OnlyIn1) << int(engine::Delete);
        QTest::newRow("replacing move") << int(Move) << int(Category::NewerIn1) << int(engine::Delete);
        QTest::newRow("plain copy") << int(Copy) << int(Category::OnlyIn1) << int(engine::Delete);
    }
    void racingExchange()
    {
        QFETCH(int, command);
        QFETCH(int, category);
        QFETCH(int, mode);
        constexpr int kFiles = 1000;
        const bool newer = category == int(Category::NewerIn1);
        {
            const std::unique_ptr<TestRoot> root = memoryFolder();
            QVERIFY(root->isValid());
            const std::string base = slash(root->path()), d1 = base + "one/", d2 = base + "two/";
            const std::string victim = base + "victim/";
            for (const std::string& d : {d1, d2, victim, d1 + "sub/", d2 + "sub/"})
                QCOMPARE(::mkdir(d.c_str(), 0755), 0);
            for (int k = 0; k < kFiles; ++k) {
                std::string n = "f";
                n += std::to_string(k);
                writeFile(d1 + "sub/" + n, "newer", kNew);
                if (newer)
                    writeFile(d2 + "sub/" + n, "older", kOld);
                writeFile(victim + n, "victim's", kOld);
            }
            // The side the command changes: folder 1 for removals, else folder 2.
            const std::string& racedTop = command == int(Remove) ? d1 : d2;
            QCOMPARE(::symlink(victim.c_str(), (racedTop + "swap").c_str()), 0);
            const auto victimBefore = treeOf(victim);

            StandInHost h(d1 + "*.*", d2 + "*.*");
            h.cmp.scanOptions.subfolders = true;
            h.mode = mode;
            h.pass();
            h.select(Category(category));
            std::atomic<bool> stop{false};
            std::thread racer([&] {
                const int dir = ::open(racedTop.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                while (!stop.load())
                    ::renameat2(dir, "sub", dir, "swap", RENAME_EXCHANGE);
                ::close(dir);
            });
            RecordingHalt halt;
            runCommand(Command(command), h);
            stop = true;
            racer.join();
            QCOMPARE(halt.messages, std::vector<std::string>{});
            QCOMPARE(treeOf(victim), victimBefore);
        }
    }
};

QTEST_GUILESS_MAIN(TestFolderSwaps)
#include "tst_folderswaps.moc"

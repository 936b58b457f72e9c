// The update, mirror and two-way runs of zelvaran-compare over real
// temporary folders, run in this process so that a test can step in between
// the plan and the act, and the report options of the comparison.

#include "common/ProgramRun.h"
#include "common/TestRoot.h"

#include <cli/CompareCommand.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::time_t kOld = 1600000000; // 2020-09-13
constexpr std::time_t kNew = kOld + 86400;

// A file with these bytes and this modification time; its folders are made.
bool put(const std::string& path, const std::string& bytes, std::time_t mtime)
{
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    ::close(fd);
    const timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
    return ok && ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::string bytesOf(const std::string& path)
{
    std::string data;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            data.append(buf, n);
        std::fclose(f);
    }
    return data;
}

// Every file below a folder: its bytes and modification time.
struct FileState {
    std::string bytes;
    std::time_t mtime;
    bool operator==(const FileState&) const = default;
};
using Tree = std::map<std::string, FileState>;

Tree treeOf(const std::string& root)
{
    Tree tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file())
            continue;
        struct stat st {};
        ::stat(e.path().c_str(), &st);
        tree[fs::relative(e.path(), root).string()] = {bytesOf(e.path()), st.st_mtim.tv_sec};
    }
    return tree;
}

struct Result {
    int status = -1;
    QByteArray out, err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

QByteArray readBack(std::FILE* f)
{
    std::fflush(f);
    std::rewind(f);
    QByteArray data;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        data.append(buf, qsizetype(n));
    std::fclose(f);
    return data;
}

// One run of the program's code in this process.
Result run(const std::vector<std::string>& args, const cli::RunHooks& hooks = {})
{
    std::vector<std::string> words{"zelvaran-compare"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Result r;
    r.status = cli::runCompare(int(words.size()), argv.data(), out, err, hooks);
    r.out = readBack(out);
    r.err = readBack(err);
    return r;
}

// The entries of the JSON report that carry an action: name -> action.
std::map<std::string, std::string> actionsOf(const QJsonObject& report, const char* field = "action")
{
    std::map<std::string, std::string> actions;
    const QJsonObject lists = report[u"categories"_qs].toObject();
    for (const QString& key : lists.keys())
        for (const QJsonValue& v : lists[key].toArray()) {
            const QJsonObject e = v.toObject();
            if (e.contains(QLatin1String(field)))
                actions[e[u"name"_qs].toString().toStdString()] = e[QLatin1String(field)].toString().toStdString();
        }
    return actions;
}

using Actions = std::map<std::string, std::string>;

// The original paths of everything in the test's own trash
// ($XDG_DATA_HOME/Trash, which the tests' environment points at a folder of
// their own).
std::set<std::string> trashedPaths()
{
    std::set<std::string> paths;
    const fs::path info = fs::path(qEnvironmentVariable("XDG_DATA_HOME").toStdString()) / "Trash/info";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(info, ec)) {
        std::istringstream lines(bytesOf(e.path()));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Path=", 0) == 0)
                paths.insert(QByteArray::fromPercentEncoding(QByteArray::fromStdString(line.substr(5))).toStdString());
    }
    return paths;
}

} // namespace

Q_DECLARE_METATYPE(Actions)

class TestSync : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::TestRoot> m_tmp;
    std::string m_one, m_two;

    // The folders every run starts from: each kind of entry once.
    void fillFolders()
    {
        const std::string& a = m_one;
        const std::string& b = m_two;
        QVERIFY(put(a + "only1.txt", "1:only1", kOld));
        QVERIFY(put(a + "sub/deep/made.txt", "1:made", kOld)); // its folders must be made
        QVERIFY(put(b + "only2.txt", "2:only2", kOld));
        QVERIFY(put(a + "newer1.txt", "1:newer1", kNew));
        QVERIFY(put(b + "newer1.txt", "2:old", kOld));
        QVERIFY(put(a + "newer2.txt", "1:old", kOld));
        QVERIFY(put(b + "newer2.txt", "2:newer2", kNew));
        QVERIFY(put(a + "same.txt", "same", kOld));
        QVERIFY(put(b + "same.txt", "same", kOld));
        QVERIFY(put(a + "size.txt", "short", kOld)); // identical by time, sizes differ
        QVERIFY(put(b + "size.txt", "longer one", kOld));
        QVERIFY(put(a + "twin.txt", "twin", kOld)); // case twins in folder 1
        QVERIFY(put(a + "TWIN.txt", "1:TWIN", kOld));
        QVERIFY(put(b + "twin.txt", "twin", kOld));
    }

private Q_SLOTS:
    void init()
    {
        m_tmp = std::make_unique<fixture::TestRoot>();
        QVERIFY(m_tmp->isValid());
        m_one = m_tmp->filePath(u"one/"_qs).toStdString();
        m_two = m_tmp->filePath(u"two/"_qs).toStdString();
        QVERIFY(fs::create_directories(m_one) && fs::create_directories(m_two));
    }
    void cleanup() { m_tmp.reset(); }

    // Each run's plan, the dry run changing nothing, and the folders after
    // the run holding what the plan said.
    void runs_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<Actions>("plan");
        QTest::newRow("update 1 to 2") << u"--update=1to2"_qs
                                       << Actions{{"only1.txt", "copy"}, {"sub/deep/made.txt", "copy"},
                                                  {"TWIN.txt", "copy"}, {"newer1.txt", "replace"}};
        QTest::newRow("update 2 to 1") << u"--update=2to1"_qs
                                       << Actions{{"only2.txt", "copy"}, {"newer2.txt", "replace"}};
        QTest::newRow("mirror 1 to 2") << u"--mirror=1to2"_qs
                                       << Actions{{"only1.txt", "copy"}, {"sub/deep/made.txt", "copy"},
                                                  {"TWIN.txt", "copy"}, {"newer1.txt", "replace"},
                                                  {"newer2.txt", "replace"}, {"only2.txt", "remove"}};
        QTest::newRow("mirror 2 to 1") << u"--mirror=2to1"_qs
                                       << Actions{{"only2.txt", "copy"}, {"newer2.txt", "replace"},
                                                  {"newer1.txt", "replace"}, {"only1.txt", "remove"},
                                                  {"sub/deep/made.txt", "remove"}, {"TWIN.txt", "remove"}};
        QTest::newRow("two-way") << u"--two-way"_qs
                                 << Actions{{"only1.txt", "copy"}, {"sub/deep/made.txt", "copy"},
                                            {"TWIN.txt", "copy"}, {"only2.txt", "copy"},
                                            {"newer1.txt", "replace"}, {"newer2.txt", "replace"}};
    }
    void runs()
    {
        QFETCH(QString, option);
        QFETCH(Actions, plan);
        fillFolders();
        const Tree before[2] = {treeOf(m_one), treeOf(m_two)};
        const std::vector<std::string> args{option.toStdString(), "-r", m_one, m_two};

        auto dry = args;
        dry.insert(dry.begin(), {"--dry-run", "--json"});
        const Result planned = run(dry);
        QCOMPARE(planned.status, 0);
        QCOMPARE(actionsOf(planned.json()), plan);
        for (const auto& [name, outcome] : actionsOf(planned.json(), "outcome"))
            QCOMPARE(outcome, std::string("planned"));
        QVERIFY(treeOf(m_one) == before[0] && treeOf(m_two) == before[1]);
        // The text plan: one line a file.
        auto dryText = args;
        dryText.insert(dryText.begin(), "-n");
        const Result lines = run(dryText);
        QCOMPARE(lines.status, 0);
        QCOMPARE(lines.out.left(lines.out.indexOf("\n\n")).count('\n') + 1, qsizetype(plan.size()));
        QVERIFY(treeOf(m_one) == before[0] && treeOf(m_two) == before[1]);

        auto act = args;
        act.insert(act.begin(), "--json");
        const Result done = run(act);
        QVERIFY2(done.status == 0, done.err.constData());
        QCOMPARE(actionsOf(done.json()), plan);
        for (const auto& [name, outcome] : actionsOf(done.json(), "outcome"))
            QCOMPARE(outcome, std::string("done"));

        // Every file the plan names is where the plan put it; every other file is as it was.
        const Tree after[2] = {treeOf(m_one), treeOf(m_two)};
        Tree expected[2] = {before[0], before[1]};
        const QJsonObject lists = done.json()[u"categories"_qs].toObject();
        for (const QString& key : lists.keys())
            for (const QJsonValue& v : lists[key].toArray()) {
                const QJsonObject e = v.toObject();
                if (!e.contains(u"action"_qs))
                    continue;
                const std::string name = e[u"name"_qs].toString().toStdString();
                const int from = e[u"from"_qs].toInt() - 1;
                if (e[u"action"_qs].toString() == u"remove"_qs)
                    expected[from].erase(name);
                else
                    expected[1 - from][name] = before[from].at(name);
            }
        QVERIFY(after[0] == expected[0]);
        QVERIFY(after[1] == expected[1]);
        // Nothing is left to do for the same run.
        const Result again = run(dry);
        QCOMPARE(again.status, 0);
        QVERIFY(actionsOf(again.json()).empty());
    }

    // A mirror's removals and the versions it replaces go to the trash
    // unless the options say otherwise.
    void trash_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("removedKept");
        QTest::addColumn<bool>("replacedKept");
        QTest::newRow("by default") << QStringList{} << true << true;
        QTest::newRow("deleted for good") << QStringList{u"--remove=delete"_qs} << false << true;
        QTest::newRow("replaced not kept") << QStringList{u"--no-keep-replaced"_qs} << true << false;
        QTest::newRow("wiped") << QStringList{u"--remove=wipe"_qs} << false << false;
    }
    void trash()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, removedKept);
        QFETCH(bool, replacedKept);
        fillFolders();
        std::vector<std::string> args{"--mirror=1to2"};
        for (const QString& o : options)
            args.push_back(o.toStdString());
        args.insert(args.end(), {m_one, m_two});
        const Result r = run(args);
        QVERIFY2(r.status == 0, r.err.constData());
        QVERIFY(!fs::exists(m_two + "only2.txt"));
        QCOMPARE(bytesOf(m_two + "newer2.txt"), std::string("1:old"));
        const std::set<std::string> trashed = trashedPaths();
        // The folder's path as the trash records it: the real one.
        const std::string two = fs::canonical(m_two).string() + "/";
        QCOMPARE(trashed.count(two + "only2.txt") > 0, removedKept);
        QCOMPARE(trashed.count(two + "newer2.txt") > 0, replacedKept);
        QCOMPARE(trashed.count(two + "newer1.txt") > 0, replacedKept);
    }

    // A file changed between the plan and the act is left alone and named
    // under the window's heading; the rest is done.  A target made one file
    // with its source (a hard link) is never copied onto itself.
    void changedAfterPlan_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("change");
        enum { Edit, EditSource, HardLink, SymbolicLink };
        QTest::newRow("older copy edited") << u"--update=1to2"_qs << u"newer1.txt"_qs << int(Edit);
        QTest::newRow("newer copy edited") << u"--update=1to2"_qs << u"newer1.txt"_qs << int(EditSource);
        QTest::newRow("file to copy edited") << u"--update=1to2"_qs << u"only1.txt"_qs << int(EditSource);
        QTest::newRow("older copy made the newer one") << u"--update=1to2"_qs << u"newer1.txt"_qs << int(HardLink);
        QTest::newRow("older copy made a link to the newer") << u"--update=1to2"_qs << u"newer1.txt"_qs
                                                             << int(SymbolicLink);
        QTest::newRow("file to remove edited") << u"--mirror=1to2"_qs << u"only2.txt"_qs << int(Edit);
    }
    void changedAfterPlan()
    {
        QFETCH(QString, option);
        QFETCH(QString, name);
        QFETCH(int, change);
        fillFolders();
        const std::string file = name.toStdString();
        const bool inTwo = change != 1 /* EditSource */;
        const std::string path = (inTwo ? m_two : m_one) + file;
        cli::RunHooks hooks;
        hooks.afterPlan = [&] {
            switch (change) {
            case 2: // a hard link to folder 1's file
                QVERIFY_REMOVED(m_tmp->removeBelow(path));
                QCOMPARE(::link((m_one + file).c_str(), path.c_str()), 0);
                break;
            case 3:
                QVERIFY_REMOVED(m_tmp->removeBelow(path));
                QCOMPARE(::symlink((m_one + file).c_str(), path.c_str()), 0);
                break;
            default: QVERIFY(put(path, "edited", kNew + 60)); break;
            }
        };
        const Tree before[2] = {treeOf(m_one), treeOf(m_two)};
        const Result r = run({"-r", option.toStdString(), m_one, m_two}, hooks);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.out.contains("\nChanged since the comparison, left alone:\n" + name.toUtf8() + "\n"),
                 r.out.constData());
        // The changed file and its partner are as the change left them.
        if (change == 2 || change == 3)
            QCOMPARE(bytesOf(path), std::string("1:newer1"));
        else
            QCOMPARE(bytesOf(path), std::string("edited"));
        if (fs::exists(m_one + file) && change != 1)
            QCOMPARE(bytesOf(m_one + file), before[0].at(file).bytes);
        // Everything else was done.
        QCOMPARE(bytesOf(m_two + "sub/deep/made.txt"), std::string("1:made"));
        const Result j = run({"-r", "--json", "--dry-run", option.toStdString(), m_one, m_two});
        QCOMPARE(actionsOf(j.json()).count("sub/deep/made.txt"), std::size_t(0));
    }

    // A two-way run with what a memory of the last match says: a file
    // deleted on the other side since is removed (into the trash) instead
    // of copied back, and a conflict is left alone and named.
    void twoWayWithMemory()
    {
        fillFolders();
        cli::RunHooks hooks;
        hooks.memory = [](const engine::Comparison& cmp) {
            cli::MatchHistory h;
            for (engine::Category c : {engine::Category::OnlyIn1, engine::Category::NewerIn2}) {
                const int k = engine::categoryIndex(c);
                const std::size_t n = cmp.panes.lists[k].items.size();
                for (std::size_t i = 0; i < n; ++i) {
                    const std::string name(cmp.itemEntry(c, i).Name);
                    h[k].push_back(name == "only1.txt"    ? cli::SinceLastMatch::DeletedInOther
                                   : name == "newer2.txt" ? cli::SinceLastMatch::Conflict
                                                          : cli::SinceLastMatch::Unknown);
                }
            }
            return h;
        };
        const Result planned = run({"--json", "-n", "--two-way", m_one, m_two}, hooks);
        QCOMPARE(planned.status, 1); // the conflict stays
        const Actions actions = actionsOf(planned.json());
        QCOMPARE(actions.at("only1.txt"), std::string("remove"));
        QCOMPARE(actions.at("newer2.txt"), std::string("left_alone"));
        QCOMPARE(actions.at("only2.txt"), std::string("copy"));

        const Result r = run({"--two-way", m_one, m_two}, hooks);
        QCOMPARE(r.status, 1);
        QVERIFY(r.out.contains("remove from 1 (trash): only1.txt\n"));
        QVERIFY2(r.out.contains("\nChanged in both folders since they last matched, left alone:\nnewer2.txt\n"),
                 r.out.constData());
        QVERIFY(!fs::exists(m_one + "only1.txt") && !fs::exists(m_two + "only1.txt"));
        QCOMPARE(bytesOf(m_one + "newer2.txt"), std::string("1:old"));
        QCOMPARE(bytesOf(m_two + "newer2.txt"), std::string("2:newer2"));
        QCOMPARE(bytesOf(m_one + "only2.txt"), std::string("2:only2"));
        QCOMPARE(bytesOf(m_two + "newer1.txt"), std::string("1:newer1"));
    }

    // Two-way runs over the real memory of matched files, as a laptop and a
    // stick are kept in step: what a run made match is remembered, so a
    // later deletion on one side is carried over instead of undone, an edit
    // on both sides is left alone, and --no-memory knows nothing of either.
    void twoWayRemembers()
    {
        QVERIFY(put(m_one + "kept.txt", "1:kept", kOld));
        // Same size and time, other bytes: never remembered as matched.
        QVERIFY(put(m_one + "differ.txt", "1:differ", kOld));
        QVERIFY(put(m_two + "differ.txt", "2:differ", kOld));
        QVERIFY(put(m_one + "edited.txt", "both", kOld));
        QVERIFY(put(m_two + "edited.txt", "both", kOld));
        const Result first = run({"--two-way", "-q", "--compare-contents", m_one, m_two});
        QCOMPARE(first.status, 1); // the differing contents stay
        QCOMPARE(bytesOf(m_two + "differ.txt"), std::string("2:differ"));
        QCOMPARE(bytesOf(m_two + "kept.txt"), std::string("1:kept"));

        QVERIFY_REMOVED(m_tmp->removeBelow(m_two + "kept.txt"));
        QVERIFY_REMOVED(m_tmp->removeBelow(m_two + "differ.txt"));
        QVERIFY(put(m_one + "edited.txt", "1:edit", kNew));
        QVERIFY(put(m_two + "edited.txt", "2:edit", kNew + 60));
        // Without the memory the deleted file would come back.
        const Result blind = run({"--json", "-n", "--two-way", "--no-memory", m_one, m_two});
        QCOMPARE(actionsOf(blind.json()).at("kept.txt"), std::string("copy"));
        QCOMPARE(actionsOf(blind.json()).at("edited.txt"), std::string("replace"));

        const Result second = run({"--two-way", m_one, m_two});
        QCOMPARE(second.status, 1); // the edit on both sides stays a conflict
        QVERIFY2(second.out.contains("remove from 1 (trash): kept.txt\n"), second.out.constData());
        QVERIFY(!fs::exists(m_one + "kept.txt") && !fs::exists(m_two + "kept.txt"));
        QCOMPARE(bytesOf(m_two + "differ.txt"), std::string("1:differ"));
        QCOMPARE(bytesOf(m_one + "edited.txt"), std::string("1:edit"));
        QCOMPARE(bytesOf(m_two + "edited.txt"), std::string("2:edit"));
    }

    // SIGINT half-way through 1,000 files: the run stops before the next
    // file, every file it reached is whole in place, none other is, and the
    // report says so.
    void stoppedHalfWay_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("Ctrl+C") << int(SIGINT) << u"SIGINT"_qs;
        QTest::newRow("SIGTERM") << int(SIGTERM) << u"SIGTERM"_qs;
    }
    void stoppedHalfWay()
    {
        QFETCH(int, signal);
        QFETCH(QString, name);
        constexpr int kFiles = 1000;
        for (int i = 0; i < kFiles; ++i)
            QVERIFY(put(m_one + "f" + std::to_string(1000 + i), std::string(4096, char('a' + i % 26)), kOld));
        cli::RunHooks hooks;
        hooks.beforeFile = [signal](const std::string&, std::size_t before) {
            if (before == kFiles / 2)
                std::raise(signal);
        };
        const Result r = run({"--json", "--update=1to2", m_one, m_two}, hooks);
        QCOMPARE(r.status, 128 + signal);
        const QJsonObject report = r.json();
        QCOMPARE(report[u"run"_qs].toObject()[u"stopped_by"_qs].toString(), name);
        const Actions outcomes = actionsOf(report, "outcome");
        QCOMPARE(int(outcomes.size()), kFiles);
        const Tree source = treeOf(m_one), target = treeOf(m_two);
        int done = 0;
        for (const auto& [name, outcome] : outcomes) {
            if (outcome == "done") {
                ++done;
                QVERIFY2(target.count(name) && target.at(name) == source.at(name), name.c_str());
            } else {
                QCOMPARE(outcome, std::string("not_done"));
                QVERIFY2(!target.count(name), name.c_str());
            }
        }
        QCOMPARE(done, kFiles / 2 + 1); // the file under way when the signal came is finished
        QCOMPARE(int(target.size()), done);
        QCOMPARE(int(fs::directory_entry(m_two).exists()), 1);
        for (const auto& e : fs::directory_iterator(m_two))
            QVERIFY2(e.is_regular_file() && target.count(e.path().filename().string()), e.path().c_str());
    }

    // A copy the system refuses ends the program (the utility routines'
    // failure), after a report that tells the files done, the one that
    // failed and those not reached.
    void haltedRun()
    {
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            QVERIFY(put(m_one + name, name, kOld));
        QCOMPARE(::chmod(m_two.c_str(), 0555), 0);
        const QString program = fixture::builtProgram(u"zelvaran-compare"_qs);
        const QStringList args{u"--json"_qs, u"--update=1to2"_qs, QString::fromStdString(m_one),
                               QString::fromStdString(m_two)};
        fixture::ProgramRun r;
        if (::geteuid() == 0) {
            // The superuser writes anywhere: the run is made as nobody, who owns the folders.
            const std::string root = m_tmp->path().toStdString();
            for (const std::string& p : {root, m_one, m_two, m_one + "a.txt", m_one + "b.txt", m_one + "c.txt"})
                QCOMPARE(::chown(p.c_str(), 65534, 65534), 0);
            r = fixture::runProgram(u"setpriv"_qs,
                                    QStringList{u"--reuid=65534"_qs, u"--regid=65534"_qs, u"--clear-groups"_qs,
                                                u"--"_qs, program} + args);
        } else {
            r = fixture::runProgram(program, args);
        }
        ::chmod(m_two.c_str(), 0755);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains("Error"), r.err.constData());
        const Result result{r.status, r.out, r.err};
        const Actions outcomes = actionsOf(result.json(), "outcome");
        QCOMPARE(outcomes, (Actions{{"a.txt", "failed"}, {"b.txt", "not_done"}, {"c.txt", "not_done"}}));
        QVERIFY(treeOf(m_two).empty());
    }

    // One differing byte of a pair of equal size and time, wherever it lies.
    void compareContents_data()
    {
        QTest::addColumn<int>("where"); // -1: no difference
        constexpr int kSize = 300000;   // more than two reading blocks
        QTest::newRow("same bytes") << -1;
        QTest::newRow("first byte") << 0;
        QTest::newRow("middle byte") << kSize / 2;
        QTest::newRow("last byte") << kSize - 1;
    }
    void compareContents()
    {
        QFETCH(int, where);
        std::string bytes(300000, 'z');
        QVERIFY(put(m_one + "pair.bin", bytes, kOld));
        if (where >= 0)
            bytes[std::size_t(where)] = 'y';
        QVERIFY(put(m_two + "pair.bin", bytes, kOld));
        QVERIFY(put(m_one + "other.txt", "same", kOld));
        QVERIFY(put(m_two + "other.txt", "same", kOld));

        const Result plain = run({m_one, m_two});
        QCOMPARE(plain.status, 0); // the times alone say identical
        const Result r = run({"--json", "--compare-contents", m_one, m_two});
        QCOMPARE(r.status, where >= 0 ? 1 : 0);
        for (const QJsonValue& v : r.json()[u"categories"_qs].toObject()[u"identical"_qs].toArray()) {
            const QJsonObject e = v.toObject();
            const bool flagged = e[u"content_differs"_qs].toBool();
            QCOMPARE(flagged, where >= 0 && e[u"name"_qs].toString() == u"pair.bin"_qs);
        }
        const Result text = run({"--compare-contents", m_one, m_two});
        QCOMPARE(text.out.endsWith("\nSame date and time, different contents:\npair.bin\n"), where >= 0);
        const Result names = run({"--names", "--compare-contents", m_one, m_two});
        QCOMPARE(names.out, where >= 0 ? QByteArray("pair.bin\n") : QByteArray());
        // A run leaves such a pair alone: neither copy can be told to be the newer.
        if (where >= 0) {
            const Result mirror = run({"--mirror=1to2", "--compare-contents", m_one, m_two});
            QCOMPARE(mirror.status, 1);
            QVERIFY(mirror.out.contains("left alone (content_differs): pair.bin\n"));
            QCOMPARE(bytesOf(m_two + "pair.bin"), bytes);
        }
    }

    // The report options, the letter case of names, and option errors.
    void reportOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("names") << QStringList{u"--names"_qs} << 1 << QByteArray("a.txt\nc.txt\n");
        QTest::newRow("names, NUL-ended") << QStringList{u"-0"_qs} << 1 << QByteArray("a.txt\0c.txt\0", 12);
        QTest::newRow("names, letter case counts")
            << QStringList{u"--names"_qs, u"--case-sensitive"_qs} << 1 << QByteArray("a.txt\nB.txt\nb.txt\nc.txt\n");
        QTest::newRow("dry run without a run") << QStringList{u"-n"_qs} << 2 << QByteArray();
        QTest::newRow("two runs") << QStringList{u"--two-way"_qs, u"--update=1to2"_qs} << 2 << QByteArray();
        QTest::newRow("bad direction") << QStringList{u"--mirror=up"_qs} << 2 << QByteArray();
        QTest::newRow("names as JSON") << QStringList{u"--names"_qs, u"--json"_qs} << 2 << QByteArray();
        QTest::newRow("names in a run") << QStringList{u"--names"_qs, u"--two-way"_qs} << 2 << QByteArray();
        QTest::newRow("bad removal") << QStringList{u"--mirror=1to2"_qs, u"--remove=shred"_qs} << 2 << QByteArray();
    }
    void reportOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QVERIFY(put(m_one + "a.txt", "a", kOld));
        QVERIFY(put(m_one + "B.txt", "b", kOld));
        QVERIFY(put(m_two + "b.txt", "b", kOld));
        QVERIFY(put(m_one + "c.txt", "c", kNew));
        QVERIFY(put(m_two + "c.txt", "c", kOld));
        std::vector<std::string> words;
        for (const QString& a : args)
            words.push_back(a.toStdString());
        words.push_back(m_one);
        words.push_back(m_two);
        const Result r = run(words);
        QCOMPARE(r.status, status);
        QCOMPARE(r.out, out);
        if (status == 2)
            QVERIFY(r.err.contains("Try 'zelvaran-compare --help'."));
    }

    // --stat: the counts and totals without a file line.
    void stat()
    {
        QVERIFY(put(m_one + "a.txt", "a", kOld));
        const Result r = run({"--stat", m_one, m_two});
        QCOMPARE(r.status, 1);
        QVERIFY(r.out.contains(" 1 File Only in Folder 1, 1 Bytes\n"));
        QVERIFY(!r.out.contains("a.txt"));
        const Result j = run({"--stat", "--json", m_one, m_two});
        QCOMPARE(j.json()[u"counts"_qs].toObject()[u"only_in_1"_qs].toInt(), 1);
        QVERIFY(j.json()[u"categories"_qs].toObject()[u"only_in_1"_qs].toArray().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSync)
#include "tst_sync.moc"

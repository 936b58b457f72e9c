// The memory of matched files over real folders: histories of steps on
// either folder with the mark each entry carries after the last pass, the
// stored form, a damaged memory set aside, and a kill while it is written.

#include <common/CoreFixtures.h>
#include "common/TestRoot.h"

#include <engine/Comparison.h>
#include <engine/MatchMemory.h>
#include <platform/FindFiles.h>
#include <platform/StateFiles.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using engine::SinceLastMatch;

namespace
{

// Two real folders, the steps a history takes on them, and the passes.
class History
{
public:
    explicit History(const QString& root)
    {
        for (int s = 0; s < 2; ++s) {
            m_folder[s] = root.toStdString() + (s == 0 ? "/one/" : "/two/");
            QDir().mkdir(QString::fromStdString(m_folder[s]));
        }
    }

    std::string path(int side, const std::string& name) const { return m_folder[side - 1] + name; }

    // One step, as the table writes it: "both a", "new 1 a", "edit 2 a",
    // "delete 1 a", "recreate 1 a", "rename 2 a b", "touchback 1 a",
    // "sync 1 a" (folder 1's file copied over folder 2's, in place) or
    // "compare".
    bool run(const QString& step)
    {
        const QStringList w = step.split(u' ');
        const std::string verb = w[0].toStdString();
        ++m_step;
        // Every write gets a modification time of its own, well apart from
        // the others and from the 2-second rule.
        const std::time_t when = fixture::utc(2024, 1, 1) + 100 * m_step;
        if (verb == "compare")
            return compare();
        if (verb == "both")
            return write(path(1, name(w, 1)), 10, when) && write(path(2, name(w, 1)), 10, when);
        const int side = w[1].toInt();
        const std::string file = path(side, name(w, 2));
        if (verb == "new")
            return write(file, 10, when);
        if (verb == "edit")
            return append(file) && setTime(file, when);
        if (verb == "delete")
            return fixture::removeBelowOwnRoot(file).ok;
        if (verb == "recreate") {
            // A new file put over the old one: another inode.
            const std::string temp = file + ".tmp";
            return write(temp, 12, when) && rename(temp, file);
        }
        if (verb == "rename")
            return rename(file, path(side, name(w, 3)));
        if (verb == "touchback")
            return setTime(file, fixture::utc(2020, 1, 1));
        if (verb == "sync") {
            const std::string target = path(3 - side, name(w, 2));
            const QFileInfo source(QString::fromStdString(file));
            if (!source.exists())
                return false;
            // In place when the target is there (its inode stays), else new.
            QFile out(QString::fromStdString(target));
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return false;
            const QByteArray data(source.size(), 'y');
            const bool ok = out.write(data) == data.size();
            out.close();
            return ok && setTime(target, source.lastModified().toSecsSinceEpoch());
        }
        return false;
    }

    engine::Comparison& comparison() { return m_cmp; }
    std::size_t remembered() const { return m_remembered; }
    void setSubfolders(bool on) { m_cmp.scanOptions.subfolders = on; }

    // Every entry of the last pass with a mark, as "1:a" -> "deleted_in_2".
    std::map<QString, QString> marks() const
    {
        std::map<QString, QString> out;
        for (int s = 0; s < 2; ++s)
            for (const engine::FileEntry& e :
                 m_cmp.listing(s == 0 ? engine::Side::One : engine::Side::Two).entries)
                if (e.sinceLastMatch != SinceLastMatch::None)
                    out[QStringLiteral("%1:%2").arg(s + 1).arg(QString::fromStdString(std::string(e.Name)))] =
                        QString::fromLatin1(engine::sinceLastMatchName(e.sinceLastMatch).data());
        return out;
    }

private:
    static std::string name(const QStringList& w, int i) { return w.value(i).toStdString(); }
    static bool write(const std::string& file, std::size_t size, std::time_t when)
    {
        return fixture::writeFile(file, size, when);
    }
    static bool append(const std::string& file)
    {
        QFile f(QString::fromStdString(file));
        return f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write("more", 4) == 4;
    }
    static bool setTime(const std::string& file, std::time_t when)
    {
        return fixture::setFileTime(file, when, 0);
    }
    // Renames, replacing what has the new name.
    static bool rename(const std::string& from, const std::string& to)
    {
        std::error_code error;
        std::filesystem::rename(std::u8string(from.begin(), from.end()), std::u8string(to.begin(), to.end()), error);
        return !error;
    }

    bool compare()
    {
        m_cmp.pattern = {m_folder[0] + "*.*", m_folder[1] + "*.*"};
        m_cmp.scanFolders();
        m_cmp.classify();
        engine::MemoryPass pass = engine::rememberPass(m_cmp);
        m_cmp.fillLists(true, false);
        if (!pass.used || !pass.notice.empty())
            return false;
        m_remembered = pass.updated.records.size();
        return !pass.changed || engine::writeMatchMemory(pass.updated) == 0;
    }

    std::array<std::string, 2> m_folder;
    platform::DirectoryFinder m_finder;
    engine::Comparison m_cmp{m_finder};
    int m_step = 0;
    std::size_t m_remembered = 0;
};

// A memory of n pairs in k folders, with times and inodes as a real tree
// gives them.
engine::MatchMemory sampleMemory(std::size_t n, int seed)
{
    engine::MatchMemory m;
    m.key.folder = {"/data/one/", "/media/stick/two/"};
    m.key.mask = {"*.*", "*.*"};
    m.key.device = {2049, 2065};
    m.key.inode = {131073, 2};
    m.key.subfolders = true;
    m.key.exclude = {".git", "*.tmp"};
    for (std::size_t i = 0; i < n; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "photos/%03zu/img_%06zu.jpg", i / 1000, i);
        engine::RememberedFile one, two;
        one.mtimeSec = 1700000000 + std::int64_t(i) * 7 + seed;
        one.mtimeNsec = static_cast<std::uint32_t>((i * 7919u) % 1000000000u);
        one.ctimeSec = one.mtimeSec + 30;
        one.ctimeNsec = static_cast<std::uint32_t>((i * 104729u) % 1000000000u);
        one.device = 2049;
        one.inode = 500000 + i * 3;
        two = one;
        two.ctimeSec = one.mtimeSec + 86400;
        two.ctimeNsec = static_cast<std::uint32_t>((i * 15485863u) % 1000000000u);
        two.device = 2065;
        two.inode = 9000 + i;
        m.add(name, std::int64_t(1000 + i % 5000), one, two);
    }
    return m;
}

} // namespace

class TestMatchMemory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void histories_data();
    void histories();
    void storedForm();
    void storedFormRefusesOthers_data();
    void storedFormRefusesOthers();
    void damagedMemorySetAside();
    void offMeansUntouched();
    void unreadableFolderMarksNothing();
    void killWhileWriting();
};

void TestMatchMemory::initTestCase()
{
    // The state folder is the test's own.
    QVERIFY(QString::fromStdString(platform::stateFolder()).contains(QStringLiteral("test-env")));
}

void TestMatchMemory::histories_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected"); // "side:name=mark" of every marked entry
    QTest::addColumn<int>("remembered");       // pairs in the memory after the last pass

    auto row = [](const char* name, const char* steps, const char* expected, int remembered) {
        QTest::newRow(name) << QString::fromLatin1(steps).split(u',', Qt::SkipEmptyParts)
                            << QString::fromLatin1(expected).split(u',', Qt::SkipEmptyParts)
                            << remembered;
    };
    row("first comparison marks nothing", "both a,new 1 b,new 2 c,both d,edit 2 d,compare", "", 1);
    row("deleted from folder 2", "both a,both b,compare,delete 2 a,compare", "1:a=deleted_in_2", 2);
    row("deleted from folder 1", "both a,compare,delete 1 a,compare", "2:a=deleted_in_1", 1);
    row("changed in 1, deleted from 2", "both a,compare,edit 1 a,delete 2 a,compare",
        "1:a=changed_in_1_deleted_in_2", 1);
    row("changed in 2, deleted from 1", "both a,compare,delete 1 a,edit 2 a,compare",
        "2:a=changed_in_2_deleted_in_1", 1);
    row("changed in both", "both a,both b,compare,edit 1 a,edit 2 a,compare",
        "1:a=changed_in_both,2:a=changed_in_both", 2);
    row("changed in one folder only", "both a,compare,edit 1 a,compare", "", 1);
    row("touched back in time in 1, edited in 2", "both a,compare,touchback 1 a,edit 2 a,compare",
        "1:a=changed_in_both,2:a=changed_in_both", 1);
    row("touched back in time in 2 only", "both a,compare,touchback 2 a,compare", "", 1);
    row("recreated in 1 (another inode), edited in 2",
        "both a,compare,recreate 1 a,edit 2 a,compare", "", 1);
    row("recreated in 2 (another inode), deleted from 1",
        "both a,compare,delete 1 a,recreate 2 a,compare", "", 1);
    row("renamed in folder 2", "both a,compare,rename 2 a b,compare", "1:a=deleted_in_2", 1);
    row("deleted in both folders is forgotten",
        "both a,both b,compare,delete 1 a,delete 2 a,compare", "", 1);
    row("deleted in both, then made anew in 1",
        "both a,compare,delete 1 a,delete 2 a,compare,new 1 a,compare", "", 0);
    row("matched, drifted, matched again, deleted",
        "both a,compare,edit 1 a,compare,sync 1 a,compare,delete 2 a,compare", "1:a=deleted_in_2",
        1);
    row("matched, drifted, matched again, changed in both",
        "both a,compare,edit 2 a,compare,sync 2 a,compare,edit 1 a,edit 2 a,compare",
        "1:a=changed_in_both,2:a=changed_in_both", 1);
    row("drifted without matching again, then deleted",
        "both a,compare,edit 1 a,compare,delete 2 a,compare", "1:a=changed_in_1_deleted_in_2", 1);
    row("deleted, copied back, deleted again",
        "both a,compare,delete 2 a,compare,sync 1 a,compare,delete 2 a,compare", "1:a=deleted_in_2",
        1);
    row("a pair that never matched", "new 1 a,compare,new 2 a,edit 1 a,compare,delete 2 a,compare",
        "", 0);
    row("the marks of one pass are not kept by the next",
        "both a,compare,delete 2 a,compare,delete 1 a,compare", "", 0);
}

void TestMatchMemory::histories()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QFETCH(int, remembered);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    History h(root.path());
    for (const QString& step : steps)
        QVERIFY2(h.run(step), qPrintable(step));
    std::map<QString, QString> want;
    for (const QString& e : expected)
        want[e.section(u'=', 0, 0)] = e.section(u'=', 1);
    QCOMPARE(h.marks(), want);
    QCOMPARE(h.remembered(), std::size_t(remembered));
    // The counts the status bar and the report give.
    std::int64_t marked = 0;
    for (std::int64_t n : h.comparison().panes.sinceLastMatchCount)
        marked += n;
    marked -= h.comparison().panes.sinceLastMatchCount[0];
    const std::int64_t pairs =
        h.comparison().panes.sinceLastMatchCount[std::size_t(SinceLastMatch::ChangedInBoth)];
    QCOMPARE(marked, std::int64_t(want.size()) - pairs);
}

void TestMatchMemory::storedForm()
{
    const engine::MatchMemory m = sampleMemory(20000, 0);
    const std::string bytes = m.encode();
    engine::MatchMemory back;
    QCOMPARE(back.decode(bytes, m.key), engine::MatchMemory::Decoded::Ok);
    QVERIFY(back.sameContents(m));
    // Names share their folders' leading bytes, numbers are differences.
    QVERIFY2(bytes.size() <= 64 * m.records.size(),
             qPrintable(QString::number(bytes.size() / m.records.size())));

    // Every byte matters: a flipped byte anywhere, or a cut, is damage.
    for (std::size_t at : {std::size_t(3), std::size_t(40), bytes.size() / 2, bytes.size() - 1}) {
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
        QCOMPARE(back.decode(damaged, m.key), engine::MatchMemory::Decoded::Damaged);
        QVERIFY(back.records.empty());
    }
    QCOMPARE(back.decode(std::string_view(bytes).substr(0, bytes.size() - 9), m.key),
             engine::MatchMemory::Decoded::Damaged);
    QCOMPARE(back.decode({}, m.key), engine::MatchMemory::Decoded::Damaged);
}

void TestMatchMemory::storedFormRefusesOthers_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("expected");
    using D = engine::MatchMemory::Decoded;
    QTest::newRow("folder 2 made anew (another inode)") << 0 << int(D::OtherFolders);
    QTest::newRow("another mask") << 1 << int(D::OtherFolders);
    QTest::newRow("without subfolders") << 2 << int(D::OtherFolders);
    QTest::newRow("other exclusions") << 3 << int(D::OtherFolders);
    QTest::newRow("another version") << 4 << int(D::OtherVersion);
}

void TestMatchMemory::storedFormRefusesOthers()
{
    QFETCH(int, change);
    QFETCH(int, expected);
    const engine::MatchMemory m = sampleMemory(10, 0);
    std::string bytes = m.encode();
    engine::MemoryKey key = m.key;
    switch (change) {
    case 0:
        key.inode[1] = 3;
        break;
    case 1:
        key.mask[0] = "*.jpg";
        break;
    case 2:
        key.subfolders = false;
        break;
    case 3:
        key.exclude.pop_back();
        break;
    case 4:
        // A later format: its version number comes first and is read
        // before anything else, its checksum included, is trusted.
        bytes[8] = 2;
        break;
    }
    engine::MatchMemory back;
    QCOMPARE(int(back.decode(bytes, key)), expected);
    QVERIFY(back.records.empty());
}

void TestMatchMemory::damagedMemorySetAside()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    History h(root.path());
    QVERIFY(h.run("both a"));
    QVERIFY(h.run("compare"));
    QVERIFY(h.run("delete 2 a"));
    const engine::MemoryKey key = engine::memoryKeyOf(h.comparison());
    std::string bytes;
    QCOMPARE(platform::readStateFile(key.fileName(), bytes), 0);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 1);
    QCOMPARE(platform::replaceStateFile(key.fileName(), bytes), 0);

    // Said once, never read: no mark comes from it.
    engine::Comparison& cmp = h.comparison();
    cmp.scanFolders();
    cmp.classify();
    engine::MemoryPass pass = engine::rememberPass(cmp);
    QVERIFY(pass.used);
    QVERIFY2(QString::fromStdString(pass.notice)
                 .contains(QStringLiteral("was damaged; it was set aside as ")),
             pass.notice.c_str());
    QVERIFY(h.marks().empty());
    const std::string aside = key.fileName() + ".set-aside-1";
    QVERIFY(pass.notice.find(aside) != std::string::npos);
    std::string kept;
    QCOMPARE(platform::readStateFile(aside, kept), 0);
    QCOMPARE(kept, bytes);
    QCOMPARE(platform::readStateFile(key.fileName(), kept), ENOENT);
    QVERIFY(pass.changed == false); // nothing identical now: nothing to write
    // The next pass says nothing more.
    cmp.scanFolders();
    cmp.classify();
    pass = engine::rememberPass(cmp);
    QVERIFY(pass.notice.empty());
    QCOMPARE(platform::removeStateFile(aside), 0);
}

void TestMatchMemory::offMeansUntouched()
{
    // A stopped pass, or one that could not read a folder, neither marks
    // nor changes the memory.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    History h(root.path());
    QVERIFY(h.run("both a"));
    QVERIFY(h.run("compare"));
    engine::Comparison& cmp = h.comparison();
    cmp.pattern[1] = root.path().toStdString() + "/missing/*.*";
    cmp.scanFolders();
    cmp.classify();
    const engine::MemoryPass pass = engine::rememberPass(cmp);
    QVERIFY(!pass.used);
    QVERIFY(!pass.changed);
    QVERIFY(h.marks().empty());
}

void TestMatchMemory::unreadableFolderMarksNothing()
{
    // Files below a folder of folder 2 that the pass cannot read are not
    // taken as deleted, and their pairs stay remembered.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    History h(root.path());
    h.setSubfolders(true);
#ifdef _WIN32
    QSKIP("a folder unreadable to its owner is made with permission bits, which Windows has not");
#else
    for (int s = 1; s <= 2; ++s)
        QCOMPARE(::mkdir(h.path(s, "sub").c_str(), 0755), 0);
    QVERIFY(h.run("both sub/a"));
    QVERIFY(h.run("both b"));
    QVERIFY(h.run("compare"));
    QCOMPARE(h.remembered(), std::size_t(2));
    QCOMPARE(::chmod(h.path(2, "sub").c_str(), 0), 0);
    bool ran = false;
    fixture::withoutAccessOverride([&] { ran = h.run("compare"); });
    QCOMPARE(::chmod(h.path(2, "sub").c_str(), 0755), 0);
    QVERIFY(ran);
    QCOMPARE(h.comparison().unreadableCount(), std::size_t(1));
    const std::ptrdiff_t a = h.comparison().folder1Listing.findExact("sub/a");
    QVERIFY(a >= 0);
    QCOMPARE(h.comparison().folder1Listing[std::size_t(a)].Code, engine::ClassCode::Only);
    QVERIFY(h.marks().empty());
    QCOMPARE(h.remembered(), std::size_t(2));
    // Readable again, and then deleted: now the memory speaks.
    QVERIFY(h.run("delete 2 sub/a"));
    QVERIFY(h.run("compare"));
    QCOMPARE(h.marks(), (std::map<QString, QString>{{"1:sub/a", "deleted_in_2"}}));
#endif
}

void TestMatchMemory::killWhileWriting()
{
    // Two memories big enough that a write takes a while; a child writes
    // them in turn (encoded beforehand, so that it spends its time writing)
    // and is killed at moments spread over a write, until some kills have
    // met a write half done.
#ifdef _WIN32
    QSKIP("the writer killed at any moment is a forked child, which Windows has not");
#else
    const engine::MatchMemory a = sampleMemory(60000, 0), b = sampleMemory(60000, 1);
    const std::array<std::string, 2> stored{a.encode(), b.encode()};
    const std::string name = a.key.fileName();
    QCOMPARE(engine::writeMatchMemory(a), 0);
    const QDir state(QString::fromStdString(platform::stateFolder()));
    const QString newFiles = QString::fromStdString(name) + QStringLiteral(".new-*");
    int killedWhileWriting = 0;
    for (int round = 0; round < 60 && killedWhileWriting < 3; ++round) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            for (int i = 0;; ++i)
                platform::replaceStateFile(name, stored[i % 2]);
        }
        ::usleep(static_cast<useconds_t>(1000 + (round % 10) * 1500));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        killedWhileWriting += !state.entryList({newFiles}, QDir::Files).isEmpty();
        std::string bytes;
        QCOMPARE(platform::readStateFile(name, bytes), 0);
        engine::MatchMemory back;
        QCOMPARE(back.decode(bytes, a.key), engine::MatchMemory::Decoded::Ok);
        QVERIFY(back.sameContents(a) || back.sameContents(b));
    }
    QVERIFY(killedWhileWriting > 0);
    // The next write clears what the killed writers left.
    QCOMPARE(engine::writeMatchMemory(a), 0);
    QCOMPARE(state.entryList({newFiles}, QDir::Files), QStringList());
    QCOMPARE(engine::forgetMatchMemory(a.key), 0);
#endif
}

QTEST_GUILESS_MAIN(TestMatchMemory)
#include "tst_matchmemory.moc"

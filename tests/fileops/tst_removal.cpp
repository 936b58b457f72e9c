// Removal of one file: the desktop trash (checked with trash-cli, with the
// trash under the test's own XDG_DATA_HOME), plain deletion and wiping.

#include "FileFixture.h"

#include <engine/Comparison.h>
#include <fileops/Removal.h>

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <filesystem>
#include <map>

using namespace fixture;

namespace {

// What a wipe wrote, pass by pass: the pass byte at every offset and the
// order of the calls.
struct WipeRecorder {
    std::vector<std::map<std::int64_t, unsigned char>> passes{1};
    std::vector<std::string> calls;
    std::vector<std::size_t> writeSizes;
    std::int64_t sizeAtRemoval = -1;
    QByteArray contentAtRemoval;
    std::string removedPath;
    bool overlap = false;

    platform::FileOpHook hook()
    {
        return [this](const platform::FileOpEvent& e) {
            switch (e.op) {
            case platform::FileOp::OpenReadWrite: calls.push_back("open"); break;
            case platform::FileOp::Write:
                calls.push_back("write");
                writeSizes.push_back(e.length);
                for (std::size_t i = 0; i < e.length; ++i)
                    if (!passes.back().emplace(e.offset + std::int64_t(i), e.data[i]).second)
                        overlap = true;
                break;
            case platform::FileOp::Sync:
                calls.push_back("sync");
                passes.emplace_back();
                break;
            case platform::FileOp::Close: calls.push_back("close"); break;
            case platform::FileOp::Remove:
                calls.push_back("remove");
                removedPath = std::string(e.path);
                sizeAtRemoval = statOf(removedPath).st_size;
                contentAtRemoval = readFile(removedPath);
                break;
            default: break;
            }
            return 0;
        };
    }
};

QString trashCli(const QString& program, const QStringList& args, const QString& cwd, const QByteArray& input = {})
{
    QProcess p;
    p.setWorkingDirectory(cwd);
    p.start(program, args);
    if (!p.waitForStarted())
        return QStringLiteral("<not started>");
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestRemoval : public QObject {
    Q_OBJECT

private:
    fixture::TestRoot* m_tmp = nullptr;
    std::string dir;

private Q_SLOTS:
    void initTestCase()
    {
        // The trash of this test lives under its own data folder.
        QVERIFY(qEnvironmentVariable("XDG_DATA_HOME").contains(QStringLiteral("test-env")));
    }
    void init()
    {
        m_tmp = new fixture::TestRoot;
        QVERIFY(m_tmp->isValid());
        dir = slash(m_tmp->path());
    }
    void cleanup()
    {
        QVERIFY_REMOVED(m_tmp->clear());
        delete m_tmp;
    }

    // A recycled file leaves its folder, trash-list shows it and
    // trash-restore brings it back, whatever bytes its name holds.
    void recycleAndRestore_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("plain name") << QByteArray("report.txt");
        QTest::newRow("blank and percent") << QByteArray("100% done .txt");
        QTest::newRow("not UTF-8") << QByteArray("caf\xe9\x01.txt");
        // The trash's record is the name plus ".trashinfo": from 246 bytes on
        // the file is kept under a shortened name, its record the full path.
        QTest::newRow("246 bytes") << QByteArray(242, 'l') + ".txt";
        QTest::newRow("255 bytes") << QByteArray(251, 'm') + ".txt";
        QTest::newRow("255 bytes of UTF-8") << QByteArray("\xc3\xa9").repeated(125) + "abcde";
    }
    void recycleAndRestore()
    {
        QFETCH(QByteArray, name);
        const std::string path = dir + name.toStdString();
        writeFile(path, "keep this", 1000000000);
        QVERIFY(fileops::RecycleFile(path));
        QVERIFY(!exists(path));

        const QString list = trashCli(QStringLiteral("trash-list"), {}, m_tmp->path());
        if (list == QStringLiteral("<not started>"))
            QSKIP("trash-cli is not installed");
        if (!QString::fromUtf8(name).contains(QChar::ReplacementCharacter)) {
            QVERIFY2(list.contains(QString::fromStdString(path)), qPrintable(list));
            trashCli(QStringLiteral("trash-restore"), {}, m_tmp->path(), "0\n");
            QVERIFY(exists(path));
            QCOMPARE(readFile(path), QByteArray("keep this"));
        } else {
            // trash-cli shows such a name but restores it with U+FFFD in place of
            // the bytes; the trash itself records the exact bytes.
            QVERIFY2(list.contains(m_tmp->path()), qPrintable(list));
            const std::string trash = qEnvironmentVariable("XDG_DATA_HOME").toStdString() + "/Trash/";
            const std::string trashed = trash + "files/" + name.toStdString();
            QCOMPARE(readFile(trashed), QByteArray("keep this"));
            const QByteArray info = readFile(trash + "info/" + name.toStdString() + ".trashinfo");
            const qsizetype at = info.indexOf("Path=") + 5;
            const QByteArray recorded = info.mid(at, info.indexOf('\n', at) - at);
            QCOMPARE(QByteArray::fromPercentEncoding(recorded).toStdString(), path);
            QCOMPARE(::rename(trashed.c_str(), path.c_str()), 0);
            QVERIFY_REMOVED(fixture::removeBelowOwnRoot(trash + "info/" + name.toStdString() + ".trashinfo"));
        }
        QCOMPARE(mtimeOf(path).tv_sec, std::time_t(1000000000));
    }

    // Long names that share their first 245 bytes get distinct names in the
    // trash; each comes back under its own name.
    void recycleLongNamesSharingStart()
    {
        const std::string start(245, 's');
        const std::vector<std::string> paths = {dir + start + "-one", dir + start + "-two", dir + start + "-six"};
        const std::string trash = qEnvironmentVariable("XDG_DATA_HOME").toStdString() + "/Trash/";
        const std::size_t before = namesIn(trash + "files").size();
        for (const std::string& p : paths) {
            writeFile(p, QByteArray::fromStdString(platform::namePart(p)));
            QVERIFY(fileops::RecycleFile(p));
            QVERIFY(!exists(p));
        }
        QCOMPARE(namesIn(trash + "files").size(), before + paths.size());
        for (const std::string& n : namesIn(trash + "info"))
            QVERIFY2(n.size() <= 255, n.c_str());
        const QString list = trashCli(QStringLiteral("trash-list"), {}, m_tmp->path());
        if (list == QStringLiteral("<not started>"))
            QSKIP("trash-cli is not installed");
        for (const std::string& p : paths)
            QVERIFY2(list.contains(QString::fromStdString(p)), qPrintable(list));
        for (std::size_t i = 0; i < paths.size(); ++i)
            trashCli(QStringLiteral("trash-restore"), {}, m_tmp->path(), "0\n");
        for (const std::string& p : paths)
            QCOMPARE(readFile(p), QByteArray::fromStdString(platform::namePart(p)));
    }

    // A file left in the trash's files/ without a record keeps its name: at
    // no moment does a record of ours name it, so a kill anywhere in the
    // recycle cannot leave a record that restores the stray file.
    void recycleBesideStrayTrashFile()
    {
        const std::string trash = qEnvironmentVariable("XDG_DATA_HOME").toStdString() + "/Trash/";
        const std::string name = "stray-" + platform::namePart(m_tmp->path().toStdString()) + ".txt";
        std::filesystem::create_directories(trash + "files");
        std::filesystem::create_directories(trash + "info");
        writeFile(trash + "files/" + name, "not ours");
        auto tidy = qScopeGuard([&] {
            removeTrashEntries(trash.substr(0, trash.size() - 1), dir);
            QVERIFY_REMOVED(fixture::removeBelowOwnRoot(trash + "files/" + name));
        });
        writeFile(dir + name, "ours");
        bool recordOverStray = false;
        const auto previous = platform::setFileOpHook([&](const platform::FileOpEvent& e) {
            if (e.op == platform::FileOp::RenameNoReplace || e.op == platform::FileOp::Link)
                recordOverStray = recordOverStray || exists(trash + "info/" + name + ".trashinfo");
            return 0;
        });
        const bool recycled = fileops::RecycleFile(dir + name);
        platform::setFileOpHook(previous);
        QVERIFY(recycled);
        QVERIFY(!recordOverStray);
        QVERIFY(!exists(trash + "info/" + name + ".trashinfo"));
        QCOMPARE(readFile(trash + "files/" + name), QByteArray("not ours"));
        QCOMPARE(readFile(trash + "files/" + name + ".2"), QByteArray("ours"));
    }

    // A file on another mount goes to that mount's own trash folder.
    void recycleOnOtherMount()
    {
        fixture::TestRoot shm(QStringLiteral("/dev/shm/zelvaran-trash-XXXXXX"));
        if (!shm.isValid() || platform::sameFileSystem(slash(shm.path()), dir))
            QSKIP("no second file system");
        // That mount's trash is shared: only this test's entry is taken out.
        auto restoreTrash = qScopeGuard(
            [&] { removeTrashEntries(memoryTrash(), pathInMemoryTrash(slash(shm.path()))); });
        const std::string path = slash(shm.path()) + "elsewhere.txt";
        writeFile(path, "on another mount");
        QVERIFY(fileops::RecycleFile(path));
        QVERIFY(!exists(path));
        const QString list = trashCli(QStringLiteral("trash-list"), {}, shm.path());
        if (list == QStringLiteral("<not started>"))
            QSKIP("trash-cli is not installed");
        QVERIFY2(list.contains(QString::fromStdString(path)), qPrintable(list));
        trashCli(QStringLiteral("trash-restore"), {}, shm.path(), "0\n");
        QCOMPARE(readFile(path), QByteArray("on another mount"));
    }

    // Not present: false, and the trash is never asked.
    void recycleMissing()
    {
        int trashCalls = 0;
        FaultHook hook([&](const platform::FileOpEvent& e) {
            trashCalls += e.op == platform::FileOp::Trash;
            return 0;
        });
        QVERIFY(!fileops::RecycleFile(dir + "gone"));
        ::mkdir((dir + "folder").c_str(), 0755);
        QVERIFY(!fileops::RecycleFile(dir + "folder"));
        QCOMPARE(trashCalls, 0);
    }

    // RemoveFile by DeleteMode.
    void removeByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("inTrash");
        QTest::newRow("recycle") << int(engine::Recycle) << true;
        QTest::newRow("delete") << int(engine::Delete) << false;
        QTest::newRow("wipe") << int(engine::Wipe) << false;
    }
    void removeByMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, inTrash);
        const std::string name = "by-mode-" + std::to_string(mode) + "-" + std::to_string(::getpid());
        writeFile(dir + name, "x");
        QVERIFY(fileops::RemoveFile(dir + name, mode, nullptr));
        QVERIFY(namesIn(dir).empty());
        const std::string trashed = qEnvironmentVariable("XDG_DATA_HOME").toStdString() + "/Trash/files/" + name;
        QCOMPARE(exists(trashed), inTrash);
        QVERIFY(!fileops::RemoveFile(dir + name, engine::Delete, nullptr));
    }

    // The wipe's layout: every byte once per pass, with the pass bytes A,
    // A xor 255 and B at the same offsets as 128-byte records and a tail would
    // put them, each pass synced before the next, the length unchanged, and
    // neither the old name nor the temporary one left.
    void wipeLayout_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("300 bytes: two records and a tail of 44") << 300;
        QTest::newRow("256 bytes: no tail") << 256;
        QTest::newRow("empty") << 0;
        QTest::newRow("3 MiB and a bit") << (3 << 20) + 77;
    }
    void wipeLayout()
    {
        QFETCH(int, length);
        const std::string path = dir + "secret";
        writeFile(path, QByteArray(length, 's'));
        WipeRecorder rec;
        fileops::WipeFailure failure;
        {
            FaultHook hook(rec.hook());
            QVERIFY(fileops::WipeFile(path, failure));
        }
        QCOMPARE(failure.error, 0);
        QVERIFY(namesIn(dir).empty());
        QVERIFY(startsWith(platform::namePart(rec.removedPath), "TZP"));
        QCOMPARE(platform::directoryPart(rec.removedPath), dir);
        QCOMPARE(rec.sizeAtRemoval, std::int64_t(length));
        QVERIFY(!rec.overlap);

        // Three passes (and the empty one after the last sync).
        QCOMPARE(rec.passes.size(), size_t(4));
        QVERIFY(rec.passes[3].empty());
        unsigned char bytes[3];
        for (int p = 0; p < 3; ++p) {
            QCOMPARE(std::int64_t(rec.passes[size_t(p)].size()), std::int64_t(length));
            if (length == 0)
                continue;
            bytes[p] = rec.passes[size_t(p)].begin()->second;
            for (const auto& [offset, b] : rec.passes[size_t(p)]) {
                QVERIFY(offset >= 0 && offset < length);
                QCOMPARE(b, bytes[p]);
            }
        }
        if (length > 0) {
            QVERIFY(bytes[0] < 255);
            QCOMPARE(bytes[1], static_cast<unsigned char>(bytes[0] ^ 255));
            QVERIFY(bytes[2] < 255);
            QCOMPARE(rec.contentAtRemoval, QByteArray(length, char(bytes[2])));
            // Large blocks, not 128-byte records.
            QVERIFY(rec.writeSizes.size() <= 3 * size_t((length + 65535) / 65536));
        }
        // Open for the length, then each pass opened, written, synced, closed.
        QCOMPARE(std::count(rec.calls.begin(), rec.calls.end(), std::string("open")), 4L);
        QCOMPARE(std::count(rec.calls.begin(), rec.calls.end(), std::string("sync")), 3L);
        for (std::size_t i = 0, syncs = 0; i < rec.calls.size(); ++i) {
            if (rec.calls[i] == "sync")
                ++syncs;
            if (rec.calls[i] == "open" && syncs > 0)
                QCOMPARE(rec.calls[i - 1], std::string("close")); // the previous pass was closed after its sync
        }
        QCOMPARE(rec.calls.back(), std::string("remove"));
    }

    void wipeBytes()
    {
        for (int i = 0; i < 2000; ++i) {
            const fileops::WipeBytes w = fileops::drawWipeBytes();
            QVERIFY(w.a <= 254 && w.b <= 254);
            QCOMPARE(w.c, static_cast<unsigned char>(w.a ^ 255));
            QVERIFY(w.c >= 1);
        }
    }

    // A link is removed; the file it leads to is never written.
    void wipeSymbolicLink()
    {
        const std::string target = dir + "precious", link = dir + "link";
        writeFile(target, "precious data");
        QCOMPARE(::symlink(target.c_str(), link.c_str()), 0);
        WipeRecorder rec;
        fileops::WipeFailure failure;
        {
            FaultHook hook(rec.hook());
            QVERIFY(fileops::WipeFile(link, failure));
        }
        QVERIFY(!exists(link));
        QCOMPARE(readFile(target), QByteArray("precious data"));
        QCOMPARE(rec.calls, std::vector<std::string>{"remove"});
    }

    // When the change of name fails, the file is left untouched under its own name.
    void wipeRenameFails()
    {
        const std::string path = dir + "stays";
        writeFile(path, "untouched");
        FaultHook hook([](const platform::FileOpEvent& e) {
            return e.op == platform::FileOp::RenameNoReplace ? EACCES : 0;
        });
        fileops::WipeFailure failure;
        QVERIFY(!fileops::WipeFile(path, failure));
        QCOMPARE(failure.error, EACCES);
        QCOMPARE(readFile(path), QByteArray("untouched"));
        QCOMPARE(fileops::wipeFailureText(failure), "Error # 5 (File access denied)\n" + path);
    }

    // A write failure in a pass is reported with the temporary name.
    void wipeWriteFails()
    {
        const std::string path = dir + "half";
        writeFile(path, QByteArray(1000, 'h'));
        int writes = 0;
        FaultHook hook([&](const platform::FileOpEvent& e) {
            return e.op == platform::FileOp::Write && ++writes == 2 ? ENOSPC : 0;
        });
        fileops::WipeFailure failure;
        QVERIFY(!fileops::WipeFile(path, failure));
        QCOMPARE(failure.error, ENOSPC);
        QVERIFY(failure.writing);
        const auto left = namesIn(dir);
        QCOMPARE(left.size(), size_t(1));
        QCOMPARE(dir + left[0], failure.path);
        QCOMPARE(statOf(failure.path).st_size, off_t(1000));
    }

    // A wipe needs no file outside the folder it works in: with $TMPDIR
    // missing it wipes all the same, and it leaves nothing in $TMPDIR.
    void wipeNeedsNoTemporaryFolder_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::newRow("temporary folder there") << false;
        QTest::newRow("temporary folder missing") << true;
    }
    void wipeNeedsNoTemporaryFolder()
    {
        QFETCH(bool, missing);
        const std::string tmp = dir + "tmp/";
        if (!missing)
            QCOMPARE(::mkdir(tmp.c_str(), 0700), 0);
        const QByteArray saved = qgetenv("TMPDIR");
        qputenv("TMPDIR", QByteArray::fromStdString(tmp));
        const auto restore = qScopeGuard([&] { qputenv("TMPDIR", saved); });
        const std::string folder = dir + "files/", path = folder + "secret";
        QCOMPARE(::mkdir(folder.c_str(), 0700), 0);
        writeFile(path, QByteArray(5000, 's'));
        RecordingHalt halt;
        fileops::WipeFailure failure;
        QVERIFY2(fileops::WipeFile(path, failure), qPrintable(QString::fromStdString(fileops::wipeFailureText(failure))));
        QCOMPARE(failure.error, 0);
        QCOMPARE(halt.messages, std::vector<std::string>{});
        QCOMPARE(namesIn(folder), std::vector<std::string>{});
        QCOMPARE(exists(tmp), !missing);
        QCOMPARE(namesIn(tmp), std::vector<std::string>{});
    }

    // A spare name that is taken is never wiped over: another one is drawn.
    void wipeSpareNameTaken()
    {
        const std::string path = dir + "secret";
        writeFile(path, QByteArray(100, 's'));
        std::vector<std::string> tried;
        FaultHook hook([&](const platform::FileOpEvent& e) {
            if (e.op != platform::FileOp::RenameNoReplace)
                return 0;
            tried.emplace_back(e.target);
            return tried.size() == 1 ? EEXIST : 0;
        });
        fileops::WipeFailure failure;
        QVERIFY(fileops::WipeFile(path, failure));
        QCOMPARE(tried.size(), std::size_t(2));
        QVERIFY(tried[0] != tried[1]);
        for (const std::string& t : tried)
            QVERIFY2(startsWith(t, dir + "TZP") && t.size() == dir.size() + 9, t.c_str());
        QCOMPARE(namesIn(dir), std::vector<std::string>{});
    }
};

QTEST_GUILESS_MAIN(TestRemoval)
#include "tst_removal.moc"

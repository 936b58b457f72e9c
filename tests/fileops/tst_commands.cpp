// The copy, move and removal commands over real temporary folders, driven
// through a stand-in window.

#include "CommandFolders.h"

#include <fileops/FileCommands.h>
#include <fileops/Removal.h>

#include <QProcess>
#include <QTest>

#include <cerrno>
#include <filesystem>
#include <sys/resource.h>
#include <csignal>

using namespace fixture;
using engine::Category;
using fileops::DetailView;

namespace {

std::vector<std::string> tzpFiles(const std::string& dir)
{
    std::vector<std::string> out;
    for (const auto& n : namesIn(dir))
        if (startsWith(n, "TZP"))
            out.push_back(n);
    return out;
}

} // namespace

class TestFileCommands : public QObject, protected CommandFolders {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        makeFolders();
        fileops::CancelRequested = false;
    }
    void cleanup()
    {
        QVERIFY(!fileops::operationRunning());
        QVERIFY(!fileops::CancelRequested);
        removeFolders();
    }

    // Nothing selected in the control SelectionSource names: the box and no pass.
    void noSelection_data()
    {
        QTest::addColumn<int>("source");
        QTest::newRow("no source") << 0;
        QTest::newRow("only-in-1 list, nothing selected") << 12;
        QTest::newRow("identical list, nothing selected") << 31;
        QTest::newRow("detail view, nothing selected") << 112;
        QTest::newRow("unknown code") << 99;
    }
    void noSelection()
    {
        QFETCH(int, source);
        writeFile(d1 + "a", "a", kOld);
        StandInHost& h = makeHost();
        h.source = source;
        for (auto command : {fileops::copySelection, fileops::moveSelection, fileops::removeSelection}) {
            h.errors.clear();
            command(h);
            QCOMPARE(h.errors, std::vector<std::string>{"No files selected"});
        }
        QCOMPARE(h.passes, 0);
        QCOMPARE(h.status.setups, 0);
        QVERIFY(h.questions.empty());
        QVERIFY(exists(d1 + "a"));
    }

    // Each successful file moves the bar by 100 div n.
    void progressSteps_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("finalPosition");
        QTest::newRow("one file") << 1 << 100;
        QTest::newRow("three files") << 3 << 99;
        QTest::newRow("two hundred files") << 200 << 0;
    }
    void progressSteps()
    {
        QFETCH(int, files);
        QFETCH(int, finalPosition);
        for (int i = 0; i < files; ++i)
            writeFile(d1 + "f" + std::to_string(i), "x", kOld);
        StandInHost& h = makeHost();
        h.select(Category::OnlyIn1);
        fileops::copySelection(h);
        QCOMPARE(h.status.mode, int(fileops::CopyMode));
        QCOMPARE(int(h.status.positions.size()), files);
        QCOMPARE(h.status.position, finalPosition);
        QCOMPARE(int(namesIn(d2).size()), files);
        QCOMPARE(h.passes, 1);
        QCOMPARE(h.lineCount(Category::Identical), files);
        QCOMPARE(h.busyChanges, (std::vector<bool>{true, false}));
    }

    // Cancel while the second of five files is processed: it is finished,
    // three to five are untouched, the window closes, the lists are refreshed,
    // and the next command runs normally.
    void cancelDuringSecondOfFive()
    {
        for (const char* n : {"1", "2", "3", "4", "5"})
            writeFile(d1 + n, n, kOld);
        StandInHost& h = makeHost();
        h.select(Category::OnlyIn1);
        h.status.onFileName = [](const std::string& name) {
            if (name == "2")
                fileops::CancelRequested = true;
        };
        fileops::copySelection(h);
        QCOMPARE(namesIn(d2), (std::vector<std::string>{"1", "2"}));
        QCOMPARE(readFile(d2 + "2"), QByteArray("2"));
        QVERIFY(!h.status.visible);
        QCOMPARE(h.passes, 1);
        QVERIFY(!fileops::CancelRequested);
        QCOMPARE(h.lineCount(Category::OnlyIn1), 3);

        h.status.onFileName = nullptr;
        h.select(Category::OnlyIn1);
        fileops::copySelection(h);
        QCOMPARE(namesIn(d2).size(), size_t(5));
    }

    // A cancel reaches a removal from a list, not one from a detail view.
    void cancelDuringRemoval_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::addColumn<int>("left");
        QTest::newRow("list sweep stops") << false << 3;
        QTest::newRow("removal chain ignores it") << true << 0;
    }
    void cancelDuringRemoval()
    {
        QFETCH(bool, detail);
        QFETCH(int, left);
        for (const char* n : {"1", "2", "3", "4", "5"})
            writeFile(d1 + n, n, kOld);
        StandInHost& h = makeHost();
        if (detail)
            h.selectInView(DetailView::Only, Category::OnlyIn1, 112);
        else
            h.select(Category::OnlyIn1);
        int files = 0;
        h.status.onFileName = [&](const std::string&) {
            if (++files == 2)
                fileops::CancelRequested = true;
        };
        fileops::removeSelection(h);
        QCOMPARE(int(namesIn(d1).size()), left);
        QCOMPARE(h.status.mode, int(fileops::DeleteStatusMode));
        if (detail) {
            QCOMPARE(h.events, 0);
            QCOMPARE(h.hiddenPanels, std::vector<DetailView>{DetailView::Only});
        }
    }

    // A plain copy gives the target the source's exact time and the bits cp
    // gives a new file: the source's under the umask, writable by the owner.
    void plainCopy_data()
    {
        QTest::addColumn<unsigned>("sourceMode");
        QTest::newRow("read-only source") << 0444u;
        QTest::newRow("executable") << 0755u;
        QTest::newRow("private") << 0600u;
    }
    void plainCopy()
    {
        QFETCH(unsigned, sourceMode);
        writeFile(d1 + "f", "content", kOld, sourceMode, 123456789);
        StandInHost& h = makeHost();
        h.select(Category::OnlyIn1);
        fileops::copySelection(h);
        QCOMPARE(readFile(d2 + "f"), QByteArray("content"));
        QCOMPARE(modeOf(d2 + "f"), platform::newFileMode(sourceMode));
        QVERIFY(modeOf(d2 + "f") & S_IWUSR);
        QCOMPARE(mtimeOf(d2 + "f").tv_sec, kOld);
        QCOMPARE(mtimeOf(d2 + "f").tv_nsec, 123456789L);
        QCOMPARE(h.names(Category::Identical), std::vector<std::string>{"f"});
        QCOMPARE(h.status.from, h.fields[0]);
        QCOMPARE(h.status.to, h.fields[1]);
    }

    // Copying a newer file over a read-only older one: the target then has
    // exactly the source's bits and time.
    void replacingCopyOverReadOnly_data()
    {
        QTest::addColumn<unsigned>("sourceMode");
        QTest::newRow("writable source") << 0640u;
        QTest::newRow("read-only source") << 0444u;
    }
    void replacingCopyOverReadOnly()
    {
        QFETCH(unsigned, sourceMode);
        writeFile(d1 + "f", "newer", kNew, sourceMode);
        writeFile(d2 + "f", "older version", kOld, 0444);
        StandInHost& h = makeHost();
        h.select(Category::NewerIn1);
        fileops::copySelection(h);
        QCOMPARE(readFile(d2 + "f"), QByteArray("newer"));
        QCOMPARE(modeOf(d2 + "f"), sourceMode);
        QCOMPARE(mtimeOf(d2 + "f").tv_sec, kNew);
        QCOMPARE(namesIn(d2), std::vector<std::string>{"f"}); // no temporary file left
        QCOMPARE(h.names(Category::Identical), std::vector<std::string>{"f"});
        QCOMPARE(h.status.from, d1);
        QCOMPARE(h.status.to, d2);
    }

    // Which folder's version wins, by list and reverse state, for copy and move.
    void directions_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<int>("list");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<bool>("intoTwo"); // the version of folder 1 ends in folder 2
        for (bool move : {false, true}) {
            const char* verb = move ? "move" : "copy";
            QTest::addRow("%s newer in 1", verb) << move << int(Category::NewerIn1) << false << true;
            QTest::addRow("%s newer in 1 reversed", verb) << move << int(Category::NewerIn1) << true << false;
            QTest::addRow("%s newer in 2", verb) << move << int(Category::NewerIn2) << false << false;
            QTest::addRow("%s newer in 2 reversed", verb) << move << int(Category::NewerIn2) << true << true;
        }
    }
    void directions()
    {
        QFETCH(bool, move);
        QFETCH(int, list);
        QFETCH(bool, reversed);
        QFETCH(bool, intoTwo);
        const bool oneIsNewer = Category(list) == Category::NewerIn1;
        writeFile(d1 + "f", "from one", oneIsNewer ? kNew : kOld);
        writeFile(d2 + "f", "from two", oneIsNewer ? kOld : kNew);
        StandInHost& h = makeHost();
        h.reverse = reversed;
        h.select(Category(list));
        (move ? fileops::moveSelection : fileops::copySelection)(h);
        const std::string winner = intoTwo ? "from one" : "from two";
        const std::string target = intoTwo ? d2 : d1, source = intoTwo ? d1 : d2;
        QCOMPARE(readFile(target + "f").toStdString(), winner);
        QCOMPARE(h.status.from, source);
        QCOMPARE(h.status.mode, int(move ? fileops::MoveMode : fileops::CopyMode));
        if (move)
            QVERIFY(!exists(source + "f"));
        else
            QCOMPARE(readFile(source + "f").toStdString(), winner);
    }

    // The removal plan: which folder loses the files, by list and reverse state.
    void removalPlan_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<bool>("goneFromOne");
        QTest::addColumn<bool>("goneFromTwo");
        QTest::newRow("newer in 1") << int(Category::NewerIn1) << false << false << true;
        QTest::newRow("newer in 1 reversed") << int(Category::NewerIn1) << true << true << false;
        QTest::newRow("newer in 2") << int(Category::NewerIn2) << false << true << false;
        QTest::newRow("newer in 2 reversed") << int(Category::NewerIn2) << true << false << true;
    }
    void removalPlan()
    {
        QFETCH(int, list);
        QFETCH(bool, reversed);
        QFETCH(bool, goneFromOne);
        QFETCH(bool, goneFromTwo);
        const bool oneIsNewer = Category(list) == Category::NewerIn1;
        writeFile(d1 + "f", "1", oneIsNewer ? kNew : kOld);
        writeFile(d2 + "f", "2", oneIsNewer ? kOld : kNew);
        StandInHost& h = makeHost();
        h.reverse = reversed;
        h.select(Category(list));
        fileops::removeSelection(h);
        QCOMPARE(!exists(d1 + "f"), goneFromOne);
        QCOMPARE(!exists(d2 + "f"), goneFromTwo);
        QVERIFY(h.questions.empty());
        QCOMPARE(h.status.from, goneFromOne ? h.fields[0] : h.fields[1]);
    }

    // A field naming a folder that does not exist: nothing is listed there,
    // and a copy or move there refuses with "Folder 2 does not exist: ..."
    // instead of writing into the folder that holds it.
    void missingFolderRefusesWrites_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<QByteArray>("field2"); // "$" stands for the temporary folder
        QTest::newRow("copy, a name that names nothing") << false << QByteArray("$Bx");
        QTest::newRow("move, a name that names nothing") << true << QByteArray("$Bx");
        QTest::newRow("copy, a mask below a missing folder") << false << QByteArray("$Bx/*.*");
    }
    void missingFolderRefusesWrites()
    {
        QFETCH(bool, move);
        QFETCH(QByteArray, field2);
        const std::string top = slash(m_tmp->path());
        const std::string field = field2.replace("$", QByteArray::fromStdString(top)).toStdString();
        writeFile(d1 + "a", "a", kOld);
        StandInHost h(d1 + "*.*", field);
        h.pass();
        QCOMPARE(h.cmp.missingFolder[1], top + "Bx");
        QVERIFY(h.cmp.folder2Listing.empty());
        h.select(Category::OnlyIn1);
        (move ? fileops::moveSelection : fileops::copySelection)(h);
        QCOMPARE(h.errors, std::vector<std::string>{"Folder 2 does not exist: " + top + "Bx"});
        QCOMPARE(h.status.setups, 0);
        QCOMPARE(namesIn(top), (std::vector<std::string>{"one", "two"}));
        QCOMPARE(namesIn(d1), std::vector<std::string>{"a"});
    }

    // A removal from one folder that cannot be undone asks first, one file
    // by its name; No removes nothing but refreshes.  The trash asks
    // nothing.  The copy on the identical list removes from folder 1.
    void oneFolderRemovalConfirmation_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("command"); // 0 delete only in 1, 1 delete older in 2, 2 copy identical
        QTest::addColumn<bool>("detail");
        QTest::addColumn<QByteArrayList>("selected");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QByteArray>("question"); // empty: none
        const int del = engine::Delete, wipe = engine::Wipe, recycle = engine::Recycle;
        const QByteArrayList three{"a", "b", "c"}, one{"b"};
        // clang-format off
        QTest::newRow("delete 3, Yes")             << del << 0 << false << three << true  << QByteArray("Delete 3 files permanently?");
        QTest::newRow("delete 3, No")              << del << 0 << false << three << false << QByteArray("Delete 3 files permanently?");
        QTest::newRow("delete one, named, Yes")    << del << 0 << false << one   << true  << QByteArray("Delete \"b\" permanently?");
        QTest::newRow("delete one, named, No")     << del << 0 << false << one   << false << QByteArray("Delete \"b\" permanently?");
        QTest::newRow("wipe 3, Yes")               << wipe << 0 << false << three << true  << QByteArray("Wipe 3 files?");
        QTest::newRow("wipe 3, No")                << wipe << 0 << false << three << false << QByteArray("Wipe 3 files?");
        QTest::newRow("wipe one from a view, No")  << wipe << 0 << true  << one   << false << QByteArray("Wipe \"b\"?");
        QTest::newRow("delete older, view, Yes")   << del << 1 << true  << three << true  << QByteArray("Delete 3 files permanently?");
        QTest::newRow("delete older, No")          << del << 1 << false << three << false << QByteArray("Delete 3 files permanently?");
        QTest::newRow("copy identical deletes, No") << del << 2 << false << three << false << QByteArray("Delete 3 files permanently?");
        QTest::newRow("copy identical wipes, Yes") << wipe << 2 << false << one  << true  << QByteArray("Wipe \"b\"?");
        QTest::newRow("trash: no question")        << recycle << 0 << false << three << false << QByteArray();
        // clang-format on
    }
    void oneFolderRemovalConfirmation()
    {
        QFETCH(int, mode);
        QFETCH(int, command);
        QFETCH(bool, detail);
        QFETCH(QByteArrayList, selected);
        QFETCH(bool, answer);
        QFETCH(QByteArray, question);
        const Category category = command == 0 ? Category::OnlyIn1 : command == 1 ? Category::NewerIn1 : Category::Identical;
        for (const char* n : {"a", "b", "c", "d"}) {
            writeFile(d1 + n, n, command == 1 ? kNew : kOld);
            if (command > 0)
                writeFile(d2 + n, n, kOld);
        }
        StandInHost& h = makeHost();
        h.mode = mode;
        std::set<std::string> which;
        for (const QByteArray& n : selected)
            which.insert(n.toStdString());
        const int code = command == 0 ? 112 : command == 1 ? 1121 : 32;
        if (detail)
            h.selectInView(command == 0 ? DetailView::Only : DetailView::Both, category, code, which);
        else
            h.select(category, which);
        h.removalAnswers.push_back(answer);
        (command == 2 ? fileops::copySelection : fileops::removeSelection)(h);

        QCOMPARE(h.removalQuestions,
                 question.isEmpty() ? std::vector<std::string>{} : std::vector<std::string>{question.toStdString()});
        QVERIFY(h.questions.empty());
        QCOMPARE(h.passes, 1);
        // Removed from folder 1 (only in 1, the copy on the identical list)
        // or folder 2 (the older copies).
        const std::string& from = command == 1 ? d2 : d1;
        const std::string& other = command == 1 ? d1 : d2;
        const bool removed = question.isEmpty() || answer;
        std::vector<std::string> left{"a", "b", "c", "d"};
        if (removed)
            std::erase_if(left, [&](const std::string& n) { return which.count(n) > 0; });
        QCOMPARE(namesIn(from), left);
        if (command > 0)
            QCOMPARE(namesIn(other).size(), size_t(4));
        QCOMPARE(h.status.setups, removed ? 1 : 0);
        QCOMPARE(h.hiddenPanels.size(), size_t(removed && detail ? 1 : 0));
        if (mode == engine::Recycle)
            removeTrashEntries(qEnvironmentVariable("XDG_DATA_HOME").toStdString() + "/Trash", d1);
    }

    // "Delete files from BOTH Folders?": No removes nothing but refreshes;
    // Yes with three files removes six, folder 1 first.
    void identicalConfirmation_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("detail");
        QTest::newRow("No, list") << false << false;
        QTest::newRow("Yes, list") << true << false;
        QTest::newRow("No, detail view") << false << true;
        QTest::newRow("Yes, detail view") << true << true;
    }
    void identicalConfirmation()
    {
        QFETCH(bool, answer);
        QFETCH(bool, detail);
        for (const char* n : {"a", "b", "c"}) {
            writeFile(d1 + n, n, kOld);
            writeFile(d2 + n, n, kOld);
        }
        writeFile(d1 + "keep", "k", kOld);
        writeFile(d2 + "keep", "k", kOld);
        StandInHost& h = makeHost();
        if (detail)
            h.selectInView(DetailView::Both, Category::Identical, 32, {"a", "b", "c"});
        else
            h.select(Category::Identical, {"a", "b", "c"});
        h.answers.push_back(answer);
        fileops::removeSelection(h);
        QCOMPARE(h.questions, std::vector<std::string>{"Delete files from BOTH Folders?"});
        QCOMPARE(h.passes, 1);
        if (!answer) {
            QCOMPARE(h.status.setups, 0);
            QVERIFY(h.hiddenPanels.empty());
            QCOMPARE(namesIn(d1).size(), size_t(4));
            QCOMPARE(namesIn(d2).size(), size_t(4));
            return;
        }
        QCOMPARE(namesIn(d1), std::vector<std::string>{"keep"});
        QCOMPARE(namesIn(d2), std::vector<std::string>{"keep"});
        QCOMPARE(h.status.from, h.fields[0]);
        QCOMPARE(h.status.fromDirectories, std::vector<std::string>{d2});
        QCOMPARE(h.status.fileNames.size(), size_t(6));
        // The bar is not reset between the two walks: 33 per file.
        QCOMPARE(h.status.position, 6 * 33);
        QCOMPARE(h.hiddenPanels.size(), size_t(detail ? 1 : 0));
    }

    // Copy and move on the identical list remove from folder 1 and folder 2,
    // without asking; a failure names the file and the walk goes on.
    void identicalRemovalForms_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy removes from folder 1") << false;
        QTest::newRow("move removes from folder 2") << true;
    }
    void identicalRemovalForms()
    {
        QFETCH(bool, move);
        for (const char* n : {"a", "b", "c"}) {
            writeFile(d1 + n, n, kOld);
            writeFile(d2 + n, n, kOld);
        }
        StandInHost& h = makeHost();
        h.mode = engine::Recycle;
        h.select(Category::Identical);
        const std::string& removed = move ? d2 : d1;
        const std::string& kept = move ? d1 : d2;
        QVERIFY_REMOVED(fixture::removeBelowOwnRoot(removed + "b")); // vanished since the pass
        (move ? fileops::moveSelection : fileops::copySelection)(h);
        QVERIFY(h.questions.empty());
        QCOMPARE(h.errors, std::vector<std::string>{"Unable to delete file: b"});
        QVERIFY(namesIn(removed).empty());
        QCOMPARE(namesIn(kept).size(), size_t(3));
        QCOMPARE(h.status.mode, int(fileops::RecycleStatusMode));
        QCOMPARE(h.status.from, move ? h.fields[1] : h.fields[0]);
        QCOMPARE(h.status.position, 66);
    }

    // Failures of other removal sources pass unnoticed; the next pass shows the file.
    void unreportedRemovalFailure()
    {
        writeFile(d1 + "a", "a", kOld);
        writeFile(d1 + "b", "b", kOld);
        StandInHost& h = makeHost();
        h.mode = engine::Recycle;
        h.select(Category::OnlyIn1);
        QVERIFY_REMOVED(fixture::removeBelowOwnRoot(d1 + "a"));
        fileops::removeSelection(h);
        QVERIFY(h.errors.empty());
        QCOMPARE(h.status.position, 100);
        QVERIFY(namesIn(d1).empty());
    }

    // A selection of one row in a detail view processes exactly that row; rows
    // go in display order.
    void detailChain()
    {
        for (const char* n : {"a", "b", "c", "d"})
            writeFile(d1 + n, n, kOld);
        StandInHost& h = makeHost();
        h.selectInView(DetailView::Only, Category::OnlyIn1, 112, {"c"});
        fileops::copySelection(h);
        QCOMPARE(namesIn(d2), std::vector<std::string>{"c"});
        QCOMPARE(h.hiddenPanels, std::vector<DetailView>{DetailView::Only});

        h.selectInView(DetailView::Only, Category::OnlyIn1, 112, {"a", "d"});
        fileops::moveSelection(h);
        QCOMPARE(h.status.fileNames, (std::vector<std::string>{"c", "d", "a"}));
        QCOMPARE(namesIn(d1), (std::vector<std::string>{"b", "c"}));
    }

    // A hidden detail view still holding rows is what the next command acts on.
    void commandAfterViewClosed()
    {
        writeFile(d1 + "a", "new", kNew);
        writeFile(d2 + "a", "old", kOld);
        StandInHost& h = makeHost();
        h.selectInView(DetailView::Both, Category::NewerIn1, 1121);
        fileops::copySelection(h);
        QCOMPARE(readFile(d2 + "a"), QByteArray("new"));
    }

    // A failed file does not count: the sweep runs on to the end of the list.
    void failedFileSweepGoesOn()
    {
        for (const char* n : {"a", "b", "c"})
            writeFile(d1 + n, n, kOld);
        StandInHost& h = makeHost();
        h.select(Category::OnlyIn1);
        writeFile(d2 + "a", "made since the pass", kOld);
        fileops::copySelection(h);
        QCOMPARE(h.errors, std::vector<std::string>{"Unable to copy file: a"});
        QCOMPARE(readFile(d2 + "a"), QByteArray("made since the pass"));
        QCOMPARE(readFile(d2 + "c"), QByteArray("c"));
        QCOMPARE(h.status.position, 66);
    }

    // A plain copy or move never replaces a file made under that name since the
    // last pass.
    void plainTransferNeverReplaces_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("otherVolume");
        QTest::newRow("copy") << false << false;
        QTest::newRow("move by rename") << true << false;
        QTest::newRow("move by copy and delete") << true << true;
    }
    void plainTransferNeverReplaces()
    {
        QFETCH(bool, move);
        QFETCH(bool, otherVolume);
        std::unique_ptr<fixture::TestRoot> shm;
        if (otherVolume) {
            shm = std::make_unique<fixture::TestRoot>(QStringLiteral("/dev/shm/zelvaran-test-XXXXXX"));
            if (!shm->isValid() || platform::sameFileSystem(slash(shm->path()), d1))
                QSKIP("no second file system");
            d2 = slash(shm->path());
        }
        writeFile(d1 + "a", "mine", kOld);
        writeFile(d1 + "b", "b", kOld);
        StandInHost& h = makeHost();
        h.select(Category::OnlyIn1);
        writeFile(d2 + "a", "someone else's", kNew);
        (move ? fileops::moveSelection : fileops::copySelection)(h);
        const std::string verb = move ? "move" : "copy";
        QCOMPARE(h.errors, std::vector<std::string>{"Unable to " + verb + " file: a"});
        QCOMPARE(readFile(d2 + "a"), QByteArray("someone else's"));
        QCOMPARE(readFile(d1 + "a"), QByteArray("mine"));
        QCOMPARE(readFile(d2 + "b"), QByteArray("b"));
        QCOMPARE(exists(d1 + "b"), !move);
    }

    // Names that differ in letter case pair; each folder's file is addressed
    // by its own spelling, so no second file appears beside the older one.
    void pairSpelledDifferently_data()
    {
        QTest::addColumn<int>("command"); // 0 copy, 1 move, 2 delete
        QTest::addColumn<bool>("oneIsNewer");
        QTest::newRow("copy newer to 2") << 0 << true;
        QTest::newRow("copy newer to 1") << 0 << false;
        QTest::newRow("move newer to 2") << 1 << true;
        QTest::newRow("move newer to 1") << 1 << false;
        QTest::newRow("delete older in 2") << 2 << true;
    }
    void pairSpelledDifferently()
    {
        QFETCH(int, command);
        QFETCH(bool, oneIsNewer);
        writeFile(d1 + "ReadMe.txt", "one", oneIsNewer ? kNew : kOld);
        writeFile(d2 + "README.TXT", "two", oneIsNewer ? kOld : kNew);
        StandInHost& h = makeHost();
        QCOMPARE(h.lineCount(oneIsNewer ? Category::NewerIn1 : Category::NewerIn2), 1);
        h.select(oneIsNewer ? Category::NewerIn1 : Category::NewerIn2);
        if (command == 2) {
            fileops::removeSelection(h);
            QVERIFY(namesIn(d2).empty());
            QCOMPARE(namesIn(d1), std::vector<std::string>{"ReadMe.txt"});
            return;
        }
        (command == 1 ? fileops::moveSelection : fileops::copySelection)(h);
        QVERIFY(h.errors.empty());
        const std::string winner = oneIsNewer ? "one" : "two";
        if (oneIsNewer)
            QCOMPARE(namesIn(d2), std::vector<std::string>{"README.TXT"});
        else
            QCOMPARE(namesIn(d1), std::vector<std::string>{"ReadMe.txt"});
        QCOMPARE(readFile(oneIsNewer ? d2 + "README.TXT" : d1 + "ReadMe.txt").toStdString(), winner);
        QCOMPARE(h.names(Category::NewerIn1).size() + h.names(Category::NewerIn2).size(), size_t(0));
    }

    // Within names that differ in letter case only, the k-th of one folder
    // pairs with the k-th of the other, as the comparison pairs them.
    void ownNameFollowsPairing()
    {
        writeFile(d1 + "A.txt", "1", kNew);
        writeFile(d1 + "a.txt", "2", kNew);
        writeFile(d2 + "a.TXT", "3", kOld);
        StandInHost& h = makeHost();
        QCOMPARE(h.names(Category::NewerIn1), std::vector<std::string>{"A.txt"});
        QCOMPARE(h.names(Category::OnlyIn1), std::vector<std::string>{"a.txt"});
        using engine::Side;
        QCOMPARE(fileops::ownName(h.cmp, Side::One, "A.txt", Side::Two), std::string("a.TXT"));
        QCOMPARE(fileops::ownName(h.cmp, Side::Two, "a.TXT", Side::One), std::string("A.txt"));
        QCOMPARE(fileops::ownName(h.cmp, Side::One, "a.txt", Side::Two), std::string("a.txt"));
        QCOMPARE(fileops::ownName(h.cmp, Side::One, "A.txt", Side::One), std::string("A.txt"));
    }

    // An exact name pairs before its case twins, so the twin left over is only
    // in folder 1 and is copied under its own name, never onto the pair's file.
    void copyCaseTwinOnlyInOne()
    {
        writeFile(d1 + "A.txt", "twin", kNew);
        writeFile(d1 + "a.txt", "pair", kOld);
        writeFile(d2 + "a.txt", "other", kOld);
        StandInHost& h = makeHost();
        QCOMPARE(h.names(Category::OnlyIn1), std::vector<std::string>{"A.txt"});
        QCOMPARE(h.names(Category::Identical), std::vector<std::string>{"a.txt"});
        h.select(Category::OnlyIn1);
        fileops::copySelection(h);
        QVERIFY(h.errors.empty());
        QCOMPARE(readFile(d2 + "A.txt"), QByteArray("twin"));
        QCOMPARE(readFile(d2 + "a.txt"), QByteArray("other"));
    }

    // A file of a subfolder copied or moved where its folders are missing:
    // they are made with the source folders' bits under the umask, under the
    // other folder's spelling where one exists in another letter case; a
    // move leaves the source's folders in place, empty.
    void filesInSubfolders_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<QByteArrayList>("there"); // folders folder 2 holds already
        QTest::addColumn<QByteArray>("placed");    // where the file lands in folder 2
        QTest::newRow("copy, no folder there") << false << QByteArrayList{} << QByteArray("sub/deep/x.txt");
        QTest::newRow("copy, the first in another case")
            << false << QByteArrayList{"SUB"} << QByteArray("SUB/deep/x.txt");
        QTest::newRow("copy, both in another case")
            << false << QByteArrayList{"SUB", "SUB/Deep"} << QByteArray("SUB/Deep/x.txt");
        QTest::newRow("copy, the first as it is") << false << QByteArrayList{"sub"} << QByteArray("sub/deep/x.txt");
        QTest::newRow("move, no folder there") << true << QByteArrayList{} << QByteArray("sub/deep/x.txt");
        QTest::newRow("move, the first in another case")
            << true << QByteArrayList{"Sub"} << QByteArray("Sub/deep/x.txt");
    }
    void filesInSubfolders()
    {
        QFETCH(bool, move);
        QFETCH(QByteArrayList, there);
        QFETCH(QByteArray, placed);
        QCOMPARE(::mkdir((d1 + "sub").c_str(), 0755), 0);
        QCOMPARE(::mkdir((d1 + "sub/deep").c_str(), 0755), 0);
        writeFile(d1 + "sub/deep/x.txt", "x", kOld, 0640);
        QCOMPARE(::chmod((d1 + "sub").c_str(), 0775), 0);
        QCOMPARE(::chmod((d1 + "sub/deep").c_str(), 0707), 0);
        for (const QByteArray& folder : there)
            QCOMPARE(::mkdir((d2 + folder.toStdString()).c_str(), 0700), 0);
        const mode_t oldMask = ::umask(027);
        StandInHost& h = makeHost();
        h.cmp.scanOptions.subfolders = true;
        h.pass();
        h.select(Category::OnlyIn1);
        if (move)
            fileops::moveSelection(h);
        else
            fileops::copySelection(h);
        ::umask(oldMask);
        QCOMPARE(h.errors, std::vector<std::string>{});
        QCOMPARE(h.notices, std::vector<std::string>{});
        QCOMPARE(readFile(d2 + placed.toStdString()), QByteArray("x"));
        QCOMPARE(mtimeOf(d2 + placed.toStdString()).tv_sec, kOld);
        // Folders made by the command: the source's bits less the umask.
        const QList<QByteArray> parts = placed.split('/');
        if (!there.contains(parts[0]))
            QCOMPARE(modeOf(d2 + parts[0].toStdString()), 0750u);
        if (!there.contains(parts[0] + '/' + parts[1]))
            QCOMPARE(modeOf(d2 + (parts[0] + '/' + parts[1]).toStdString()), 0700u);
        QCOMPARE(namesIn(d2).size(), std::size_t(1));
        QCOMPARE(readFile(d1 + "sub/deep/x.txt").isEmpty(), move);
        QVERIFY(S_ISDIR(statOf(d1 + "sub/deep").st_mode));
        // The pass at the end pairs the copy by its path, letter case ignored.
        QCOMPARE(h.names(Category::OnlyIn1).size(), std::size_t(0));
        QCOMPARE(h.names(Category::Identical).size(), std::size_t(move ? 0 : 1));
    }

    // The other folder's spelling beyond ASCII too: "Ann\xc3\xa9" "e" pairs with
    // "ANN\xc3\x89" "E", so the copy goes into that folder.
    void filesInSubfoldersBeyondAscii()
    {
        QCOMPARE(::mkdir((d1 + "Ann\xc3\xa9" "e").c_str(), 0755), 0);
        writeFile(d1 + "Ann\xc3\xa9" "e/x.txt", "x", kOld, 0644);
        QCOMPARE(::mkdir((d2 + "ANN\xc3\x89" "E").c_str(), 0755), 0);
        StandInHost& h = makeHost();
        h.cmp.scanOptions.subfolders = true;
        h.pass();
        h.select(Category::OnlyIn1);
        fileops::copySelection(h);
        QCOMPARE(h.errors, std::vector<std::string>{});
        QCOMPARE(readFile(d2 + "ANN\xc3\x89" "E/x.txt"), QByteArray("x"));
        QCOMPARE(namesIn(d2).size(), std::size_t(1));
        QCOMPARE(h.names(Category::Identical).size(), std::size_t(1));
    }

    // Where folder 2 holds a file, or a link to a folder, under the name of
    // a folder the copy needs, nothing is written through it: the file is
    // named as not copied.  The same name in another letter case is no
    // folder to use, so a folder of the source's spelling is made beside it.
    void subfolderNameTaken_data()
    {
        QTest::addColumn<bool>("link");
        QTest::addColumn<QByteArray>("taken");
        QTest::addColumn<bool>("copied");
        QTest::newRow("a file of the folder's name") << false << QByteArray("sub") << false;
        QTest::newRow("a link of the folder's name") << true << QByteArray("sub") << false;
        QTest::newRow("a file of the name in another case") << false << QByteArray("SUB") << true;
        QTest::newRow("a link of the name in another case") << true << QByteArray("Sub") << true;
    }
    void subfolderNameTaken()
    {
        QFETCH(bool, link);
        QFETCH(QByteArray, taken);
        QFETCH(bool, copied);
        QCOMPARE(::mkdir((d1 + "sub").c_str(), 0755), 0);
        writeFile(d1 + "sub/x.txt", "x", kOld);
        const std::string elsewhere = d2 + "elsewhere";
        QCOMPARE(::mkdir(elsewhere.c_str(), 0755), 0);
        const std::string takenPath = d2 + taken.toStdString();
        if (link)
            QCOMPARE(::symlink("elsewhere", takenPath.c_str()), 0);
        else
            writeFile(takenPath, "file", kOld);
        StandInHost& h = makeHost();
        h.cmp.scanOptions.subfolders = true;
        h.pass();
        h.select(Category::OnlyIn1);
        fileops::copySelection(h);
        QVERIFY(namesIn(elsewhere).empty());
        if (!link)
            QCOMPARE(readFile(takenPath), QByteArray("file"));
        if (copied) {
            QCOMPARE(h.errors, std::vector<std::string>{});
            QCOMPARE(readFile(d2 + "sub/x.txt"), QByteArray("x"));
        } else {
            // Named as not copied, or as left alone where the folder is a link.
            std::vector<std::string> said = h.errors;
            said.insert(said.end(), h.notices.begin(), h.notices.end());
            QCOMPARE(said.size(), std::size_t(1));
            QVERIFY2(said[0].find("sub/x.txt") != std::string::npos, said[0].c_str());
            QCOMPARE(namesIn(d2).size(), std::size_t(2));
        }
    }

    // Same file system: the file is renamed and keeps its time and bits; a
    // replacing move renames it over the older version in one step, so no
    // spare name is left in the target folder or the temporary folder.
    void moveSameVolume()
    {
        writeFile(d1 + "plain", "p", kOld, 0604);
        writeFile(d1 + "pair", "newer", kNew, 0640);
        writeFile(d2 + "pair", "older", kOld, 0444);
        const std::string tmp = platform::temporaryFolder();
        const auto before = tzpFiles(tmp);
        StandInHost& h = makeHost();
        const auto inode = statOf(d1 + "pair").st_ino; // MinGW's ino_t has 16 bits
        h.select(Category::NewerIn1);
        fileops::moveSelection(h);
        QCOMPARE(statOf(d2 + "pair").st_ino, inode);
        QCOMPARE(readFile(d2 + "pair"), QByteArray("newer"));
        QCOMPARE(modeOf(d2 + "pair"), 0640u);
        QCOMPARE(namesIn(d2), std::vector<std::string>{"pair"});
        QCOMPARE(tzpFiles(tmp), before);

        h.select(Category::OnlyIn1);
        fileops::moveSelection(h);
        QCOMPARE(mtimeOf(d2 + "plain").tv_sec, kOld);
        QCOMPARE(modeOf(d2 + "plain"), 0604u);
        QVERIFY(namesIn(d1).empty());
    }

    // A same-volume move whose source cannot be renamed leaves both folders as
    // they were and names the file; the older target keeps its name.
    void moveRenameFails()
    {
        writeFile(d1 + "pair", "newer", kNew);
        writeFile(d2 + "pair", "older", kOld);
        StandInHost& h = makeHost();
        const std::string source = d1 + "pair";
        FaultHook hook([&](const platform::FileOpEvent& e) {
            const bool rename = e.op == platform::FileOp::RenameNoReplace || e.op == platform::FileOp::Rename;
            return rename && e.path == source ? EACCES : 0;
        });
        h.select(Category::NewerIn1);
        fileops::moveSelection(h);
        QCOMPARE(h.errors, std::vector<std::string>{"Unable to move file: pair"});
        QCOMPARE(namesIn(d2), std::vector<std::string>{"pair"});
        QCOMPARE(readFile(d2 + "pair"), QByteArray("older"));
        QCOMPARE(readFile(d1 + "pair"), QByteArray("newer"));
    }

    // Across file systems: copied, dated, source deleted.
    void moveOtherVolume()
    {
        fixture::TestRoot shm(QStringLiteral("/dev/shm/zelvaran-test-XXXXXX"));
        if (!shm.isValid() || platform::sameFileSystem(slash(shm.path()), d1))
            QSKIP("no second file system");
        d2 = slash(shm.path());
        writeFile(d1 + "plain", "p", kOld, 0600, 5000);
        writeFile(d1 + "pair", "newer", kNew, 0640);
        writeFile(d2 + "pair", "older", kOld, 0444);
        StandInHost& h = makeHost();
        h.select(Category::NewerIn1);
        fileops::moveSelection(h);
        QCOMPARE(readFile(d2 + "pair"), QByteArray("newer"));
        QCOMPARE(modeOf(d2 + "pair"), 0640u);
        QVERIFY(!exists(d1 + "pair"));
        h.select(Category::OnlyIn1);
        fileops::moveSelection(h);
        QCOMPARE(mtimeOf(d2 + "plain").tv_sec, kOld);
        QCOMPARE(mtimeOf(d2 + "plain").tv_nsec, 5000L);
        QVERIFY(namesIn(d1).empty());
        QCOMPARE(h.names(Category::OnlyIn2).size(), size_t(2));
    }

    // The replacing copy fails half-way (disk full): the older target stays
    // whole, no temporary file is left, and the failure is reported.
    void replacingCopyFailsHalfWay_data()
    {
        QTest::addColumn<bool>("realLimit");
        QTest::newRow("injected ENOSPC") << false;
        QTest::newRow("file size limit") << true;
    }
    void replacingCopyFailsHalfWay()
    {
        QFETCH(bool, realLimit);
        const QByteArray big(1 << 20, 'n');
        writeFile(d1 + "f", big, kNew);
        writeFile(d2 + "f", "older version", kOld);
        StandInHost& h = makeHost();
        h.select(Category::NewerIn1);
        RecordingHalt halt;
        std::unique_ptr<FaultHook> hook;
        rlimit saved{};
        if (realLimit) {
            // A real short write: the kernel refuses to grow a file past 64 KiB.
            std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &saved);
            rlimit small = saved;
            small.rlim_cur = 65536;
            ::setrlimit(RLIMIT_FSIZE, &small);
        } else {
            hook = std::make_unique<FaultHook>([](const platform::FileOpEvent& e) {
                return e.op == platform::FileOp::CopyRange || e.op == platform::FileOp::Write ? ENOSPC : 0;
            });
        }
        fileops::copySelection(h);
        if (realLimit)
            ::setrlimit(RLIMIT_FSIZE, &saved);
        QCOMPARE(readFile(d2 + "f"), QByteArray("older version"));
        QCOMPARE(mtimeOf(d2 + "f").tv_sec, kOld);
        QCOMPARE(namesIn(d2), std::vector<std::string>{"f"});
        QCOMPARE(halt.statuses, std::vector<int>{101});
        QVERIFY(startsWith(halt.messages.at(0), "Error # 101"));
        // The box keeps 255 characters: a deep temporary folder cuts the detail.
        const std::string detail = "Error writing " + d2 + "f [CopyFile(" + d1 + "f,";
        const std::size_t at = halt.messages.at(0).find("Error writing ");
        QVERIFY(at != std::string::npos);
        const std::string shown = halt.messages.at(0).substr(at);
        QVERIFY2(startsWith(shown, detail) || (halt.messages.at(0).size() == 255 && startsWith(detail, shown)),
                 halt.messages.at(0).c_str());
    }

    // Bad input that ends in a report: a target folder that refuses new
    // files.  Nothing is left half-made.  (A source gone since the pass is
    // left alone and listed, as every stale name is.)
    void reportedFailures()
    {
        writeFile(d1 + "a", "a", kOld);
        writeFile(d1 + "b", "b", kOld);
        StandInHost& h = makeHost();
        h.select(Category::OnlyIn1);
        RecordingHalt halt;
        // Root ignores permission bits; the refusal is injected where the
        // folder would give it.
        const std::string dir = d2;
        FaultHook hook([dir](const platform::FileOpEvent& e) {
            const bool create = e.op == platform::FileOp::Create || e.op == platform::FileOp::CreateTemp;
            return create && startsWith(e.path, dir) ? EACCES : 0;
        });
        fileops::copySelection(h);
        QCOMPARE(halt.statuses, std::vector<int>{5});
        const std::string detail = "Error writing " + d2 + "a";
        QVERIFY2(halt.messages.at(0).find(detail) != std::string::npos, halt.messages.at(0).c_str());
        QVERIFY(namesIn(d2).empty());
        // The command ended at the report: "b" was never copied.
        QCOMPARE(h.status.fileNames, std::vector<std::string>{"a"});
    }

    // A wipe's input/output failure: its box, the end steps, and the files
    // after it untouched; the one being wiped keeps its temporary name.
    void wipeFailureEndsCommand()
    {
        for (const char* n : {"a", "b", "c"})
            writeFile(d1 + n, QByteArray(300, 'x'), kOld);
        StandInHost& h = makeHost();
        h.mode = engine::Wipe;
        h.select(Category::OnlyIn1);
        int passes = 0;
        FaultHook hook([&](const platform::FileOpEvent& e) {
            if (e.op == platform::FileOp::Sync && ++passes == 4)
                return EIO; // the first pass of the second file
            return 0;
        });
        fileops::removeSelection(h);
        QCOMPARE(h.errors.size(), size_t(1));
        QVERIFY2(startsWith(h.errors[0], "Error # 29 (Device write fault)\n" + d1 + "TZP"), h.errors[0].c_str());
        const auto left = namesIn(d1);
        QCOMPARE(left.size(), size_t(2));
        QCOMPARE(left[1], std::string("c"));
        QVERIFY(startsWith(left[0], "TZP"));
        QCOMPARE(readFile(d1 + "c"), QByteArray(300, 'x'));
        QVERIFY(!h.status.visible);
        QCOMPARE(h.passes, 1);
        QCOMPARE(h.lineCount(Category::OnlyIn1), 2);
    }

    // Before a wipe, one question says why overwriting may not reach the old
    // data of a folder the walk removes from; No leaves every file and runs
    // the pass, Yes wipes as always.  Facts come through the host's probe.
    void wipeWarning_data()
    {
        QTest::addColumn<QByteArray>("facts1"); // file system type, "+ssd" for a solid-state drive
        QTest::addColumn<QByteArray>("facts2");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("command"); // 0 remove only-in-1, 1 remove identical, 2 copy identical
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QByteArray>("reasons"); // empty: no question
        QTest::addColumn<bool>("removed");
        const int wipe = engine::Wipe;
        const std::pair<const char*, const char*> reasons[] = {
            {"btrfs", "copy-on-write file system (btrfs)"},
            {"ext4+ssd", "solid-state drive"},
            {"nfs", "network file system (nfs)"},
            {"fuse", "user-space file system (fuse)"},
        };
        for (const auto& [facts, text] : reasons)
            for (const bool yes : {false, true})
                QTest::addRow("%s, %s", text, yes ? "Yes" : "No")
                    << QByteArray(facts) << QByteArray("ext4") << wipe << 0 << QList<bool>{yes} << QByteArray(text)
                    << yes;
        QTest::newRow("both folders, reasons once each, Yes")
            << QByteArray("btrfs+ssd") << QByteArray("nfs4") << wipe << 1 << QList<bool>{true, true}
            << QByteArray("copy-on-write file system (btrfs), solid-state drive, network file system (nfs4)") << true;
        QTest::newRow("both folders, No after Yes to BOTH")
            << QByteArray("ext4") << QByteArray("overlay") << wipe << 1 << QList<bool>{true, false}
            << QByteArray("copy-on-write file system (overlay)") << false;
        QTest::newRow("copy of identical files wipes folder 1, No")
            << QByteArray("fuse.sshfs") << QByteArray("ext4") << wipe << 2 << QList<bool>{false}
            << QByteArray("user-space file system (fuse.sshfs)") << false;
        QTest::newRow("plain disk: no question") << QByteArray("ext4") << QByteArray("xfs") << wipe << 0
                                                 << QList<bool>{} << QByteArray() << true;
        QTest::newRow("other folder on btrfs: no question")
            << QByteArray("ext4") << QByteArray("btrfs+ssd") << wipe << 0 << QList<bool>{} << QByteArray() << true;
        QTest::newRow("plain delete on btrfs: no question") << QByteArray("btrfs+ssd") << QByteArray("ext4")
                                                            << int(engine::Delete) << 0 << QList<bool>{}
                                                            << QByteArray() << true;
    }
    void wipeWarning()
    {
        QFETCH(QByteArray, facts1);
        QFETCH(QByteArray, facts2);
        QFETCH(int, mode);
        QFETCH(int, command);
        QFETCH(QList<bool>, answers);
        QFETCH(QByteArray, reasons);
        QFETCH(bool, removed);
        const bool identical = command > 0;
        for (const char* n : {"a", "b"}) {
            writeFile(d1 + n, QByteArray(300, 'x'), kOld);
            if (identical)
                writeFile(d2 + n, QByteArray(300, 'x'), kOld);
        }
        StandInHost& h = makeHost();
        h.mode = mode;
        for (const auto& [dir, facts] : {std::pair{d1, facts1}, std::pair{d2, facts2}}) {
            const QList<QByteArray> parts = facts.split('+');
            h.storage.folders[dir] = platform::StorageFacts{parts[0].toStdString(), parts.size() > 1};
        }
        h.select(identical ? Category::Identical : Category::OnlyIn1);
        h.answers.assign(answers.begin(), answers.end());
        (command == 2 ? fileops::copySelection : fileops::removeSelection)(h);

        std::vector<std::string> warned;
        if (!reasons.isEmpty())
            warned.push_back("Wiping may not erase the old data here: " + reasons.toStdString()
                             + ". The files will still be overwritten and deleted. Continue?");
        QCOMPARE(h.warnings, warned);
        QVERIFY(h.answers.empty());
        QCOMPARE(h.passes, 1);
        QVERIFY(tzpFiles(d1).empty());
        if (!removed) {
            QCOMPARE(h.status.setups, 0);
            QCOMPARE(namesIn(d1), (std::vector<std::string>{"a", "b"}));
            QCOMPARE(readFile(d1 + "a"), QByteArray(300, 'x'));
        } else {
            QVERIFY(namesIn(d1).empty());
        }
        QCOMPARE(namesIn(d2).size(), size_t(identical && !(removed && command == 1) ? 2 : 0));
    }

    // Names with any bytes can be copied, moved and removed.
    void anyBytes_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("deleteMode");
        QTest::newRow("copy") << 0 << 0;
        QTest::newRow("move") << 1 << 0;
        QTest::newRow("recycle") << 2 << int(engine::Recycle);
        QTest::newRow("delete") << 2 << int(engine::Delete);
        QTest::newRow("wipe") << 2 << int(engine::Wipe);
    }
    void anyBytes()
    {
        QFETCH(int, command);
        QFETCH(int, deleteMode);
        const std::string name = "bad\xff\x01 *?name\\.txt";
        writeFile(d1 + name, "bytes", kOld);
        StandInHost& h = makeHost();
        if (deleteMode)
            h.mode = deleteMode;
        h.select(Category::OnlyIn1);
        QCOMPARE(h.lineCount(Category::OnlyIn1), 1);
        const std::array commands{fileops::copySelection, fileops::moveSelection, fileops::removeSelection};
        commands[size_t(command)](h);
        QVERIFY(h.errors.empty());
        QCOMPARE(exists(d1 + name), command == 0);
        QCOMPARE(exists(d2 + name), command < 2);
        if (command < 2)
            QCOMPARE(readFile(d2 + name), QByteArray("bytes"));
    }

    // Symbolic links: a linked source is copied as its file; a linked older
    // target keeps its link and its file gets the new version; deleting a
    // link leaves its file alone.
    void symbolicLinks()
    {
        const std::string outside = slash(m_tmp->path()) + "outside";
        writeFile(outside, "outside, older", kOld);
        writeFile(slash(m_tmp->path()) + "src", "linked source", kOld);
        QCOMPARE(::symlink((slash(m_tmp->path()) + "src").c_str(), (d1 + "lnk").c_str()), 0);
        writeFile(d1 + "pair", "newer", kNew);
        QCOMPARE(::symlink(outside.c_str(), (d2 + "pair").c_str()), 0);
        StandInHost& h = makeHost();
        h.select(Category::OnlyIn1);
        fileops::copySelection(h);
        QCOMPARE(readFile(d2 + "lnk"), QByteArray("linked source"));
        h.select(Category::NewerIn1);
        fileops::copySelection(h);
        struct stat st;
        QCOMPARE(::lstat((d2 + "pair").c_str(), &st), 0);
        QVERIFY(S_ISLNK(st.st_mode));
        QCOMPARE(readFile(outside), QByteArray("newer"));

        h.mode = engine::Delete;
        h.select(Category::Identical, {"pair"});
        h.answers.push_back(true);
        fileops::removeSelection(h);
        QVERIFY(!exists(d2 + "pair"));
        QCOMPARE(readFile(outside), QByteArray("newer"));
    }

    // A file held open (and locked) by another process is copied over, moved
    // and removed as usual: Linux has no mandatory locks.
    void fileHeldOpenByAnotherProcess()
    {
        writeFile(d1 + "f", "newer", kNew);
        writeFile(d2 + "f", "older", kOld);
        QProcess holder;
        holder.start(QStringLiteral("flock"), {QString::fromStdString(d2 + "f"), QStringLiteral("sleep"),
                                               QStringLiteral("30")});
        if (!holder.waitForStarted())
            QSKIP("flock is not available");
        QTest::qWait(100);
        StandInHost& h = makeHost();
        h.select(Category::NewerIn1);
        fileops::copySelection(h);
        QCOMPARE(readFile(d2 + "f"), QByteArray("newer"));
        h.select(Category::Identical);
        h.answers.push_back(true);
        fileops::removeSelection(h);
        QVERIFY(namesIn(d2).empty());
        holder.kill();
        holder.waitForFinished();
    }

    // A command started while another runs (from an event handled between
    // files) is refused, and the walk is not disturbed.
    void secondCommandRefused()
    {
        for (const char* n : {"a", "b"})
            writeFile(d1 + n, n, kOld);
        StandInHost& h = makeHost();
        h.select(Category::OnlyIn1);
        bool sawRunning = false;
        h.onEvents = [&] {
            sawRunning = fileops::operationRunning();
            fileops::removeSelection(h);
        };
        fileops::copySelection(h);
        QVERIFY(sawRunning);
        QCOMPARE(namesIn(d1).size(), size_t(2));
        QCOMPARE(namesIn(d2).size(), size_t(2));
        QCOMPARE(h.passes, 1);
    }
};

QTEST_GUILESS_MAIN(TestFileCommands)
#include "tst_commands.moc"

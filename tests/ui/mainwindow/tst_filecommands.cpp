// The file commands from the main window: the Action menu's and the popup's
// entries copy, move and remove on real folders through the progress window,
// with their questions and options, and the lists are rebuilt after every
// command.
#include "CommandWindow.h"
#include "common/TestRoot.h"

#include <fileops/FileCommands.h>
#include <platform/FileSystem.h>
#include <ui/mainwindow/WindowCommandHost.h>
#include <ui/options/StoredOptions.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QToolButton>
#include <QUrl>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace fixture;

// Most tests here share one sequence. A test builds both folders with start, sets the options,
// selects rows, queues the answers for the expected message boxes, and lets run trigger one
// command. Afterwards it compares the boxes shown, the folders on disk and the rebuilt lists with
// its expectations. Answers are queued before run because the command asks its questions while it
// is running. Folder contents are compared as "name size" strings, so a file that exists on both
// sides under one name can be told apart by its size. The window and its folders come from the
// CommandWindow base.
class TestFileCommands : public QObject, private CommandWindow
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void commands_data();
    void commands();
    void recycleToTrash();
    void keepReplacedOption_data();
    void keepReplacedOption();
    void identicalConfirmation_data();
    void identicalConfirmation();
    void wipeWarning_data();
    void wipeWarning();
    void permanentRemovalQuestion_data();
    void permanentRemovalQuestion();
    void noFilesSelected_data();
    void noFilesSelected();
    void detailSelection_data();
    void detailSelection();
    void verifyCopiesOption_data();
    void verifyCopiesOption();
};

void TestFileCommands::initTestCase()
{
    checkCase();
}

// Qt Test calls this before every data row, not just once per test function, and calls cleanup
// after each row even if it failed. The rows of one table therefore each go through setUp and
// tearDown.
void TestFileCommands::init()
{
    setUp();
}

void TestFileCommands::cleanup()
{
    tearDown();
}

// Each row names a list, a menu entry and the options, then the state expected afterwards: "one"
// and "two" are the folder contents and "lists" the names in the five lists. By index these are:
// only in 1, only in 2, newer in 1, newer in 2, identical. Menu entries spelled like "copyto2"
// belong to the Action menu, those like "Copyto1" to the popup.
void TestFileCommands::commands_data()
{
    QTest::addColumn<int>("listIndex");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("mode"); // entry of the Delete Options, empty: recycle
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QString>("caption"); // of the progress window
    QTest::addColumn<QStringList>("one");
    QTest::addColumn<QStringList>("two");
    QTest::addColumn<QList<QStringList>>("lists");

    // The sizes show which side a file came from. newer.txt has 20 bytes in folder 1 and 21 in
    // folder 2, older.txt has 22 and 23, so "newer.txt 20" in folder 2 can only be the copy from
    // folder 1. same.txt has 30 in both.
    const QStringList oneBefore{"newer.txt 20", "older.txt 22", "only1a.txt 10", "only1b.txt 11",
                                "same.txt 30"};
    const QStringList twoBefore{"newer.txt 21", "older.txt 23", "only2.txt 12", "same.txt 30"};
    const QStringList only1{"only1a.txt", "only1b.txt"};

    // Copied files exist on both sides with equal size and date, so only1a.txt and only1b.txt move
    // from list 0 to list 4, beside same.txt.
    QTest::newRow("copy only in 1, Action menu")
        << 0 << "copyto2"
        << "" << false << "Copying..." << oneBefore
        << QStringList{"newer.txt 21",  "older.txt 23", "only1a.txt 10",
                       "only1b.txt 11", "only2.txt 12", "same.txt 30"}
        << QList<QStringList>{{},
                              {"only2.txt"},
                              {"newer.txt"},
                              {"older.txt"},
                              {"only1a.txt", "only1b.txt", "same.txt"}};
    QTest::newRow("copy only in 2, popup")
        << 1 << "Copyto1"
        << "" << false << "Copying..."
        << QStringList{"newer.txt 20",  "older.txt 22", "only1a.txt 10",
                       "only1b.txt 11", "only2.txt 12", "same.txt 30"}
        << twoBefore
        << QList<QStringList>{only1, {}, {"newer.txt"}, {"older.txt"}, {"only2.txt", "same.txt"}};
    QTest::newRow("copy newer in 1, date carried over")
        << 2 << "copyto2"
        << "" << false << "Copying..." << oneBefore
        << QStringList{"newer.txt 20", "older.txt 23", "only2.txt 12", "same.txt 30"}
        << QList<QStringList>{only1, {"only2.txt"}, {}, {"older.txt"}, {"newer.txt", "same.txt"}};
    QTest::newRow("copy newer in 2, popup")
        << 3 << "Copyto1"
        << "" << false << "Copying..."
        << QStringList{"newer.txt 20", "older.txt 23", "only1a.txt 10", "only1b.txt 11",
                       "same.txt 30"}
        << twoBefore
        << QList<QStringList>{only1, {"only2.txt"}, {"newer.txt"}, {}, {"older.txt", "same.txt"}};
    // Reversing turns the direction round for the same list and entry. In the row "copy newer in
    // 1" folder 2 receives newer.txt with 20 bytes; here folder 1 receives the older one with 21,
    // and folder 2 stays as it was.
    QTest::newRow("reversed: copy older to 1")
        << 2 << "copyto2"
        << "" << true << "Copying..."
        << QStringList{"newer.txt 21", "older.txt 22", "only1a.txt 10", "only1b.txt 11",
                       "same.txt 30"}
        << twoBefore
        << QList<QStringList>{only1, {"only2.txt"}, {}, {"older.txt"}, {"newer.txt", "same.txt"}};
    QTest::newRow("move only in 1")
        << 0 << "moveto2"
        << "" << false << "Moving..." << QStringList{"newer.txt 20", "older.txt 22", "same.txt 30"}
        << QStringList{"newer.txt 21",  "older.txt 23", "only1a.txt 10",
                       "only1b.txt 11", "only2.txt 12", "same.txt 30"}
        << QList<QStringList>{{},
                              {"only1a.txt", "only1b.txt", "only2.txt"},
                              {"newer.txt"},
                              {"older.txt"},
                              {"same.txt"}};
    QTest::newRow("move newer in 2, popup")
        << 3 << "Moveto1"
        << "" << false << "Moving..."
        << QStringList{"newer.txt 20", "older.txt 23", "only1a.txt 10", "only1b.txt 11",
                       "same.txt 30"}
        << QStringList{"newer.txt 21", "only2.txt 12", "same.txt 30"}
        << QList<QStringList>{{"older.txt", "only1a.txt", "only1b.txt"},
                              {"only2.txt"},
                              {"newer.txt"},
                              {},
                              {"same.txt"}};
    // Folder 1's older.txt of 22 bytes replaces the 23 bytes in folder 2 and disappears from
    // folder 1. The name then exists on one side and is expected in list 1, no longer in list 3.
    QTest::newRow("reversed: move older to 2")
        << 3 << "moveto2"
        << "" << true << "Moving..."
        << QStringList{"newer.txt 20", "only1a.txt 10", "only1b.txt 11", "same.txt 30"}
        << QStringList{"newer.txt 21", "older.txt 22", "only2.txt 12", "same.txt 30"}
        << QList<QStringList>{only1, {"older.txt", "only2.txt"}, {"newer.txt"}, {}, {"same.txt"}};
    // The entry's name does not decide the folder: "deletefrom2" on the files that exist only in 1
    // removes them from folder 1.
    QTest::newRow("delete only in 1")
        << 0 << "deletefrom2"
        << "Delete1" << false << "Deleting..."
        << QStringList{"newer.txt 20", "older.txt 22", "same.txt 30"} << twoBefore
        << QList<QStringList>{{}, {"only2.txt"}, {"newer.txt"}, {"older.txt"}, {"same.txt"}};
    // Without reversing, a delete on list 2 takes the older file, the 21 bytes in folder 2.
    // newer.txt then remains in folder 1 alone and goes to list 0. The next row reverses this: the
    // 20 bytes in folder 1 are wiped and the name goes to list 1.
    QTest::newRow("delete the older of newer in 1, popup")
        << 2 << "Deletefrom1"
        << "Delete1" << false << "Deleting..." << oneBefore
        << QStringList{"older.txt 23", "only2.txt 12", "same.txt 30"}
        << QList<QStringList>{{"newer.txt", "only1a.txt", "only1b.txt"},
                              {"only2.txt"},
                              {},
                              {"older.txt"},
                              {"same.txt"}};
    QTest::newRow("reversed: wipe the newer of newer in 1")
        << 2 << "deletefrom2"
        << "Wipe1" << true << "Deleting..."
        << QStringList{"older.txt 22", "only1a.txt 10", "only1b.txt 11", "same.txt 30"} << twoBefore
        << QList<QStringList>{only1, {"newer.txt", "only2.txt"}, {}, {"older.txt"}, {"same.txt"}};
    // Copying identical files would change nothing, so on list 4 the copy and move entries act as
    // a removal from one side. That is why these rows set a delete mode and expect the caption
    // "Deleting...". Here same.txt leaves folder 1 and is listed as only in 2; the next row
    // removes it from folder 2 instead.
    QTest::newRow("copy on identical removes from 1")
        << 4 << "copyto2"
        << "Delete1" << false << "Deleting..."
        << QStringList{"newer.txt 20", "older.txt 22", "only1a.txt 10", "only1b.txt 11"}
        << twoBefore
        << QList<QStringList>{only1, {"only2.txt", "same.txt"}, {"newer.txt"}, {"older.txt"}, {}};
    QTest::newRow("move on identical removes from 2, popup")
        << 4 << "Moveto1"
        << "Delete1" << false << "Deleting..." << oneBefore
        << QStringList{"newer.txt 21", "older.txt 23", "only2.txt 12"}
        << QList<QStringList>{{"only1a.txt", "only1b.txt", "same.txt"},
                              {"only2.txt"},
                              {"newer.txt"},
                              {"older.txt"},
                              {}};
}

void TestFileCommands::commands()
{
    QFETCH(int, listIndex);
    QFETCH(QString, entry);
    QFETCH(QString, mode);
    QFETCH(bool, reversed);
    QFETCH(QString, caption);
    QFETCH(QStringList, one);
    QFETCH(QStringList, two);
    QFETCH(QList<QStringList>, lists);

    start(kMixed);
    if (!mode.isEmpty())
        child<QAction>(m_window, mode.toLatin1().constData())->trigger();
    if (reversed)
        controls::reverseButton(m_window)->click();
    selectAll(listIndex);
    // Deleting and wiping ask first (Yes here), one file by its name.
    QString question;
    if (!mode.isEmpty()) {
        // The names are read before the command runs, since the rebuilt list no longer holds the
        // removed files. Two selected files in list 0 give "Delete 2 files permanently?", the
        // single one in list 2 gives Delete "newer.txt" permanently? with the name in quotes.
        const QStringList selected = rows(list(listIndex));
        const QString what = selected.size() == 1 ? '"' + selected.first() + '"'
                                                  : QString::number(selected.size()) + " files";
        question = mode == "Wipe1" ? "Wipe " + what + "?" : "Delete " + what + " permanently?";
        ui::MessageService::instance().queueAnswer(QMessageBox::Yes);
    }

    QStringList seen; // the progress window's caption whenever events are handled
    // A hidden window is recorded as the word "hidden", which equals no expected caption. The loop
    // after the run therefore also fails if events were handled while the progress window was not
    // visible.
    setHook([&seen, this] {
        seen << (m_window->progressWindow()->isVisible() ? m_window->progressWindow()->windowTitle()
                                                         : "hidden");
    });
    run(entry, listIndex);

    // With an empty record the loop below would pass without having compared anything.
    QVERIFY(!seen.isEmpty());
    for (const QString& s : std::as_const(seen))
        QCOMPARE(s, caption);
    QVERIFY(!m_window->progressWindow()->isVisible());
    const QList<ui::ShownMessage>& shown = ui::MessageService::instance().shown();
    // Copies, moves and recycling have no delete mode set in their row and must not open a box;
    // with a mode set exactly one is expected.
    QCOMPARE(shown.size(), question.isEmpty() ? 0 : 1);
    if (!question.isEmpty())
        QCOMPARE(shown.first().text, question);
    // The fetched columns one and two hide the base's functions of the same names, hence the
    // this-> on both lines.
    QCOMPARE(contents(this->one()), one);
    QCOMPARE(contents(this->two()), two);
    // The lists show the folders as they are now, with nothing selected.
    for (int i = 0; i < 5; ++i) {
        // The expected names are compared in order, so a row fails on a wrong sort order as well
        // as on a wrong name.
        QCOMPARE(rows(list(i)), lists.at(i));
        QVERIFY(!list(i)->selectionModel()->hasSelection());
    }
    // A copy carries its source's modification time over exactly.
    for (const QString& name : rows(list(4)))
        QCOMPARE(QFileInfo(this->one() + "/" + name).lastModified(),
                 QFileInfo(this->two() + "/" + name).lastModified());
}

void TestFileCommands::recycleToTrash()
{
    start(
        {{"one/gone.txt", 7, "2001-01-01 00:00:00"}, {"one/stays.txt", 8, "2001-01-01 00:00:00"}});
    // No delete mode is chosen in this test. It relies on recycling being what a new window starts
    // with, and checks that first so that a changed default is not mistaken for a failed removal.
    QCOMPARE(m_window->deleteMode(), int(engine::Recycle));
    // Both files are in list 0 and row 0 is gone.txt. Leaving stays.txt unselected shows that the
    // command takes the selection, not the whole list.
    clickRow(0, 0);
    QString caption;
    setHook([&caption, this] { caption = m_window->progressWindow()->windowTitle(); });
    run("deletefrom2", 0);

    QCOMPARE(caption, QString("Deleting..."));
    QCOMPARE(contents(one()), QStringList{"stays.txt 8"});
    QCOMPARE(rows(list(0)), QStringList{"stays.txt"});
    QCOMPARE(ui::MessageService::instance().shown().size(), 0);

    // The desktop trash of this test's data folder holds it.
    QProcess p;
    p.setWorkingDirectory(m_dir->path());
    // The trash is read back with a separate program, so the test does not depend on the
    // application's own view of it. If that program cannot be started the rest is skipped, but the
    // checks above have already run.
    p.start("trash-list", QStringList());
    if (!p.waitForStarted())
        QSKIP("trash-cli is not installed");
    QVERIFY(p.waitForFinished(30000));
    const QString listed = QString::fromUtf8(p.readAllStandardOutput());
    // The path is compared in canonical form, with symbolic links resolved, because the temporary
    // folder may be reached through a link.
    QVERIFY2(listed.contains(QDir(one()).canonicalPath() + "/gone.txt"), qPrintable(listed));
    QVERIFY(!listed.contains("stays.txt"));
    // The trash lies in the data folder, outside the two compared folders, so it is removed here
    // for the tests that follow.
    QVERIFY_REMOVED(
        fixture::environmentRoot().removeBelow(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash"));
}

void TestFileCommands::keepReplacedOption_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("checked: the older version is kept") << true;
    QTest::newRow("unchecked: it is replaced") << false;
}

// The Safety Options entry reaches the copy command: checked, the replaced
// file goes into the trash of this test's data folder.
void TestFileCommands::keepReplacedOption()
{
    QFETCH(bool, keep);
    // One name on both sides with different sizes: the copy brings 20 bytes over the 21 in folder
    // 2, and a kept file can be recognised by its 21.
    start({{"one/newer.txt", 20, "2003-01-01 00:00:00"},
           {"two/newer.txt", 21, "2001-01-01 00:00:00"}});
    QAction* option = child<QAction>(m_window, "KeepReplacedFilesinTrash1");
    QVERIFY(option->isChecked());
    // The option is remembered between runs: the next test finds it checked.
    auto restore = qScopeGuard([option] { option->setChecked(true); });
    // The option was just found checked, so one trigger unchecks it. Trigger takes the same path
    // as a click in the menu.
    if (!keep)
        option->trigger();
    QCOMPARE(option->isChecked(), keep);
    selectAll(2);
    run("copyto2", 2);

    // The copy itself must succeed in both rows; the option decides only what becomes of the
    // replaced file.
    QCOMPARE(contents(two()), QStringList{"newer.txt 20"});
    QCOMPARE(ui::MessageService::instance().shown().size(), 0);
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash";
    // Emptied also when a check below fails, for the next row.
    auto emptyTrash =
        qScopeGuard([&trash] { QVERIFY_REMOVED(fixture::environmentRoot().removeBelow(trash)); });
    // By the desktop trash layout an entry has two parts: a record in info, named after the file
    // with .trashinfo added, and the file itself in files. The record's existence alone tells
    // whether anything was kept.
    const QString record = trash + "/info/newer.txt.trashinfo";
    QCOMPARE(QFileInfo::exists(record), keep);
    if (keep) {
        QFile info(record);
        QVERIFY(info.open(QIODevice::ReadOnly));
        // The record keeps the path percent-encoded.
        const QByteArray path = QUrl::toPercentEncoding(
            QFile::encodeName(QDir(two()).canonicalPath()) + "/newer.txt", "/");
        // The line breaks on both sides make this match the whole Path line, not a longer path
        // that merely begins the same way.
        QVERIFY(info.readAll().contains("\nPath=" + path + "\n"));
        // 21 bytes is the replaced file; 20 would mean that the new one had gone into the trash.
        QCOMPARE(QFileInfo(trash + "/files/newer.txt").size(), 21);
    }
}

// late.txt appears in both results since the command has no business with it. It is there to show
// that a pass ran.
void TestFileCommands::identicalConfirmation_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("one");
    QTest::addColumn<QStringList>("two");
    QTest::newRow("No keeps both, Action menu")
        << "deletefrom2" << int(QMessageBox::No)
        << QStringList{"late.txt 3", "s1.txt 1", "s2.txt 2"} << QStringList{"s1.txt 1", "s2.txt 2"};
    QTest::newRow("Yes removes from both, popup")
        << "Deletefrom1" << int(QMessageBox::Yes) << QStringList{"late.txt 3"} << QStringList{};
}

void TestFileCommands::identicalConfirmation()
{
    QFETCH(QString, entry);
    QFETCH(int, answer);
    QFETCH(QStringList, one);
    QFETCH(QStringList, two);

    start({{"one/s1.txt", 1, "2002-01-01 00:00:00"},
           {"two/s1.txt", 1, "2002-01-01 00:00:00"},
           {"one/s2.txt", 2, "2002-01-01 00:00:00"},
           {"two/s2.txt", 2, "2002-01-01 00:00:00"}});
    // Permanent deletion is chosen, yet a single box is expected below: for identical files the
    // question about both folders takes the place of the usual "Delete 2 files permanently?".
    child<QAction>(m_window, "Delete1")->trigger();
    selectAll(4);
    // Made after the last pass: the lists show it only once a pass has run.
    makeFiles(m_dir->path(), {{"one/late.txt", 3, "2001-01-01 00:00:00"}});
    ui::MessageService::instance().queueAnswer(QMessageBox::StandardButton(answer));
    run(entry, 4);

    const QList<ui::ShownMessage>& shown = ui::MessageService::instance().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, QString("Delete files from BOTH Folders?"));
    QCOMPARE(shown.first().icon, QMessageBox::Question);
    QCOMPARE(shown.first().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(contents(this->one()), one);
    QCOMPARE(contents(this->two()), two);
    // This holds for both answers, so the lists are rebuilt even after No, when nothing was
    // deleted.
    QCOMPARE(rows(list(0)), QStringList{"late.txt"});
    // Every file left in folder 2 has its twin in folder 1, so the size of the second column is
    // also the length of the identical list: 2 after No, 0 after Yes.
    QCOMPARE(rows(list(4)).size(), two.size());
    QVERIFY(!m_window->progressWindow()->isVisible());
}

// Deleting or wiping from one folder asks first, with the warning icon and
// No the default; the trash asks nothing.
void TestFileCommands::permanentRemovalQuestion_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("rowsSelected");
    QTest::addColumn<int>("answer");       // 0: none queued, the box's default
    QTest::addColumn<QString>("question"); // empty: none
    QTest::addColumn<bool>("removed");
    QTest::newRow("delete 2, Yes")
        << "Delete1" << 2 << int(QMessageBox::Yes) << "Delete 2 files permanently?" << true;
    QTest::newRow("delete 2, No") << "Delete1" << 2 << int(QMessageBox::No)
                                  << "Delete 2 files permanently?" << false;
    QTest::newRow("delete 2, default")
        << "Delete1" << 2 << 0 << "Delete 2 files permanently?" << false;
    QTest::newRow("delete one, Yes")
        << "Delete1" << 1 << int(QMessageBox::Yes) << "Delete \"a.txt\" permanently?" << true;
    QTest::newRow("wipe one, No") << "Wipe1" << 1 << int(QMessageBox::No) << "Wipe \"a.txt\"?"
                                  << false;
    QTest::newRow("wipe 2, Yes") << "Wipe1" << 2 << int(QMessageBox::Yes) << "Wipe 2 files?"
                                 << true;
    // Recycling queues no answer and expects no box, yet the files must be gone from the folder.
    QTest::newRow("trash, no question") << "Recycle1" << 2 << 0 << "" << true;
}

void TestFileCommands::permanentRemovalQuestion()
{
    QFETCH(QString, mode);
    QFETCH(int, rowsSelected);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(bool, removed);
    start({{"one/a.txt", 5, "2001-01-01 00:00:00"}, {"one/b.txt", 6, "2001-01-01 00:00:00"}});
    child<QAction>(m_window, mode.toLatin1().constData())->trigger();
    if (rowsSelected == 1)
        clickRow(0, 0);
    else
        selectAll(0);
    // With 0 nothing is queued and the box falls back to its default button. The "default" row
    // expects the files to stay, which proves that No is the default.
    if (answer)
        ui::MessageService::instance().queueAnswer(QMessageBox::StandardButton(answer));
    run("deletefrom2", 0);

    const QList<ui::ShownMessage>& shown = ui::MessageService::instance().shown();
    QCOMPARE(shown.size(), question.isEmpty() ? 0 : 1);
    if (!question.isEmpty()) {
        QCOMPARE(shown.first().text, question);
        QCOMPARE(shown.first().icon, QMessageBox::Warning);
        QCOMPARE(shown.first().buttons, QMessageBox::Yes | QMessageBox::No);
    }
    const QStringList before{"a.txt 5", "b.txt 6"};
    // The selection starts at the first row, so what remains is the list without its first
    // rowsSelected entries. One selected leaves "b.txt 6", two leave nothing.
    QCOMPARE(contents(one()), removed ? before.mid(rowsSelected) : before);
    QCOMPARE(rows(list(0)).size(), removed ? 2 - rowsSelected : 2);
    QVERIFY(!m_window->progressWindow()->isVisible());
    // The recycle row puts a.txt and b.txt into the trash, which lies outside the test's two
    // folders and is emptied here.
    if (mode == "Recycle1")
        QVERIFY_REMOVED(fixture::environmentRoot().removeBelow(
            qEnvironmentVariable("XDG_DATA_HOME") + "/Trash"));
}

// Where overwriting may not reach the old data, a wipe first asks, with the
// warning icon and No the default; No leaves the files, Yes wipes them.
void TestFileCommands::wipeWarning_data()
{
    QTest::addColumn<int>("answer"); // 0: none queued, the box's default
    QTest::addColumn<bool>("wiped");
    QTest::newRow("No") << int(QMessageBox::No) << false;
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("default") << 0 << false;
}

void TestFileCommands::wipeWarning()
{
    QFETCH(int, answer);
    QFETCH(bool, wiped);
    start({{"one/a.txt", 5, "2001-01-01 00:00:00"}, {"one/b.txt", 6, "2001-01-01 00:00:00"}});
    // The storage facts for folder 1 are given by hand, so the warning does not depend on the disk
    // the tests run on. The key is the encoded path with a slash at its end. Both facts,
    // copy-on-write btrfs and solid-state drive, reappear in the text checked below.
    windowStorage().folders[QFile::encodeName(one()).toStdString() + "/"] =
        platform::StorageFacts{"btrfs", true};
    child<QAction>(m_window, "Wipe1")->trigger();
    selectAll(0);
    // Answers are used in the order they were queued. This one lets the general question pass so
    // that the storage warning is reached; the row's own answer goes to that second box.
    ui::MessageService::instance().queueAnswer(QMessageBox::Yes); // "Wipe 2 files?"
    if (answer)
        ui::MessageService::instance().queueAnswer(QMessageBox::StandardButton(answer));
    run("deletefrom2", 0);

    const QList<ui::ShownMessage>& shown = ui::MessageService::instance().shown();
    // Two boxes are expected whatever the row answers, the general question first and the storage
    // warning after it.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.first().text, QString("Wipe 2 files?"));
    QCOMPARE(shown.last().text,
             QString("Wiping may not erase the old data here: copy-on-write file system (btrfs), "
                     "solid-state drive. The files will still be overwritten and deleted. "
                     "Continue?"));
    QCOMPARE(shown.last().icon, QMessageBox::Warning);
    QCOMPARE(shown.last().buttons, QMessageBox::Yes | QMessageBox::No);
    // The parentheses round the second list are needed: the preprocessor does not treat braces as
    // grouping, and the comma would otherwise split the macro's arguments.
    QCOMPARE(contents(one()), wiped ? QStringList{} : (QStringList{"a.txt 5", "b.txt 6"}));
    QCOMPARE(rows(list(0)).size(), wiped ? 0 : 2);
    QVERIFY(!m_window->progressWindow()->isVisible());
}

// The sources cover the ways to have nothing to act on: no click yet, a list whose selection was
// cleared, and detail views that have no selection model set. All must end in the same box.
void TestFileCommands::noFilesSelected_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("source"); // -1: list 1 clicked, then cleared with Ctrl+N
    QTest::newRow("copy before any click") << "copyto2" << 0;
    QTest::newRow("move before any click") << "moveto2" << 0;
    QTest::newRow("delete before any click") << "deletefrom2" << 0;
    QTest::newRow("copy from a cleared list") << "copyto2" << -1;
    QTest::newRow("delete from a detail view not built yet") << "deletefrom2" << 112;
    QTest::newRow("move from a two-folder view not built yet") << "moveto2" << 2212;
}

void TestFileCommands::noFilesSelected()
{
    QFETCH(QString, entry);
    QFETCH(int, source);

    start(kFive);
    if (source < 0) {
        clickRow(0, 0);
        QTest::keyClick(list(0), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(!list(0)->selectionModel()->hasSelection());
        // Clearing the selection does not reset the source: the window still points to the clicked
        // list. The command must therefore look at the selection itself and cannot rely on a
        // source being set.
        QCOMPARE(m_window->selectionSource(), 12);
    } else {
        m_window->setSelectionSource(source);
    }
    // Made after the pass in start, so the file would show up in list 0 if the refused command
    // were followed by a new pass.
    makeFiles(m_dir->path(), {{"one/late.txt", 3, "2001-01-01 00:00:00"}});
    int events = 0;
    setHook([&events] { ++events; });
    run(entry, 0);

    const QList<ui::ShownMessage>& shown = ui::MessageService::instance().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, QString("No files selected"));
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QCOMPARE(shown.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The hook was not called once, so the command stopped before the stage at which events are
    // handled during work.
    QCOMPARE(events, 0);
    // No pass followed: the file made since is not listed.
    QVERIFY(!rows(list(0)).contains("late.txt"));
    QCOMPARE(contents(two()), QStringList());
    QVERIFY(!m_window->progressWindow()->isVisible());
}

void TestFileCommands::detailSelection_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("two");
    // Rows 0 and 2 of the view are c.txt and a.txt, so b.txt must not arrive in folder 2. The n
    // files there keep their 6 bytes.
    QTest::newRow("single-folder view, copy")
        << 112 << "copyto2"
        << QStringList{"a.txt 1", "c.txt 3", "n1.txt 6", "n2.txt 6", "n3.txt 6"};
    // n3.txt and n1.txt are overwritten with the 5 bytes from folder 1, while the unselected
    // n2.txt keeps its 6.
    QTest::newRow("two-folder view, copy newer")
        << 1121 << "copyto2" << QStringList{"n1.txt 5", "n2.txt 6", "n3.txt 5"};
}

void TestFileCommands::detailSelection()
{
    QFETCH(int, source);
    QFETCH(QString, entry);
    QFETCH(QStringList, two);

    start({{"one/a.txt", 1, "2001-01-01 00:00:00"},
           {"one/b.txt", 2, "2001-01-01 00:00:00"},
           {"one/c.txt", 3, "2001-01-01 00:00:00"},
           {"one/n1.txt", 5, "2003-01-01 00:00:00"},
           {"two/n1.txt", 6, "2001-01-01 00:00:00"},
           {"one/n2.txt", 5, "2003-01-01 00:00:00"},
           {"two/n2.txt", 6, "2001-01-01 00:00:00"},
           {"one/n3.txt", 5, "2003-01-01 00:00:00"},
           {"two/n3.txt", 6, "2001-01-01 00:00:00"}});
    // A stand-in view in its own display order; rows 0 and 2 selected.
    const bool onlyView = source == 112;
    const QStringList names = onlyView ? QStringList{"c.txt", "b.txt", "a.txt"}
                                       : QStringList{"n3.txt", "n2.txt", "n1.txt"};
    QStandardItemModel model(0, 2);
    for (const QString& n : names) {
        auto* item = new QStandardItem(n);
        // The file name is stored as UTF-8 bytes under the user role, apart from the displayed
        // text. The second column makes each selected row cover two cells, though it stands for
        // one file.
        item->setData(n.toUtf8(), Qt::UserRole);
        model.appendRow({item, new QStandardItem("size")});
    }
    QItemSelectionModel selection(&model);
    selection.select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const fileops::DetailView view =
        onlyView ? fileops::DetailView::Only : fileops::DetailView::Both;
    QFrame* panel =
        onlyView ? controls::onlyDetailsPanel(m_window) : controls::bothDetailsPanel(m_window);
    // The window is handed a pointer to a selection model that lives on this function's stack. It
    // is taken back with nullptr after the run, before the model is destroyed.
    m_window->setDetailSelection(view, &selection);
    // The panel is shown first so that the check for a hidden panel at the end proves that the
    // command closed it.
    panel->show();
    m_window->setSelectionSource(source);

    run(entry, 0);

    m_window->setDetailSelection(view, nullptr);
    QCOMPARE(ui::MessageService::instance().shown().size(), 0);
    QCOMPARE(contents(this->two()), two);
    QVERIFY(panel->isHidden());
    QVERIFY(!m_window->progressWindow()->isVisible());
}

void TestFileCommands::verifyCopiesOption_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("Verify Copies checked") << true;
    QTest::newRow("Verify Copies unchecked") << false;
}

// The Config menu's "Verify Copies" reaches the copy: checked, a copy changed
// on the device before its read-back is given up and named in a box.
void TestFileCommands::verifyCopiesOption()
{
    QFETCH(bool, on);
    start(kMixed);
    QAction* verify = m_window->storedOptions().action(ui::StoredOption::VerifyCopies);
    // The option is stored between runs, so its state is not assumed; it is toggled only if it
    // differs from what the row needs.
    if (verify->isChecked() != on)
        verify->trigger();
    clickRow(2, 0); // newer.txt, newer in folder 1
    int readBacks = 0;
    // At each read-back the hook overwrites the first byte of the file being checked. Its length
    // stays the same, so comparing sizes would not notice; the contents have to be compared. The
    // count shows whether a read-back happened at all.
    platform::setFileOpHook([&readBacks](const platform::FileOpEvent& e) {
        if (e.op == platform::FileOp::ReadBack) {
            ++readBacks;
            const int fd = ::open(std::string(e.target).c_str(), O_WRONLY);
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t w = ::pwrite(fd, "x", 1, 0);
                ::close(fd);
            }
        }
        return 0;
    });
    run("copyto2", 2);
    // The hook refers to the local counter and is set outside the window, so it is removed before
    // the checks, any of which may leave the function early.
    platform::setFileOpHook({});
    if (verify->isChecked())
        verify->trigger(); // the settings file is left as it was found

    QCOMPARE(readBacks, on ? 1 : 0);
    const QList<ui::ShownMessage>& shown = ui::MessageService::instance().shown();
    QCOMPARE(shown.size(), on ? 1 : 0);
    if (on)
        QCOMPARE(shown.front().text, QString("Copy verification failed: newer.txt"));
    // Folder 2 holds other files too, hence the filter. A copy given up leaves the old 21 bytes in
    // place; without verification the 20 bytes from folder 1 arrive.
    QCOMPARE(contents(two()).filter("newer.txt"),
             QStringList{on ? "newer.txt 21" : "newer.txt 20"});
    // After the failed copy the two files still differ, so newer.txt remains in list 2. After a
    // successful one they are identical and list 2 is empty.
    QCOMPARE(rows(list(2)), on ? QStringList{"newer.txt"} : QStringList{});
}

// The macro supplies main and runs the private slots in the order of their declaration. Because
// the Q_OBJECT class is declared in a .cpp, the generated moc code has to be included at the end,
// after the class.
QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"

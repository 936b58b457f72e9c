// A file command of the main window while it runs and around it: the
// progress window's names, Cancel, the walk following the selection, the
// controls held meanwhile, closing the window, and files that changed since
// the comparison or a field edited but not yet left.
#include "CommandWindow.h"

#include <fileops/FileCommands.h>

#include <QAction>
#include <QProgressBar>
#include <QPushButton>

#include <unistd.h>

using namespace fixture;

class TestRunningCommand : public QObject, private CommandWindow
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { checkCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void unappliedFieldEdit();
    void progressNames();
    void cancelAfterSecondOfFive();
    void walkFollowsSelection();
    void heldWhileRunning_data();
    void heldWhileRunning();
    void closeWhileRunning();
    void changedSinceComparison();
};

void TestRunningCommand::unappliedFieldEdit()
{
    // A field edited but not left names a folder no pass has compared: the
    // command acts on the folders the lists were made from.
    start({{"one/newer.txt", 20, "2003-01-01 00:00:00"},
           {"two/newer.txt", 21, "2001-01-01 00:00:00"},
           {"three/newer.txt", 22, "2005-01-01 00:00:00"}});
    selectAll(2);
    const QString three = m_dir->path() + "/three/*.*";
    controls::folder2Edit(m_window)->setFocus();
    controls::folder2Edit(m_window)->selectAll();
    fixture::typeText(controls::folder2Edit(m_window), three);
    QCOMPARE(controls::folder2Edit(m_window)->text(), three);
    QCOMPARE(rows(list(2)), QStringList{"newer.txt"});
    run("copyto2", 2);

    QCOMPARE(ui::MessageService::instance().shown().size(), 0);
    QCOMPARE(contents(two()), QStringList{"newer.txt 20"});
    QCOMPARE(contents(m_dir->path() + "/three"), QStringList{"newer.txt 22"});
}

void TestRunningCommand::progressNames()
{
    // The first file's name shows at once, and so does every large file's;
    // names of small files that follow within moments may be skipped.
    start({{"one/a.txt", 1, "2001-01-01 00:00:00"},
           {"one/b.txt", 2, "2001-01-01 00:00:00"},
           {"one/big.bin", 1024 * 1024, "2001-01-01 00:00:00"},
           {"one/c.txt", 3, "2001-01-01 00:00:00"}});
    selectAll(0);
    QStringList labels; // the name shown when events are handled before each line
    setHook([&labels, this] { labels << m_window->progressWindow()->fileNameLabel->text(); });
    run("copyto2", 0);

    QCOMPARE(labels.size(), 4);
    QCOMPARE(labels.at(1), QString("a.txt"));
    QCOMPARE(labels.at(3), QString("big.bin"));
    QCOMPARE(contents(two()).size(), 4);
}

void TestRunningCommand::cancelAfterSecondOfFive()
{
    start(kFive);
    selectAll(0);
    bool cancelled = false;
    setHook([&cancelled, this] {
        // The second file is done (the bar moved twice by 100 div 5): the
        // user presses Cancel.
        if (!cancelled && m_window->progressWindow()->progressBar->value() == 40) {
            QVERIFY(m_window->progressWindow()->isVisible());
            // It opened over the main window.
            QVERIFY(m_window->frameGeometry().contains(
                m_window->progressWindow()->geometry().center()));
            QTest::mouseClick(m_window->progressWindow()->cancelButton, Qt::LeftButton);
            cancelled = true;
        }
    });
    run("copyto2", 0);

    QVERIFY(cancelled);
    QVERIFY(!fileops::CancelRequested);
    QVERIFY(!m_window->progressWindow()->isVisible());
    QCOMPARE(contents(two()), (QStringList{"f1.txt 1", "f2.txt 2"}));
    QCOMPARE(rows(list(0)), (QStringList{"f3.txt", "f4.txt", "f5.txt"}));
    QCOMPARE(rows(list(4)), (QStringList{"f1.txt", "f2.txt"}));

    // The next command runs normally.
    setHook(nullptr);
    selectAll(0);
    run("Copyto1", 0);
    QCOMPARE(contents(two()).size(), 5);
    QCOMPARE(rows(list(4)).size(), 5);
}

void TestRunningCommand::walkFollowsSelection()
{
    start(kFive);
    selectAll(0);
    bool changed = false;
    setHook([&changed, this] {
        // Before the first file, the user takes f4 out of the selection.
        if (!changed) {
            clickRow(0, 3, Qt::ControlModifier);
            changed = true;
        }
    });
    run("moveto2", 0);

    QCOMPARE(contents(one()), QStringList{"f4.txt 4"});
    QCOMPARE(contents(two()), (QStringList{"f1.txt 1", "f2.txt 2", "f3.txt 3", "f5.txt 5"}));
    QCOMPARE(rows(list(0)), QStringList{"f4.txt"});
    QCOMPARE(rows(list(1)).size(), 4);
}

void TestRunningCommand::heldWhileRunning_data()
{
    QTest::addColumn<QString>("attempt");
    for (const char* a :
         {"copy entry", "move entry", "delete entry", "folder button", "select folder entry",
          "history entry", "filename option", "typing in a field"})
        QTest::newRow(a) << a;
}

void TestRunningCommand::heldWhileRunning()
{
    QFETCH(QString, attempt);

    start(kFive);
    // Delete mode: a second removal that slipped through would take folder 1's files.
    child<QAction>(m_window, "Delete1")->trigger();
    selectAll(0);
    const QString field1 = controls::folder1Edit(m_window)->text();
    int dialogs = 0;
    ui::MessageService::instance().dialogHandler = [&dialogs](QDialog*) {
        ++dialogs;
        return int(QDialog::Accepted);
    };
    bool tried = false;
    setHook([&, this] {
        if (tried)
            return;
        tried = true;
        QVERIFY(m_window->commandRunning());
        verifyHeld(m_window);
        attemptHeld(m_window, attempt);
    });
    run("copyto2", 0);

    QVERIFY(tried);
    // Refused quietly; the running copy went through whole, once.
    QCOMPARE(ui::MessageService::instance().shown().size(), 0);
    QCOMPARE(dialogs, 0);
    QCOMPARE(contents(one()).size(), 5);
    QCOMPARE(contents(two()).size(), 5);
    QCOMPARE(rows(list(4)).size(), 5);
    QCOMPARE(controls::folder1Edit(m_window)->text(), field1);
    QCOMPARE(m_window->filenameMode(), int(engine::LongNames));
    QVERIFY(controls::longNamesAction(m_window)->isChecked());
    // Everything is free again.
    QVERIFY(!m_window->commandRunning());
    QVERIFY(controls::folder1Button(m_window)->isEnabled());
    QVERIFY(!controls::folder1Edit(m_window)->isReadOnly());
    QVERIFY(controls::selectFolder2Action(m_window)->isEnabled());
    QVERIFY(controls::shortNamesAction(m_window)->isEnabled());
    QVERIFY(controls::folder1History(m_window)->subMenu()->menuAction()->isEnabled());
}

void TestRunningCommand::closeWhileRunning()
{
    start(kFive);
    selectAll(0);
    int calls = 0;
    setHook([&calls, this] {
        // After the first file the user closes the main window.
        if (++calls == 2) {
            m_window->close();
            QVERIFY(m_window->isVisible());
        }
    });
    run("copyto2", 0);

    // The close cancelled the walk; the window goes once the command ended.
    QCOMPARE(contents(two()), QStringList{"f1.txt 1"});
    QCOMPARE(rows(list(4)), QStringList{"f1.txt"});
    QTRY_VERIFY(!m_window->isVisible());
}

// A file edited after the pass is left alone, and the window says so in a
// warning box once the lists are rebuilt.
void TestRunningCommand::changedSinceComparison()
{
    start(kMixed);
    clickRow(2, 0); // newer.txt, newer in folder 1
    QFile edited(two() + "/newer.txt");
    QVERIFY(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
    edited.write("edited by someone else");
    edited.close();
    QStringList listsAtBox;
    ui::MessageService::instance().onShown = [&listsAtBox, this](const ui::ShownMessage&) {
        listsAtBox = rows(list(4));
    };
    run("copyto2", 2);
    ui::MessageService::instance().onShown = nullptr;

    const QList<ui::ShownMessage>& shown = ui::MessageService::instance().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.front().icon, QMessageBox::Warning);
    QCOMPARE(shown.front().text, QString("Changed since the comparison, left alone:\nnewer.txt"));
    QCOMPARE(contents(two()).filter("newer.txt"), QStringList{"newer.txt 22"});
    QCOMPARE(listsAtBox, QStringList{"same.txt"}); // the pass ran before the box
}

QTEST_MAIN(TestRunningCommand)
#include "tst_runningcommand.moc"

// The Config menu's options kept between runs: their submenus after the
// Delete and Filename Options, their defaults, their check marks read back
// by the next run from the settings file, "Ignore 1-Hour Time Shifts" and
// "Include Subfolders" running a pass when they change (held while a command
// runs), and the masks of the Exclude dialog.
#include "common/TestRoot.h"
#include "common/WindowFixture.h"

#include <ui/mainwindow/WindowCommandHost.h>
#include <ui/options/StoredOptions.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>

#include <memory>

using namespace fixture;
using ui::StoredOption;

// Drives the options through a real main window over two temporary folders, "one" and "two". A
// test first lays out its files, then calls start, works the menu and reads the lists or the
// option values. restart plays the part of a second run, so a value checked after it has to have
// outlived the first window. init gives each test its own folders and no settings file, so the
// tests do not depend on their order.
class TestStoredOptions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void submenusAndDefaults();
    void rememberedBetweenRuns_data();
    void rememberedBetweenRuns();
    void hourShiftRunsPass();
    void hourShiftHeldWhileRunning();
    void subfoldersRunPass();
    void excludeDialog_data();
    void excludeDialog();
    void excludeDialogOverTheWindow();

private:
    // Files are made before this call, because the tests read the lists straight after it without
    // asking for a pass.
    void start();
    // Does not store the histories again, so the new window works with what the last one left
    // behind.
    void restart();
    // Looks the action up by name on each call. That matters around restart, which replaces the
    // window: a pointer kept from before would no longer be valid.
    QAction* entry(const char* name) const { return child<QAction>(m_window, name); }
    QString path(const char* rel) const
    {
        return m_dir->path() + QLatin1Char('/') + QLatin1String(rel);
    }
    // The rows are compared as an exact sequence, so the expected lists in the tests are written
    // in the order of the view.
    QStringList list(const char* name) const
    {
        return rows(child<CategoryListView>(m_window, name));
    }

    // Made anew in init and reset in cleanup after the windows have stopped, so no window outlives
    // the folders it shows.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Null until start has run, which is how cleanup knows whether there are windows to stop.
    MainWindow* m_window = nullptr;
};

void TestStoredOptions::init()
{
    // Each test starts without a settings file.
    QVERIFY_REMOVED(
        fixture::environmentRoot().removeBelow(ui::HistoryStore::filePathFor(kHistoryKey)));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(path("one")));
    QVERIFY(QDir().mkpath(path("two")));
}

void TestStoredOptions::cleanup()
{
    // A test that ends before start has no window, and then there is nothing to stop.
    if (m_window)
        stopWindows();
    m_window = nullptr;
    m_dir.reset();
}

void TestStoredOptions::start()
{
    storeHistories({QFile::encodeName(path("one")) + "/*.*"},
                   {QFile::encodeName(path("two")) + "/*.*"});
    m_window = startWindows(m_dir->path());
}

void TestStoredOptions::restart()
{
    // The old windows go first, so the new one reads the settings when the old one has finished
    // with them.
    stopWindows();
    m_window = startWindows(m_dir->path());
}

void TestStoredOptions::submenusAndDefaults()
{
    start();
    const QList<QAction*> config = controls::configMenu(m_window)->actions();
    // The size is checked before the entries are taken by position: a failed comparison leaves the
    // test here, before at() could go out of range.
    QCOMPARE(config.size(), 4);
    QCOMPARE(config.at(0), controls::deleteOptionsMenu(m_window)->menuAction());
    QCOMPARE(config.at(1), controls::filenameOptionsMenu(m_window)->menuAction());
    QCOMPARE(config.at(2)->text(), QString("&Safety Options"));
    QCOMPARE(config.at(3)->text(), QString("&Comparison Options"));

    const QList<QAction*> safety = config.at(2)->menu()->actions();
    QCOMPARE(safety.size(), 2);
    QCOMPARE(safety.at(0)->text(), QString("&Keep Replaced Files in Trash"));
    QCOMPARE(safety.at(1)->text(), QString("&Verify Copies"));
    const QList<QAction*> comparison = config.at(3)->menu()->actions();
    QCOMPARE(comparison.size(), 5);
    QCOMPARE(comparison.at(0)->text(), QString("Ignore 1-&Hour Time Shifts"));
    QCOMPARE(comparison.at(1)->text(), QString("Include &Subfolders"));
    QCOMPARE(comparison.at(2)->text(), QString("Compare &Contents of Identical Files"));
    QCOMPARE(comparison.at(3)->text(), QString("&Remember Matched Files"));
    QCOMPARE(comparison.at(4)->text(), QString("&Exclude..."));
    QCOMPARE(comparison.at(4), m_window->storedOptions().excludeAction());
    // Exclude opens a dialog and so has no check mark; the other six entries do. All seven need a
    // status tip.
    for (QAction* a : safety + comparison) {
        QCOMPARE(a->isCheckable(), a != comparison.at(4));
        QVERIFY(!a->statusTip().isEmpty());
    }
    // Two options start switched on, keeping replaced files and remembering matched files.
    // rememberedBetweenRuns relies on the same split for the options it does not touch.
    QVERIFY(safety.at(0)->isChecked());
    QVERIFY(!safety.at(1)->isChecked());
    QVERIFY(!comparison.at(0)->isChecked());
    QVERIFY(!comparison.at(1)->isChecked());
    QVERIFY(!comparison.at(2)->isChecked());
    QVERIFY(comparison.at(3)->isChecked());
    QCOMPARE(m_window->storedOptions().excludeMasks(), QByteArray());
    QCOMPARE(safety.at(0), m_window->storedOptions().action(StoredOption::KeepReplacedFiles));
}

void TestStoredOptions::rememberedBetweenRuns_data()
{
    // Each row gives the object name of the action, the option as a plain int that the test casts
    // back to StoredOption, and the state before anything is changed.
    QTest::addColumn<QString>("entryName");
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("initially");
    QTest::newRow("keep replaced files")
        << "KeepReplacedFilesinTrash1" << int(StoredOption::KeepReplacedFiles) << true;
    QTest::newRow("verify copies") << "VerifyCopies1" << int(StoredOption::VerifyCopies) << false;
    QTest::newRow("ignore hour shifts")
        << "IgnoreHourTimeShifts1" << int(StoredOption::IgnoreHourShift) << false;
    QTest::newRow("include subfolders")
        << "IncludeSubfolders1" << int(StoredOption::IncludeSubfolders) << false;
    QTest::newRow("compare contents of identical files")
        << "CompareContentsofIdenticalFiles1" << int(StoredOption::CompareContents) << false;
    QTest::newRow("remember matched files")
        << "RememberMatchedFiles1" << int(StoredOption::RememberMatchedFiles) << true;
}

void TestStoredOptions::rememberedBetweenRuns()
{
    QFETCH(QString, entryName);
    QFETCH(int, option);
    QFETCH(bool, initially);
    const QByteArray name = entryName.toLatin1();
    start();
    QCOMPARE(entry(name.constData())->isChecked(), initially);

    // trigger() flips the check mark as a click would. "verify copies" starts at false, so its
    // value has to be true from here on.
    entry(name.constData())->trigger();
    QCOMPARE(m_window->storedOptions().value(StoredOption(option)), !initially);
    // Written when changed, not only when the program ends.
    QSettings ini(ui::HistoryStore::filePathFor(kHistoryKey), QSettings::IniFormat);
    // Read through a separate QSettings while the window is still open, and compared as text:
    // "verify copies" must stand in the file as "true" before restart is called.
    QCOMPARE(
        ini.value("Options/" + ui::StoredOptions::settingName(StoredOption(option))).toString(),
        !initially ? QString("true") : QString("false"));

    restart();
    QCOMPARE(entry(name.constData())->isChecked(), !initially);
    // The other options kept their own values, and the histories are whole.
    for (int o = 0; o < int(ui::kStoredOptionCount); ++o)
        if (o != option)
            QCOMPARE(m_window->storedOptions().value(StoredOption(o)),
                     o == int(StoredOption::KeepReplacedFiles) ||
                         o == int(StoredOption::RememberMatchedFiles));
    // The history lives in the same settings file, so this shows that storing an option did not
    // damage it.
    QCOMPARE(controls::folder2Edit(m_window)->nativeText(),
             QFile::encodeName(path("two")) + "/*.*");

    // The way back needs its own check: returning to the default has to be stored too, or the next
    // run would still read the changed value.
    entry(name.constData())->trigger();
    restart();
    QCOMPARE(entry(name.constData())->isChecked(), initially);
}

void TestStoredOptions::hourShiftRunsPass()
{
    // One hour apart (a clock change), and two hours apart.
    makeFiles(m_dir->path(), {{"one/shifted.txt", 10, "2005-03-01 12:00:00"},
                              {"two/shifted.txt", 10, "2005-03-01 13:00:00"},
                              {"one/far.txt", 10, "2005-03-01 12:00:00"},
                              {"two/far.txt", 10, "2005-03-01 14:00:00"}});
    // All four files have the same size, so the times alone decide the lists. With the rule off,
    // both files in "two" count as newer.
    start();
    QCOMPARE(list("FilesNewerOnFolder2ListBox"), (QStringList{"far.txt", "shifted.txt"}));
    QCOMPARE(list("FilesIdenticalOnBothListBox"), QStringList());

    entry("IgnoreHourTimeShifts1")->trigger();
    // The lists are read directly after trigger(), with no waiting, so the pass has to be complete
    // when it returns. One hour is forgiven and two hours are not, which leaves far.txt as newer.
    QCOMPARE(list("FilesNewerOnFolder2ListBox"), QStringList{"far.txt"});
    QCOMPARE(list("FilesIdenticalOnBothListBox"), QStringList{"shifted.txt"});

    // The next run compares by the remembered rule at once.
    restart();
    QCOMPARE(list("FilesIdenticalOnBothListBox"), QStringList{"shifted.txt"});

    // Switching the rule off must run a pass as well, and shifted.txt moves back among the newer
    // files.
    entry("IgnoreHourTimeShifts1")->trigger();
    QCOMPARE(list("FilesNewerOnFolder2ListBox"), (QStringList{"far.txt", "shifted.txt"}));
}

void TestStoredOptions::hourShiftHeldWhileRunning()
{
    // Both files exist in "one" alone, so they appear together in the list for folder 1 and the
    // copy has two files to work on.
    makeFiles(m_dir->path(),
              {{"one/a.txt", 10, "2005-03-01 12:00:00"}, {"one/b.txt", 10, "2005-03-01 12:00:00"}});
    start();
    auto* only1 = child<CategoryListView>(m_window, "FilesOnFolder1ListBox");
    // A click on the first row and a Shift-click on the second select both. The clicks go to the
    // viewport because visualRect gives its positions in viewport coordinates.
    QTest::mouseClick(only1->viewport(), Qt::LeftButton, {},
                      only1->visualRect(only1->model()->index(0, 0)).center());
    QTest::mouseClick(only1->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      only1->visualRect(only1->model()->index(1, 0)).center());
    int seen = 0;
    // Called while the copy runs, the one time at which the held state can be seen. A failed check
    // here leaves just the lambda, but it is still recorded as a failure of the test.
    m_window->commandHost().beforeEvents = [&, this] {
        ++seen;
        QVERIFY(!entry("IgnoreHourTimeShifts1")->isEnabled());
        QVERIFY(!m_window->storedOptions().comparisonMenu()->menuAction()->isEnabled());
        // The safety options stay free, as the removal options do.
        QVERIFY(entry("VerifyCopies1")->isEnabled());
    };
    controls::menuCopyAction(m_window)->trigger();
    // The hook refers to the local counter, so it is taken out before the test function ends.
    m_window->commandHost().beforeEvents = nullptr;
    // Without this the test would pass even if the hook had not been called and the held state had
    // not been looked at.
    QVERIFY(seen > 0);
    QVERIFY(QFile::exists(path("two/b.txt")));
    QVERIFY(entry("IgnoreHourTimeShifts1")->isEnabled());
    QVERIFY(m_window->storedOptions().comparisonMenu()->menuAction()->isEnabled());
}

void TestStoredOptions::subfoldersRunPass()
{
    makeFiles(m_dir->path(), {{"one/top.txt", 1, "2005-03-01 12:00:00"},
                              {"one/sub/deep/x.txt", 2, "2005-03-01 12:00:00"},
                              {"two/sub/deep/x.txt", 2, "2005-03-01 12:00:00"}});
    start();
    // With subfolders off, the matching pair two levels down must not appear in any form, while
    // top.txt is listed as usual.
    QCOMPARE(list("FilesOnFolder1ListBox"), QStringList{"top.txt"});
    QCOMPARE(list("FilesIdenticalOnBothListBox"), QStringList());

    entry("IncludeSubfolders1")->trigger();
    QCOMPARE(list("FilesOnFolder1ListBox"), QStringList{"top.txt"});
    // A file from a subfolder is listed by its path relative to the chosen folder, not by its bare
    // name.
    QCOMPARE(list("FilesIdenticalOnBothListBox"), QStringList{"sub/deep/x.txt"});
    restart();
    QCOMPARE(list("FilesIdenticalOnBothListBox"), QStringList{"sub/deep/x.txt"});

    entry("IncludeSubfolders1")->trigger();
    QCOMPARE(list("FilesIdenticalOnBothListBox"), QStringList());
}

void TestStoredOptions::excludeDialog_data()
{
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("only1");
    // Each file that excludeDialog makes, in list order and relative to "one". It is the expected
    // result where no mask takes effect.
    const QStringList all = {".git/config", "keep.txt",      "node_modules/m/index.js",
                             "notes.tmp",   "src/.git/HEAD", "src/a.c"};
    // ".git" removes both .git/config and src/.git/HEAD, so a folder name counts below the top
    // level too. "node_modules" and "*.tmp" take one file each, which leaves two of the six.
    QTest::newRow("folders and files, at any depth")
        << true << ".git;node_modules;*.tmp" << true << QStringList{"keep.txt", "src/a.c"};
    // Empty parts between semicolons are passed over and blanks around a part are dropped. ".GIT"
    // still matches ".git", so letter case does not count, and node_modules stays because no mask
    // names it.
    QTest::newRow("empty parts and blanks")
        << true << " ; *.tmp ;;  .GIT ;" << true
        << QStringList{"keep.txt", "node_modules/m/index.js", "src/a.c"};
    // "keep.*" removes keep.txt. ".git" names a folder, which one level does not list anyway, so
    // notes.tmp is left.
    QTest::newRow("one level: file names only")
        << false << "keep.*;.git" << true << QStringList{"notes.tmp"};
    // "*" would empty the list if it took effect, so a full list proves that Cancel drops the
    // typed text.
    QTest::newRow("cancelled") << true << "*" << false << all;
    QTest::newRow("nothing left out") << true << "" << true << all;
}

void TestStoredOptions::excludeDialog()
{
    QFETCH(bool, subfolders);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QStringList, only1);
    makeFiles(m_dir->path(), {{"one/keep.txt", 1, "2005-03-01 12:00:00"},
                              {"one/notes.tmp", 1, "2005-03-01 12:00:00"},
                              {"one/.git/config", 1, "2005-03-01 12:00:00"},
                              {"one/node_modules/m/index.js", 1, "2005-03-01 12:00:00"},
                              {"one/src/a.c", 1, "2005-03-01 12:00:00"},
                              {"one/src/.git/HEAD", 1, "2005-03-01 12:00:00"}});
    start();
    if (subfolders)
        entry("IncludeSubfolders1")->trigger();
    QString shownFirst;
    // Answers in place of the user: it notes what the field held at first, types the masks of the
    // row, then closes the dialog with the wanted result.
    ui::MessageService::instance().dialogHandler = [&](QDialog* d) {
        auto* field = d->findChild<QLineEdit*>("ExcludeEdit");
        if (!field)
            return int(QDialog::Rejected);
        shownFirst = field->text();
        field->setText(typed);
        return int(accepted ? QDialog::Accepted : QDialog::Rejected);
    };
    entry("Exclude1")->trigger();
    QCOMPARE(shownFirst, QString());
    if (!subfolders)
        only1.removeIf([](const QString& n) { return n.contains('/'); });
    QCOMPARE(list("FilesOnFolder1ListBox"), only1);

    // The masks as typed are remembered and shown again.
    const QByteArray kept = accepted ? typed.toUtf8() : QByteArray();
    // The text is kept exactly as typed, blanks and empty parts included. " ; *.tmp ;;  .GIT ;"
    // comes back unchanged, not tidied into two masks.
    QCOMPARE(m_window->storedOptions().excludeMasks(), kept);
    restart();
    QCOMPARE(m_window->storedOptions().excludeMasks(), kept);
    // No pass is asked for after the restart, so the stored masks must already apply to the first
    // one.
    QCOMPARE(list("FilesOnFolder1ListBox"), only1);
    ui::MessageService::instance().dialogHandler = [&](QDialog* d) {
        shownFirst = d->findChild<QLineEdit*>("ExcludeEdit")->text();
        return int(QDialog::Rejected);
    };
    entry("Exclude1")->trigger();
    QCOMPARE(shownFirst, QString::fromUtf8(kept));
}

// The Exclude dialog belongs to the main window, not to the menu it is
// chosen from, and opens centred over it.
void TestStoredOptions::excludeDialogOverTheWindow()
{
    start();
    QWidget* owner = nullptr;
    QPoint centre;
    // The handler stands in for the modal run, so it has to show the dialog itself. It waits for
    // the window to be exposed, because the frame's position is not settled before that.
    ui::MessageService::instance().dialogHandler = [&](QDialog* d) {
        owner = d->parentWidget();
        d->show();
        if (!QTest::qWaitForWindowExposed(d))
            qWarning("the Exclude dialog was not shown");
        centre = d->frameGeometry().center();
        d->hide();
        return int(QDialog::Rejected);
    };
    // The menu is really open when Exclude is chosen, the situation in which a dialog could end up
    // belonging to the menu.
    controls::configMenu(m_window)->popup(m_window->mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(controls::configMenu(m_window)->isVisible());
    entry("Exclude1")->trigger();
    controls::configMenu(m_window)->hide();
    QCOMPARE(owner, m_window);
    const QPoint formCentre = m_window->frameGeometry().center();
    // Sums the distance across and down: 2 and 2 pass, 3 and 2 do not. The small margin leaves
    // room for rounding when sizes are halved.
    QVERIFY2((centre - formCentre).manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2 against %3,%4")
                            .arg(centre.x())
                            .arg(centre.y())
                            .arg(formCentre.x())
                            .arg(formCentre.y())));
}

// Supplies main(). The moc file is included below it because the class with Q_OBJECT is declared
// in this source file and not in a header.
QTEST_MAIN(TestStoredOptions)
#include "tst_storedoptions.moc"

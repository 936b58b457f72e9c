// The memory of matched files in the window: after the folders matched and
// then drifted, the lists and the detail views mark what was deleted and
// what changed in both folders, the status bar counts them, a copy that
// would settle a conflict or bring a deleted file back asks first (No
// leaves those files and does the rest), Remember Matched Files off shows
// and writes nothing, Forget Matched Files forgets, and a damaged memory is
// set aside and said once.
#include "common/TestRoot.h"
#include "common/WindowFixture.h"

#include <engine/MatchMemory.h>
#include <platform/StateFiles.h>
#include <ui/details/DetailListView.h>
#include <ui/options/StoredOptions.h>

#include <QAction>
#include <QIcon>
#include <QItemSelectionModel>

#include <memory>

using namespace fixture;

namespace
{
// Both notes are compared whole with what noteOf returns, so a change to the program's wording has
// to be made here too.
const QString kDeleted = QStringLiteral("Deleted from Folder 2 since the folders last matched");
const QString kBoth = QStringLiteral("Changed in both folders since they last matched");

// Returns the note a row carries, or an empty string for an unmarked row. When the icon, tooltip
// and description disagree it returns a text in parentheses, so the caller's QCOMPARE fails and
// prints which of them was out of step.
QString noteOf(const QAbstractItemModel* model, const QString& name)
{
    const QModelIndex i = model->index(rowNamed(model, name), 0);
    const QString description = i.data(Qt::AccessibleDescriptionRole).toString();
    // The icon, the tooltip and the accessible description go together.
    if (i.data(Qt::DecorationRole).value<QIcon>().isNull())
        return description.isEmpty() ? QString() : QStringLiteral("(description without icon)");
    // The tooltip is the whole name, then the same note.
    if (!i.data(Qt::ToolTipRole).toString().endsWith(u'\n' + description))
        return QStringLiteral("(tooltip is not the description)");
    return description;
}

// Bare file names in the state folder, without their path, so tests can look for a memory file or
// its set-aside copy by name.
QStringList stateFiles()
{
    return QDir(QString::fromStdString(platform::stateFolder())).entryList(QDir::Files);
}
} // namespace

// init prepares two empty folders and their histories but starts no window. Each test calls
// startAndDrift first, which creates the files, starts the window and leaves the folders drifted;
// only after that may m_window and the helpers that use it be used.
class TestMatchMemoryWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void marksAfterDrift();
    void commandsAsk_data();
    void commandsAsk();
    void offShowsAndWritesNothing();
    void forget();
    void damagedMemorySaidOnce();

private:
    // Both folders hold a, b and c alike; the window compares them (and
    // remembers), then folder 2 loses a and b changes in both folders.
    void startAndDrift();
    // Callers read the lists and the notice right after this, without waiting, so they rely on the
    // comparison being finished when the trigger returns.
    void refresh() { controls::refreshAction(m_window)->trigger(); }
    QString path(const QString& rel) const { return m_dir->path() + QLatin1Char('/') + rel; }
    QString notice() const { return child<QLabel>(m_window, "NoticePanel")->text(); }
    CategoryListView* list(const char* name) const
    {
        return child<CategoryListView>(m_window, name);
    }

    // Holds both compared folders. It has to outlive the window, so cleanup stops the window
    // before resetting it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Null until startAndDrift has run, which is how cleanup knows whether there is a window to
    // stop.
    MainWindow* m_window = nullptr;
};

// The window is not started here because the files must exist before its first comparison, the one
// that remembers the matches.
void TestMatchMemoryWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The tests write to the state folder, and one damages a file in it. A failed check in init
    // keeps the test function from running, so they go no further unless the folder is the test
    // environment's.
    QVERIFY(QString::fromStdString(platform::stateFolder()).contains(QStringLiteral("test-env")));
    QVERIFY(QDir().mkpath(path("one")));
    QVERIFY(QDir().mkpath(path("two")));
    storeHistories({QFile::encodeName(path("one")) + "/*.*"},
                   {QFile::encodeName(path("two")) + "/*.*"});
}

void TestMatchMemoryWindow::cleanup()
{
    // If a check in init failed, no window was ever started and there is nothing to stop.
    if (m_window)
        stopWindows();
    // Without this, a later test that fails before starting its window would make cleanup stop the
    // old one a second time.
    m_window = nullptr;
    m_dir.reset();
}

void TestMatchMemoryWindow::startAndDrift()
{
    // Each pair has the same size and time, which puts all three names in the identical list at
    // the first comparison.
    makeFiles(m_dir->path(), {{"one/a.txt", 5, "2005-03-01 12:00:00"},
                              {"two/a.txt", 5, "2005-03-01 12:00:00"},
                              {"one/b.txt", 5, "2005-03-01 12:00:00"},
                              {"two/b.txt", 5, "2005-03-01 12:00:00"},
                              {"one/c.txt", 5, "2005-03-01 12:00:00"},
                              {"two/c.txt", 5, "2005-03-01 12:00:00"}});
    m_window = startWindows(m_dir->path());
    // Confirms the starting point: all three files matched once, so the later marks have something
    // to refer to.
    QCOMPARE(rows(list("FilesIdenticalOnBothListBox")), (QStringList{"a.txt", "b.txt", "c.txt"}));
    QVERIFY(notice().isEmpty());
    QVERIFY_REMOVED(fixture::removeBelowOwnRoot(path("two/a.txt")));
    // Written in place: the same files, changed.
    makeFiles(m_dir->path(), {{"one/b.txt", 7, "2006-03-01 12:00:00"},
                              {"two/b.txt", 8, "2005-09-01 12:00:00"},
                              {"one/new.txt", 3, "2006-03-01 12:00:00"}});
    refresh();
    // Tests count the messages shown from here on, so anything from starting up or comparing must
    // not be included.
    ui::MessageService::instance().clearShown();
}

void TestMatchMemoryWindow::marksAfterDrift()
{
    startAndDrift();
    // The five lists are as ever; only the marks tell what happened.
    QCOMPARE(rows(list("FilesOnFolder1ListBox")), (QStringList{"a.txt", "new.txt"}));
    // Both copies of b.txt differ from the matched 5 bytes of March 2005. Folder 1 has 7 bytes
    // from March 2006 and folder 2 has 8 bytes from September 2005, so it is a conflict that still
    // lists as newer in folder 1.
    QCOMPARE(rows(list("FilesNewerOnFolder1ListBox")), QStringList{"b.txt"});
    QCOMPARE(noteOf(list("FilesOnFolder1ListBox")->model(), "a.txt"), kDeleted);
    // new.txt is also only in folder 1, but it never matched anything, so it is not taken for a
    // deletion.
    QCOMPARE(noteOf(list("FilesOnFolder1ListBox")->model(), "new.txt"), QString());
    QCOMPARE(noteOf(list("FilesNewerOnFolder1ListBox")->model(), "b.txt"), kBoth);
    QCOMPARE(noteOf(list("FilesIdenticalOnBothListBox")->model(), "c.txt"), QString());
    QCOMPARE(notice(),
             QStringLiteral("1 file was deleted from Folder 2 since the folders last matched. "
                            "1 file changed in both folders."));
    // The icons of a deletion and of a conflict are not the size warning's.
    const QIcon deleted =
        list("FilesOnFolder1ListBox")->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    const QIcon both = list("FilesNewerOnFolder1ListBox")
                           ->model()
                           ->index(0, 0)
                           .data(Qt::DecorationRole)
                           .value<QIcon>();
    // Different cache keys mean two different icons, so a deletion and a conflict can be told
    // apart without the text.
    QVERIFY(deleted.cacheKey() != both.cacheKey());

    // The detail views mark the same rows in their name column.
    QTest::mouseClick(child<QPushButton>(m_window, "Folder1OnlyButton"), Qt::LeftButton);
    const QAbstractItemModel* only =
        child<DetailListView>(m_window, "OnlyDetailsListView")->model();
    QCOMPARE(noteOf(only, "a.txt"), kDeleted);
    QCOMPARE(noteOf(only, "new.txt"), QString());
    QTest::mouseClick(child<QToolButton>(m_window, "Folder1NewerButton"), Qt::LeftButton);
    const QAbstractItemModel* pairs =
        child<DetailListView>(m_window, "BothDetailsListView")->model();
    QCOMPARE(noteOf(pairs, "b.txt"), kBoth);
}

// Every row starts from the drifted state, where folder 2 holds b.txt with 8 bytes and c.txt with
// 5.
void TestMatchMemoryWindow::commandsAsk_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("inFolder2"); // (name:size) afterwards

    // The count covers only the files the question is about: with a.txt and new.txt selected it
    // still says 1, as new.txt was never deleted.
    const QString deleted =
        "1 of the selected files were deleted from Folder 2 since the folders last matched. "
        "Copy them back anyway?";
    const QString both = "1 of the selected files changed in both folders since they last matched. "
                         "Replace them anyway?";
    // No drops only a.txt from the copy. new.txt still arrives with its 3 bytes, which shows the
    // answer does not cancel the whole command.
    QTest::newRow("bring back, No: the rest is copied")
        << "copyto2"
        << "FilesOnFolder1ListBox" << QStringList{"a.txt", "new.txt"} << deleted << false
        << QStringList{"b.txt:8", "c.txt:5", "new.txt:3"};
    QTest::newRow("bring back, Yes")
        << "copyto2"
        << "FilesOnFolder1ListBox" << QStringList{"a.txt", "new.txt"} << deleted << true
        << QStringList{"a.txt:5", "b.txt:8", "c.txt:5", "new.txt:3"};
    QTest::newRow("conflict, No") << "copyto2"
                                  << "FilesNewerOnFolder1ListBox" << QStringList{"b.txt"} << both
                                  << false << QStringList{"b.txt:8", "c.txt:5"};
    // The size tells whose b.txt is in folder 2: 7 bytes is folder 1's copied over, 8 would be
    // folder 2's own left alone.
    QTest::newRow("conflict, Yes") << "copyto2"
                                   << "FilesNewerOnFolder1ListBox" << QStringList{"b.txt"} << both
                                   << true << QStringList{"b.txt:7", "c.txt:5"};
    QTest::newRow("move back, No") << "moveto2"
                                   << "FilesOnFolder1ListBox" << QStringList{"a.txt"}
                                   << "1 of the selected files were deleted from Folder 2 since "
                                      "the folders last matched. Move them back anyway?"
                                   << false << QStringList{"b.txt:8", "c.txt:5"};
    QTest::newRow("removing a changed file, No")
        << "deletefrom2"
        << "FilesNewerOnFolder1ListBox" << QStringList{"b.txt"}
        << "1 of the selected files changed in both folders since they last matched. Remove them "
           "anyway?"
        << false << QStringList{"b.txt:8", "c.txt:5"};
    QTest::newRow("removing a changed file, Yes")
        << "deletefrom2"
        << "FilesNewerOnFolder1ListBox" << QStringList{"b.txt"}
        << "1 of the selected files changed in both folders since they last matched. Remove them "
           "anyway?"
        << true << QStringList{"c.txt:5"};
}

void TestMatchMemoryWindow::commandsAsk()
{
    QFETCH(QString, entry);
    QFETCH(QString, list);
    QFETCH(QStringList, selected);
    QFETCH(QString, question);
    QFETCH(bool, yes);
    QFETCH(QStringList, inFolder2);
    startAndDrift();
    // Removals go to the test's own trash, which asks nothing first.
    QVERIFY(controls::trashModeAction(m_window)->isChecked());
    // The fetched variable list hides the member function of that name, hence this->.
    clickRows(this->list(list.toLatin1().constData()), selected);
    ui::MessageService& boxes = ui::MessageService::instance();
    // Queued before the command is triggered, because the question comes up and is answered during
    // the trigger.
    boxes.queueAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
    // The file commands are brought up to date for the chosen list as the menu opens, so it is
    // opened and hidden again before the entry is triggered directly.
    controls::actionMenu(m_window)->popup(m_window->mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(controls::actionMenu(m_window)->isVisible());
    controls::actionMenu(m_window)->hide();
    child<QAction>(m_window, entry.toLatin1().constData())->trigger();

    // Exactly one box: the question about the memory, with no second confirmation after it.
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, question);
    QCOMPARE(boxes.shown().first().icon, QMessageBox::Warning);
    QCOMPARE(boxes.shown().first().buttons,
             QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
    QStringList found;
    // Sorted by name, so the result can be compared with the expected list as it stands.
    for (const QFileInfo& f : QDir(path("two")).entryInfoList(QDir::Files, QDir::Name))
        found << QStringLiteral("%1:%2").arg(f.fileName()).arg(f.size());
    QCOMPARE(found, inFolder2);
}

void TestMatchMemoryWindow::offShowsAndWritesNothing()
{
    startAndDrift();
    // The file name is derived from the window's current comparison, so this is the memory of just
    // this pair of folders.
    const QString file =
        QString::fromStdString(platform::stateFolder()) + QLatin1Char('/') +
        QString::fromStdString(engine::memoryKeyOf(m_window->comparison()).fileName());
    QFile memory(file);
    QVERIFY(memory.open(QIODevice::ReadOnly));
    // The bytes are kept from before the option is turned off; any later rewrite with other
    // content shows up as a difference.
    const QByteArray before = memory.readAll();
    memory.close();
    QVERIFY(!before.isEmpty());
    QAction* remember = m_window->storedOptions().action(ui::StoredOption::RememberMatchedFiles);
    QVERIFY(remember->isChecked());
    remember->trigger(); // compares again
    QCOMPARE(noteOf(list("FilesOnFolder1ListBox")->model(), "a.txt"), QString());
    QCOMPARE(noteOf(list("FilesNewerOnFolder1ListBox")->model(), "b.txt"), QString());
    QVERIFY(notice().isEmpty());
    // No question either.
    clickRows(list("FilesOnFolder1ListBox"), {"a.txt"});
    // With the option on, this same copy asks before bringing a.txt back, as the rows of
    // commandsAsk_data expect.
    controls::menuCopyAction(m_window)->trigger();
    QCOMPARE(ui::MessageService::instance().shown().size(), 0);
    QVERIFY(QFileInfo::exists(path("two/a.txt")));
    // The pass found a.txt identical again, but nothing was written.
    controls::refreshAction(m_window)->trigger();
    QVERIFY(memory.open(QIODevice::ReadOnly));
    QCOMPARE(memory.readAll(), before);
    memory.close();
    // Leaves the option on, as the test found it.
    remember->trigger();
    QVERIFY(remember->isChecked());
}

void TestMatchMemoryWindow::forget()
{
    startAndDrift();
    // Makes sure the mark was there before, otherwise its absence after forgetting would prove
    // nothing.
    QVERIFY(!noteOf(list("FilesOnFolder1ListBox")->model(), "a.txt").isEmpty());
    controls::forgetMatchedFilesAction(m_window)->trigger();
    QCOMPARE(noteOf(list("FilesOnFolder1ListBox")->model(), "a.txt"), QString());
    QCOMPARE(noteOf(list("FilesNewerOnFolder1ListBox")->model(), "b.txt"), QString());
    QVERIFY(notice().isEmpty());
    // What matches now is remembered from here on.
    QVERIFY_REMOVED(fixture::removeBelowOwnRoot(path("two/c.txt")));
    refresh();
    // c.txt was identical in both folders when the memory was forgotten, so its loss from folder 2
    // is marked. a.txt was already missing there, so it stays unmarked.
    QCOMPARE(noteOf(list("FilesOnFolder1ListBox")->model(), "c.txt"), kDeleted);
    QCOMPARE(noteOf(list("FilesOnFolder1ListBox")->model(), "a.txt"), QString());
}

void TestMatchMemoryWindow::damagedMemorySaidOnce()
{
    startAndDrift();
    const QString file =
        QString::fromStdString(engine::memoryKeyOf(m_window->comparison()).fileName());
    QVERIFY(stateFiles().contains(file));
    QFile f(QString::fromStdString(platform::stateFolder()) + QLatin1Char('/') + file);
    // ReadWrite keeps the existing content; WriteOnly alone would empty the file, and the test
    // needs a memory damaged in the middle.
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Seven bytes are overwritten in place from the middle: in a file of 200 bytes, those at
    // offsets 100 to 106. The rest stays as written.
    QVERIFY(f.seek(f.size() / 2));
    QVERIFY(f.write("garbage") == 7);
    // Closing flushes the write, so the comparison that follows reads the damaged bytes.
    f.close();
    refresh();
    QVERIFY2(notice().contains(
                 QStringLiteral("The memory of matched files was damaged; it was set aside as ")),
             qPrintable(notice()));
    // Nothing from the damaged memory is used, so the deletion it recorded is no longer marked.
    QCOMPARE(noteOf(list("FilesOnFolder1ListBox")->model(), "a.txt"), QString());
    // The second comparison no longer meets the damaged file, so the notice must not repeat the
    // message.
    refresh();
    QVERIFY(!notice().contains(QStringLiteral("set aside")));
    QVERIFY(stateFiles().contains(file + QStringLiteral(".set-aside-1")));
}

// Runs the private slots in the order they are declared, with init and cleanup around each data
// row. The moc file is included after it because the Q_OBJECT class is defined in this source
// file, not in a header.
QTEST_MAIN(TestMatchMemoryWindow)
#include "tst_matchmemory.moc"

// Verdicts that ask for a second look, in the window: identical pairs of
// different sizes (or, with the contents compared, different bytes) and names
// repeated but for letter case carry a warning mark
// with its note in the lists and the detail views, the status bar counts
// them after the pass, and removing such pairs from the identical list asks
// first.
#include "common/TestRoot.h"
#include "common/WindowFixture.h"

#include <ui/details/DetailListView.h>
#include <ui/details/WarningMark.h>
#include <ui/options/StoredOptions.h>

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <memory>

using namespace fixture;

namespace
{
// These notes are compared word for word, alone as the accessible description and after the name
// and a line break as the tooltip.
const QString kSizeNote = QStringLiteral("Same date and time, different size");
const QString kCaseNote = QStringLiteral("Another file in this folder differs only in letter case");
const QString kContentNote = QStringLiteral("Same date and time, different contents");

// What a row of a list or view shows beside its name.
struct Mark {
    // Tells only that some icon is there. Tests that care which picture it is compare rendered
    // images instead.
    bool icon;
    QString tooltip;
    QString description;
};

// Reads column 0, where both the lists and the detail views keep the name, so one helper serves
// both. An invalid index reads as no icon and empty strings.
Mark markOf(const QAbstractItemModel* model, int row)
{
    const QModelIndex i = model->index(row, 0);
    return {!i.data(Qt::DecorationRole).value<QIcon>().isNull(), i.data(Qt::ToolTipRole).toString(),
            i.data(Qt::AccessibleDescriptionRole).toString()};
}

} // namespace

// Each test writes its files into m_dir first and then calls start(), because the marks and the
// notice come from the comparison made over those files. init() and cleanup() give every data row
// a new folder and a new window.
class TestWarnings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sizeMark();
    void contentMark();
    void caseTwins_data();
    void caseTwins();
    void marksToldApart();
    void removalAsks_data();
    void removalAsks();
    void noQuestionWithoutDifferences();

private:
    void start();
    // Takes a path relative to the test folder, such as "one/a.txt"; valid only between init() and
    // cleanup(), while m_dir is set.
    QString path(const QString& rel) const { return m_dir->path() + QLatin1Char('/') + rel; }
    // Looks the panel up at each call, so the text is the current one, also after a second pass
    // has changed it.
    QString notice() const { return child<QLabel>(m_window, "NoticePanel")->text(); }
    CategoryListView* identical() const
    {
        return child<CategoryListView>(m_window, "FilesIdenticalOnBothListBox");
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindow* m_window = nullptr;
};

void TestWarnings::init()
{
    // Each test starts without a settings file: an option one test turns on
    // (comparing contents) is not the next one's.
    if (const QString settings = ui::HistoryStore::filePathFor(kHistoryKey);
        QFile::exists(settings))
        QVERIFY_REMOVED(fixture::removeBelowOwnRoot(settings));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Both folders exist before a test adds files.
    QVERIFY(QDir().mkpath(path("one")));
    QVERIFY(QDir().mkpath(path("two")));
}

void TestWarnings::cleanup()
{
    // The window is missing when a test was skipped or failed before start(), and cleanup() runs
    // then too.
    if (m_window)
        stopWindows();
    // The pointer is cleared for the next round, and the folder is removed only once the window no
    // longer uses it.
    m_window = nullptr;
    m_dir.reset();
}

void TestWarnings::start()
{
    // The histories name the folders to compare, so they are stored before the window starts.
    storeHistories({QFile::encodeName(path("one")) + "/*.*"},
                   {QFile::encodeName(path("two")) + "/*.*"});
    m_window = startWindows(m_dir->path());
    // Drops whatever was shown during the start, so that the tests can count messages from zero
    // and take the first one as their own.
    ui::MessageService::instance().clearShown();
}

void TestWarnings::sizeMark()
{
    // All three pairs share one time, so size alone separates them. One copy is larger in folder 2
    // (10 to 20) and one smaller (30 to 3): a difference counts in either direction, which makes
    // the 2 of the notice.
    makeFiles(m_dir->path(), {{"one/grown.txt", 10, "2005-03-01 12:00:00"},
                              {"two/grown.txt", 20, "2005-03-01 12:00:00"},
                              {"one/cut.txt", 30, "2005-03-01 12:00:00"},
                              {"two/cut.txt", 3, "2005-03-01 12:00:00"},
                              {"one/same.txt", 5, "2005-03-01 12:00:00"},
                              {"two/same.txt", 5, "2005-03-01 12:00:00"}});
    start();
    QCOMPARE(rows(identical()), (QStringList{"cut.txt", "grown.txt", "same.txt"}));
    QCOMPARE(notice(), QStringLiteral("2 identical files differ in size."));

    const QAbstractItemModel* list = identical()->model();
    // Rows are found by name, so the check does not rest on their position in the list.
    for (const QString& name : {QStringLiteral("cut.txt"), QStringLiteral("grown.txt")}) {
        const Mark m = markOf(list, rowNamed(list, name));
        QVERIFY(m.icon);
        QCOMPARE(m.tooltip, name + u'\n' + kSizeNote);
        QCOMPARE(m.description, kSizeNote);
    }
    const Mark plain = markOf(list, rowNamed(list, "same.txt"));
    QVERIFY(!plain.icon);
    QCOMPARE(plain.tooltip, QStringLiteral("same.txt")); // the whole name, as for any entry
    QVERIFY(plain.description.isEmpty());

    // The two-folder view marks the same rows, in its name column only.
    QTest::mouseClick(child<QToolButton>(m_window, "IdenticalButton"), Qt::LeftButton);
    const QAbstractItemModel* view =
        child<DetailListView>(m_window, "BothDetailsListView")->model();
    QCOMPARE(view->rowCount(), 3);
    // Looked up again, as the view has its own model and row numbers from the list need not hold
    // in it.
    const int grown = rowNamed(view, "grown.txt");
    const Mark m = markOf(view, grown);
    QVERIFY(m.icon);
    QCOMPARE(m.tooltip, QStringLiteral("grown.txt\n") + kSizeNote);
    QCOMPARE(m.description, kSizeNote);
    // Column 1 of the marked row must have no decoration at all, which shows that the mark belongs
    // to the name and not to the whole row.
    QVERIFY(view->index(grown, 1).data(Qt::DecorationRole).isNull());
    const Mark viewPlain = markOf(view, rowNamed(view, "same.txt"));
    QVERIFY(!viewPlain.icon);
    QCOMPARE(viewPlain.tooltip, QStringLiteral("same.txt")); // the name, as for any row
    QVERIFY(viewPlain.description.isEmpty());
}

// With "Compare Contents of Identical Files" on, a pair of the same size and
// time whose bytes differ carries its own mark; off, nothing is read.
void TestWarnings::contentMark()
{
    // Every file has the same size and time, so with the option off both pairs look alike.
    makeFiles(m_dir->path(), {{"one/differs.bin", 100, "2005-03-01 12:00:00"},
                              {"two/differs.bin", 100, "2005-03-01 12:00:00"},
                              {"one/same.bin", 100, "2005-03-01 12:00:00"},
                              {"two/same.bin", 100, "2005-03-01 12:00:00"}});
    {
        // ReadWrite does not truncate, so overwriting one byte at offset 50 keeps the size at 100.
        // The block closes the file, and so writes out its buffer, before the time is set below; a
        // later write would move the time again.
        QFile f(path("two/differs.bin"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(50));
        QCOMPARE(f.write("!", 1), qint64(1));
    }
    // The write above changed the modification time. It is put back to the value makeFiles() was
    // given, or the pair would no longer count as identical and no contents would be compared.
    struct utimbuf times;
    times.actime = times.modtime =
        static_cast<time_t>(QDateTime::fromString(QStringLiteral("2005-03-01 12:00:00"),
                                                  QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                .toSecsSinceEpoch());
    QCOMPARE(::utime(QFile::encodeName(path("two/differs.bin")).constData(), &times), 0);
    start();
    // The option is remembered: off first, whatever an earlier run left.
    QAction* option = m_window->storedOptions().action(ui::StoredOption::CompareContents);
    // trigger() below flips the state, so it must start from off to end up on. setChecked() emits
    // toggled() but not triggered().
    option->setChecked(false);
    const QAbstractItemModel* list = identical()->model();
    // The bytes differ already, yet nothing may show it while the option is off.
    QVERIFY(!markOf(list, rowNamed(list, "differs.bin")).icon);
    QVERIFY(notice().isEmpty());

    option->trigger(); // a pass runs at once
    // Read straight after the trigger without waiting for events, so the pass must be finished
    // when trigger() returns.
    QCOMPARE(notice(), QStringLiteral("1 identical file differs in contents."));
    const Mark m = markOf(list, rowNamed(list, "differs.bin"));
    QVERIFY(m.icon);
    QCOMPARE(m.tooltip, QStringLiteral("differs.bin\n") + kContentNote);
    QCOMPARE(m.description, kContentNote);
    QVERIFY(!markOf(list, rowNamed(list, "same.bin")).icon);
    // Its own mark, not the warning of other verdicts.
    const QIcon mark =
        list->index(rowNamed(list, "differs.bin"), 0).data(Qt::DecorationRole).value<QIcon>();
    // QIcon has no comparison of its own, so both icons are drawn at 16 pixels and the images
    // compared.
    QVERIFY(mark.pixmap(16).toImage() != ui::warningIcon().pixmap(16).toImage());

    // The two-folder view marks the same row.
    QTest::mouseClick(child<QToolButton>(m_window, "IdenticalButton"), Qt::LeftButton);
    const QAbstractItemModel* view =
        child<DetailListView>(m_window, "BothDetailsListView")->model();
    QCOMPARE(markOf(view, rowNamed(view, "differs.bin")).tooltip,
             QStringLiteral("differs.bin\n") + kContentNote);
    QVERIFY(!markOf(view, rowNamed(view, "same.bin")).icon);
    // Turned off again, so that the option does not stay on after this test.
    option->setChecked(false);
}

void TestWarnings::caseTwins_data()
{
    // The other folder gets a single a.txt, so each row tests the twin on one side and also that
    // the notice names the right folder.
    QTest::addColumn<QString>("folder"); // that holds both spellings
    QTest::addColumn<QString>("notice");
    QTest::newRow("folder 1") << "one"
                              << "Folder 1 holds names that differ only in letter case.";
    QTest::newRow("folder 2") << "two"
                              << "Folder 2 holds names that differ only in letter case.";
}

void TestWarnings::caseTwins()
{
    QFETCH(QString, folder);
    QFETCH(QString, notice);
    const QString other = folder == "one" ? "two" : "one";
    // Kept in named variables because the file list takes bare pointers, which must stay valid
    // until makeFiles() returns.
    const QByteArray a = (folder + "/a.txt").toLatin1(), b = (folder + "/A.TXT").toLatin1();
    const QByteArray plain = (folder + "/plain.txt").toLatin1(),
                     otherA = (other + "/a.txt").toLatin1();
    makeFiles(m_dir->path(), {{a.constData(), 1, "2005-03-01 12:00:00"},
                              {b.constData(), 2, "2005-03-01 12:00:00"},
                              {plain.constData(), 3, "2005-03-01 12:00:00"},
                              {otherA.constData(), 1, "2005-03-01 12:00:00"}});
    // The sizes tell the file systems apart. Where case is ignored, writing A.TXT (2 bytes) lands
    // in a.txt, whose size is then no longer 1, and there are no twins to test.
    if (!QFileInfo::exists(path(folder + "/a.txt")) ||
        QFileInfo(path(folder + "/a.txt")).size() != 1)
        QSKIP("the test folder's file system ignores letter case");
    start();
    // The fetched column hides the method of the same name, hence this->.
    QCOMPARE(this->notice(), notice);

    // One spelling pairs with folder 2's a.txt, the other stays alone; both
    // rows carry the mark, and the plain name none.
    const char* onlyList = folder == "one" ? "FilesOnFolder1ListBox" : "FilesOnFolder2ListBox";
    auto* only = child<CategoryListView>(m_window, onlyList);
    // The names must match exactly to pair, so A.TXT is left over although the other folder has
    // a.txt. The order checked here also fixes rows 0 and 1 for the marks below.
    QCOMPARE(rows(only), (QStringList{"A.TXT", "plain.txt"}));
    const Mark lone = markOf(only->model(), 0);
    QVERIFY(lone.icon);
    QCOMPARE(lone.tooltip, QStringLiteral("A.TXT\n") + kCaseNote);
    QCOMPARE(lone.description, kCaseNote);
    QVERIFY(!markOf(only->model(), 1).icon);
    QCOMPARE(rows(identical()), QStringList{"a.txt"});
    // Having a partner in the other folder does not lift the warning: the twin within its own
    // folder is what counts.
    QCOMPARE(markOf(identical()->model(), 0).tooltip, QStringLiteral("a.txt\n") + kCaseNote);

    QTest::mouseClick(
        child<QPushButton>(m_window, folder == "one" ? "Folder1OnlyButton" : "Folder2OnlyButton"),
        Qt::LeftButton);
    const QAbstractItemModel* view =
        child<DetailListView>(m_window, "OnlyDetailsListView")->model();
    // The view for a single folder must repeat the list's mark and leave the plain name without
    // one.
    const Mark inView = markOf(view, rowNamed(view, "A.TXT"));
    QVERIFY(inView.icon);
    QCOMPARE(inView.tooltip, QStringLiteral("A.TXT\n") + kCaseNote);
    QVERIFY(!markOf(view, rowNamed(view, "plain.txt")).icon);
}

// A pair that differs in size and a name with a letter-case twin carry
// different pictures, in the lists and in the views alike.
void TestWarnings::marksToldApart()
{
    makeFiles(m_dir->path(), {{"one/grown.txt", 10, "2005-03-01 12:00:00"},
                              {"two/grown.txt", 20, "2005-03-01 12:00:00"},
                              {"one/b.txt", 1, "2005-03-01 12:00:00"},
                              {"one/B.TXT", 2, "2005-03-01 12:00:00"}});
    // b.txt is written before B.TXT, so a size other than 1 means that the second overwrote the
    // first.
    if (QFileInfo(path("one/b.txt")).size() != 1)
        QSKIP("the test folder's file system ignores letter case");
    start();
    // Draws the icon at a fixed size so that two of them can be compared as images; a row without
    // an icon gives a null image.
    auto picture = [](const QAbstractItemModel* model, int row) {
        return model->index(row, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
    };
    const QImage size = picture(identical()->model(), rowNamed(identical()->model(), "grown.txt"));
    auto* only = child<CategoryListView>(m_window, "FilesOnFolder1ListBox");
    const QImage twin = picture(only->model(), rowNamed(only->model(), "b.txt"));
    // Checked first, because a missing icon would also make the two images unequal and let the
    // next check pass for the wrong reason.
    QVERIFY(!size.isNull() && !twin.isNull());
    QVERIFY(size != twin);

    QTest::mouseClick(child<QPushButton>(m_window, "Folder1OnlyButton"), Qt::LeftButton);
    const QAbstractItemModel* view =
        child<DetailListView>(m_window, "OnlyDetailsListView")->model();
    // Equal pictures are wanted here: the same verdict looks the same in the list and in the view.
    QCOMPARE(picture(view, rowNamed(view, "b.txt")), twin);
}

void TestWarnings::removalAsks_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("inView"); // selected in the two-folder view, else in the list
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("gone"); // after Yes

    // Both copies of both pairs, for the command that deletes from the two folders at once.
    const QStringList all{"one/grown.txt", "two/grown.txt", "one/same.txt", "two/same.txt"};
    struct Command {
        const char* entry;
        QStringList gone;
    };
    // What each entry removes when delete mode is on: "copyto2" takes the copies in folder 1,
    // "moveto2" those in folder 2, and "deletefrom2" takes both.
    const Command commands[] = {
        {"copyto2", {"one/grown.txt", "one/same.txt"}},
        {"moveto2", {"two/grown.txt", "two/same.txt"}},
        {"deletefrom2", all},
    };
    // Every command runs from the list and from the view, answered with Yes and with No: 3 x 2 x 2
    // = 12 rows, with tags such as "copyto2, view, No".
    for (const Command& c : commands) {
        for (bool inView : {false, true}) {
            for (bool yes : {false, true}) {
                const QByteArray row =
                    QByteArray(c.entry) + (inView ? ", view" : ", list") + (yes ? ", Yes" : ", No");
                QTest::newRow(row.constData()) << c.entry << inView << yes << c.gone;
            }
        }
    }
}

void TestWarnings::removalAsks()
{
    QFETCH(QString, entry);
    QFETCH(bool, inView);
    QFETCH(bool, yes);
    QFETCH(QStringList, gone);
    makeFiles(m_dir->path(), {{"one/grown.txt", 10, "2005-03-01 12:00:00"},
                              {"two/grown.txt", 20, "2005-03-01 12:00:00"},
                              {"one/same.txt", 5, "2005-03-01 12:00:00"},
                              {"two/same.txt", 5, "2005-03-01 12:00:00"}});
    start();
    // Switched before anything is selected; from here on the menu entries delete instead of
    // copying or moving.
    controls::deleteModeAction(m_window)->trigger();
    if (inView) {
        QTest::mouseClick(child<QToolButton>(m_window, "IdenticalButton"), Qt::LeftButton);
        clickRows(child<DetailListView>(m_window, "BothDetailsListView"),
                  {"grown.txt", "same.txt"});
        // The source must read 32 for rows chosen in the view and 31 for rows in the list, which
        // confirms that the command will act on the intended selection.
        QCOMPARE(m_window->selectionSource(), 32);
    } else {
        clickRows(identical(), {"grown.txt", "same.txt"});
        QCOMPARE(m_window->selectionSource(), 31);
    }

    ui::MessageService& boxes = ui::MessageService::instance();
    // Answers are queued before the command runs, in the order of the questions: first the one
    // about differing sizes, then the usual one before deleting.
    boxes.queueAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
    boxes.queueAnswer(QMessageBox::Yes); // "Delete files from BOTH Folders?"
    // Opening the menu emits aboutToShow(), so whatever is prepared for the current mode and
    // selection is done before an entry is triggered. popup() returns at once, hence the wait for
    // the menu to be visible.
    controls::actionMenu(m_window)->popup(m_window->mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(controls::actionMenu(m_window)->isVisible());
    controls::actionMenu(m_window)->hide();
    child<QAction>(m_window, entry.toLatin1().constData())->trigger();

    QVERIFY(!boxes.shown().isEmpty());
    // The question about sizes must come before the other. It counts 1 of the two selected, as
    // same.txt has 5 bytes on both sides.
    const ui::ShownMessage& asked = boxes.shown().first();
    QCOMPARE(asked.text,
             QStringLiteral("1 of the selected files differ in size from their copies in the "
                            "other folder. Remove them anyway?"));
    QCOMPARE(asked.icon, QMessageBox::Warning);
    QCOMPARE(asked.buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
    // A file may be missing only after Yes and only if the command covers it. With "copyto2" and
    // Yes, one/grown.txt is gone and two/grown.txt stays; with No all four remain.
    for (const char* f : {"one/grown.txt", "two/grown.txt", "one/same.txt", "two/same.txt"})
        QCOMPARE(QFileInfo::exists(path(QLatin1String(f))),
                 !(yes && gone.contains(QLatin1String(f))));
    if (!yes) {
        // Nothing more was asked or done; the selection is still there to change.
        QCOMPARE(boxes.shown().size(), 1);
        // Counts the selected rows in whichever widget the test clicked; both must still be
        // selected.
        QCOMPARE(inView ? child<DetailListView>(m_window, "BothDetailsListView")
                              ->selectionModel()
                              ->selectedRows()
                              .size()
                        : identical()->selectionModel()->selectedRows().size(),
                 2);
    }
}

void TestWarnings::noQuestionWithoutDifferences()
{
    // The list does contain a pair of different sizes, but it is not selected: the question
    // depends on the selection, not on what the list holds.
    makeFiles(m_dir->path(), {{"one/grown.txt", 10, "2005-03-01 12:00:00"},
                              {"two/grown.txt", 20, "2005-03-01 12:00:00"},
                              {"one/same.txt", 5, "2005-03-01 12:00:00"},
                              {"two/same.txt", 5, "2005-03-01 12:00:00"}});
    start();
    controls::deleteModeAction(m_window)->trigger();
    clickRows(identical(), {"same.txt"});
    // One answer is enough, since only one question is expected.
    ui::MessageService::instance().queueAnswer(QMessageBox::Yes);
    controls::menuCopyAction(m_window)->trigger();
    // Only the question every deletion from one folder asks.
    QCOMPARE(ui::MessageService::instance().shown().size(), 1);
    QCOMPARE(ui::MessageService::instance().shown().first().text,
             QStringLiteral("Delete \"same.txt\" permanently?"));
    QVERIFY(!QFileInfo::exists(path("one/same.txt")));
    QVERIFY(QFileInfo::exists(path("two/same.txt")));
    // The pair that was not selected is left alone.
    QVERIFY(QFileInfo::exists(path("one/grown.txt")));
}

QTEST_MAIN(TestWarnings)
#include "tst_warnings.moc"

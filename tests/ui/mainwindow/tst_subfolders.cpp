// Comparing whole trees in the window: with "Include Subfolders" the lists,
// their byte sums, the detail views and "Compare Files" name every file by
// its path below the field's folder; folders that cannot be read are
// skipped and counted in the status bar.
#include "common/TestRoot.h"
#include "common/WindowFixture.h"

#include <ui/details/CompareResults.h>
#include <ui/details/DetailListView.h>
#include <ui/options/StoredOptions.h>

#include <QAction>
#include <QToolButton>

#include <sys/stat.h>

#include <memory>

using namespace fixture;

namespace
{
// One file only in each folder, a pair newer in 1 three levels down, and an
// identical pair whose folder and name differ in letter case.
const std::initializer_list<FileRow> kTree = {
    {"one/top.txt", 10, "2001-01-01 00:00:00"},
    {"one/sub/deep/x.txt", 100, "2003-01-01 00:00:00"},
    {"two/sub/deep/x.txt", 50, "2001-01-01 00:00:00"},
    {"one/Photos/a.jpg", 7, "2002-01-01 00:00:00"},
    {"two/photos/A.JPG", 7, "2002-01-01 00:00:00"},
    {"two/docs/readme.md", 30, "2001-01-01 00:00:00"},
};
} // namespace

class TestSubfolders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void listsAndSums();
    void detailViewsShowPaths();
    void compareFilesInSubfolders();
    void copyMakesFolders();
    void unreadableFolders_data();
    void unreadableFolders();
    void folderInsideTheOther_data();
    void folderInsideTheOther();
    void optionChangeDropsViewRows_data();
    void optionChangeDropsViewRows();

private:
    void start(bool subfolders, const QString& folder1 = "one", const QString& folder2 = "two");
    QStringList list(int i) const { return rows(child<CategoryListView>(m_window, kLists[i])); }
    void clickList(int i, int row);
    QString one() const { return m_dir->path() + "/one"; }

    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindow* m_window = nullptr;
};

void TestSubfolders::init()
{
    QVERIFY_REMOVED(
        fixture::environmentRoot().removeBelow(ui::HistoryStore::filePathFor(kHistoryKey)));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    makeFiles(m_dir->path(), kTree);
}

void TestSubfolders::cleanup()
{
    if (m_window)
        stopWindows();
    m_window = nullptr;
    ::chmod(QFile::encodeName(one() + "/locked").constData(), 0755);
    m_dir.reset();
}

void TestSubfolders::start(bool subfolders, const QString& folder1, const QString& folder2)
{
    const QByteArray root = QFile::encodeName(m_dir->path());
    storeHistories({root + '/' + QFile::encodeName(folder1) + "/*.*"},
                   {root + '/' + QFile::encodeName(folder2) + "/*.*"});
    ui::HistoryStore(kHistoryKey)
        .setOption(ui::StoredOptions::settingName(ui::StoredOption::IncludeSubfolders), subfolders);
    m_window = startWindows(m_dir->path());
    ui::MessageService::instance().clearShown();
}

void TestSubfolders::clickList(int i, int row)
{
    auto* l = child<CategoryListView>(m_window, kLists[i]);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                      l->visualRect(l->model()->index(row, 0)).center());
}

void TestSubfolders::listsAndSums()
{
    start(true);
    QCOMPARE(list(0), QStringList{"top.txt"});
    QCOMPARE(list(1), QStringList{"docs/readme.md"});
    QCOMPARE(list(2), QStringList{"sub/deep/x.txt"});
    QCOMPARE(list(3), QStringList());
    QCOMPARE(list(4), QStringList{"Photos/a.jpg"});
    QCOMPARE(controls::onlyIn2Total(m_window)->text(), QString(" 30 Bytes"));
    clickList(2, 0);
    QCOMPARE(controls::selectionPanel(m_window)->text(), QString("1 selected  (100 bytes)"));
    QCOMPARE(controls::noticePanel(m_window)->text(), QString());
}

void TestSubfolders::detailViewsShowPaths()
{
    start(true);
    QTest::mouseClick(child<QToolButton>(m_window, "Folder1NewerButton"), Qt::LeftButton);
    auto* both = child<DetailListView>(m_window, "BothDetailsListView");
    QVERIFY(both->isVisible());
    QCOMPARE(both->model()->rowCount(), 1);
    QCOMPARE(both->model()->index(0, 0).data().toString(), QString("sub/deep/x.txt"));
    QStringList cells;
    for (int c = 1; c < both->model()->columnCount(); ++c)
        cells << both->model()->index(0, c).data().toString();
    QVERIFY2(cells.contains("100") && cells.contains("50"), qPrintable(cells.join('|')));

    QTest::mouseClick(child<QPushButton>(m_window, "Folder2OnlyButton"), Qt::LeftButton);
    auto* only = child<DetailListView>(m_window, "OnlyDetailsListView");
    QVERIFY(only->isVisible());
    QCOMPARE(only->model()->index(0, 0).data().toString(), QString("docs/readme.md"));
}

void TestSubfolders::compareFilesInSubfolders()
{
    start(true);
    clickList(4, 0);
    QCOMPARE(m_window->selectionSource(), 31);
    controls::menuCompareAction(m_window)->trigger();
    QCOMPARE(ui::MessageService::instance().shown().size(), 0);
    auto* results = child<ui::CompareResults>(m_window, "ComparePanel");
    QVERIFY(results->isVisible());
    QCOMPARE(results->gridRowCount(), 2);
    // Each folder's file was opened by its own spelling of the path.
    QCOMPARE(results->cellText(1, 0).trimmed(), QString("Photos/a.jpg"));
    QCOMPARE(results->cellText(1, 1).trimmed(), QString("Files are Identical"));
}

void TestSubfolders::copyMakesFolders()
{
    makeFiles(m_dir->path(), {{"one/Photos/2024/b.jpg", 3, "2002-01-01 00:00:00"}});
    start(true);
    QCOMPARE(list(0), (QStringList{"Photos/2024/b.jpg", "top.txt"}));
    clickList(0, 0);
    controls::menuCopyAction(m_window)->trigger();
    QCOMPARE(ui::MessageService::instance().shown().size(), 0);
    // Into folder 2's own spelling of the folder that exists there.
    QVERIFY(QFile::exists(m_dir->path() + "/two/photos/2024/b.jpg"));
    QCOMPARE(list(0), QStringList{"top.txt"});
    QCOMPARE(list(4), (QStringList{"Photos/2024/b.jpg", "Photos/a.jpg"}));
}

void TestSubfolders::unreadableFolders_data()
{
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<QString>("notice");
    QTest::newRow("with subfolders") << true << "1 folder could not be read.";
    // One level never enters the folder.
    QTest::newRow("one level") << false << "";
}

void TestSubfolders::unreadableFolders()
{
    QFETCH(bool, subfolders);
    QFETCH(QString, notice);
    makeFiles(m_dir->path(), {{"one/locked/secret.txt", 1, "2001-01-01 00:00:00"}});
    start(subfolders);
    QCOMPARE(::chmod(QFile::encodeName(one() + "/locked").constData(), 0), 0);
    withoutAccessOverrideHere([this] { controls::refreshAction(m_window)->trigger(); });
    QCOMPARE(controls::noticePanel(m_window)->text(), notice);
    // The tooltip names the folder, not only how many.
    QCOMPARE(controls::noticePanel(m_window)->toolTip().contains(one() + "/locked/"), subfolders);
    QCOMPARE(list(0), QStringList{"top.txt"});
    QCOMPARE(list(2), subfolders ? QStringList{"sub/deep/x.txt"} : QStringList());
}

void TestSubfolders::folderInsideTheOther_data()
{
    QTest::addColumn<bool>("secondInside"); // folder 2 inside folder 1, else the reverse
    QTest::addColumn<bool>("subfolders");
    QTest::newRow("folder 2 inside folder 1") << true << true;
    QTest::newRow("folder 1 inside folder 2") << false << true;
    QTest::newRow("one level: nothing to say") << true << false;
}

// One folder inside the other: the outer folder's scan leaves the inner
// folder out, the status bar says so, and copying the files only in the
// outer folder never puts the inner folder into itself.
void TestSubfolders::folderInsideTheOther()
{
    QFETCH(bool, secondInside);
    QFETCH(bool, subfolders);
    makeFiles(m_dir->path(), {{"one/inner/in.txt", 4, "2001-01-01 00:00:00"},
                              {"one/inner/deep/d.txt", 5, "2001-01-01 00:00:00"}});
    if (secondInside)
        start(subfolders, "one", "one/inner");
    else
        start(subfolders, "one/inner", "one");
    const int outer = secondInside ? 0 : 1;
    const QString said =
        secondInside ? "Folder 2 is inside Folder 1." : "Folder 1 is inside Folder 2.";
    QCOMPARE(controls::noticePanel(m_window)->text().contains(said), subfolders);
    if (!subfolders) {
        QCOMPARE(list(outer), QStringList{"top.txt"});
        return;
    }
    // The outer folder's own files only; the inner folder's files are
    // the inner side's, none of them paired with themselves.
    QCOMPARE(list(outer), (QStringList{"Photos/a.jpg", "sub/deep/x.txt", "top.txt"}));
    QCOMPARE(list(1 - outer), (QStringList{"deep/d.txt", "in.txt"}));
    QCOMPARE(list(4), QStringList());

    auto* l = child<CategoryListView>(m_window, kLists[outer]);
    l->setFocus();
    QTest::keyClick(l, Qt::Key_A, Qt::ControlModifier);
    controls::menuCopyAction(m_window)->trigger();
    QCOMPARE(ui::MessageService::instance().shown().size(), 0);
    const QString inner = one() + "/inner";
    QVERIFY(QFile::exists(inner + "/top.txt"));
    QVERIFY(QFile::exists(inner + "/sub/deep/x.txt"));
    QVERIFY(!QFileInfo::exists(inner + "/inner"));
    QCOMPARE(list(outer), QStringList());
}

void TestSubfolders::optionChangeDropsViewRows_data()
{
    QTest::addColumn<bool>("subfolders"); // at the start
    QTest::addColumn<QByteArray>(
        "exclude");                   // set after the row is chosen; empty: subfolders toggled
    QTest::addColumn<QString>("row"); // the only-in-1 row chosen in the detail view
    QTest::newRow("subfolders turned off") << true << QByteArray() << "Photos/2024/b.jpg";
    QTest::newRow("subfolders turned on") << false << QByteArray() << "top.txt";
    QTest::newRow("the row's file excluded") << false << QByteArray("*.txt") << "top.txt";
    QTest::newRow("the row's folder excluded")
        << true << QByteArray(" ; Photos ;") << "Photos/2024/b.jpg";
}

// Changing what is compared (the subfolder option, the exclusions) makes a
// new comparison: the detail view's rows of the one before, hidden by Back,
// are no selection for a command, as after a change of folders.
void TestSubfolders::optionChangeDropsViewRows()
{
    QFETCH(bool, subfolders);
    QFETCH(QByteArray, exclude);
    QFETCH(QString, row);
    makeFiles(m_dir->path(), {{"one/Photos/2024/b.jpg", 3, "2002-01-01 00:00:00"}});
    start(subfolders);
    QTest::mouseClick(child<QPushButton>(m_window, "Folder1OnlyButton"), Qt::LeftButton);
    auto* v = child<DetailListView>(m_window, "OnlyDetailsListView");
    QVERIFY(v->isVisible());
    const QModelIndexList found =
        v->model()->match(v->model()->index(0, 0), Qt::DisplayRole, row, 1, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(found.first()).center());
    QCOMPARE(m_window->selectionSource(), 112);
    QTest::mouseClick(child<QPushButton>(m_window, "OnlyDetailsClearButton"), Qt::LeftButton);

    if (exclude.isEmpty())
        m_window->storedOptions().action(ui::StoredOption::IncludeSubfolders)->trigger();
    else
        m_window->storedOptions().setExcludeMasks(exclude);
    QVERIFY(!m_window->passRunning());
    QCOMPARE(m_window->selectionSource(), 0);
    controls::menuCopyAction(m_window)->trigger();
    const QList<ui::ShownMessage>& shown = ui::MessageService::instance().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, QStringLiteral("No files selected"));
    QVERIFY(!QFile::exists(m_dir->path() + "/two/" + row));
}

QTEST_MAIN(TestSubfolders)
#include "tst_subfolders.moc"

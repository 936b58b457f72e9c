// A pass over other folders, driven as a user drives it: the detail views
// close (also one hidden by Back) and no command acts on the rows they showed;
// a pass over the same folders keeps them.  The status bar says when both
// fields name one folder.
#include "common/WindowFixture.h"

#include <ui/details/DetailListView.h>

#include <QAction>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <memory>

using namespace fixture;

namespace
{
// How the folder of field 2 changes between opening a view and the command.
enum class Change {
    None,          // a pass over the same folders
    FieldLeft,     // another folder typed into the field, which is left
    HistoryEntry,  // another folder chosen from the history menu
    SwappedInPlace // the folder renamed away and another put under its name
};
} // namespace

Q_DECLARE_METATYPE(Change)

class TestFolderChange : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void staleViewRows_data();
    void staleViewRows();
    void sameFolderNotice_data();
    void sameFolderNotice();
    void sameFolderAtFirstStart();

private:
    void start(const QList<QByteArray>& history2);
    void leaveField2(const QString& typed);
    void rescanSameFolders();
    void runCopy();
    QString path(const char* rel) const
    {
        return m_dir->path() + QLatin1Char('/') + QLatin1String(rel);
    }
    QByteArray pattern(const char* folder) const
    {
        return QFile::encodeName(path(folder)) + "/*.*";
    }
    QWidget* panel(bool only) const
    {
        return child<QWidget>(m_window, only ? "OnlyDetailsPanel" : "BothDetailsPanel");
    }
    DetailListView* view(bool only) const
    {
        return child<DetailListView>(m_window,
                                     only ? "OnlyDetailsListView" : "BothDetailsListView");
    }
    QString notice() const { return child<QLabel>(m_window, "NoticePanel")->text(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindow* m_window = nullptr;
};

void TestFolderChange::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // x.txt is only in one; z.txt is newer in one than in two.  three holds
    // newer copies of both, which a command from a stale row would overwrite.
    for (const char* d : {"one", "two", "three"})
        QVERIFY(QDir().mkpath(path(d)));
    makeFiles(m_dir->path(), {{"one/x.txt", 10, "2001-01-01 00:00:00"},
                              {"one/z.txt", 11, "2004-01-01 00:00:00"},
                              {"two/z.txt", 12, "2001-01-01 00:00:00"},
                              {"three/x.txt", 30, "2006-01-01 00:00:00"},
                              {"three/z.txt", 31, "2006-01-01 00:00:00"}});
}

void TestFolderChange::cleanup()
{
    if (m_window)
        stopWindows();
    m_window = nullptr;
    m_dir.reset();
}

void TestFolderChange::start(const QList<QByteArray>& history2)
{
    storeHistories({pattern("one")}, history2);
    m_window = startWindows(m_dir->path());
    ui::MessageService::instance().clearShown();
}

void TestFolderChange::leaveField2(const QString& typed)
{
    FolderEdit* f2 = controls::folder2Edit(m_window);
    f2->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(f2->hasFocus());
    f2->selectAll();
    fixture::typeText(f2, typed);
    controls::folder1Edit(m_window)->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(controls::folder1Edit(m_window)->hasFocus());
}

// The filename mode already in force rescans the fields as they are.
void TestFolderChange::rescanSameFolders()
{
    controls::configMenu(m_window)->popup(m_window->mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(controls::configMenu(m_window)->isVisible());
    controls::configMenu(m_window)->hide();
    controls::longNamesAction(m_window)->trigger();
}

void TestFolderChange::runCopy()
{
    controls::actionMenu(m_window)->popup(m_window->mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(controls::actionMenu(m_window)->isVisible());
    controls::actionMenu(m_window)->hide();
    controls::menuCopyAction(m_window)->trigger();
}

void TestFolderChange::staleViewRows_data()
{
    QTest::addColumn<bool>("only"); // the single-folder view, else the two-folder one
    QTest::addColumn<bool>("back"); // closed with Back before the change
    QTest::addColumn<Change>("change");

    for (bool only : {true, false}) {
        for (bool back : {false, true}) {
            const QByteArray v = QByteArray(only ? "only in 1" : "newer in 1") +
                                 (back ? ", hidden by Back" : ", open");
            QTest::newRow(v + ", same folders") << only << back << Change::None;
            QTest::newRow(v + ", field left") << only << back << Change::FieldLeft;
            QTest::newRow(v + ", history entry") << only << back << Change::HistoryEntry;
            QTest::newRow(v + ", folder swapped in place")
                << only << back << Change::SwappedInPlace;
        }
    }
}

void TestFolderChange::staleViewRows()
{
    QFETCH(bool, only);
    QFETCH(bool, back);
    QFETCH(Change, change);
    start({pattern("three"), pattern("two")});
    QCOMPARE(controls::folder2Edit(m_window)->nativeText(), pattern("two"));

    // The view's one row selected by a click, as a user does.
    QTest::mouseClick(
        child<QAbstractButton>(m_window, only ? "Folder1OnlyButton" : "Folder1NewerButton"),
        Qt::LeftButton);
    DetailListView* v = view(only);
    QVERIFY(panel(only)->isVisible());
    QCOMPARE(v->model()->rowCount(), 1);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                      v->visualRect(v->model()->index(0, 0)).center());
    const int source = only ? 112 : 1121;
    QCOMPARE(m_window->selectionSource(), source);
    if (back)
        QTest::mouseClick(child<QPushButton>(m_window, only ? "OnlyDetailsClearButton"
                                                            : "BothDetailsClearButton"),
                          Qt::LeftButton);

    switch (change) {
    case Change::None:
        rescanSameFolders();
        break;
    case Change::FieldLeft:
        leaveField2(path("three") + QStringLiteral("/*.*"));
        break;
    case Change::HistoryEntry:
        controls::folder2History(m_window)->subMenu()->actions().at(1)->trigger();
        break;
    case Change::SwappedInPlace:
        QVERIFY(QDir().rename(path("two"), path("two-old")));
        QVERIFY(QDir().rename(path("three"), path("two")));
        rescanSameFolders();
        break;
    }
    const QString target =
        change == Change::FieldLeft || change == Change::HistoryEntry ? path("three") : path("two");
    const QString name = QLatin1String(only ? "x.txt" : "z.txt");
    const QByteArray before = [&] {
        QFile f(target + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("absent");
    }();
    QVERIFY(!panel(true)->isVisible());
    QVERIFY(!panel(false)->isVisible());

    runCopy();

    const QFileInfo copied(target + QLatin1Char('/') + name);
    if (change == Change::None) {
        // The hidden view's rows still belong to the comparison on screen.
        QCOMPARE(m_window->selectionSource(), source);
        QCOMPARE(ui::MessageService::instance().shown().size(), 0);
        QVERIFY(copied.exists());
        QCOMPARE(copied.size(), only ? 10 : 11);
        return;
    }
    QCOMPARE(m_window->selectionSource(), 0);
    QVERIFY(!v->selectionModel()->hasSelection());
    const QList<ui::ShownMessage>& shown = ui::MessageService::instance().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, QStringLiteral("No files selected"));
    // The newer file of the folder now compared is whole.
    QFile f(copied.filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    QCOMPARE(copied.size(), only ? 30 : 31);
    QCOMPARE(copied.lastModified().date().year(), 2006);
}

void TestFolderChange::sameFolderNotice_data()
{
    QTest::addColumn<QString>("field2"); // "$" stands for the test's folder
    QTest::addColumn<QString>("said");   // the status bar's notice
    const QString same = QStringLiteral("Both fields name the same folder.");
    QTest::newRow("another folder") << "$/two/*.*"
                                    << "";
    QTest::newRow("the same folder") << "$/one/*.*" << same;
    QTest::newRow("the same folder, written another way") << "$/two/../one/" << same;
    QTest::newRow("the same folder, another mask") << "$/one/x*" << same;
    QTest::newRow("a link to the same folder") << "$/link/*.*" << same;
    QTest::newRow("a folder that does not exist") << "$/none/*.*"
                                                  << "Folder 2 does not exist: $/none";
}

void TestFolderChange::sameFolderNotice()
{
    QFETCH(QString, field2);
    QFETCH(QString, said);
    said.replace(QLatin1Char('$'), m_dir->path());
    QVERIFY(QFile::link(path("one"), path("link")));
    start({pattern("two")});
    QCOMPARE(notice(), QString());

    leaveField2(field2.replace(QLatin1Char('$'), m_dir->path()));
    QCOMPARE(notice(), said);
    // The selection summary of a click does not take the notice away.
    CategoryListView* list = child<CategoryListView>(m_window, "FilesOnFolder1ListBox");
    if (list->model()->rowCount() > 0) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        QVERIFY(!controls::selectionPanel(m_window)->text().isEmpty());
    }
    QCOMPARE(notice(), said);

    // Back to two folders, the next pass drops it.
    leaveField2(path("two") + QStringLiteral("/*.*"));
    QCOMPARE(notice(), QString());
}

void TestFolderChange::sameFolderAtFirstStart()
{
    // Without histories both fields name the working folder.
    storeHistories({}, {});
    m_window = startWindows(path("one"));
    QCOMPARE(controls::folder1Edit(m_window)->nativeText(),
             controls::folder2Edit(m_window)->nativeText());
    QCOMPARE(notice(), QStringLiteral("Both fields name the same folder."));
}

QTEST_MAIN(TestFolderChange)
#include "tst_folderchange.moc"

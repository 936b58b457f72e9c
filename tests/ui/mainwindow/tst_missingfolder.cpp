// A folder field that names a folder that does not exist: it keeps its text,
// that side lists nothing, the status bar names the folder, and no command
// writes to the folder that holds it.  A mask in a field whose folder exists
// keeps its meaning, with or without a wildcard.

#include "common/TestRoot.h"
#include "common/WindowFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>

#include <memory>

using namespace fixture;

class TestMissingFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void typedIntoAField_data();
    void typedIntoAField();
    void maskSharingLeavesAMissingFolderAlone();

private:
    QString expand(QString s) const
    {
        s.replace(QLatin1Char('$'), m_dir->path());
        return s;
    }
    FolderEdit* field(int side) const
    {
        return side == 1 ? controls::folder1Edit(m_window) : controls::folder2Edit(m_window);
    }
    void leave(int side, const QString& typed);
    QString notice() const { return child<QLabel>(m_window, "NoticePanel")->text(); }
    QStringList list(const char* name) const
    {
        return rows(child<CategoryListView>(m_window, name));
    }
    void selectAll(const char* listName);

    std::unique_ptr<TestRoot> m_dir;
    MainWindow* m_window = nullptr;
};

void TestMissingFolder::init()
{
    m_dir = std::make_unique<TestRoot>();
    QVERIFY(m_dir->isValid());
    makeFiles(m_dir->path(), {{"one/a.txt", 10, "2001-05-01 10:00:00"},
                              {"one/b.dat", 20, "2001-05-01 10:00:00"},
                              {"two/a.txt", 11, "2000-05-01 10:00:00"}});
    const QByteArray root = QFile::encodeName(m_dir->path());
    storeHistories({root + "/one/*.*"}, {root + "/two/*.*"});
    m_window = startWindows(m_dir->path());
    QCOMPARE(notice(), QString());
}

void TestMissingFolder::cleanup()
{
    stopWindows();
    m_window = nullptr;
    m_dir.reset();
}

void TestMissingFolder::leave(int side, const QString& typed)
{
    FolderEdit* f = field(side);
    f->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(f->hasFocus());
    f->selectAll();
    fixture::typeText(f, typed);
    field(3 - side)->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(field(3 - side)->hasFocus());
}

void TestMissingFolder::selectAll(const char* listName)
{
    auto* l = child<CategoryListView>(m_window, listName);
    const int n = l->model()->rowCount();
    QVERIFY(n > 0);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                      l->visualRect(l->model()->index(0, 0)).center());
    if (n > 1)
        QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          l->visualRect(l->model()->index(n - 1, 0)).center());
}

void TestMissingFolder::typedIntoAField_data()
{
    QTest::addColumn<int>("side");       // the field typed into, then left
    QTest::addColumn<QString>("typed");  // "$": the test's folder
    QTest::addColumn<QString>("field1"); // both fields afterwards
    QTest::addColumn<QString>("field2");
    QTest::addColumn<QString>("said");      // the status bar's notice
    QTest::addColumn<QStringList>("only1"); // the files only in folder 1
    QTest::addColumn<QStringList>("only2");
    QTest::newRow("a name that names nothing")
        << 2 << "$/Bx"
        << "$/one/*.*"
        << "$/Bx"
        << "Folder 2 does not exist: $/Bx" << QStringList{"a.txt", "b.dat"} << QStringList{};
    QTest::newRow("with ~, as typed")
        << 2 << "~/Bx"
        << "$/one/*.*"
        << "~/Bx"
        << "Folder 2 does not exist: ~/Bx" << QStringList{"a.txt", "b.dat"} << QStringList{};
    QTest::newRow("with a final slash")
        << 2 << "$/Bx/"
        << "$/one/*.*"
        << "$/Bx/"
        << "Folder 2 does not exist: $/Bx" << QStringList{"a.txt", "b.dat"} << QStringList{};
    QTest::newRow("a mask after it, still shared")
        << 1 << "$/Ax/*.txt"
        << "$/Ax/*.txt"
        << "$/two/*.txt"
        << "Folder 1 does not exist: $/Ax" << QStringList{} << QStringList{"a.txt"};
    QTest::newRow("below a missing folder")
        << 2 << "$/Bx/deep/*.*"
        << "$/one/*.*"
        << "$/Bx/deep/*.*"
        << "Folder 2 does not exist: $/Bx/deep" << QStringList{"a.txt", "b.dat"} << QStringList{};
    // A file's name where the folder exists: that one name, in both fields.
    QTest::newRow("one name, before folder 2 holds it")
        << 1 << "$/one/b.dat"
        << "$/one/b.dat"
        << "$/two/b.dat"
        << "" << QStringList{"b.dat"} << QStringList{};
    QTest::newRow("one name in either letter case") << 2 << "$/two/A.TXT"
                                                    << "$/one/A.TXT"
                                                    << "$/two/A.TXT"
                                                    << "" << QStringList{} << QStringList{};
}

void TestMissingFolder::typedIntoAField()
{
    QFETCH(int, side);
    QFETCH(QString, typed);
    QFETCH(QString, field1);
    QFETCH(QString, field2);
    QFETCH(QString, said);
    QFETCH(QStringList, only1);
    QFETCH(QStringList, only2);
    const QStringList beside =
        QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QStringList home = QDir::home().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    leave(side, expand(typed));
    QCOMPARE(field(1)->text(), expand(field1));
    QCOMPARE(field(2)->text(), expand(field2));
    QCOMPARE(notice(), expand(said));
    QCOMPARE(list("FilesOnFolder1ListBox"), only1);
    QCOMPARE(list("FilesOnFolder2ListBox"), only2);
    // Leaving either field again changes nothing: a mask stays a mask.
    leave(side, field(side)->text());
    leave(3 - side, field(3 - side)->text());
    QCOMPARE(field(1)->text(), expand(field1));
    QCOMPARE(field(2)->text(), expand(field2));
    QCOMPARE(notice(), expand(said));

    ui::MessageService& boxes = ui::MessageService::instance();
    if (said.isEmpty()) {
        // The one name is copied like any other.
        if (only1 == QStringList{"b.dat"}) {
            selectAll("FilesOnFolder1ListBox");
            controls::menuCopyAction(m_window)->trigger();
            QVERIFY(QFileInfo::exists(m_dir->path() + QStringLiteral("/two/b.dat")));
            QCOMPARE(boxes.shown().size(), 0);
        }
        return;
    }
    // Every command that would write there refuses with that sentence; the
    // folder holding the missing one gets nothing.
    const bool missing2 = side == 2;
    const char* listName = missing2 ? "FilesOnFolder1ListBox" : "FilesOnFolder2ListBox";
    for (const char* entry : {"copyto2", "moveto2"}) {
        boxes.clearShown();
        selectAll(listName);
        child<QAction>(m_window, entry)->trigger();
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().text, expand(said));
        QCOMPARE(boxes.shown().first().icon, QMessageBox::Critical);
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), beside);
    QCOMPARE(QDir::home().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), home);
    QCOMPARE(QDir(m_dir->path() + QStringLiteral("/one")).entryList(QDir::Files),
             (QStringList{"a.txt", "b.dat"}));
    QCOMPARE(QDir(m_dir->path() + QStringLiteral("/two")).entryList(QDir::Files),
             QStringList{"a.txt"});
    // Not recorded in the history.
    QVERIFY(!(missing2 ? controls::folder2History(m_window) : controls::folder1History(m_window))
                 ->items()
                 .contains(QFile::encodeName(field(side)->text())));
}

// A mask typed into the other field leaves a missing folder's text alone,
// and it is not taken for the mask either.
void TestMissingFolder::maskSharingLeavesAMissingFolderAlone()
{
    leave(2, expand("$/Bx"));
    QCOMPARE(notice(), expand("Folder 2 does not exist: $/Bx"));
    leave(1, expand("$/one/*.txt"));
    QCOMPARE(field(2)->text(), expand("$/Bx"));
    QCOMPARE(notice(), expand("Folder 2 does not exist: $/Bx"));
    QCOMPARE(list("FilesOnFolder1ListBox"), QStringList{"a.txt"});
    leave(1, expand("$/two"));
    QCOMPARE(field(1)->text(), expand("$/two/*.txt"));
    QCOMPARE(field(2)->text(), expand("$/Bx"));
    // Made since: the next pass takes it as the folder it now is.
    QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/Bx")));
    leave(2, expand("$/Bx"));
    QCOMPARE(field(2)->text(), expand("$/Bx/*.txt"));
    QCOMPARE(notice(), QString());
}

QTEST_MAIN(TestMissingFolder)
#include "tst_missingfolder.moc"

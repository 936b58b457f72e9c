// Start-up of the main window: its size, the folder fields from the stored
// histories or the working folder, the first pass, and the About box.
#include "common/ProgramRun.h"
#include "common/TestRoot.h"
#include "common/WindowFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStatusTipEvent>
#include <QToolButton>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace fixture;

// Starts the real windows through startWindows against files in a temporary folder and compares
// what they show with fixed texts, sizes and lists. Before each test function and data row, init
// renews the sample files and empties both stored histories; a test that needs other histories or
// a broken settings file writes them next, because the window reads them as it starts. Checks then
// look up controls by object name, and cleanup stops the windows. The data functions feed rows to
// the tests of the same name, with "$" replaced by the temporary folder at run time.
class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sizeForDpi_data();
    void sizeForDpi();
    void opensAt96Dpi();
    void fields_data();
    void fields();
    void firstPassListsAndCaptions();
    void nonUtf8FolderFromHistory();
    void damagedSettingsFile();
    void startArguments_data();
    void startArguments();
    void controlsAndNames();
    void menusAtStart();
    void aboutBox();
    void aboutBoxFits_data();
    void aboutBoxFits();
    void fourWindows();

private:
    // Lives as long as the test object, so one folder serves every test and row. Whatever a test
    // creates here is still there for the next one unless it is removed.
    fixture::TestRoot m_dir;
    QString m_here; // the working folder of the run, with files
};

void TestStartup::init()
{
    QVERIFY(m_dir.isValid());
    m_here = m_dir.path() + QStringLiteral("/here");
    makeFiles(m_here,
              {{"a.txt", 10, "2001-05-01 10:00:00"}, {"b.dat", 1234567, "2002-01-01 00:00:00"}});
    // mkpath also succeeds when the folder is already there, so repeating this for each row is
    // harmless. Both folders must exist, since a history entry whose folder is gone is not used
    // for a field.
    QDir().mkpath(m_dir.path() + QStringLiteral("/one"));
    QDir().mkpath(m_dir.path() + QStringLiteral("/two"));
    // A window can write to the history during a test, so without this an earlier test's entry
    // would fill the fields. With both histories empty, a plain start compares m_here with itself.
    storeHistories({}, {});
}

void TestStartup::cleanup()
{
    // Qt Test calls cleanup after a failed check too, so a test that returns early does not leave
    // its windows to the next one.
    stopWindows();
}

void TestStartup::sizeForDpi_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<QSize>("size");
    // The base for the other rows except 120 dpi: at 144 dpi 769 x 1.5 = 1153.5 gives 1154 and 499
    // x 1.5 = 748.5 gives 749; at 72 dpi 576.75 gives 577 and 374.25 gives 374.
    QTest::newRow("96 dpi") << qreal(96) << QSize(769, 499);
    // An exception to the scaling: 769 x 1.25 would be about 961, but at this resolution the
    // laid-out size passed in must come back unchanged.
    QTest::newRow("120 dpi keeps the size laid out") << qreal(120) << QSize(946, 614);
    QTest::newRow("144 dpi") << qreal(144) << QSize(1154, 749);
    QTest::newRow("72 dpi") << qreal(72) << QSize(577, 374);
}

void TestStartup::sizeForDpi()
{
    QFETCH(qreal, dpi);
    QFETCH(QSize, size);
    QCOMPARE(MainWindow::outerSizeForDpi(dpi, QSize(946, 614)), size);
}

void TestStartup::opensAt96Dpi()
{
    MainWindow* form = startWindows(m_here);
    // A precondition of the next check: the expected size holds at 96 dpi, so a test platform with
    // another resolution fails here with a clear reason.
    QCOMPARE(form->screen()->logicalDotsPerInch(), 96.0);
    QCOMPARE(form->frameGeometry().size(), QSize(769, 499));
    QCOMPARE(form->windowTitle(), QStringLiteral("Zelvaran"));
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
}

void TestStartup::fields_data()
{
    QTest::addColumn<QList<QByteArray>>("stored1");
    QTest::addColumn<QList<QByteArray>>("stored2");
    QTest::addColumn<QString>("field1"); // "$" stands for the fixture's folder
    QTest::addColumn<QString>("field2");

    QTest::newRow("first run: the working folder in both")
        << QList<QByteArray>{} << QList<QByteArray>{} << QStringLiteral("$/here/*.*")
        << QStringLiteral("$/here/*.*");
    QTest::newRow("newest stored entry of each history")
        << QList<QByteArray>{"$/two/*.*", "$/one/*.txt"}
        << QList<QByteArray>{"$/one/*.*", "$/two/*.txt"} << QStringLiteral("$/one/*.txt")
        << QStringLiteral("$/two/*.txt");
    // Each field falls back on its own: the missing folder in history 1 must not make field 2 lose
    // its valid entry.
    QTest::newRow("a removed folder falls back, the other stays")
        << QList<QByteArray>{"$/gone/*.*"} << QList<QByteArray>{"$/two/*.*"}
        << QStringLiteral("$/here/*.*") << QStringLiteral("$/two/*.*");
    QTest::newRow("a mask without a folder falls back")
        << QList<QByteArray>{"*.txt"} << QList<QByteArray>{} << QStringLiteral("$/here/*.*")
        << QStringLiteral("$/here/*.*");
}

void TestStartup::fields()
{
    QFETCH(QList<QByteArray>, stored1);
    QFETCH(QList<QByteArray>, stored2);
    QFETCH(QString, field1);
    QFETCH(QString, field2);
    // Histories hold paths as file system bytes while the fields show text, so the folder is put
    // in for "$" in encoded form here and as a QString for the expected texts.
    const QByteArray root = QFile::encodeName(m_dir.path());
    for (QByteArray& s : stored1)
        s.replace('$', root);
    for (QByteArray& s : stored2)
        s.replace('$', root);
    // Has to come before startWindows, which is when the histories are read. It replaces the empty
    // ones from init.
    storeHistories(stored1, stored2);

    MainWindow* form = startWindows(m_here);
    field1.replace(QLatin1Char('$'), m_dir.path());
    field2.replace(QLatin1Char('$'), m_dir.path());
    QCOMPARE(child<FolderEdit>(form, "Folder1Edit")->text(), field1);
    QCOMPARE(child<FolderEdit>(form, "Folder2Edit")->text(), field2);
    // The histories were read before the fields were filled: their submenus
    // hold the stored entries, numbered, newest first.
    QMenu* select = child<QMenu>(form, "Select1");
    const QList<QAction*> actions = select->actions();
    QVERIFY(actions.size() > 4);
    QCOMPARE(actions.at(3)->text(), QStringLiteral("Folder 1 &History"));
    QCOMPARE(actions.at(4)->text(), QStringLiteral("Folder 2 H&istory"));
    QCOMPARE(actions.at(5)->objectName(), QStringLiteral("ClearHistory1"));
    // Counts the stored entries alone. A field filled from the working folder adds none, so the
    // first-run row expects 0, and an entry whose folder is gone is still listed, so that row
    // expects 1.
    QCOMPARE(actions.at(3)->menu()->actions().size(), stored1.size());
    if (!stored1.isEmpty())
        QCOMPARE(actions.at(3)->menu()->actions().first()->text(),
                 QStringLiteral("1. ") + QString::fromUtf8(stored1.last()));
}

void TestStartup::firstPassListsAndCaptions()
{
    // The lists are read right after this call with no waiting, so the test relies on the first
    // pass being complete when startWindows returns.
    MainWindow* form = startWindows(m_here);
    // The working folder compared with itself: every file is identical.
    QCOMPARE(rows(child<CategoryListView>(form, "FilesIdenticalOnBothListBox")),
             (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.dat")}));
    QCOMPARE(child<CaptionPanel>(form, "FilesIdenticalOnBothCaptionPanel")->text(),
             QStringLiteral(" 2 Files Identical in Both"));
    QCOMPARE(child<QLabel>(form, "FilesOnFolder1Label1")->text(),
             QStringLiteral(" 0 Files Only in Folder 1"));
    QCOMPARE(child<QLabel>(form, "FilesOnFolder2Label2")->text(), QStringLiteral(" 0 Bytes"));
    QCOMPARE(child<CaptionPanel>(form, "FilesNewerOnFolder1CaptionPanel")->text(),
             QStringLiteral(" 0 Files Newer in 1"));
    // The amount depends on the disk the test runs on, so just the unit at the end of the text is
    // checked.
    QVERIFY(child<QLabel>(form, "Folder1FreeSpaceLabel")->text().endsWith(QLatin1Char('B')));
    QCOMPARE(form->deleteMode(), 1);
    // Nothing is selected after a first pass, which shows as source 0 together with an empty
    // summary.
    QCOMPARE(form->selectionSource(), 0);
    QCOMPARE(form->selectionSummaryText(), QString());
    // The two files made by init. The cast gives both sides of the comparison the same type.
    QCOMPARE(form->folder1Listing().size(), std::size_t(2));

    // Captions in the face colour, buttons without mnemonic.
    for (const char* panel : {"FilesOnFolder1CaptionPanel", "FilesOnFolder2CaptionPanel",
                              "FilesNewerOnFolder1CaptionPanel", "FilesNewerOnFolder2CaptionPanel",
                              "FilesIdenticalOnBothCaptionPanel"})
        QCOMPARE(child<CaptionPanel>(form, panel)->color(), CaptionPanel::buttonFace());
    QCOMPARE(child<QPushButton>(form, "Folder1OnlyButton")->text(), QStringLiteral("Details"));
    QCOMPARE(child<QToolButton>(form, "IdenticalButton")->text(), QStringLiteral("D"));
}

void TestStartup::nonUtf8FolderFromHistory()
{
    // A folder and a file whose names are not valid UTF-8.
    const QByteArray folder = QFile::encodeName(m_dir.path()) + "/d\xff\xfe";
    QVERIFY(QDir().mkpath(m_dir.path()));
    // Uses the system call because a QString cannot carry these bytes: 0xff and 0xfe never occur
    // in UTF-8 and would be lost in decoding. It also fails if the folder already exists, so a
    // leftover from an earlier run would show here.
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    const QByteArray file = folder + "/f\xe9.txt";
    // m_dir outlives this test, so the folder has to be taken away separately. Being a local
    // object, this also goes out of scope when a failing check returns early.
    const fixture::RemovedAtEnd remove(m_dir, folder.toStdString());
    FILE* f = std::fopen(file.constData(), "w");
    QVERIFY(f);
    std::fputs("x", f);
    std::fclose(f);
    storeHistories({folder + "/*.*"}, {});

    MainWindow* form = startWindows(m_here);
    auto* field = child<FolderEdit>(form, "Folder1Edit");
    // The field must keep the exact bytes beside its displayed text. The text has U+FFFD in place
    // of the bad bytes and could not be turned back into the path.
    QCOMPARE(field->nativeText(), folder + "/*.*");
    QVERIFY(field->text().contains(QChar(0xFFFD)));
    auto* list = child<CategoryListView>(form, "FilesOnFolder1ListBox");
    // Folder 2 is the working folder, which has no such file, so the single file must be listed as
    // only in folder 1.
    QCOMPARE(list->model()->rowCount(), 1);
    // The row carries the file's name as raw bytes under Qt::UserRole; 0xe9 followed by a dot is
    // an incomplete UTF-8 sequence, so the decoded name would not find the file.
    QCOMPARE(list->model()->index(0, 0).data(Qt::UserRole).toByteArray(), QByteArray("f\xe9.txt"));
}

// A settings file that cannot be parsed is kept aside: the window starts with
// empty histories, says so once, and the next change writes a new file.
void TestStartup::damagedSettingsFile()
{
    const QString path = ui::HistoryStore::filePathFor(kHistoryKey);
    const QString aside = path + QStringLiteral(".damaged");
    // Clears a copy left by an earlier run, so that the file compared below can only come from
    // this start.
    QVERIFY_REMOVED(fixture::environmentRoot().removeBelow(aside));
    {
        // The block closes the file, which flushes it to disk before it is read back and before
        // the window starts.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The section header has no closing bracket, which is what makes the file unparsable. The
        // entry below it names a folder that exists, so a field showing that folder would mean the
        // damaged text had been used after all.
        f.write(QByteArray("[Folder 1 &History\nZelvaran History=1\n1=") +
                QFile::encodeName(m_dir.path()) + "/one/*.*\n");
    }
    // Taken before the start, since the start moves this content to the other name. The copy is
    // compared byte for byte further down.
    const QByteArray damaged = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    MainWindow* form = startWindows(m_here);
    auto* f1 = child<FolderEdit>(form, "Folder1Edit");
    auto* f2 = child<FolderEdit>(form, "Folder2Edit");
    QCOMPARE(f1->text(), m_here + QStringLiteral("/*.*"));
    QVERIFY(controls::folder1History(form)->items().isEmpty());
    // Said among the notices, naming the file it was kept as, and still
    // said once the selection summary has been written.
    const QString said = child<QLabel>(form, "NoticePanel")->text();
    QVERIFY2(said.contains(QStringLiteral("could not be read")) &&
                 said.contains(QLatin1Char('"') + aside + QLatin1Char('"')),
             qPrintable(said));
    QVERIFY(child<QLabel>(form, "SelectionPanel")->text().isEmpty());
    QFile kept(aside);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), damaged);

    // The next change is written at once, into a new file.
    f1->setFocus(Qt::MouseFocusReason);
    // Selecting all and deleting empties the field first, so that the typed path replaces the old
    // one instead of being inserted into it.
    f1->selectAll();
    QTest::keyClick(f1, Qt::Key_Delete);
    fixture::typeText(f1, m_dir.path() + QStringLiteral("/two"));
    QTest::keyClick(f1, Qt::Key_Return);
    QCOMPARE(storedHistory(kSection1),
             QList<QByteArray>{QFile::encodeName(m_dir.path()) + "/two/*.*"});
    // Return in the first field accepts the entry and moves the focus on to the second.
    QVERIFY(f2->hasFocus());

    // Said once: the next start finds a sound file.
    stopWindows();
    form = startWindows(m_here);
    QCOMPARE(child<FolderEdit>(form, "Folder1Edit")->text(),
             m_dir.path() + QStringLiteral("/two/*.*"));
    QVERIFY(child<QLabel>(form, "SelectionPanel")->text().isEmpty());
    QVERIFY_REMOVED(fixture::environmentRoot().removeBelow(aside));
}

void TestStartup::startArguments_data()
{
    QTest::addColumn<QString>("start1"); // as the command line gives them, "" none
    QTest::addColumn<QString>("start2");
    QTest::addColumn<QString>("field1");
    QTest::addColumn<QString>("field2");
    QTest::addColumn<QString>("said"); // the status bar's notice
    QTest::newRow("both given") << "$/one/*.*"
                                << "$/two/*.txt"
                                << "$/one/*.*"
                                << "$/two/*.txt"
                                << "";
    // The second field's expected value comes from history 2, which startArguments fills with the
    // "here" folder before the start.
    QTest::newRow("one given, the other from the history") << "$/two/*.*"
                                                           << ""
                                                           << "$/two/*.*"
                                                           << "$/here/*.*"
                                                           << "";
    // A folder given that does not exist is no mask: the field keeps it,
    // its lists stay empty and the status bar names it.
    QTest::newRow("a folder that is gone stays as given") << "$/gone/*.*"
                                                          << ""
                                                          << "$/gone/*.*"
                                                          << "$/here/*.*"
                                                          << "Folder 1 does not exist: $/gone";
    QTest::newRow("a name that names nothing is a missing folder")
        << "$/one/*.*"
        << "$/Bx"
        << "$/one/*.*"
        << "$/Bx"
        << "Folder 2 does not exist: $/Bx";
    // A quoted tilde is not expanded by the shell, so the program receives it literally and must
    // keep it as it is in both the field and the notice.
    QTest::newRow("quoted, with ~") << "$/one/*.*"
                                    << "~/Bx"
                                    << "$/one/*.*"
                                    << "~/Bx"
                                    << "Folder 2 does not exist: ~/Bx";
}

// The command line's folders go into the fields in place of the histories'
// newest entries, are recorded in the histories, and the first pass uses them.
void TestStartup::startArguments()
{
    QFETCH(QString, start1);
    QFETCH(QString, start2);
    QFETCH(QString, field1);
    QFETCH(QString, field2);
    QFETCH(QString, said);
    const QByteArray root = QFile::encodeName(m_dir.path());
    storeHistories({root + "/two/*.*"}, {root + "/here/*.*"});
    makeFiles(m_dir.path(), {{"one/x.txt", 5, "2001-01-01 00:00:00"}});
    // Iterates over pointers so that the replacement changes the fetched strings themselves and
    // not copies of them.
    for (QString* s : {&start1, &start2, &field1, &field2, &said})
        s->replace(QLatin1Char('$'), m_dir.path());
    MainWindow* form = startWindows(
        m_here, {QFile::encodeName(start1).toStdString(), QFile::encodeName(start2).toStdString()});
    QCOMPARE(child<FolderEdit>(form, "Folder1Edit")->text(), field1);
    QCOMPARE(child<FolderEdit>(form, "Folder2Edit")->text(), field2);
    QCOMPARE(child<QLabel>(form, "NoticePanel")->text(), said);
    // A folder that does not exist lists nothing and is not recorded.
    const bool missing1 = said.startsWith(QStringLiteral("Folder 1"));
    const bool missing2 = said.startsWith(QStringLiteral("Folder 2"));
    if (missing1)
        QCOMPARE(rows(child<CategoryListView>(form, "FilesOnFolder1ListBox")), QStringList{});
    if (missing2) {
        QCOMPARE(rows(child<CategoryListView>(form, "FilesOnFolder2ListBox")), QStringList{});
        QVERIFY(!controls::folder2History(form)->items().contains(QFile::encodeName(field2)));
    }
    // Restricts the check to rows where the argument itself ended up in the field and its folder
    // exists; other folders are not recorded.
    if (!start1.isEmpty() && start1 == field1 && !missing1) {
        // The window's items run newest first and the stored list newest last, so the same entry
        // is the first of one and the last of the other.
        QCOMPARE(controls::folder1History(form)->items().first(), QFile::encodeName(field1));
        QCOMPARE(storedHistory(kSection1).last(), QFile::encodeName(field1));
    }
    // x.txt exists in folder "one" alone, so finding it in this list proves that the first pass
    // ran on the folder given and not on the one from the history.
    if (start1.endsWith(QStringLiteral("/one/*.*")))
        QCOMPARE(rows(child<CategoryListView>(form, "FilesOnFolder1ListBox")),
                 QStringList{"x.txt"});
}

void TestStartup::controlsAndNames()
{
    MainWindow* form = startWindows(m_here);
    struct Named {
        const char* name;
        const char* accessible;
    };
    const Named lists[] = {{"FilesOnFolder1ListBox", "Files Only in Folder 1"},
                           {"FilesOnFolder2ListBox", "Files Only in Folder 2"},
                           {"FilesNewerOnFolder1ListBox", "Files Newer in 1"},
                           {"FilesNewerOnFolder2ListBox", "Files Newer in 2"},
                           {"FilesIdenticalOnBothListBox", "Files Identical in Both"}};
    // A set drops duplicates, so a size of 5 at the end proves that no two lists share an
    // accessible name. The buttons are checked the same way, as their visible texts need not tell
    // them apart.
    QSet<QString> names;
    for (const Named& n : lists) {
        auto* list = child<CategoryListView>(form, n.name);
        QVERIFY(list);
        QCOMPARE(list->accessibleName(), QLatin1String(n.accessible));
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(list->focusPolicy() & Qt::TabFocus);
        names.insert(list->accessibleName());
    }
    QCOMPARE(names.size(), 5);
    QSet<QString> buttons;
    for (const char* b : {"Folder1OnlyButton", "Folder2OnlyButton", "Folder1NewerButton",
                          "Folder2NewerButton", "IdenticalButton"})
        buttons.insert(child<QAbstractButton>(form, b)->accessibleName());
    QCOMPARE(buttons.size(), 5);
    QVERIFY(buttons.contains(QStringLiteral("Details of Files Newer in 2")));
    QCOMPARE(child<FolderEdit>(form, "Folder1Edit")->accessibleName(), QStringLiteral("Folder 1"));
    QCOMPARE(child<FolderEdit>(form, "Folder2Edit")->accessibleName(), QStringLiteral("Folder 2"));
    auto* b1 = child<QPushButton>(form, "Folder1Button");
    QCOMPARE(b1->text(), QStringLiteral("Select &1"));
    QCOMPARE(b1->statusTip(), QStringLiteral("Select folder 1"));
    // The button stays out of the Tab order; the mnemonic in "Select &1" is its way in from the
    // keyboard.
    QVERIFY(!(b1->focusPolicy() & Qt::TabFocus));
    QCOMPARE(child<QPushButton>(form, "Folder2Button")->text(), QStringLiteral("Select &2"));
    auto* reverse = child<QToolButton>(form, "ReverseSpeedButton");
    QCOMPARE(reverse->text(), QStringLiteral("Reverse Functions"));
    // As wide and high as its caption needs in the user's font.
    QVERIFY(reverse->width() > reverse->fontMetrics().horizontalAdvance(reverse->text()));
    QVERIFY(reverse->height() >= reverse->fontMetrics().height());
    QCOMPARE(reverse->toolTip(), QStringLiteral("Copy/move OLDER files instead of NEWER"));
    QCOMPARE(child<QLabel>(form, "FreeSpaceLabel")->text(), QStringLiteral("FreeSpace"));
    for (const char* hidden : {"OnlyDetailsPanel", "BothDetailsPanel", "ComparePanel"})
        QVERIFY(!child<QWidget>(form, hidden)->isVisible());

    // A hint shows in the first panel while the summary stays in the second.
    child<QLabel>(form, "SelectionPanel")->setText(QStringLiteral("kept"));
    QStatusTipEvent tip(b1->statusTip());
    // sendEvent delivers at once, and a widget passes a status tip up to its window, so no mouse
    // movement or waiting is needed before the panel is read.
    QCoreApplication::sendEvent(b1, &tip);
    QCOMPARE(child<QLabel>(form, "HintPanel")->text(), QStringLiteral("Select folder 1"));
    QCOMPARE(form->selectionSummaryText(), QStringLiteral("kept"));

    // Nothing of the window is clipped: every control gets its size hint
    // (once the layout has followed the new texts).
    QCoreApplication::processEvents();
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // Of all the widgets, just visible labels with an object name are measured; hidden ones
        // may not have been laid out yet.
        if (!w->isVisible() || qobject_cast<QLabel*>(w) == nullptr || w->objectName().isEmpty())
            continue;
        auto* l = static_cast<QLabel*>(w);
        // A wrapping label can take more lines in place of more width, so its width alone does not
        // show clipping.
        if (l->text().isEmpty() || l->wordWrap())
            continue;
        QVERIFY2(l->width() >= l->minimumSizeHint().width(), qPrintable(l->objectName()));
    }
}

void TestStartup::menusAtStart()
{
    MainWindow* form = startWindows(m_here);
    struct Entry {
        const char* name;
        const char* caption;
        const char* hint;
        int image;
    };
    const Entry entries[] = {
        {"selectfolder1", "Select Folder &1", "Select Folder 1 for Comparison", 1},
        {"selectfolder2", "Select Folder &2", "Select Folder 2 for Comparison", 2},
        {"ClearHistory1", "&Clear History", "", -1},
        {"Refresh1", "&Refresh", "Compare both folders again", -1},
        {"ForgetMatchedFiles1", "&Forget Matched Files",
         "Forget which files matched when these folders were last compared", -1},
        {"Exit1", "E&xit", "Quit Zelvaran", 3},
        {"copyto2", "&Copy Selected Files", "Copy files from one folder to the other", 8},
        {"moveto2", "&Move Selected Files", "Move Files from one folder to the other", 6},
        {"deletefrom2", "Move Selected Files to &Trash", "Delete files", 4},
        {"Compare2", "Compare &Files", "Compare files on both folders", 9},
        {"Recycle1", "Move to &Trash", "Move files to the Trash on delete", 4},
        {"Delete1", "&Delete", "Remove files from the folder on delete", 7},
        {"Wipe1", "&Wipe", "Wipe files so that they are not recoverable on delete", 0},
        {"WindowsLongFilenames1", "&Long Filenames", "Compare folders based on Long Filenames", -1},
        {"DOSShort83Filenames1", "&DOS Short (8.3) Filenames",
         "Compare folders based on DOS Short (8.3) Filenames", -1},
        {"Manual1", "&Manual", "Read the user's manual, zelvaran(1)", -1},
        {"About1", "&About", "", 5},
        {"Copyto1", "&Copy Selected Files", "", 8},
        {"Moveto1", "&Move Selected Files", "", 6},
        {"Deletefrom1", "Move Selected Files to &Trash", "", 4},
        {"compare1", "Compare &Files", "", 9},
    };
    for (const Entry& e : entries) {
        auto* a = child<QAction>(form, e.name);
        // Checked before use, so a missing or renamed action fails here and does not crash on the
        // lines below. The lookup goes by object name, where case counts: "Compare2" and
        // "compare1" are separate actions.
        QVERIFY(a);
        QCOMPARE(a->text(), QLatin1String(e.caption));
        QCOMPARE(a->statusTip(), QLatin1String(e.hint));
        QCOMPARE(images::imageOf(a), e.image);
    }
    // Both compare actions exist from the start but stay hidden.
    QVERIFY(!child<QAction>(form, "Compare2")->isVisible());
    QVERIFY(!child<QAction>(form, "compare1")->isVisible());
    // Agrees with the captions above: with this mode checked, the delete actions read "Move
    // Selected Files to &Trash".
    QVERIFY(child<QAction>(form, "Recycle1")->isChecked());
    QVERIFY(child<QAction>(form, "WindowsLongFilenames1")->isChecked());
    const char* tops[] = {"Select1", "Action1", "Config1", "Help1"};
    const char* captions[] = {"&Select", "&Action", "&Config", "&Help"};
    const QList<QAction*> bar = child<QMenuBar>(form, "MainMenu1")->actions();
    // Makes the at(i) calls in the loop below valid.
    QCOMPARE(bar.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(bar.at(i)->menu()->objectName(), QLatin1String(tops[i]));
        QCOMPARE(bar.at(i)->text(), QLatin1String(captions[i]));
    }
}

void TestStartup::aboutBox()
{
    MainWindow* form = startWindows(m_here);
    AboutBox* box = nullptr;
    bool focused = false;
    // Takes the dialog in place of a user and answers Accepted, so trigger() returns and the box
    // can be examined afterwards. A dialog of another type leaves the pointer null, which the
    // check after trigger() catches.
    ui::MessageService::instance().dialogHandler = [&](QDialog* d) {
        box = qobject_cast<AboutBox*>(d);
        return int(QDialog::Accepted);
    };
    child<QAction>(form, "About1")->trigger();
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("About"));
    QCOMPARE(box->productNameLabel->text(), QStringLiteral("Zelvaran"));
    QVERIFY(box->productNameLabel->font().bold());
    // The version of --version, the build's day, the licence, the web page.
    const fixture::ProgramRun version = fixture::runProgram(
        fixture::builtProgram(QStringLiteral("zelvaran")), {QStringLiteral("--version")});
    // Takes the last word of the program's output with the line end trimmed: an output of "name
    // 1.2" would give "Version 1.2". The box and the command line thus cannot drift apart.
    QCOMPARE(box->versionLabel->text(),
             QStringLiteral("Version ") +
                 QString::fromUtf8(version.out).trimmed().section(u' ', -1));
    // The day changes with each build, so the form of the date is checked and not its value.
    QVERIFY2(QRegularExpression(QStringLiteral("^Built \\d{4}-\\d\\d-\\d\\d$"))
                 .match(box->builtLabel->text())
                 .hasMatch(),
             qPrintable(box->builtLabel->text()));
    QCOMPARE(box->licenceLabel->text(), QStringLiteral("Licence: GPL-3.0-or-later"));
    QVERIFY(box->homepageLabel->accessibleName().startsWith(QStringLiteral("https://")));
    QVERIFY(box->homepageLabel->text().contains(box->homepageLabel->accessibleName()));
    QCOMPARE(box->commentsLabel->text(), QStringLiteral("Folder Comparison and Updating Utility"));
    QVERIFY(box->commentsLabel->wordWrap());
    QCOMPARE(box->okButton->text(), QStringLiteral("OK"));
    QVERIFY(box->okButton->isDefault());
    // Shown for real, OK has the focus and Enter closes the box.
    box->show();
    // Activation arrives later from the window system, and a widget has the focus only inside the
    // active window, so asking before this would give false.
    QTRY_VERIFY(box->isActiveWindow());
    focused = box->okButton->hasFocus();
    QVERIFY(focused);
    // The key goes to the dialog, not to the button: QDialog answers Return by clicking its
    // default button.
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_VERIFY(!box->isVisible());
    QCOMPARE(box->result(), int(QDialog::Accepted));
}

// Every text of the About box is whole in the user's font and in one twice
// as large (a screen scaled 2x).
void TestStartup::aboutBoxFits_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("1.5x") << 1.5;
    QTest::newRow("2x") << 2.0;
}

void TestStartup::aboutBoxFits()
{
    QFETCH(qreal, scale);
    const QFont before = QApplication::font();
    QFont f = before;
    // Uses the fractional size, as 9 points at 1.5x become 13.5, which a whole-number size could
    // not hold.
    f.setPointSizeF(before.pointSizeF() * scale);
    QApplication::setFont(f);
    {
        // Created after the font is set, so that its layout is worked out with the scaled font.
        // The block destroys it before the old font is put back.
        AboutBox box;
        box.show();
        // Label sizes are final only once the window has been laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        for (QLabel* l : box.findChildren<QLabel*>()) {
            if (l->text().isEmpty() || l->wordWrap())
                continue;
            QVERIFY2(l->width() >= l->sizeHint().width() && l->height() >= l->sizeHint().height(),
                     qPrintable(l->objectName()));
            // A label's position is relative to its parent, so it is mapped to the box before
            // testing that the whole label lies inside it.
            QVERIFY2(box.rect().contains(QRect(l->mapTo(&box, QPoint(0, 0)), l->size())),
                     qPrintable(l->objectName()));
        }
        // The wrapping label was left out of the loop; what matters for it is enough height for
        // its text at the width it was given.
        QVERIFY(box.commentsLabel->height() >=
                box.commentsLabel->heightForWidth(box.commentsLabel->width()));
        QVERIFY(box.okButton->width() >= box.okButton->sizeHint().width());
    }
    QApplication::setFont(before);
}

void TestStartup::fourWindows()
{
    MainWindow* form = startWindows(m_here);
    QCOMPARE(theMainWindow, form);
    QVERIFY(form->isVisible());
    auto* picker = child<FolderPicker>(form, "DirPicker");
    // The picker, the About box and the progress window are built with the main window and stay
    // hidden until needed, so pointers to them are valid right after the start.
    QVERIFY(picker && !picker->isVisible());
    QCOMPARE(picker->windowTitle(), QStringLiteral("Select Folder"));
    QVERIFY(theAboutBox && !theAboutBox->isVisible());
    QVERIFY(theProgressWindow && !theProgressWindow->isVisible());
    // Created in this order: main window, picker, About box, progress window.
    const QObjectList children = form->children();
    // Qt appends each new child to the list, so positions show the order of creation. indexOf
    // gives -1 for an object that is no child, and p >= 0 with p < a < s rules that out for all
    // three.
    const qsizetype p = children.indexOf(picker), a = children.indexOf(theAboutBox),
                    s = children.indexOf(theProgressWindow);
    QVERIFY(p >= 0 && p < a && a < s);
}

// Supplies main() with the application object that the widgets need. The class is declared in a
// .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

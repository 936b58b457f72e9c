// Choosing folders: leaving a field, Enter, the picker, the history entries
// and "&Clear History".
#include "common/TestRoot.h"
#include "common/WindowFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

using namespace fixture;

// Drives the main window's two folder fields as a user would and checks the field texts, the
// histories, the remembered mask and the listings that result. Qt Test runs init and cleanup
// around each test and each data row, so a window started on empty histories and known files is
// there at the start of each one. Most tests go through leave, which types into one field and
// moves the focus to the other, since losing the focus is what makes the window act. The picker
// tests answer the dialog through a handler instead of showing it.
class TestFolderFields : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void leaveField_data();
    void leaveField();
    void enterMovesToOtherField();
    void pickerOk();
    void pickerCancelledAfterFilterChanged();
    void pickerOpensAtNearestExistingFolder();
    void historyOrdering();
    void historyCaseInsensitiveMoveToTop();
    void historySizeNineWithTwelveStored();
    void historyEntryChosen_data();
    void historyEntryChosen();
    void clearHistorySavesAtOnce();
    void exitSavesHistories();
    void dropOnAField_data();
    void dropOnAField();

private:
    // "$" in a text stands for the fixture's folder, "~" at the start of an
    // expected text for the home folder, "." for the working folder.
    QString expand(QString s) const;
    void leave(FolderEdit* field, const QString& typed, FolderEdit* next);

    // Made once with the test object, so it outlasts the single tests: what one of them adds to
    // the folder is still there for the next unless it is removed.
    fixture::TestRoot m_dir;
    MainWindow* m_window = nullptr;
    // Both fields are looked up in init and belong to that window. A test that starts another
    // window has to look them up again.
    FolderEdit* m_f1 = nullptr;
    FolderEdit* m_f2 = nullptr;
};

QString TestFolderFields::expand(QString s) const
{
    if (s.startsWith(QLatin1String("~")))
        s = QDir::homePath() + s.mid(1);
    // The "/one" has to match the folder init passes to startWindows.
    if (s.startsWith(QLatin1String(".")))
        s = m_dir.path() + QStringLiteral("/one") + s.mid(1);
    s.replace(QLatin1Char('$'), m_dir.path());
    return s;
}

void TestFolderFields::init()
{
    QVERIFY(m_dir.isValid());
    // a.txt is in both folders and newer in one, b.dat is only in one, c.txt only in two. Each
    // folder thus holds two files, which the size checks below count on, and of folder two only
    // c.txt is listed as being in folder 2 alone.
    makeFiles(m_dir.path(), {{"one/a.txt", 10, "2001-05-01 10:00:00"},
                             {"one/b.dat", 20, "2001-05-01 10:00:00"},
                             {"two/a.txt", 10, "2000-05-01 10:00:00"},
                             {"two/c.txt", 30, "2001-05-01 10:00:00"}});
    // This has to come before the window starts, as the fields take their first text from the
    // stored histories. With none stored, both fields name the working folder.
    storeHistories({}, {});
    QVERIFY(QDir().mkpath(QDir::homePath() + QStringLiteral("/sub"))); // for "~/sub"
    m_window = startWindows(m_dir.path() + QStringLiteral("/one"));
    m_f1 = child<FolderEdit>(m_window, "Folder1Edit");
    m_f2 = child<FolderEdit>(m_window, "Folder2Edit");
}

void TestFolderFields::cleanup()
{
    // Also reached after exitSavesHistories, which has already stopped its window.
    stopWindows();
    m_window = nullptr;
    // This folder lies under the home folder, not under m_dir, so it has to be removed separately.
    QVERIFY_REMOVED(fixture::removeBelowOwnRoot(QDir::homePath() + QStringLiteral("/sub")));
}

// Replaces the whole text of the field and then leaves it for next. The waits matter: keys sent
// before the field has the focus, or checks made before next has it, would run ahead of the
// window's handling.
void TestFolderFields::leave(FolderEdit* field, const QString& typed, FolderEdit* next)
{
    field->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(field->hasFocus());
    field->selectAll();
    // Typing an empty text would leave the selected old text in place, so a key press deletes it.
    if (typed.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        fixture::typeText(field, typed);
    next->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(next->hasFocus());
}

// The rows cover one rule from both sides. A typed text without a wildcard is a folder and takes
// the mask of field 2; a typed text with "?" or "*" in its last part brings its own mask, which
// then replaces that of field 2.
void TestFolderFields::leaveField_data()
{
    QTest::addColumn<QString>("start2"); // field 2 before
    QTest::addColumn<QString>("typed");  // typed into field 1, then left
    QTest::addColumn<QString>("result1");
    QTest::addColumn<QString>("result2");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QStringList>("listed1"); // what folder 1 lists afterwards

    const QStringList none;
    QTest::newRow("plain folder gets the other mask") << "$/two/*.txt"
                                                      << "$/one"
                                                      << "$/one/*.txt"
                                                      << "$/two/*.txt"
                                                      << "*.txt" << QStringList{"a.txt"};
    QTest::newRow("folder ending in slash gets the other mask") << "$/two/*.txt"
                                                                << "$/one/"
                                                                << "$/one/*.txt"
                                                                << "$/two/*.txt"
                                                                << "*.txt" << QStringList{"a.txt"};
    // "?" stands for exactly one character, so "?.dat" finds b.dat, and field 2 changes from "*.*"
    // to "?.dat".
    QTest::newRow("typed mask with ? goes to the other field") << "$/two/*.*"
                                                               << "$/one/?.dat"
                                                               << "$/one/?.dat"
                                                               << "$/two/?.dat"
                                                               << "?.dat" << QStringList{"b.dat"};
    QTest::newRow("typed mask with * goes to the other field") << "$/two/*.*"
                                                               << "$/one/a*"
                                                               << "$/one/a*"
                                                               << "$/two/a*"
                                                               << "a*" << QStringList{"a.txt"};
    // The letter is not looked up as a folder name: "c" gives the working folder, here one, with
    // the mask "*.dat" from field 2.
    QTest::newRow("single letter is the working folder") << "$/two/*.dat"
                                                         << "c"
                                                         << "./*.dat"
                                                         << "$/two/*.dat"
                                                         << "*.dat" << QStringList{"b.dat"};
    QTest::newRow("single slash is the root") << "$/two/*.dat"
                                              << "/"
                                              << "/*.dat"
                                              << "$/two/*.dat"
                                              << "*.dat" << none;
    // The home folder has to hold no files for this row to pass. The folder "sub" made by init
    // does not count, as folders are not listed.
    QTest::newRow("tilde alone is the home folder") << "$/two/*.*"
                                                    << "~"
                                                    << "~/*.*"
                                                    << "$/two/*.*"
                                                    << "*.*" << none;
    QTest::newRow("tilde slash path is under home") << "$/two/*.*"
                                                    << "~/sub"
                                                    << "~/sub/*.*"
                                                    << "$/two/*.*"
                                                    << "*.*" << none;
    QTest::newRow("empty field stays empty and lists nothing") << "$/two/*.*"
                                                               << ""
                                                               << ""
                                                               << "$/two/*.*"
                                                               << "*.*" << none;
    QTest::newRow("unchanged text is scanned again") << "$/two/*.*"
                                                     << "$/one/*.*"
                                                     << "$/one/*.*"
                                                     << "$/two/*.*"
                                                     << "*.*" << QStringList{"a.txt", "b.dat"};
}

void TestFolderFields::leaveField()
{
    QFETCH(QString, start2);
    QFETCH(QString, typed);
    QFETCH(QString, result1);
    QFETCH(QString, result2);
    QFETCH(QString, remembered);
    QFETCH(QStringList, listed1);

    // Sets the text without typing, so that only leaving field 1 is under test.
    m_f2->setNativeText(QFile::encodeName(expand(start2)));
    // Only "$" is replaced here, not "~" as expand would do: "~/sub" has to reach the field as
    // typed, because resolving it is the window's task.
    leave(m_f1, typed.replace(QLatin1Char('$'), m_dir.path()), m_f2);
    QCOMPARE(m_f1->text(), expand(result1));
    QCOMPARE(m_f2->text(), expand(result2));
    QCOMPARE(picker(m_window)->rememberedMask, remembered.toUtf8());
    QStringList listed;
    for (const auto& e : m_window->folder1Listing().entries)
        listed << QString::fromStdString(e.Name);
    // The order counts too: a.txt is expected before b.dat.
    QCOMPARE(listed, listed1);
    // The field's text went into its history (an empty one does not).
    if (!result1.isEmpty())
        QCOMPARE(controls::folder1History(m_window)->items().value(0),
                 QFile::encodeName(expand(result1)));
}

// Return and the keypad's Enter are different keys in Qt. The first is tried from field 1 to field
// 2, the second on the way back.
void TestFolderFields::enterMovesToOtherField()
{
    m_f1->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(m_f1->hasFocus());
    m_f1->selectAll();
    fixture::typeText(m_f1, m_dir.path() + QStringLiteral("/two"));
    QTest::keyClick(m_f1, Qt::Key_Return);
    QTRY_VERIFY(m_f2->hasFocus());
    // Field 1 was left: it got field 2's mask and was scanned.
    QCOMPARE(m_f1->text(), m_dir.path() + QStringLiteral("/two/*.*"));
    QCOMPARE(m_window->folder1Listing().size(), std::size_t(2));
    QTest::keyClick(m_f2, Qt::Key_Enter);
    QTRY_VERIFY(m_f1->hasFocus());
}

void TestFolderFields::pickerOk()
{
    const QString two = m_dir.path() + QStringLiteral("/two");
    QString caption;
    // The handler stands in for the user: it gets the dialog, sets it up, and its return value is
    // taken as the dialog's result. It captures by reference, so the second opening below
    // overwrites caption.
    ui::MessageService::instance().dialogHandler = [&](QDialog* d) {
        auto* p = qobject_cast<FolderPicker*>(d);
        caption = p->windowTitle();
        p->setCurrentFolder(QFile::encodeName(two));
        return FolderPicker::ResultOk;
    };
    child<QPushButton>(m_window, "Folder1Button")->click();
    QCOMPARE(caption, QStringLiteral("Select Folder 1"));
    QCOMPARE(m_f1->text(), two + QStringLiteral("/*.*"));
    QCOMPARE(controls::folder1History(m_window)->items().value(0),
             QFile::encodeName(two + QStringLiteral("/*.*")));
    QCOMPARE(m_window->folder1Listing().size(), std::size_t(2));

    // The menu entry for folder 2 opens the same picker with its caption.
    child<QAction>(m_window, "selectfolder2")->trigger();
    QCOMPARE(caption, QStringLiteral("Select Folder 2"));
    QCOMPARE(m_f2->text(), two + QStringLiteral("/*.*"));
}

void TestFolderFields::pickerCancelledAfterFilterChanged()
{
    const QString one = m_dir.path() + QStringLiteral("/one/*.*");
    const QString two = m_dir.path() + QStringLiteral("/two/*.*");
    m_f1->setNativeText(QFile::encodeName(one));
    m_f2->setNativeText(QFile::encodeName(two));
    ui::MessageService::instance().dialogHandler = [&](QDialog* d) {
        auto* p = qobject_cast<FolderPicker*>(d);
        p->filterEdit->setText(QStringLiteral("*.txt"));
        return FolderPicker::ResultCancel;
    };
    child<QPushButton>(m_window, "Folder1Button")->click();
    QCOMPARE(m_f1->text(), one);
    QCOMPARE(m_f2->text(), m_dir.path() + QStringLiteral("/two/*.txt"));
    QCOMPARE(controls::folder1History(m_window)->items().value(0), QFile::encodeName(one));
    // A pass ran: folder 2 now lists its .txt files only.
    QCOMPARE(m_window->folder2Listing().size(), std::size_t(2));
    // a.txt also matches "*.txt" but exists in both folders, so it is counted in the listing above
    // and missing from this list of files found only in folder 2.
    QCOMPARE(rows(child<CategoryListView>(m_window, "FilesOnFolder2ListBox")),
             QStringList{QStringLiteral("c.txt")});

    // The next opening shows the remembered mask.
    QString filter;
    ui::MessageService::instance().dialogHandler = [&](QDialog* d) {
        filter = qobject_cast<FolderPicker*>(d)->filterEdit->text();
        return FolderPicker::ResultCancel;
    };
    // Opened from the other button on purpose: the filter was changed in the picker for folder 1,
    // so this shows that both pickers share one remembered mask.
    child<QPushButton>(m_window, "Folder2Button")->click();
    QCOMPARE(filter, QStringLiteral("*.txt"));
}

// Neither "gone" nor "deeper" exists, so the picker has to climb from "/one/gone/deeper" to
// "/one", the first folder up the path that is there.
void TestFolderFields::pickerOpensAtNearestExistingFolder()
{
    m_f1->setNativeText(QFile::encodeName(m_dir.path() + QStringLiteral("/one/gone/deeper/*.*")));
    QByteArray at;
    ui::MessageService::instance().dialogHandler = [&](QDialog* d) {
        at = qobject_cast<FolderPicker*>(d)->currentFolder();
        return FolderPicker::ResultCancel;
    };
    child<QPushButton>(m_window, "Folder1Button")->click();
    QCOMPARE(at, QFile::encodeName(m_dir.path() + QStringLiteral("/one")));
}

void TestFolderFields::historyOrdering()
{
    const QString base = m_dir.path() + QStringLiteral("/two/");
    for (const char* mask : {"a*", "b*", "c*"})
        leave(m_f1, base + QLatin1String(mask), m_f2);
    // items() gives the newest entry first, so the three masks come back in reverse of the order
    // in which they were left.
    const QList<QByteArray> items = controls::folder1History(m_window)->items();
    QCOMPARE(items.mid(0, 3), (QList<QByteArray>{QFile::encodeName(base + QStringLiteral("c*")),
                                                 QFile::encodeName(base + QStringLiteral("b*")),
                                                 QFile::encodeName(base + QStringLiteral("a*"))}));
    // The menu follows the order of items(), and its texts carry a number counted from 1.
    const QList<QAction*> entries = controls::folder1History(m_window)->subMenu()->actions();
    QCOMPARE(entries.first()->text(), QStringLiteral("1. ") + base + QStringLiteral("c*"));
}

void TestFolderFields::historyCaseInsensitiveMoveToTop()
{
    const QString base = m_dir.path() + QStringLiteral("/two/");
    leave(m_f1, base + QStringLiteral("x*.TXT"), m_f2);
    leave(m_f1, base + QStringLiteral("y*"), m_f2);
    // Differs from the first entry only in case, so it replaces that entry instead of joining it:
    // the history goes from "y*", "x*.TXT" to "X*.txt", "y*".
    leave(m_f1, base + QStringLiteral("X*.txt"), m_f2);
    const QList<QByteArray> items = controls::folder1History(m_window)->items();
    QCOMPARE(items.value(0), QFile::encodeName(base + QStringLiteral("X*.txt")));
    QCOMPARE(items.value(1), QFile::encodeName(base + QStringLiteral("y*")));
    // QByteArray compares with case, so this would find the old spelling if it had been kept.
    QCOMPARE(items.count(QFile::encodeName(base + QStringLiteral("x*.TXT"))), 0);
}

void TestFolderFields::historySizeNineWithTwelveStored()
{
    // The window from init is stopped before the twelve entries are stored, so nothing it saves
    // can overwrite them.
    stopWindows();
    QList<QByteArray> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QFile::encodeName(m_dir.path() + QStringLiteral("/one/m%1*").arg(i));
    storeHistories(twelve, {});
    m_window = startWindows(m_dir.path() + QStringLiteral("/one"));
    const QList<QByteArray> items = controls::folder1History(m_window)->items();
    QCOMPARE(items.size(), 9);
    // The stored list runs from oldest to newest, items() the other way round. The first item is
    // therefore m12*, at index 11, and the last of the nine is m4*, at index 3; m1* to m3* are
    // dropped.
    QCOMPARE(items.first(), twelve.at(11));
    QCOMPARE(items.last(), twelve.at(3));
    // Looked up afresh, as m_f1 belongs to the window stopped above. The field starts with the
    // newest entry.
    QCOMPARE(child<FolderEdit>(m_window, "Folder1Edit")->nativeText(), twelve.at(11));
}

void TestFolderFields::historyEntryChosen_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("result2");
    QTest::newRow("other mask differs: replaced") << "$/two/*.txt"
                                                  << "$/one/*.*"
                                                  << "$/one/*.txt";
    QTest::newRow("same mask: other unchanged") << "$/two/*.txt"
                                                << "$/one/*.txt"
                                                << "$/one/*.txt";
    // The masks of the two fields are compared with case, so "*.TXT" replaces "*.txt". Matching
    // files ignores case: both .txt files of folder two are still expected in the listing.
    QTest::newRow("masks differing in case: replaced") << "$/two/*.TXT"
                                                       << "$/one/*.txt"
                                                       << "$/one/*.TXT";
}

void TestFolderFields::historyEntryChosen()
{
    QFETCH(QString, entry);
    QFETCH(QString, other);
    QFETCH(QString, result2);
    controls::folder1History(m_window)->addEntry(QFile::encodeName(expand(entry)));
    // Added after the entry under test, which pushes that one to second place, index 1 in the
    // menu. Choosing it then has to bring it back to the top.
    controls::folder1History(m_window)->addEntry(
        QFile::encodeName(expand(QStringLiteral("$/one/*.*"))));
    m_f2->setNativeText(QFile::encodeName(expand(other)));
    // Entry 2 is the one to choose.
    QAction* second = controls::folder1History(m_window)->subMenu()->actions().at(1);
    second->trigger();
    QCOMPARE(m_f1->text(), expand(entry));
    QCOMPARE(m_f2->text(), expand(result2));
    QCOMPARE(controls::folder1History(m_window)->items().value(0),
             QFile::encodeName(expand(entry)));
    const QString mask = expand(entry).section(QLatin1Char('/'), -1);
    QCOMPARE(picker(m_window)->rememberedMask, mask.toUtf8());
    QCOMPARE(m_window->folder1Listing().size(), std::size_t(2));
}

// The one menu entry clears the histories of both fields, in memory and in the settings file, but
// leaves the text of field 1 and the listed files alone.
void TestFolderFields::clearHistorySavesAtOnce()
{
    leave(m_f1, m_dir.path() + QStringLiteral("/two/a*"), m_f2);
    // Makes sure there is something in the file for the clearing to remove.
    m_window->saveHistories();
    QVERIFY(!storedHistory(kSection1).isEmpty());
    const QString field1 = m_f1->text();
    const QStringList listed = rows(child<CategoryListView>(m_window, "FilesOnFolder1ListBox"));
    child<QAction>(m_window, "ClearHistory1")->trigger();
    QVERIFY(controls::folder1History(m_window)->items().isEmpty());
    QVERIFY(controls::folder2History(m_window)->items().isEmpty());
    QVERIFY(controls::folder1History(m_window)->subMenu()->actions().isEmpty());
    QVERIFY(storedHistory(kSection1).isEmpty());
    QVERIFY(storedHistory(kSection2).isEmpty());
    // Read straight from the file, because an empty storedHistory would not tell a written "0"
    // from a value that is absent.
    QSettings ini(ui::HistoryStore::filePathFor(kHistoryKey), QSettings::IniFormat);
    ini.beginGroup(kSection1);
    QCOMPARE(ini.value(kHistoryKey).toString(), QStringLiteral("0"));
    QCOMPARE(m_f1->text(), field1);
    QCOMPARE(rows(child<CategoryListView>(m_window, "FilesOnFolder1ListBox")), listed);
}

void TestFolderFields::exitSavesHistories()
{
    const QString typed = m_dir.path() + QStringLiteral("/two/c*");
    leave(m_f1, typed, m_f2);
    // Written when it changes, before any exit.
    QCOMPARE(storedHistory(kSection1), QList<QByteArray>{QFile::encodeName(typed)});
    child<QAction>(m_window, "Exit1")->trigger();
    QVERIFY(!m_window->isVisible());
    stopWindows();
    m_window = nullptr;
    QCOMPARE(storedHistory(kSection1), QList<QByteArray>{QFile::encodeName(typed)});
    // Leaving field 1 records nothing for field 2, even though the typed mask "c*" is passed on to
    // it.
    QCOMPARE(storedHistory(kSection2), QList<QByteArray>{});
}

void TestFolderFields::dropOnAField_data()
{
    QTest::addColumn<QByteArray>("dropped"); // "$" the fixture's folder
    QTest::addColumn<QString>("mask");       // remembered before the drop
    QTest::addColumn<QByteArray>("field2");  // after, "" unchanged
    QTest::newRow("a folder") << QByteArray("$/two") << "*.*" << QByteArray("$/two/*.*");
    QTest::newRow("a folder, the remembered mask")
        << QByteArray("$/two/") << "*.txt" << QByteArray("$/two/*.txt");
    QTest::newRow("a file means its folder")
        << QByteArray("$/two/c.txt") << "*.*" << QByteArray("$/two/*.*");
    // The byte 0xff occurs in no valid UTF-8 text, so a path that went through a plain text
    // conversion would not come back the same. The slash after it also ends the hex escape; a hex
    // digit there would be read as part of it.
    QTest::newRow("a folder whose name is not UTF-8")
        << QByteArray("$/d\xff") << "*.*" << QByteArray("$/d\xff/*.*");
    QTest::newRow("a path that is gone: nothing") << QByteArray("$/gone") << "*.*" << QByteArray();
}

// A folder or a file dragged from a file manager onto field 2 sets it as the
// picker would; the history records it and a pass runs.
void TestFolderFields::dropOnAField()
{
    QFETCH(QByteArray, dropped);
    QFETCH(QString, mask);
    QFETCH(QByteArray, field2);
    const QByteArray root = QFile::encodeName(m_dir.path());
    QByteArray path = dropped;
    path.replace('$', root);
    // Kept as bytes and made with mkdir, since QDir takes a QString and could not be relied on to
    // carry this name.
    const QByteArray odd = root + "/d\xff";
    ::mkdir(odd.constData(), 0755);
    // A named local, so it lasts until the test returns, also through the early return below or a
    // failed check.
    const fixture::RemovedAtEnd remove(m_dir, odd.toStdString());
    picker(m_window)->rememberedMask = mask.toUtf8();
    const QString before = m_f2->text();
    const QStringList listedBefore =
        rows(child<CategoryListView>(m_window, "FilesOnFolder2ListBox"));

    // The events keep only a pointer to this object, so it has to outlive both of them.
    QMimeData data;
    QUrl url = QUrl::fromLocalFile(QStringLiteral("/"));
    // Percent encoding carries each byte through the QString: "/d\xff" becomes "/d%FF", with the
    // slashes left as they are. QUrl::fromLocalFile with the whole path would need the name as
    // text.
    url.setPath(QString::fromLatin1(path.toPercentEncoding("/")), QUrl::TolerantMode);
    data.setUrls({url});
    const QPoint at = m_f2->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_f2, &enter);
    // Expected on every row, also for the path that is gone: what the path names only makes a
    // difference at the drop.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_f2, &drop);

    if (field2.isEmpty()) {
        QCOMPARE(m_f2->text(), before);
        return;
    }
    QByteArray expected = field2;
    expected.replace('$', root);
    QCOMPARE(m_f2->nativeText(), expected);
    // The stored list has its newest entry last, and it is already written here without any exit.
    QCOMPARE(storedHistory(kSection2).last(), expected);
    // The pass ran: folder 2's files are listed (a.txt is in both).
    if (path.contains("/two"))
        QCOMPARE(rows(child<CategoryListView>(m_window, "FilesOnFolder2ListBox")),
                 QStringList{"c.txt"});
    else
        QVERIFY(rows(child<CategoryListView>(m_window, "FilesOnFolder2ListBox")) != listedBefore ||
                listedBefore.isEmpty());
}

// The moc output is included after this because the class with Q_OBJECT is declared in this source
// file and not in a header.
QTEST_MAIN(TestFolderFields)
#include "tst_folderfields.moc"

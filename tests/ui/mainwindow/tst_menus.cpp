// The menus name what each command would do: relabelling of the Action menu
// and the popup from the selection source, the reverse state and the removal
// kind; the Select, Config and Help menus close the views and clear the lists.
#include "common/WindowFixture.h"

#include <QAction>
#include <QMap>
#include <QMenu>
#include <QToolButton>

using namespace fixture;

// Builds a fresh window for each data row over two small folders, puts it into a given state and
// then reads the entries of its menus. State goes in through the removal mode entries, the reverse
// button and the selection source, which is set directly or by clicking a file list. A menu is
// opened and closed after the last change of state and before its captions are read, so a test
// that skips openAndClose may look at captions from an earlier state. The files on disk are made
// once and shared, so a new test must leave them as they are.
class TestMenus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void relabel_data();
    void relabel();
    void acceleratorsUnique_data();
    void acceleratorsUnique();
    void unknownSourceLeavesEntries();
    void compareHiddenAgain();
    void selectConfigHelpClear_data();
    void selectConfigHelpClear();

private:
    // Returns void because the Qt Test macros inside leave the function with a plain return when
    // they fail.
    void openAndClose(const char* menu);
    // Outlives the windows: it is made with the test object, and its files serve the whole run.
    QTemporaryDir m_dir;
    MainWindow* m_window = nullptr;
};

void TestMenus::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The two i.txt agree in name, size and time, which puts a row in the identical list; o.txt
    // has no partner and so lands in the list for folder 1 only. The click tests need both rows.
    makeFiles(m_dir.path(), {{"one/i.txt", 5, "2002-01-01 00:00:00"},
                             {"two/i.txt", 5, "2002-01-01 00:00:00"},
                             {"one/o.txt", 5, "2002-01-01 00:00:00"}});
}

void TestMenus::init()
{
    const QByteArray root = QFile::encodeName(m_dir.path());
    // Stored before the window starts, because no test here types a folder in: the lists can only
    // be filled from these two entries.
    storeHistories({root + "/one/*.*"}, {root + "/two/*.*"});
    m_window = startWindows(m_dir.path());
}

void TestMenus::cleanup()
{
    stopWindows();
}

void TestMenus::openAndClose(const char* menu)
{
    QMenu* m = child<QMenu>(m_window, menu);
    // popup() returns at once, where exec() would block in its own event loop and never reach the
    // hide() below.
    m->popup(m_window->mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(m->isVisible());
    m->hide();
}

void TestMenus::relabel_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<int>("mode");             // 1 recycle, 2 delete, 3 wipe
    QTest::addColumn<QStringList>("captions"); // copy, move, delete
    QTest::addColumn<QList<int>>("images");
    QTest::addColumn<bool>("compare");

    const char* modeName[] = {"", "recycle", "delete", "wipe"};
    // Indexed by mode, like modeName; modes start at 1, so slot 0 is only a filler.
    const int delImage[] = {0, 4, 7, 0};
    // The removal entry: "Move to &Trash from Folder 1", "&Delete Older
    // from Folder 2" and so on.
    auto removal = [](int mode, const QString& which, const QString& from) {
        // The word brings its own leading space, so an empty one leaves no double space: mode 1
        // with "Older" and "Folder 2" gives "Move Older to &Trash from Folder 2", mode 3 with
        // nothing gives "&Wipe from Folder 1".
        const QString w = which.isEmpty() ? QString() : u' ' + which;
        if (mode == 1)
            return QStringLiteral("Move") + w + QStringLiteral(" to &Trash from ") + from;
        return QLatin1String(mode == 2 ? "&Delete" : "&Wipe") + w + QStringLiteral(" from ") + from;
    };
    // The identical list's three removals: the folder is the accelerator.
    auto identical = [](int mode, const QString& from) {
        const char* verb[] = {"", "Move to Trash", "Delete", "Wipe"};
        // The three entries share their verb, so a letter in the verb would clash; mode 2 with
        // "Folder &1" gives "Delete from Folder &1", with 1 as its key.
        return QLatin1String(verb[mode]) + QStringLiteral(" from ") + from;
    };
    // Eleven sources, two reverse states and three modes make 66 rows. Sources that stand together
    // in an inner loop must give the same captions.
    for (int mode = 1; mode <= 3; ++mode) {
        for (bool rev : {false, true}) {
            const char* r = rev ? "reversed" : "normal";
            QTest::addRow("none %s %s", r, modeName[mode])
                << 0 << rev << mode
                << QStringList{"&Copy Selected Files", "&Move Selected Files",
                               mode == 1 ? QStringLiteral("Move Selected Files to &Trash")
                                         : QLatin1String(mode == 2 ? "&Delete" : "&Wipe") +
                                               QStringLiteral(" Selected Files")}
                << QList<int>{8, 6, delImage[mode]} << false;
            // One-sided sources: the reverse state is in the row but changes nothing that is
            // expected, since there is no older or newer partner to swap.
            for (int source : {12, 112}) {
                QTest::addRow("%d %s %s", source, r, modeName[mode])
                    << source << rev << mode
                    << QStringList{"&Copy to Folder 2", "&Move to Folder 2", removal(mode, {}, "Folder 1")}
                    << QList<int>{8, 6, delImage[mode]} << false;
            }
            for (int source : {21, 221}) {
                QTest::addRow("%d %s %s", source, r, modeName[mode])
                    << source << rev << mode
                    << QStringList{"&Copy to Folder 1", "&Move to Folder 1", removal(mode, {}, "Folder 2")}
                    << QList<int>{8, 6, delImage[mode]} << false;
            }
            // Reversing turns the direction round as well as the wording. For 121 in mode 2,
            // "&Copy Newer to Folder 2" becomes "&Copy OLDER to Folder 1", and the removal goes
            // from "&Delete Older from Folder 2" to "&Delete NEWER from Folder 1". The capitals
            // are part of the expected text, and the images drop to 0.
            for (int source : {121, 1121}) {
                if (!rev)
                    QTest::addRow("%d %s %s", source, r, modeName[mode])
                        << source << rev << mode
                        << QStringList{"&Copy Newer to Folder 2", "&Move Newer to Folder 2",
                                       removal(mode, "Older", "Folder 2")}
                        << QList<int>{8, 6, delImage[mode]} << true;
                else
                    QTest::addRow("%d %s %s", source, r, modeName[mode])
                        << source << rev << mode
                        << QStringList{"&Copy OLDER to Folder 1", "&Move OLDER to Folder 1",
                                       removal(mode, "NEWER", "Folder 1")}
                        << QList<int>{0, 0, 0} << true;
            }
            // The mirror of the loop above, with the two folders exchanged.
            for (int source : {212, 2212}) {
                if (!rev)
                    QTest::addRow("%d %s %s", source, r, modeName[mode])
                        << source << rev << mode
                        << QStringList{"&Copy Newer to Folder 1", "&Move Newer to Folder 1",
                                       removal(mode, "Older", "Folder 1")}
                        << QList<int>{8, 6, delImage[mode]} << true;
                else
                    QTest::addRow("%d %s %s", source, r, modeName[mode])
                        << source << rev << mode
                        << QStringList{"&Copy OLDER to Folder 2", "&Move OLDER to Folder 2",
                                       removal(mode, "NEWER", "Folder 2")}
                        << QList<int>{0, 0, 0} << true;
            }
            // Nothing to copy or move between identical files, so the copy, move and delete
            // entries become three removals: from folder 1, from folder 2 and from both. They
            // therefore share one image, and reversing has no effect.
            for (int source : {31, 32}) {
                QTest::addRow("%d %s %s", source, r, modeName[mode])
                    << source << rev << mode
                    << QStringList{identical(mode, "Folder &1"), identical(mode, "Folder &2"),
                                   identical(mode, "&Both")}
                    << QList<int>{delImage[mode], delImage[mode], delImage[mode]} << true;
            }
        }
    }
}

void TestMenus::relabel()
{
    QFETCH(int, source);
    QFETCH(bool, reversed);
    QFETCH(int, mode);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, images);
    QFETCH(bool, compare);

    const char* modeEntry[] = {"", "Recycle1", "Delete1", "Wipe1"};
    // The mode is set through its own menu entry, not by a setter, so this also proves that the
    // entry changes deleteMode() and gets its check mark.
    child<QAction>(m_window, modeEntry[mode])->trigger();
    QCOMPARE(m_window->deleteMode(), mode);
    QVERIFY(child<QAction>(m_window, modeEntry[mode])->isChecked());
    // A click toggles, so it relies on the window from init() starting unreversed.
    if (reversed)
        child<QToolButton>(m_window, "ReverseSpeedButton")->click();
    m_window->setSelectionSource(source);

    // The first three names follow the order of the captions and images columns; the compare entry
    // must stay last, as it is read by index 3.
    const char* actionMenu[] = {"copyto2", "moveto2", "deletefrom2", "Compare2"};
    const char* popupMenu[] = {"Copyto1", "Moveto1", "Deletefrom1", "compare1"};
    openAndClose("Action1");
    openAndClose("PopupMenu1");
    for (const char* const* entries : {actionMenu, popupMenu}) {
        for (int i = 0; i < 3; ++i) {
            QAction* a = child<QAction>(m_window, entries[i]);
            QCOMPARE(a->text(), captions.at(i));
            QCOMPARE(images::imageOf(a), images.at(i));
            QVERIFY(a->isEnabled());
        }
        // Only the visibility of compare depends on the source; its caption is the same in every
        // row.
        QCOMPARE(child<QAction>(m_window, entries[3])->isVisible(), compare);
        QCOMPARE(child<QAction>(m_window, entries[3])->text(), QStringLiteral("Compare &Files"));
    }
}

namespace
{

// The accelerator letter of a caption ("&&" is a plain "&"), or 0.
QChar accelerator(const QString& caption)
{
    // Stopping one short of the end keeps caption[i + 1] in range, so a lone "&" at the end counts
    // as no accelerator and an empty caption is never indexed.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            // Steps over the second "&" too, or it would be taken as a marker itself: in "A && &B"
            // the result is b.
            ++i;
            continue;
        }
        // Lower case, so that "&Copy" and "&copy" count as the same key.
        return caption[i + 1].toLower();
    }
    return {};
}

} // namespace

void TestMenus::acceleratorsUnique_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<int>("mode");
    // The same sources as in relabel_data(); a source added there belongs here as well.
    for (int source : {0, 12, 21, 121, 212, 31, 112, 221, 1121, 2212, 32})
        for (bool rev : {false, true})
            for (int mode = 1; mode <= 3; ++mode)
                QTest::addRow("%d %s mode %d", source, rev ? "reversed" : "normal", mode)
                    << source << rev << mode;
}

// Within each menu as it opens, no two visible entries share an
// accelerator letter, and every entry has a caption.
void TestMenus::acceleratorsUnique()
{
    QFETCH(int, source);
    QFETCH(bool, reversed);
    QFETCH(int, mode);
    const char* modeEntry[] = {"", "Recycle1", "Delete1", "Wipe1"};
    child<QAction>(m_window, modeEntry[mode])->trigger();
    if (reversed)
        child<QToolButton>(m_window, "ReverseSpeedButton")->click();
    m_window->setSelectionSource(source);
    openAndClose("Action1");
    openAndClose("PopupMenu1");
    // Takes in the menus that were not opened too, with their entries as they stand.
    for (QMenu* menu : m_window->findChildren<QMenu*>()) {
        // Made anew for each menu, since the same letter may serve in two different menus.
        QMap<QChar, QString> taken;
        for (QAction* a : menu->actions()) {
            // A hidden entry, such as compare for a one-sided source, cannot be reached by key and
            // may share its letter.
            if (a->isSeparator() || !a->isVisible())
                continue;
            QVERIFY2(!a->text().isEmpty(), qPrintable(menu->objectName() + u' ' + a->objectName()));
            const QChar key = accelerator(a->text());
            // Without this, two entries that have no accelerator would clash on the null key.
            if (key.isNull())
                continue;
            QVERIFY2(!taken.contains(key), qPrintable(menu->objectName() + QStringLiteral(": ") +
                                                       taken.value(key) + QStringLiteral(" and ") +
                                                       a->text()));
            taken.insert(key, a->text());
        }
    }
}

void TestMenus::unknownSourceLeavesEntries()
{
    // Before any list was clicked the entries say what they act on, and
    // compare is hidden; a source no list has leaves the entries as they are.
    openAndClose("Action1");
    QCOMPARE(child<QAction>(m_window, "copyto2")->text(), QStringLiteral("&Copy Selected Files"));
    QVERIFY(!child<QAction>(m_window, "Compare2")->isVisible());
    // 31 comes first because its captions differ from the starting ones; a fallback to the
    // starting captions after 4711 would then show.
    m_window->setSelectionSource(31);
    openAndClose("Action1");
    m_window->setSelectionSource(4711);
    openAndClose("Action1");
    // The removal wording here is that of mode 1, although no mode entry was triggered: the window
    // starts in recycle mode.
    QCOMPARE(child<QAction>(m_window, "copyto2")->text(),
             QStringLiteral("Move to Trash from Folder &1"));
    QVERIFY(child<QAction>(m_window, "Compare2")->isVisible());
}

void TestMenus::compareHiddenAgain()
{
    auto* identical = child<CategoryListView>(m_window, "FilesIdenticalOnBothListBox");
    auto* only1 = child<CategoryListView>(m_window, "FilesOnFolder1ListBox");
    // A real click, not setSelectionSource(), so the path from the list to the menu is covered
    // too.
    QTest::mouseClick(identical->viewport(), Qt::LeftButton, {},
                      identical->visualRect(identical->model()->index(0, 0)).center());
    openAndClose("Action1");
    QVERIFY(child<QAction>(m_window, "Compare2")->isVisible());
    QTest::mouseClick(only1->viewport(), Qt::LeftButton, {},
                      only1->visualRect(only1->model()->index(0, 0)).center());
    openAndClose("Action1");
    QVERIFY(!child<QAction>(m_window, "Compare2")->isVisible());
    QCOMPARE(child<QAction>(m_window, "copyto2")->text(), QStringLiteral("&Copy to Folder 2"));
}

void TestMenus::selectConfigHelpClear_data()
{
    QTest::addColumn<QString>("menu");
    QTest::newRow("Select") << "Select1";
    QTest::newRow("Config") << "Config1";
    QTest::newRow("Help") << "Help1";
}

void TestMenus::selectConfigHelpClear()
{
    QFETCH(QString, menu);
    auto* identical = child<CategoryListView>(m_window, "FilesIdenticalOnBothListBox");
    QTest::mouseClick(identical->viewport(), Qt::LeftButton, {},
                      identical->visualRect(identical->model()->index(0, 0)).center());
    // Establishes that there is something to clear; otherwise the checks after the menu would pass
    // on an empty selection.
    QVERIFY(identical->selectionModel()->hasSelection());
    QVERIFY(!m_window->selectionSummaryText().isEmpty());
    // Shown by hand, so that finding them hidden later can only be due to the menu.
    child<QWidget>(m_window, "OnlyDetailsPanel")->show();
    child<QWidget>(m_window, "BothDetailsPanel")->show();

    // The temporary byte array lives until the end of this statement, which is long enough for the
    // call.
    openAndClose(menu.toLatin1().constData());
    QVERIFY(!identical->selectionModel()->hasSelection());
    QCOMPARE(m_window->selectionSummaryText(), QString());
    QVERIFY(!child<QWidget>(m_window, "OnlyDetailsPanel")->isVisible());
    QVERIFY(!child<QWidget>(m_window, "BothDetailsPanel")->isVisible());
    // Only the selection goes: the list clicked last stays the source, and its caption keeps the
    // active colour.
    QCOMPARE(m_window->selectionSource(), 31);
    QCOMPARE(child<CaptionPanel>(m_window, "FilesIdenticalOnBothCaptionPanel")->color(),
             CaptionPanel::active());
}

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"

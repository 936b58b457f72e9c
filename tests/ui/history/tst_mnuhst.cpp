// The history menu component: ordering, limits, placement in a menu, clicks,
// options and what it keeps in the settings file.

#include "common/TestRoot.h"

#include <ui/history/HistoryStore.h>
#include <ui/history/mnuHst.h>

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace
{

// Used in two places: as the key from which the settings file gets its name, and as the key of the
// count inside each section.
const QString kKey = QStringLiteral("Zelvaran History");
// A section name is also the title of the submenu, so its "&" marks the mnemonic in the menu and
// is stored unchanged in the file.
const QString kSection1 = QStringLiteral("Folder 1 &History");
const QString kSection2 = QStringLiteral("Folder 2 H&istory");

// The Select menu of the main window, with the anchor "&Clear History".
struct SelectMenu {
    QMenu menu;
    // Owned by the menu, which addAction() makes its parent. It can also be deleted earlier, as
    // anchorDestroyed() does.
    QAction* anchor = nullptr;
    SelectMenu()
    {
        // The anchor starts at position 3, after two entries and a separator. Submenus are
        // inserted before it, so the first takes position 3, the second 4, and the anchor moves to
        // 5.
        menu.addAction(QStringLiteral("Select Folder &1"));
        menu.addAction(QStringLiteral("Select Folder &2"));
        menu.addSeparator();
        anchor = menu.addAction(QStringLiteral("&Clear History"));
        anchor->setObjectName(QStringLiteral("ClearHistory1"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("E&xit"));
    }
};

// A menu as text: "-" a separator, ">Title[a|b]" a submenu with its entries.
QStringList describe(const QMenu* menu)
{
    // Texts are taken raw, with "&" marks and numbers, so one comparison of lists covers order,
    // labels, separators and nesting. An empty submenu gives ">Title[]".
    QStringList rows;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator())
            rows << QStringLiteral("-");
        else if (action->menu())
            rows << QStringLiteral(">") + action->text() + QLatin1Char('[') +
                        describe(action->menu()).join(QLatin1Char('|')) + QLatin1Char(']');
        else
            rows << action->text();
    }
    return rows;
}

// The count is passed apart from the list, so that a test can store one that does not match. Texts
// go through fromUtf8(), so this helper suits valid UTF-8 only. The file is written at the latest
// when the local QSettings ends on return.
void writeSection(const QString& section, int count, const QList<QByteArray>& oldestFirst)
{
    const QString path = ui::HistoryStore::filePathFor(kKey);
    QDir().mkpath(QFileInfo(path).path());
    QSettings file(path, QSettings::IniFormat);
    file.remove(section);
    file.beginGroup(section);
    file.setValue(kKey, QString::number(count));
    // The first text of the list gets the key "1", so the oldest has the lowest number, as the
    // component itself saves it.
    for (int k = 0; k < oldestFirst.size(); ++k)
        file.setValue(QString::number(k + 1), QString::fromUtf8(oldestFirst[k]));
}

QSettings* openFile()
{
    // The caller owns the object; the tests put it in a unique_ptr at once. It should be opened
    // after the saving under test has been done.
    return new QSettings(ui::HistoryStore::filePathFor(kKey), QSettings::IniFormat);
}

THistoryOptions mainWindowOptions()
{
    // Differs from the component's defaults in one flag: hsFullPath instead of hsfileName, as the
    // two exclude each other.
    return THistoryOptions(hsAutoOpen | hsAutoSave | hsNumbers | hsCascade | hsFullPath | hsHint |
                           hsFILO);
}

// A component set up like the main window's mnuHst1, then loaded.
std::unique_ptr<TmnuHst> folderHistory(QAction* anchor, const QString& section = kSection1,
                                       THistoryOptions options = mainWindowOptions(), int size = 9)
{
    // The setters come before Loaded(), because that call reads the section with hsAutoOpen and
    // fills the menu. With the default options the object also saves when destroyed, so tests that
    // check the file often end it in an inner block.
    auto history = std::make_unique<TmnuHst>();
    history->setSize(size);
    history->setMenuItem(anchor);
    history->setMainHeader(kKey);
    history->setSubHeader(section);
    history->setOptions(options);
    history->setItemName(QStringLiteral("A"));
    history->Loaded();
    return history;
}

QList<QByteArray> patterns(int first, int last)
{
    QList<QByteArray> result;
    for (int i = first; i <= last; ++i)
        result << "/data/p" + QByteArray::number(i) + "/*.*";
    return result;
}

} // namespace

// Drives the component through its public calls and through triggered actions, then compares three
// views of the same history: items(), the actions in the menu, and the stored section. The first
// two run from newest to oldest, while the file runs from oldest to newest; many expected lists
// are reversed for this reason.
class TestMnuHst : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Components with hsAutoSave write when they end, so the file of one test would be read by the
    // next. It is removed before each test and each data row.
    void init() { QVERIFY_REMOVED(fixture::environmentRoot().removeBelow(ui::HistoryStore::filePathFor(kKey))); }

    void defaults()
    {
        TmnuHst history;
        QCOMPARE(history.Size(), 10);
        // 1651 is 1024 + 512 + 64 + 32 + 16 + 2 + 1, seven bits for the seven flags named below.
        // Comparing the number as well catches a flag moved to another bit, which the comparison
        // by name would miss.
        QCOMPARE(int(history.Options().toInt()), 1651);
        QCOMPARE(history.Options(), THistoryOptions(hsAutoOpen | hsAutoSave | hsNumbers |
                                                    hsCascade | hsfileName | hsHint | hsFILO));
        QCOMPARE(history.MainHeader(), QStringLiteral("Menu History"));
        QCOMPARE(history.SubHeader(), QStringLiteral("History"));
        QCOMPARE(history.ItemName(), QStringLiteral("A"));
        QVERIFY(history.Hint().isEmpty());
        QVERIFY(!history.MenuItem());
        history.setOptions({}); // no auto-save from this one
    }

    void emptyValuesFallBack_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("expectedSize");
        // Sizes below 1 become the default of 10, so the history can always hold at least one
        // entry.
        QTest::newRow("zero") << 0 << 10;
        QTest::newRow("negative") << -4 << 10;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("nine") << 9 << 9;
    }
    void emptyValuesFallBack()
    {
        QFETCH(int, size);
        QFETCH(int, expectedSize);
        TmnuHst history;
        // Drops hsAutoSave, so the object writes nothing when it ends, whatever headers it has by
        // then.
        history.setOptions({});
        history.setSize(size);
        QCOMPARE(history.Size(), expectedSize);
        // An empty header would leave no usable file name or section name, so each falls back to
        // its own default.
        history.setMainHeader(QString());
        history.setSubHeader(QString());
        QCOMPARE(history.MainHeader(), QStringLiteral("Menu History"));
        QCOMPARE(history.SubHeader(), QStringLiteral("History"));
    }

    void optionsStayConsistent_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("expected");
        // File name and full path exclude each other. When both are asked for, the one that was
        // not set before wins, so switching on the second acts like a choice between the two.
        QTest::newRow("both asked, file name set before: full path wins")
            << int(hsfileName) << int(hsfileName | hsFullPath) << int(hsFullPath);
        QTest::newRow("both asked, full path set before: file name wins")
            << int(hsFullPath) << int(hsfileName | hsFullPath) << int(hsfileName);
        // One of the two must always be set. The earlier full path is not carried over; with
        // neither asked for, the file name is used.
        QTest::newRow("neither asked: file name added")
            << int(hsFullPath) << int(hsNumbers) << int(hsNumbers | hsfileName);
        // The lines belong to entries placed directly in the menu. With a submenu both line flags
        // are dropped and the rest is kept.
        QTest::newRow("cascade removes both lines")
            << int(hsfileName) << int(hsCascade | hsLineBefore | hsLineAfter | hsFullPath)
            << int(hsCascade | hsFullPath);
        QTest::newRow("lines stay without cascade")
            << int(hsfileName) << int(hsLineBefore | hsLineAfter | hsFullPath)
            << int(hsLineBefore | hsLineAfter | hsFullPath);
        QTest::newRow("the main window's set")
            << int(hsfileName) << int(mainWindowOptions().toInt())
            << int(mainWindowOptions().toInt());
        // 0x1000 is the first bit above the twelve in use. It must not stay in the value, or it
        // would show up in toInt().
        QTest::newRow("bits above the twelve are dropped")
            << int(hsfileName) << int(0x1000 | hsNumbers | hsfileName)
            << int(hsNumbers | hsfileName);
    }
    void optionsStayConsistent()
    {
        QFETCH(int, before);
        QFETCH(int, asked);
        QFETCH(int, expected);
        TmnuHst history;
        history.setOptions(THistoryOptions::fromInt(before));
        // The rule depends on the options set before, so the starting value must first be taken
        // over unchanged; otherwise the row would test another case than its name says.
        QCOMPARE(int(history.Options().toInt()), before);
        history.setOptions(THistoryOptions::fromInt(asked));
        QCOMPARE(int(history.Options().toInt()), expected);
        // Some rows end with hsAutoSave set. This turns it off, so the object saves nothing when
        // it is destroyed.
        history.setOptions(hsfileName);
    }

    void firstRunShowsEmptySubmenusAndSavesZero()
    {
        SelectMenu select;
        {
            // Both histories use the same anchor, and each inserts its submenu just before it. The
            // one loaded first therefore stands first.
            auto one = folderHistory(select.anchor, kSection1);
            auto two = folderHistory(select.anchor, kSection2);
            QCOMPARE(describe(&select.menu),
                     (QStringList{
                         QStringLiteral("Select Folder &1"), QStringLiteral("Select Folder &2"),
                         QStringLiteral("-"), QStringLiteral(">Folder 1 &History[]"),
                         QStringLiteral(">Folder 2 H&istory[]"), QStringLiteral("&Clear History"),
                         QStringLiteral("-"), QStringLiteral("E&xit")}));
            // Positions 3 and 4 of the menu are the two submenus.
            QCOMPARE(select.menu.actions().at(3)->menu(), one->SubMenu());
            QCOMPARE(select.menu.actions().at(4)->menu(), two->SubMenu());
            QVERIFY(one->items().isEmpty());
        }
        // Opened after the block has ended, when both components are destroyed and have saved
        // their sections.
        std::unique_ptr<QSettings> file(openFile());
        for (const QString& section : {kSection1, kSection2}) {
            file->beginGroup(section);
            QCOMPARE(file->childKeys(), QStringList{kKey});
            QCOMPARE(file->value(kKey).toString(), QStringLiteral("0"));
            // Groups nest in QSettings: without this call the second beginGroup() would look
            // inside the first section.
            file->endGroup();
        }
    }

    void newestFirstAndSizeKept()
    {
        SelectMenu select;
        auto history = folderHistory(select.anchor);
        const QList<QByteArray> added = patterns(1, 10);
        for (const QByteArray& text : added) {
            history->AddHistory(text);
            // Checked after each addition and not just at the end, so a wrong order in between
            // cannot be hidden by later additions.
            QCOMPARE(history->items().first(), text);
            QCOMPARE(history->entries().first()->text(),
                     QStringLiteral("1. ") + QString::fromUtf8(text));
        }
        QCOMPARE(history->items().size(), 9);
        // Ten texts were added to a history of nine, so the oldest, p1, fell out and p2 is now
        // last.
        QCOMPARE(history->items().last(), QByteArray("/data/p2/*.*"));
        QStringList expected;
        for (int i = 10, n = 1; i >= 2; --i, ++n)
            expected << QString::number(n) + QStringLiteral(". /data/p") + QString::number(i) +
                            QStringLiteral("/*.*");
        QCOMPARE(describe(history->SubMenu()), expected);
        // The data of each action is its position, starting at 0, while the label counts from 1.
        // It must stay in step after each insertion.
        for (int i = 0; i < 9; ++i)
            QCOMPARE(history->entries().at(i)->data().toInt(), i);
    }

    void sameTextMovesToTop_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("added");
        QTest::addColumn<bool>("merged");
        QTest::newRow("identical")
            << QByteArray("/data/a/*.*") << QByteArray("/data/a/*.*") << true;
        // ASCII letters are compared without regard to case, so the two are one entry, and the
        // newer spelling replaces the older.
        QTest::newRow("letter case differs")
            << QByteArray("/Data/A/*.TXT") << QByteArray("/data/a/*.txt") << true;
        QTest::newRow("one more character")
            << QByteArray("/data/a/*.*") << QByteArray("/data/ab/*.*") << false;
        // The second bytes, 89 and a9, stand for the capital and the small letter in UTF-8. The
        // comparison folds ASCII only, so these stay two entries.
        QTest::newRow("non-ASCII letters are not folded")
            << QByteArray("/data/\xc3\x89t\xc3\xa9/*.*")
            << QByteArray("/data/\xc3\xa9t\xc3\xa9/*.*") << false;
        QTest::newRow("Latin-1 bytes are not folded")
            << QByteArray("/data/\xc9/*.*") << QByteArray("/data/\xe9/*.*") << false;
    }
    void sameTextMovesToTop()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, added);
        QFETCH(bool, merged);
        SelectMenu select;
        auto history = folderHistory(select.anchor);
        history->AddHistory(stored);
        // Two other texts push the first one down to the last place, so a merge has to find it
        // there and not just look at the top.
        history->AddHistory("/other/one/*.*");
        history->AddHistory("/other/two/*.*");
        history->AddHistory(added);
        QCOMPARE(history->items().first(), added); // written as in the new text
        QCOMPARE(history->items().size(), merged ? 3 : 4);
        // The old spelling is gone when it was merged into a different one. It occurs once when
        // the two are identical, and also when they were not merged.
        QCOMPARE(history->items().count(stored), (merged && stored != added) ? 0 : 1);
        QCOMPARE(history->entries().size(), history->items().size());
        // The label is converted as UTF-8, so the Latin-1 row shows replacement characters here
        // while items() still holds the original bytes.
        QCOMPARE(history->entries().first()->text(),
                 QStringLiteral("1. ") + QString::fromUtf8(added));
    }

    void sizeNineShowsNineOfTwelveStored()
    {
        writeSection(kSection1, 12, patterns(1, 12));
        SelectMenu select;
        auto history = folderHistory(select.anchor);
        const QList<QByteArray> stored = patterns(4, 12);
        // Nine of twelve are read, p4 to p12, and turned round, so p12 comes first.
        QCOMPARE(history->items(), (QList<QByteArray>{stored.rbegin(), stored.rend()}));
        const QList<QAction*> entries = history->entries();
        QCOMPARE(entries.size(), 9);
        QCOMPARE(entries.first()->text(), QStringLiteral("1. /data/p12/*.*"));
        QCOMPARE(entries.last()->text(), QStringLiteral("9. /data/p4/*.*"));
        // The main window reads the first entry's pattern from the 4th character.
        QCOMPARE(entries.first()->text().mid(3), QStringLiteral("/data/p12/*.*"));
    }

    void countLimitsWhatIsRead()
    {
        writeSection(kSection1, 2, patterns(1, 5));
        SelectMenu select;
        auto history = folderHistory(select.anchor);
        // The count 2 covers the stored values "1" and "2", the oldest two of five. These are
        // shown with the newer first; p3 to p5 are not read.
        QCOMPARE(history->items(), (QList<QByteArray>{"/data/p2/*.*", "/data/p1/*.*"}));
    }

    void clearHistorySavesAtOnce()
    {
        writeSection(kSection1, 3, patterns(1, 3));
        writeSection(kSection2, 2, patterns(7, 8));
        SelectMenu select;
        auto one = folderHistory(select.anchor, kSection1);
        auto two = folderHistory(select.anchor, kSection2);
        QCOMPARE(one->entries().size(), 3);
        QCOMPARE(two->entries().size(), 2);
        // "&Clear History": both lists cleared and written now, not at the end.
        for (TmnuHst* history : {one.get(), two.get()}) {
            history->ClearMenu();
            history->SaveHistory();
        }
        QVERIFY(one->items().isEmpty());
        // Clearing empties the submenu but leaves the submenu itself in place, as the next
        // comparison of the main menu shows.
        QVERIFY(one->SubMenu()->actions().isEmpty());
        QVERIFY(two->SubMenu()->actions().isEmpty());
        QCOMPARE(describe(&select.menu).mid(3, 3),
                 (QStringList{QStringLiteral(">Folder 1 &History[]"),
                              QStringLiteral(">Folder 2 H&istory[]"),
                              QStringLiteral("&Clear History")}));
        // Both components still exist here, so what is in the file comes from the explicit saving
        // and not from their destructors.
        std::unique_ptr<QSettings> file(openFile());
        for (const QString& section : {kSection1, kSection2}) {
            file->beginGroup(section);
            // The numbered values from the earlier lists must be gone too, not just the count set
            // to 0.
            QCOMPARE(file->childKeys(), QStringList{kKey});
            QCOMPARE(file->value(kKey).toString(), QStringLiteral("0"));
            file->endGroup();
        }
        // Still usable afterwards.
        one->AddHistory("/fresh/*.*");
        QCOMPARE(describe(one->SubMenu()), QStringList{QStringLiteral("1. /fresh/*.*")});
    }

    void savedOldestFirst()
    {
        SelectMenu select;
        {
            auto history = folderHistory(select.anchor);
            for (const QByteArray& text : patterns(1, 3))
                history->AddHistory(text);
        } // saved as it is destroyed
        std::unique_ptr<QSettings> file(openFile());
        file->beginGroup(kSection1);
        // The file has the opposite order of the menu: "1" is the text added first, and the
        // highest number is the newest.
        QCOMPARE(file->value(kKey).toString(), QStringLiteral("3"));
        QCOMPARE(file->value(QStringLiteral("1")).toString(), QStringLiteral("/data/p1/*.*"));
        QCOMPARE(file->value(QStringLiteral("3")).toString(), QStringLiteral("/data/p3/*.*"));
    }

    // The stored list follows every change at once, without waiting for
    // the component's end: a kill loses nothing.
    void writtenWhenItChanges()
    {
        SelectMenu select;
        auto history = folderHistory(select.anchor);
        // Reads the file separately while the component is still alive, so a change kept only in
        // memory would be noticed.
        const ui::HistoryStore store(kKey);
        history->AddHistory("/d/a/*.*");
        QCOMPARE(store.load(kSection1, kKey), QList<QByteArray>{"/d/a/*.*"});
        history->AddHistory("/d/b/*.*");
        history->AddHistory("/d/c/*.*");
        QCOMPARE(store.load(kSection1, kKey),
                 (QList<QByteArray>{"/d/a/*.*", "/d/b/*.*", "/d/c/*.*"}));
        history->AddHistory("/D/A/*.*"); // the same pattern in other letter case
        // Merging moves the entry to the end of the stored list, where the newest belongs, and
        // stores the new spelling.
        QCOMPARE(store.load(kSection1, kKey),
                 (QList<QByteArray>{"/d/b/*.*", "/d/c/*.*", "/D/A/*.*"}));
        // Without a handler a click does nothing at all, not even reordering, so an empty one is
        // set before triggering.
        history->onClick = [](QObject*, const QByteArray&) {};
        history->entries().at(2)->trigger(); // "/d/b/*.*" moves to the top
        QCOMPARE(store.load(kSection1, kKey),
                 (QList<QByteArray>{"/d/c/*.*", "/D/A/*.*", "/d/b/*.*"}));

        // Nothing changes: the file is not written again.
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(store.filePath()).constData(), &before), 0);
        // This text is already the newest, and so is the entry triggered next. Neither call alters
        // the list, so neither should write.
        history->AddHistory("/d/b/*.*");
        history->entries().at(0)->trigger();
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(store.filePath()).constData(), &after), 0);
        // The store replaces the file on each write, so an equal inode shows that no write took
        // place.
        QCOMPARE(after.st_ino, before.st_ino);
    }

    // A damaged count never makes the menu read more than it keeps.
    void damagedCountReadsWhatIsPresent()
    {
        // The count is far above the twelve values present. Reading is limited to the size of
        // nine, which leaves p4 to p12.
        writeSection(kSection1, 2147483647, patterns(1, 12));
        SelectMenu select;
        auto history = folderHistory(select.anchor);
        const QList<QByteArray> stored = patterns(4, 12);
        QCOMPARE(history->items(), (QList<QByteArray>{stored.rbegin(), stored.rend()}));
        // A negative count is treated as unreadable, so both values present are used.
        writeSection(kSection2, -1, patterns(1, 2));
        auto two = folderHistory(select.anchor, kSection2);
        QCOMPARE(two->items(), (QList<QByteArray>{"/data/p2/*.*", "/data/p1/*.*"}));
    }

    void savedOnlyWithAutoSave()
    {
        SelectMenu select;
        {
            auto history = folderHistory(select.anchor, kSection1,
                                         mainWindowOptions() & ~THistoryOptions(hsAutoSave));
            history->AddHistory("/x/*.*");
        }
        // The file was removed before the test, so its absence shows that neither the addition nor
        // the destructor wrote anything.
        QVERIFY(!QFile::exists(ui::HistoryStore::filePathFor(kKey)));
    }

    void patternBytesRoundTrip()
    {
        // The bytes e9, ff and fe do not form valid UTF-8 here, so the text cannot survive a
        // detour through its label.
        const QByteArray pattern("/home/ann/caf\xe9 \xff\xfe/*.txt");
        SelectMenu select;
        {
            auto history = folderHistory(select.anchor);
            history->AddHistory(pattern);
            history->AddHistory("/plain/*.*");
        }
        // A second menu and component stand for the next run; what they know comes from the file
        // alone.
        SelectMenu next;
        auto history = folderHistory(next.anchor);
        QCOMPARE(history->items(), (QList<QByteArray>{"/plain/*.*", pattern}));
        // The action carries the exact bytes in a property, because its visible label has lost
        // them in the conversion.
        QCOMPARE(history->entries().at(1)->property("historyText").toByteArray(), pattern);
    }

    void placementAndNumbering_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<QStringList>("menu");
        const QString anchor = QStringLiteral("&Clear History");
        const QString sep = QStringLiteral("-");
        const QString exit = QStringLiteral("E&xit");
        // These rows stand before the anchor in every case; the rows below differ in what follows.
        const QStringList head{QStringLiteral("Select Folder &1"),
                               QStringLiteral("Select Folder &2"), sep};
        const QStringList numbered{QStringLiteral("1. /d/c.txt"), QStringLiteral("2. /d/b.txt"),
                                   QStringLiteral("3. /d/a.txt")};
        // Two texts are stored and one is added, so each row shows c, b, a. In a submenu they
        // stand before the anchor, which keeps its separator and exit entry after it.
        QTest::newRow("cascade, numbered, full path")
            << int(hsCascade | hsNumbers | hsFullPath)
            << head + QStringList{QStringLiteral(">Folder 1 &History[") +
                                      numbered.join(QLatin1Char('|')) + QLatin1Char(']'),
                                  anchor, sep, exit};
        QTest::newRow("cascade, file names only")
            << int(hsCascade | hsfileName)
            << head + QStringList{QStringLiteral(">Folder 1 &History[c.txt|b.txt|a.txt]"), anchor,
                                  sep, exit};
        // Without hsCascade there is no submenu: the entries stand in the menu itself, directly
        // after the anchor.
        QTest::newRow("after the anchor")
            << int(hsNumbers | hsFullPath)
            << head + QStringList{anchor} + numbered + QStringList{sep, exit};
        QTest::newRow("line before")
            << int(hsNumbers | hsFullPath | hsLineBefore)
            << head + QStringList{anchor, sep} + numbered + QStringList{sep, exit};
        // The added line is followed by the menu's own separator, so two separators in a row are
        // expected here.
        QTest::newRow("line after")
            << int(hsNumbers | hsFullPath | hsLineAfter)
            << head + QStringList{anchor} + numbered + QStringList{sep, sep, exit};
        QTest::newRow("both lines, file names")
            << int(hsNumbers | hsfileName | hsLineBefore | hsLineAfter)
            << head + QStringList{anchor,
                                  sep,
                                  QStringLiteral("1. c.txt"),
                                  QStringLiteral("2. b.txt"),
                                  QStringLiteral("3. a.txt"),
                                  sep,
                                  sep,
                                  exit};
    }
    void placementAndNumbering()
    {
        QFETCH(int, options);
        QFETCH(QStringList, menu);
        writeSection(kSection1, 2, {"/d/a.txt", "/d/b.txt"});
        SelectMenu select;
        // The rows leave out hsAutoOpen because it does not affect the layout; it is added here so
        // that the two stored texts are read.
        auto history =
            folderHistory(select.anchor, kSection1, THistoryOptions::fromInt(options) | hsAutoOpen);
        history->AddHistory("/d/c.txt");
        QCOMPARE(describe(&select.menu), menu);
        // Building again gives the same menu: no doubled lines or submenus.
        history->SaveHistory();
        // These options lack hsAutoSave, so the added text reached the file only through the
        // explicit save above. List and file therefore agree before the menu is built again.
        history->BuildMenu();
        QCOMPARE(describe(&select.menu), menu);
        history->setOptions(hsfileName);
    }

    void linesComeBackAfterClearing()
    {
        SelectMenu select;
        auto history = folderHistory(
            select.anchor, kSection1,
            THistoryOptions(hsAutoOpen | hsNumbers | hsFullPath | hsLineBefore | hsLineAfter));
        history->AddHistory("/d/a/*.*");
        const QStringList before = describe(&select.menu);
        history->ClearMenu();
        // Three rows fewer: the single entry and the lines before and after it. An empty history
        // leaves no lines standing in the menu.
        QCOMPARE(describe(&select.menu).size(), before.size() - 3);
        history->AddHistory("/d/a/*.*");
        // The lines were removed with the last entry and have to return with the next one, in the
        // same places.
        QCOMPARE(describe(&select.menu), before);
    }

    void chosenEntry_data()
    {
        QTest::addColumn<bool>("filo");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("moves to the top")
            << true
            << QStringList{QStringLiteral("1. /d/b/*.*"), QStringLiteral("2. /d/d/*.*"),
                           QStringLiteral("3. /d/c/*.*"), QStringLiteral("4. /d/a/*.*")};
        QTest::newRow("order stays without FILO")
            << false
            << QStringList{QStringLiteral("1. /d/d/*.*"), QStringLiteral("2. /d/c/*.*"),
                           QStringLiteral("3. /d/b/*.*"), QStringLiteral("4. /d/a/*.*")};
    }
    void chosenEntry()
    {
        QFETCH(bool, filo);
        QFETCH(QStringList, after);
        SelectMenu select;
        THistoryOptions options = mainWindowOptions();
        // Sets or clears this one flag and leaves the others as in the main window, so the two
        // rows differ in nothing else.
        options.setFlag(hsFILO, filo);
        auto history = folderHistory(select.anchor, kSection1, options);
        for (const char* text : {"/d/a/*.*", "/d/b/*.*", "/d/c/*.*", "/d/d/*.*"})
            history->AddHistory(text);
        QList<QPair<QObject*, QByteArray>> calls;
        history->onClick = [&](QObject* sender, const QByteArray& item) {
            calls.append({sender, item});
        };

        // Added as a, b, c, d, the entries read d, c, b, a, so index 2 is b. Moving it to the top
        // gives b, d, c, a.
        history->entries().at(2)->trigger(); // entry 3
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().second, QByteArray("/d/b/*.*"));
        QCOMPARE(describe(history->SubMenu()), after);
        // The sender is the action that stands for the chosen text after the click: the first
        // entry once it has moved, or the same third entry when the order stays.
        QCOMPARE(calls.first().first, filo ? history->entries().first() : history->entries().at(2));
        // Moving an entry shifts others, so the positions held by the actions must be numbered
        // again from 0 to 3.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(history->entries().at(i)->data().toInt(), i);
        // No event loop runs here, so objects given to deleteLater() would stay. Their deletion is
        // forced before counting, and four entries must remain.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(history->SubMenu()->actions().size(), 4);
    }

    void clickWithoutHandlerDoesNothing()
    {
        SelectMenu select;
        auto history = folderHistory(select.anchor);
        history->AddHistory("/d/a/*.*");
        history->AddHistory("/d/b/*.*");
        history->entries().at(1)->trigger();
        // The older entry was triggered with hsFILO set, yet the order is unchanged: without a
        // handler the click is ignored before any reordering.
        QCOMPARE(history->items().first(), QByteArray("/d/b/*.*"));
    }

    void checkMarkFollowsLastAddedOrChosen()
    {
        SelectMenu select;
        auto history = folderHistory(select.anchor, kSection1, mainWindowOptions() | hsChecked);
        history->onClick = [](QObject*, const QByteArray&) {};
        history->AddHistory("/d/a/*.*");
        history->AddHistory("/d/b/*.*");
        // Adding moves the check mark to the new entry, and CheckedItem() names the same action.
        QCOMPARE(history->CheckedItem(), history->entries().first());
        QVERIFY(history->entries().first()->isChecked());
        QVERIFY(!history->entries().at(1)->isChecked());
        // Chooses the unchecked entry. It moves to the top and takes the mark, and the entry now
        // second must lose it.
        history->entries().at(1)->trigger();
        QCOMPARE(history->items().first(), QByteArray("/d/a/*.*"));
        QVERIFY(history->entries().first()->isChecked());
        QVERIFY(!history->entries().at(1)->isChecked());
    }

    void existOption()
    {
        QTemporaryDir dir;
        const QByteArray present = QFile::encodeName(dir.filePath(QStringLiteral("present.txt")));
        QFile file(QFile::decodeName(present));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QByteArray missing = QFile::encodeName(dir.filePath(QStringLiteral("missing.txt")));
        const QByteArray folder = QFile::encodeName(dir.path());
        // One text names no file, one a regular file and one a folder. With hsExist just the
        // regular file is kept, so a folder does not count as existing.
        writeSection(kSection1, 3, {missing, present, folder});
        SelectMenu select;
        auto history = folderHistory(select.anchor, kSection1, mainWindowOptions() | hsExist);
        QCOMPARE(history->items(), QList<QByteArray>{present});
        QCOMPARE(history->entries().size(), 1);
        // The same check applies to texts added later, not just to those read from the file.
        history->AddHistory(missing);
        QCOMPARE(history->items(), QList<QByteArray>{present});
        QCOMPARE(history->entries().size(), 1);
    }

    void namesAndHints()
    {
        SelectMenu select;
        auto history = folderHistory(select.anchor, kSection2);
        // Changed after Loaded(), so it must reach the entries made from now on.
        history->setItemName(QStringLiteral("B"));
        history->setHint(QStringLiteral("Open "));
        history->AddHistory("/d/a/*.*");
        history->AddHistory("/d/b/*.*");
        QAction* top = history->entries().first();
        QVERIFY(top->objectName().startsWith(QLatin1Char('B')));
        // The hint is put directly before the text, so the space at its end is what separates the
        // two.
        QCOMPARE(top->statusTip(), QStringLiteral("Open /d/b/*.*"));
        QStringList names;
        for (QAction* entry : history->entries())
            names << entry->objectName();
        names << history->SubMenu()->menuAction()->objectName();
        names.removeDuplicates();
        // Two entries and the action of the submenu give three names. Any two alike would have
        // been merged above and leave fewer.
        QCOMPARE(names.size(), 3);
        // Without hsHint an entry gets no status tip, although the hint text itself is still set.
        history->setOptions(history->Options() & ~THistoryOptions(hsHint));
        history->AddHistory("/d/c/*.*");
        QVERIFY(history->entries().first()->statusTip().isEmpty());
    }

    void ampersandShownAsItself()
    {
        SelectMenu select;
        auto history = folderHistory(select.anchor);
        history->AddHistory("/d/Tom & Jerry/*.*");
        // Qt takes a single "&" in an action's text as a mnemonic mark, so the label doubles it.
        // The stored text keeps one.
        QCOMPARE(history->entries().first()->text(), QStringLiteral("1. /d/Tom && Jerry/*.*"));
        QCOMPARE(history->items().first(), QByteArray("/d/Tom & Jerry/*.*"));
    }

    void nothingWithoutAMenu()
    {
        TmnuHst history;
        history.setOptions(hsfileName);
        history.Loaded();
        // Without an anchor there is no menu to show the text in, and the list does not take it
        // either.
        history.AddHistory("/d/a/*.*");
        QVERIFY(history.items().isEmpty());
        // Both calls must cope with having no menu; there is nothing for them to build or clear.
        history.BuildMenu();
        history.ClearMenu();
        QVERIFY(!history.ParentMenu());
    }

    void anchorSetAfterLoading()
    {
        writeSection(kSection1, 1, {"/d/a/*.*"});
        SelectMenu select;
        TmnuHst history;
        history.setMainHeader(kKey);
        history.setSubHeader(kSection1);
        history.setOptions(mainWindowOptions() & ~THistoryOptions(hsAutoSave));
        // No anchor is set yet, so nothing can be placed and ParentMenu() stays null. Loading has
        // to be made up for when the anchor arrives.
        history.Loaded();
        QVERIFY(!history.ParentMenu());
        history.setMenuItem(select.anchor); // loads again
        QCOMPARE(history.ParentMenu(), &select.menu);
        // The entry comes from the stored section, which shows that setting the anchor late also
        // reads the file.
        QCOMPARE(describe(history.SubMenu()), QStringList{QStringLiteral("1. /d/a/*.*")});
        history.setMenuItem(nullptr); // ignored
        QCOMPARE(history.MenuItem(), select.anchor);
    }

    void anchorDestroyed()
    {
        SelectMenu select;
        // Without hsCascade the entries stand in the menu itself and take their place from the
        // anchor, so its loss matters most in this layout.
        auto history = folderHistory(select.anchor, kSection1,
                                     THistoryOptions(hsAutoOpen | hsNumbers | hsFullPath));
        history->AddHistory("/d/a/*.*");
        // Deleting the action also takes it out of the menu. The component must notice, or it
        // would keep a dangling pointer.
        delete select.anchor;
        QVERIFY(!history->MenuItem());
        history->AddHistory("/d/b/*.*");
        // The menu is still there, so adding goes on without the anchor: the old entry stays and
        // the new one comes first.
        QCOMPARE(history->entries().size(), 2);
        QCOMPARE(history->entries().first()->text(), QStringLiteral("1. /d/b/*.*"));
    }

    void menuDestroyedFirst()
    {
        auto select = std::make_unique<SelectMenu>();
        auto history = folderHistory(select->anchor);
        history->AddHistory("/d/a/*.*");
        // Destroys the menu with its anchor while the component lives on. The submenu and entries
        // are gone too, so all that refers to them must be given up.
        select.reset();
        QVERIFY(!history->ParentMenu());
        QVERIFY(history->entries().isEmpty());
        history->AddHistory("/d/b/*.*");
        history.reset(); // saves the list it still holds
        // The second text was not taken, as there was no menu any more. The first one survives the
        // menu and is in the file after the component ends.
        QCOMPARE(ui::HistoryStore(kKey).load(kSection1, kKey), QList<QByteArray>{"/d/a/*.*"});
    }

    void emptyTextIsNotAdded()
    {
        SelectMenu select;
        auto history = folderHistory(select.anchor);
        history->AddHistory("/d/a/*.*");
        // An empty text is ignored and does not become a blank entry; the existing list stays as
        // it is.
        history->AddHistory(QByteArray());
        QCOMPARE(history->items(), QList<QByteArray>{"/d/a/*.*"});
    }
};

// The tests create menus, which are widgets, so a full QApplication is needed here and not just a
// QCoreApplication.
QTEST_MAIN(TestMnuHst)
#include "tst_mnuhst.moc"

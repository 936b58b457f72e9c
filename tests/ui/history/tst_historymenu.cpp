// The history menu component: ordering, limits, options and what it keeps
// in the settings file.

#include "HistoryFixture.h"
#include "common/TestRoot.h"

using namespace fixture;

// Checks the list a HistoryMenu keeps against its copy in the settings file. items() and entries()
// run newest first; the file holds the patterns oldest first under the keys 1, 2, 3 and so on,
// with their count under kKey, in one section per history. folderHistory() loads a section, and
// with AutoSave the history writes it back on changes and when it is destroyed. Tests that look at
// what destruction leaves behind put the history in an inner block and read the file after it.
class TestHistoryMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Besides keeping rows apart, this gives the first-run and no-auto-save tests the missing file
    // they start from.
    void init()
    {
        QVERIFY_REMOVED(
            fixture::environmentRoot().removeBelow(ui::HistoryStore::filePathFor(kKey)));
    }

    void defaults()
    {
        HistoryMenu history;
        QCOMPARE(history.size(), 10);
        // The number is the sum of the seven options listed below, 1024 + 512 + 64 + 32 + 16 + 2 +
        // 1, so this pins the numeric form as well as the set.
        QCOMPARE(int(history.options().toInt()), 1651);
        QCOMPARE(history.options(),
                 HistoryOptions(HistoryOption::AutoBuild | HistoryOption::AutoSave |
                                HistoryOption::Numbered | HistoryOption::Submenu |
                                HistoryOption::NameOnly | HistoryOption::Hints |
                                HistoryOption::ChosenFirst));
        QCOMPARE(history.mainHeader(), QStringLiteral("Menu History"));
        QCOMPARE(history.subHeader(), QStringLiteral("History"));
        QCOMPARE(history.itemName(), QStringLiteral("A"));
        QVERIFY(history.hint().isEmpty());
        QVERIFY(!history.anchor());
        history.setOptions({}); // no auto-save from this one
    }

    // A size below 1 falls back to the default of 10; 1 is the smallest size that is kept as
    // given.
    void emptyValuesFallBack_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("expectedSize");
        QTest::newRow("zero") << 0 << 10;
        QTest::newRow("negative") << -4 << 10;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("nine") << 9 << 9;
    }
    void emptyValuesFallBack()
    {
        QFETCH(int, size);
        QFETCH(int, expectedSize);
        HistoryMenu history;
        // Switches off the default AutoSave, so the history leaves no file behind when it is
        // destroyed.
        history.setOptions({});
        history.setSize(size);
        QCOMPARE(history.size(), expectedSize);
        // A null string does not clear a header but brings back its default, so the history still
        // has a section and a count key to use.
        history.setMainHeader(QString());
        history.setSubHeader(QString());
        QCOMPARE(history.mainHeader(), QStringLiteral("Menu History"));
        QCOMPARE(history.subHeader(), QStringLiteral("History"));
    }

    // NameOnly and FullPath exclude each other and one of them has to be set, so the outcome can
    // depend on the options in force before the call. That is why the rows give a starting set
    // too.
    void optionsStayConsistent_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("expected");
        // With both asked for, the one that was not set before counts as the new wish: NameOnly
        // was on, so FullPath is kept.
        QTest::newRow("both asked, file name set before: full path wins")
            << int(HistoryOption::NameOnly)
            << int(HistoryOption::NameOnly | HistoryOption::FullPath)
            << int(HistoryOption::FullPath);
        QTest::newRow("both asked, full path set before: file name wins")
            << int(HistoryOption::FullPath)
            << int(HistoryOption::NameOnly | HistoryOption::FullPath)
            << int(HistoryOption::NameOnly);
        // FullPath from before is not carried over; without a choice between the two, NameOnly is
        // the default.
        QTest::newRow("neither asked: file name added")
            << int(HistoryOption::FullPath) << int(HistoryOption::Numbered)
            << int(HistoryOption::Numbered | HistoryOption::NameOnly);
        // Entries in a submenu need no lines to set them off in the parent menu, so Submenu drops
        // LineBefore and LineAfter and leaves FullPath alone.
        QTest::newRow("cascade removes both lines")
            << int(HistoryOption::NameOnly)
            << int(HistoryOption::Submenu | HistoryOption::LineBefore | HistoryOption::LineAfter |
                   HistoryOption::FullPath)
            << int(HistoryOption::Submenu | HistoryOption::FullPath);
        QTest::newRow("lines stay without cascade")
            << int(HistoryOption::NameOnly)
            << int(HistoryOption::LineBefore | HistoryOption::LineAfter | HistoryOption::FullPath)
            << int(HistoryOption::LineBefore | HistoryOption::LineAfter | HistoryOption::FullPath);
        QTest::newRow("the main window's set")
            << int(HistoryOption::NameOnly) << int(mainWindowOptions().toInt())
            << int(mainWindowOptions().toInt());
        // The twelve options use bits 0 to 11, so 0x1000 is the first bit beyond them. It has to
        // be gone from the result while the two real options stay.
        QTest::newRow("bits above the twelve are dropped")
            << int(HistoryOption::NameOnly)
            << (0x1000 | int(HistoryOption::Numbered | HistoryOption::NameOnly))
            << int(HistoryOption::Numbered | HistoryOption::NameOnly);
    }
    void optionsStayConsistent()
    {
        QFETCH(int, before);
        QFETCH(int, asked);
        QFETCH(int, expected);
        HistoryMenu history;
        history.setOptions(HistoryOptions::fromInt(before));
        // Makes sure the starting set was taken unchanged; otherwise the second call would be
        // tested from another state than the row names.
        QCOMPARE(int(history.options().toInt()), before);
        history.setOptions(HistoryOptions::fromInt(asked));
        QCOMPARE(int(history.options().toInt()), expected);
        // Some rows switch AutoSave on. Setting NameOnly alone turns it off again before the
        // history is destroyed.
        history.setOptions(HistoryOption::NameOnly);
    }

    // Both histories use the same anchor, and each puts its submenu directly before it. The one
    // created first therefore stands first, and the empty submenus are shown as well.
    void firstRunShowsEmptySubmenusAndSavesZero()
    {
        SelectMenu select;
        {
            auto one = folderHistory(select.anchor, kSection1);
            auto two = folderHistory(select.anchor, kSection2);
            // The extra parentheses keep the preprocessor from taking the commas inside the braces
            // as separate macro arguments.
            QCOMPARE(describe(&select.menu),
                     (QStringList{
                         QStringLiteral("Select Folder &1"), QStringLiteral("Select Folder &2"),
                         QStringLiteral("-"), QStringLiteral(">Folder 1 &History[]"),
                         QStringLiteral(">Folder 2 H&istory[]"), QStringLiteral("&Clear History"),
                         QStringLiteral("-"), QStringLiteral("E&xit")}));
            // Positions 3 and 4 of the menu are the two submenus.
            QCOMPARE(select.menu.actions().at(3)->menu(), one->subMenu());
            QCOMPARE(select.menu.actions().at(4)->menu(), two->subMenu());
            QVERIFY(one->items().isEmpty());
        }
        // Opened after the block, when both histories have been destroyed and have written their
        // sections.
        std::unique_ptr<QSettings> file(openFile());
        // An empty list is stored as a count of 0 with no numbered keys. endGroup() is needed in
        // the loop, or the second section would be looked up inside the first.
        for (const QString& section : {kSection1, kSection2}) {
            file->beginGroup(section);
            QCOMPARE(file->childKeys(), QStringList{kKey});
            QCOMPARE(file->value(kKey).toString(), QStringLiteral("0"));
            file->endGroup();
        }
    }

    // Ten patterns go into a list of nine, so adding p10 pushes out p1, the oldest, and p2 becomes
    // the last.
    void newestFirstAndSizeKept()
    {
        SelectMenu select;
        auto history = folderHistory(select.anchor);
        const QList<QByteArray> added = patterns(1, 10);
        for (const QByteArray& text : added) {
            history->addEntry(text);
            QCOMPARE(history->items().first(), text);
            QCOMPARE(history->entries().first()->text(),
                     QStringLiteral("1. ") + QString::fromUtf8(text));
        }
        QCOMPARE(history->items().size(), 9);
        QCOMPARE(history->items().last(), QByteArray("/data/p2/*.*"));
        QStringList expected;
        for (int i = 10, n = 1; i >= 2; --i, ++n)
            expected << QString::number(n) + QStringLiteral(". /data/p") + QString::number(i) +
                            QStringLiteral("/*.*");
        QCOMPARE(describe(history->subMenu()), expected);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(history->entries().at(i)->data().toInt(), i);
    }

    // Patterns are compared as bytes, with only the ASCII letters A to Z folded. Bytes above 0x7f
    // have to match exactly, whatever encoding they come from.
    void sameTextMovesToTop_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("added");
        QTest::addColumn<bool>("merged");
        QTest::newRow("identical")
            << QByteArray("/data/a/*.*") << QByteArray("/data/a/*.*") << true;
        QTest::newRow("letter case differs")
            << QByteArray("/Data/A/*.TXT") << QByteArray("/data/a/*.txt") << true;
        QTest::newRow("one more character")
            << QByteArray("/data/a/*.*") << QByteArray("/data/ab/*.*") << false;
        // The two spellings differ in the second byte of the accented letter, 0x89 against 0xa9,
        // and so count as two patterns.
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
        history->addEntry(stored);
        history->addEntry("/other/one/*.*");
        history->addEntry("/other/two/*.*");
        history->addEntry(added);
        QCOMPARE(history->items().first(), added); // written as in the new text
        // Three patterns are in the list before the last call. A match replaces the old one and
        // leaves 3; anything else makes 4.
        QCOMPARE(history->items().size(), merged ? 3 : 4);
        QCOMPARE(history->items().count(stored), (merged && stored != added) ? 0 : 1);
        QCOMPARE(history->entries().size(), history->items().size());
        QCOMPARE(history->entries().first()->text(),
                 QStringLiteral("1. ") + QString::fromUtf8(added));
    }

    void sizeNineShowsNineOfTwelveStored()
    {
        writeSection(kSection1, 12, patterns(1, 12));
        SelectMenu select;
        auto history = folderHistory(select.anchor);
        // The file is oldest first, so the nine newest of twelve are p4 to p12. Reversed, they
        // give the order of items().
        const QList<QByteArray> stored = patterns(4, 12);
        QCOMPARE(history->items(), (QList<QByteArray>{stored.rbegin(), stored.rend()}));
        const QList<QAction*> entries = history->entries();
        QCOMPARE(entries.size(), 9);
        QCOMPARE(entries.first()->text(), QStringLiteral("1. /data/p12/*.*"));
        QCOMPARE(entries.last()->text(), QStringLiteral("9. /data/p4/*.*"));
        // The main window reads the first entry's pattern from the 4th character.
        QCOMPARE(entries.first()->text().mid(3), QStringLiteral("/data/p12/*.*"));
    }

    // Five patterns are stored but the count says 2, so the keys 1 and 2 are read and the rest
    // ignored. Key 2 is the newer and comes first.
    void countLimitsWhatIsRead()
    {
        writeSection(kSection1, 2, patterns(1, 5));
        SelectMenu select;
        auto history = folderHistory(select.anchor);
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
        for (HistoryMenu* history : {one.get(), two.get()}) {
            // clearEntries() empties the list and its submenu; save() then writes the section even
            // though the list is empty.
            history->clearEntries();
            history->save();
        }
        QVERIFY(one->items().isEmpty());
        QVERIFY(one->subMenu()->actions().isEmpty());
        QVERIFY(two->subMenu()->actions().isEmpty());
        // Rows 3 to 5 are the two submenus and the anchor: clearing empties the submenus but
        // leaves them in place.
        QCOMPARE(describe(&select.menu).mid(3, 3),
                 (QStringList{QStringLiteral(">Folder 1 &History[]"),
                              QStringLiteral(">Folder 2 H&istory[]"),
                              QStringLiteral("&Clear History")}));
        // Both histories still exist here, so what is read does not come from their destructors.
        std::unique_ptr<QSettings> file(openFile());
        for (const QString& section : {kSection1, kSection2}) {
            file->beginGroup(section);
            // The numbered keys of the former entries have to be gone too, not just the count
            // reset.
            QCOMPARE(file->childKeys(), QStringList{kKey});
            QCOMPARE(file->value(kKey).toString(), QStringLiteral("0"));
            file->endGroup();
        }
        // Still usable afterwards.
        one->addEntry("/fresh/*.*");
        QCOMPARE(describe(one->subMenu()), QStringList{QStringLiteral("1. /fresh/*.*")});
    }

    void savedOldestFirst()
    {
        SelectMenu select;
        {
            auto history = folderHistory(select.anchor);
            for (const QByteArray& text : patterns(1, 3))
                history->addEntry(text);
        } // saved as it is destroyed
        std::unique_ptr<QSettings> file(openFile());
        file->beginGroup(kSection1);
        // The count is 3, and key 1 is the pattern added first although it is the last one in the
        // menu.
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
        // A separate store reads the file on its own while the history is alive. load() returns
        // the patterns in file order, so the newest is at the end.
        const ui::HistoryStore store(kKey);
        history->addEntry("/d/a/*.*");
        QCOMPARE(store.load(kSection1, kKey), QList<QByteArray>{"/d/a/*.*"});
        history->addEntry("/d/b/*.*");
        history->addEntry("/d/c/*.*");
        QCOMPARE(store.load(kSection1, kKey),
                 (QList<QByteArray>{"/d/a/*.*", "/d/b/*.*", "/d/c/*.*"}));
        history->addEntry("/D/A/*.*"); // the same pattern in other letter case
        QCOMPARE(store.load(kSection1, kKey),
                 (QList<QByteArray>{"/d/b/*.*", "/d/c/*.*", "/D/A/*.*"}));
        // Without a handler the trigger below would not move the entry, and nothing would be
        // saved.
        history->onChoose = [](QObject*, const QByteArray&) {};
        history->entries().at(2)->trigger(); // "/d/b/*.*" moves to the top
        QCOMPARE(store.load(kSection1, kKey),
                 (QList<QByteArray>{"/d/c/*.*", "/D/A/*.*", "/d/b/*.*"}));

        // Nothing changes: the file is not written again.
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(store.filePath()).constData(), &before), 0);
        // b is already at the top in the same spelling, so neither adding nor choosing it changes
        // the list.
        history->addEntry("/d/b/*.*");
        history->entries().at(0)->trigger();
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(store.filePath()).constData(), &after), 0);
        // The same inode number shows that no new file has taken the place of the old one in
        // between.
        QCOMPARE(after.st_ino, before.st_ino);
    }

    // A damaged count never makes the menu read more than it keeps.
    void damagedCountReadsWhatIsPresent()
    {
        // The largest int as count, with 12 patterns present: the list still ends up with the
        // newest nine, p4 to p12.
        writeSection(kSection1, 2147483647, patterns(1, 12));
        SelectMenu select;
        auto history = folderHistory(select.anchor);
        const QList<QByteArray> stored = patterns(4, 12);
        QCOMPARE(history->items(), (QList<QByteArray>{stored.rbegin(), stored.rend()}));
        // A negative count does not mean an empty list; both patterns present are read.
        writeSection(kSection2, -1, patterns(1, 2));
        auto two = folderHistory(select.anchor, kSection2);
        QCOMPARE(two->items(), (QList<QByteArray>{"/data/p2/*.*", "/data/p1/*.*"}));
    }

    void savedOnlyWithAutoSave()
    {
        SelectMenu select;
        {
            auto history =
                folderHistory(select.anchor, kSection1,
                              mainWindowOptions() & ~HistoryOptions(HistoryOption::AutoSave));
            history->addEntry("/x/*.*");
        }
        // init() removed the file, so its absence shows that neither addEntry() nor the destructor
        // wrote one.
        QVERIFY(!QFile::exists(ui::HistoryStore::filePathFor(kKey)));
    }

    void patternBytesRoundTrip()
    {
        // These bytes are not valid UTF-8, so a plain conversion to QString and back would lose
        // them. The stored form has to bring them back unchanged.
        const QByteArray pattern("/home/ann/caf\xe9 \xff\xfe/*.txt");
        SelectMenu select;
        {
            auto history = folderHistory(select.anchor);
            history->addEntry(pattern);
            history->addEntry("/plain/*.*");
        }
        // The first history has saved its list at the end of the block; this one starts from the
        // file alone.
        SelectMenu next;
        auto history = folderHistory(next.anchor);
        QCOMPARE(history->items(), (QList<QByteArray>{"/plain/*.*", pattern}));
        // The action's text cannot carry such bytes, so the exact pattern is kept in a property of
        // the action.
        QCOMPARE(history->entries().at(1)->property("historyText").toByteArray(), pattern);
    }

    void emptyTextIsNotAdded()
    {
        SelectMenu select;
        auto history = folderHistory(select.anchor);
        history->addEntry("/d/a/*.*");
        // An empty pattern is ignored and does not push the existing entry down.
        history->addEntry(QByteArray());
        QCOMPARE(history->items(), QList<QByteArray>{"/d/a/*.*"});
    }
};

// The macro provides main() with a QApplication, without which the menus could not be created.
QTEST_MAIN(TestHistoryMenu)
#include "tst_historymenu.moc"

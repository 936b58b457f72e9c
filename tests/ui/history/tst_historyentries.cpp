// The history menu's entries as the menu shows them: their place and
// numbers, choosing one, the check mark, the existing-files option, names
// and hints, and an anchor or menu set late or destroyed first.

#include "HistoryFixture.h"
#include "common/TestRoot.h"

using namespace fixture;

// Drives a HistoryMenu through a real Select menu and compares the result, as text from describe()
// or as the actions from entries(), with fixed expectations. Stored patterns go in through
// writeSection() and are picked up by the load() inside folderHistory(); later ones come from
// addEntry(). Choosing is done by trigger() on an action, which leads to the onChoose handler.
// Where the SelectMenu is a local object it is declared before the history, so the history is
// destroyed first; menuDestroyedFirst() turns that order round.
class TestHistoryEntries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function and each data row, so a list saved by one row
    // is not loaded by the next.
    void init()
    {
        QVERIFY_REMOVED(
            fixture::environmentRoot().removeBelow(ui::HistoryStore::filePathFor(kKey)));
    }

    // All rows share one list: /d/a.txt and /d/b.txt are stored and /d/c.txt is added last, so
    // newest first it reads c, b, a. A submenu is expected in front of the anchor, a flat list
    // right behind it.
    void placementAndNumbering_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<QStringList>("menu");
        const QString anchor = QStringLiteral("&Clear History");
        const QString sep = QStringLiteral("-");
        const QString exit = QStringLiteral("E&xit");
        const QStringList head{QStringLiteral("Select Folder &1"),
                               QStringLiteral("Select Folder &2"), sep};
        const QStringList numbered{QStringLiteral("1. /d/c.txt"), QStringLiteral("2. /d/b.txt"),
                                   QStringLiteral("3. /d/a.txt")};
        QTest::newRow("cascade, numbered, full path")
            << int(HistoryOption::Submenu | HistoryOption::Numbered | HistoryOption::FullPath)
            << head + QStringList{QStringLiteral(">Folder 1 &History[") +
                                      numbered.join(QLatin1Char('|')) + QLatin1Char(']'),
                                  anchor, sep, exit};
        // Without Numbered the entries have no "1. " in front, and NameOnly cuts /d/c.txt down to
        // c.txt.
        QTest::newRow("cascade, file names only")
            << int(HistoryOption::Submenu | HistoryOption::NameOnly)
            << head + QStringList{QStringLiteral(">Folder 1 &History[c.txt|b.txt|a.txt]"), anchor,
                                  sep, exit};
        QTest::newRow("after the anchor")
            << int(HistoryOption::Numbered | HistoryOption::FullPath)
            << head + QStringList{anchor} + numbered + QStringList{sep, exit};
        // The history's own line sits between the anchor and entry 1; the separator after entry 3
        // belongs to the Select menu.
        QTest::newRow("line before")
            << int(HistoryOption::Numbered | HistoryOption::FullPath | HistoryOption::LineBefore)
            << head + QStringList{anchor, sep} + numbered + QStringList{sep, exit};
        // Two separators in a row are expected: the first comes from LineAfter, the second is the
        // one the Select menu has before its last action.
        QTest::newRow("line after")
            << int(HistoryOption::Numbered | HistoryOption::FullPath | HistoryOption::LineAfter)
            << head + QStringList{anchor} + numbered + QStringList{sep, sep, exit};
        QTest::newRow("both lines, file names")
            << int(HistoryOption::Numbered | HistoryOption::NameOnly | HistoryOption::LineBefore |
                   HistoryOption::LineAfter)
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
        // The rows name only what affects the look, so AutoBuild is added here. AutoSave is left
        // out, so the file is written only by the save() below.
        auto history = folderHistory(select.anchor, kSection1,
                                     HistoryOptions::fromInt(options) | HistoryOption::AutoBuild);
        history->addEntry("/d/c.txt");
        QCOMPARE(describe(&select.menu), menu);
        // Building again gives the same menu: no doubled lines or submenus.
        history->save();
        history->buildMenu();
        QCOMPARE(describe(&select.menu), menu);
        history->setOptions(HistoryOption::NameOnly);
    }

    // The bare menu has 6 rows, and one entry with its two lines makes 9. Clearing must take away
    // 3, so that no line is left without entries, and the next addEntry() must put all three back
    // in the same places.
    void linesComeBackAfterClearing()
    {
        SelectMenu select;
        auto history =
            folderHistory(select.anchor, kSection1,
                          HistoryOptions(HistoryOption::AutoBuild | HistoryOption::Numbered |
                                         HistoryOption::FullPath | HistoryOption::LineBefore |
                                         HistoryOption::LineAfter));
        history->addEntry("/d/a/*.*");
        const QStringList before = describe(&select.menu);
        history->clearEntries();
        QCOMPARE(describe(&select.menu).size(), before.size() - 3);
        history->addEntry("/d/a/*.*");
        QCOMPARE(describe(&select.menu), before);
    }

    // Adding a, b, c, d gives the list d, c, b, a, so entry 3 is b. With ChosenFirst it becomes b,
    // d, c, a; without it nothing moves. The numbers follow the place, not the pattern.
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
        HistoryOptions options = mainWindowOptions();
        options.setFlag(HistoryOption::ChosenFirst, filo);
        auto history = folderHistory(select.anchor, kSection1, options);
        for (const char* text : {"/d/a/*.*", "/d/b/*.*", "/d/c/*.*", "/d/d/*.*"})
            history->addEntry(text);
        QList<QPair<QObject*, QByteArray>> calls;
        history->onChoose = [&](QObject* sender, const QByteArray& item) {
            calls.append({sender, item});
        };

        history->entries().at(2)->trigger(); // entry 3
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().second, QByteArray("/d/b/*.*"));
        QCOMPARE(describe(history->subMenu()), after);
        // The handler gets the action that shows the pattern after the move: the first with
        // ChosenFirst, otherwise still the third. The sender can therefore be looked up in
        // entries().
        QCOMPARE(calls.first().first, filo ? history->entries().first() : history->entries().at(2));
        // data() holds the position counted from 0, while the text counts from 1; both have to be
        // right after the move.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(history->entries().at(i)->data().toInt(), i);
        // Objects given up with deleteLater() go only when such events are delivered, and no event
        // loop runs here. Delivering them now shows that the four current actions survive and that
        // no replaced ones stay in the submenu.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(history->subMenu()->actions().size(), 4);
    }

    // ChosenFirst is on in mainWindowOptions(), yet with onChoose unset the trigger on entry 2 has
    // to leave b at the top.
    void clickWithoutHandlerDoesNothing()
    {
        SelectMenu select;
        auto history = folderHistory(select.anchor);
        history->addEntry("/d/a/*.*");
        history->addEntry("/d/b/*.*");
        history->entries().at(1)->trigger();
        QCOMPARE(history->items().first(), QByteArray("/d/b/*.*"));
    }

    void checkMarkFollowsLastAddedOrChosen()
    {
        SelectMenu select;
        auto history = folderHistory(select.anchor, kSection1,
                                     mainWindowOptions() | HistoryOption::CheckChosen);
        // An empty handler is enough, but it is needed: a choice without one changes nothing, as
        // clickWithoutHandlerDoesNothing() shows.
        history->onChoose = [](QObject*, const QByteArray&) {};
        history->addEntry("/d/a/*.*");
        history->addEntry("/d/b/*.*");
        // b was added last and is at the top, so it has the mark and a has none.
        QCOMPARE(history->checkedEntry(), history->entries().first());
        QVERIFY(history->entries().first()->isChecked());
        QVERIFY(!history->entries().at(1)->isChecked());
        // Choosing a moves it to the top together with the mark, and b, now second, loses it.
        history->entries().at(1)->trigger();
        QCOMPARE(history->items().first(), QByteArray("/d/a/*.*"));
        QVERIFY(history->entries().first()->isChecked());
        QVERIFY(!history->entries().at(1)->isChecked());
    }

    // ExistingOnly is applied in two places: load() reduces the three stored paths to the one
    // file, dropping the missing path and the folder, and addEntry() then refuses the missing
    // path.
    void existOption()
    {
        QTemporaryDir dir;
        const QByteArray present = QFile::encodeName(dir.filePath(QStringLiteral("present.txt")));
        QFile file(QFile::decodeName(present));
        // Opening for writing creates the file; it may stay empty, as only its existence counts.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QByteArray missing = QFile::encodeName(dir.filePath(QStringLiteral("missing.txt")));
        const QByteArray folder = QFile::encodeName(dir.path());
        writeSection(kSection1, 3, {missing, present, folder});
        SelectMenu select;
        auto history = folderHistory(select.anchor, kSection1,
                                     mainWindowOptions() | HistoryOption::ExistingOnly);
        QCOMPARE(history->items(), QList<QByteArray>{present});
        QCOMPARE(history->entries().size(), 1);
        history->addEntry(missing);
        QCOMPARE(history->items(), QList<QByteArray>{present});
        QCOMPARE(history->entries().size(), 1);
    }

    void namesAndHints()
    {
        SelectMenu select;
        auto history = folderHistory(select.anchor, kSection2);
        // folderHistory() has already set the name "A"; entries made after this call take the new
        // prefix.
        history->setItemName(QStringLiteral("B"));
        history->setHint(QStringLiteral("Open "));
        history->addEntry("/d/a/*.*");
        history->addEntry("/d/b/*.*");
        QAction* top = history->entries().first();
        QVERIFY(top->objectName().startsWith(QLatin1Char('B')));
        QCOMPARE(top->statusTip(), QStringLiteral("Open /d/b/*.*"));
        // Two entries and the submenu's own action give three names. If 3 are left once duplicates
        // are removed, they all differ.
        QStringList names;
        for (QAction* entry : history->entries())
            names << entry->objectName();
        names << history->subMenu()->menuAction()->objectName();
        names.removeDuplicates();
        QCOMPARE(names.size(), 3);
        // The hint text itself stays set. Only the option is taken away, and the entry added next
        // has no status tip.
        history->setOptions(history->options() & ~HistoryOptions(HistoryOption::Hints));
        history->addEntry("/d/c/*.*");
        QVERIFY(history->entries().first()->statusTip().isEmpty());
    }

    // Qt reads a single & in an action's text as the mark of a shortcut letter, so the text needs
    // it doubled. items() keeps the single one.
    void ampersandShownAsItself()
    {
        SelectMenu select;
        auto history = folderHistory(select.anchor);
        history->addEntry("/d/Tom & Jerry/*.*");
        QCOMPARE(history->entries().first()->text(), QStringLiteral("1. /d/Tom && Jerry/*.*"));
        QCOMPARE(history->items().first(), QByteArray("/d/Tom & Jerry/*.*"));
    }

    void nothingWithoutAMenu()
    {
        HistoryMenu history;
        // This replaces the default options, which include AutoSave, so nothing is written under
        // the default headers when the history is destroyed.
        history.setOptions(HistoryOption::NameOnly);
        history.load();
        // With neither anchor nor menu the entry is not kept, and the two calls further down have
        // to cope with having no menu to change.
        history.addEntry("/d/a/*.*");
        QVERIFY(history.items().isEmpty());
        history.buildMenu();
        history.clearEntries();
        QVERIFY(!history.parentMenu());
    }

    void anchorSetAfterLoading()
    {
        writeSection(kSection1, 1, {"/d/a/*.*"});
        SelectMenu select;
        HistoryMenu history;
        history.setMainHeader(kKey);
        history.setSubHeader(kSection1);
        history.setOptions(mainWindowOptions() & ~HistoryOptions(HistoryOption::AutoSave));
        history.load();
        QVERIFY(!history.parentMenu());
        // No load() follows this call, so headers and options have to be set before it.
        history.setAnchor(select.anchor); // loads again
        QCOMPARE(history.parentMenu(), &select.menu);
        QCOMPARE(describe(history.subMenu()), QStringList{QStringLiteral("1. /d/a/*.*")});
        history.setAnchor(nullptr); // ignored
        QCOMPARE(history.anchor(), select.anchor);
    }

    // A flat list is placed by its anchor. Deleting that action has to turn anchor() null, while
    // the parent menu lives on and still takes entries: b joins a and becomes entry 1.
    void anchorDestroyed()
    {
        SelectMenu select;
        auto history =
            folderHistory(select.anchor, kSection1,
                          HistoryOptions(HistoryOption::AutoBuild | HistoryOption::Numbered |
                                         HistoryOption::FullPath));
        history->addEntry("/d/a/*.*");
        delete select.anchor;
        QVERIFY(!history->anchor());
        history->addEntry("/d/b/*.*");
        QCOMPARE(history->entries().size(), 2);
        QCOMPARE(history->entries().first()->text(), QStringLiteral("1. /d/b/*.*"));
    }

    void menuDestroyedFirst()
    {
        // Held by pointer so that the menu can be destroyed while the history still exists.
        auto select = std::make_unique<SelectMenu>();
        auto history = folderHistory(select->anchor);
        history->addEntry("/d/a/*.*");
        select.reset();
        QVERIFY(!history->parentMenu());
        QVERIFY(history->entries().isEmpty());
        history->addEntry("/d/b/*.*");
        history.reset(); // saves the list it still holds
        // The file holds a alone: b came when no menu was left and was not taken, and the earlier
        // list was saved rather than an empty one.
        QCOMPARE(ui::HistoryStore(kKey).load(kSection1, kKey), QList<QByteArray>{"/d/a/*.*"});
    }
};

// QTEST_MAIN sets up the QApplication that a QMenu needs.
QTEST_MAIN(TestHistoryEntries)
#include "tst_historyentries.moc"

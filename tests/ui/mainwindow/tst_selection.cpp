// Selection feedback of the five category lists: the active marking, the
// summary in the status bar, the Ctrl key commands, the right click and the
// reverse toggle's recolouring.
#include "common/WindowFixture.h"

#include <ui/common/Contrast.h>

#include <QApplication>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

using namespace fixture;

// Drives the main window with mouse and key events and checks how the lists, caption panels,
// detail buttons, summary text and selection source change together. One set of files, made once,
// serves the whole run, while init() starts a new window over it for each data row, so a selection
// or the reverse state cannot carry over. The file sizes are chosen so that a byte count tells
// which files, and from which folder, were added up. Tests may change the window freely but must
// leave the shared files as they are.
class TestSelection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void clickActivates_data();
    void clickActivates();
    void clickClearsOtherLists();
    void newerInTwoSizedFromFolderTwo();
    void bigSumsAreSixtyFourBit();
    void ctrlKeys_data();
    void ctrlKeys();
    void rightClick_data();
    void rightClick();
    void reverseToggle_data();
    void reverseToggle();
    void passKeepsMarkingAndSource();

private:
    // The index is the same for kLists, kPanels, kButtons and kSources: 0 only in folder 1, 1 only
    // in folder 2, 2 newer in 1, 3 newer in 2, 4 identical. The tests rely on these arrays staying
    // in step.
    CategoryListView* list(int i) const { return child<CategoryListView>(m_window, kLists[i]); }
    CaptionPanel* panel(int i) const { return child<CaptionPanel>(m_window, kPanels[i]); }
    void clickRow(int listIndex, int row, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // The colour expected on a list's panel when the list is clicked in the current reverse state.
    // It does not cover a toggle made after the click; see reverseToggle().
    QColor marked(int listIndex) const;

    // Lives as long as the test object, so the files outlast the windows that init() starts and
    // cleanup() stops.
    QTemporaryDir m_dir;
    MainWindow* m_window = nullptr;
};

void TestSelection::initTestCase()
{
    // Without a folder there is nothing to compare: a failure here ends the run before the first
    // test. In each pair below the two sizes differ, even for the identical files (19 and 20, 21
    // and 22), so a wrong folder shows up as a wrong sum.
    QVERIFY(m_dir.isValid());
    // Every list gets entries: only in 1 (3), only in 2 (2), newer in 1 (2),
    // newer in 2 (2, one partner differing in case), identical (2).
    makeFiles(m_dir.path(), {{"one/o1.txt", 100, "2001-01-01 00:00:00"},
                             {"one/o2.txt", 1000, "2001-01-01 00:00:00"},
                             {"one/o3.txt", 234567, "2001-01-01 00:00:00"},
                             {"two/t1.txt", 7, "2001-01-01 00:00:00"},
                             {"two/t2.txt", 8, "2001-01-01 00:00:00"},
                             {"one/n1.txt", 11, "2003-01-01 00:00:00"},
                             {"two/n1.txt", 12, "2001-01-01 00:00:00"},
                             {"one/n2.txt", 13, "2003-01-01 00:00:00"},
                             {"two/n2.txt", 14, "2001-01-01 00:00:00"},
                             {"one/d1.txt", 15, "2001-01-01 00:00:00"},
                             {"two/d1.txt", 16, "2003-01-01 00:00:00"},
                             {"one/d2.txt", 17, "2001-01-01 00:00:00"},
                             {"two/D2.TXT", 18, "2003-01-01 00:00:00"},
                             {"one/i1.txt", 19, "2002-01-01 00:00:00"},
                             {"two/i1.txt", 20, "2002-01-01 00:00:00"},
                             {"one/i2.txt", 21, "2002-01-01 00:00:00"},
                             {"two/i2.txt", 22, "2002-01-01 00:00:00"}});
}

// The histories must be stored before the window starts, since they name the folders its first
// comparison uses. The row counts then confirm that the files were sorted as the tests assume; if
// one is off, the test itself is not run.
void TestSelection::init()
{
    const QByteArray root = QFile::encodeName(m_dir.path());
    storeHistories({root + "/one/*.*"}, {root + "/two/*.*"});
    m_window = startWindows(m_dir.path());
    QCOMPARE(list(0)->model()->rowCount(), 3);
    QCOMPARE(list(1)->model()->rowCount(), 2);
    QCOMPARE(list(2)->model()->rowCount(), 2);
    QCOMPARE(list(3)->model()->rowCount(), 2);
    QCOMPARE(list(4)->model()->rowCount(), 2);
}

// Runs after a failed test as well, so the next init() does not start a window beside an old one.
// It also covers the window that bigSumsAreSixtyFourBit() puts in place of the first.
void TestSelection::cleanup()
{
    stopWindows();
}

// Clicks the centre of the row's first column. visualRect() gives viewport coordinates, so the
// event goes to the viewport and not to the list; the row has to be within the visible part for
// the click to land on it.
void TestSelection::clickRow(int listIndex, int row, Qt::KeyboardModifiers mods)
{
    CategoryListView* l = list(listIndex);
    const QRect r = l->visualRect(l->model()->index(row, 0));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, mods, r.center());
}

// After reversal a click marks lists 2 to 4 red, while the two only-in lists keep the normal
// active colour.
QColor TestSelection::marked(int listIndex) const
{
    const bool red = m_window->reversed() && listIndex >= 2;
    return red ? CaptionPanel::red() : CaptionPanel::active();
}

void TestSelection::clickActivates_data()
{
    // The test clicks row 1, so each summary holds the size of a list's second file: o2.txt 1000,
    // t2.txt 8, n2.txt 13 from folder 1, D2.TXT 18 from folder 2, i2.txt 21 from folder 1.
    QTest::addColumn<int>("listIndex");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QString>("summary");
    QTest::newRow("only in 1") << 0 << false << "1 selected  (1,000 bytes)";
    QTest::newRow("only in 2") << 1 << false << "1 selected  (8 bytes)";
    QTest::newRow("newer in 1") << 2 << false << "1 selected  (13 bytes)";
    QTest::newRow("newer in 2, sized from folder 2") << 3 << false << "1 selected  (18 bytes)";
    QTest::newRow("identical") << 4 << false << "1 selected  (21 bytes)";
    QTest::newRow("only in 1, reversed: aqua") << 0 << true << "1 selected  (1,000 bytes)";
    QTest::newRow("newer in 1, reversed: red") << 2 << true << "1 selected  (13 bytes)";
    QTest::newRow("identical, reversed: red") << 4 << true << "1 selected  (21 bytes)";
}

void TestSelection::clickActivates()
{
    QFETCH(int, listIndex);
    QFETCH(bool, reversed);
    QFETCH(QString, summary);
    // The toggle comes before the click, so this checks the colour a click picks in the reversed
    // state, not the recolouring of a list already marked.
    if (reversed)
        child<QToolButton>(m_window, "ReverseSpeedButton")->click();
    clickRow(listIndex, 1);
    QCOMPARE(m_window->selectionSummaryText(), summary);
    QCOMPARE(m_window->selectionSource(), kSources[listIndex]);
    // All five lists are checked, so a mark left behind on another list fails too. The ampersand
    // makes D the button's Alt key, and just the active list's button may carry it, or the key
    // would be ambiguous.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(panel(i)->color(), i == listIndex ? marked(i) : CaptionPanel::buttonFace());
        const QString plain = i < 2 ? QStringLiteral("Details") : QStringLiteral("D");
        auto* b = child<QAbstractButton>(m_window, kButtons[i]);
        QCOMPARE(b->text(), i == listIndex ? QLatin1Char('&') + plain : plain);
    }
}

void TestSelection::clickClearsOtherLists()
{
    clickRow(0, 0);
    // Ctrl adds o3.txt to o1.txt: 100 + 234567 = 234667.
    clickRow(0, 2, Qt::ControlModifier);
    QCOMPARE(m_window->selectionSummaryText(), QStringLiteral("2 selected  (234,667 bytes)"));
    clickRow(4, 0);
    // The click in the identical list must also empty the first list's selection, so that the
    // source and the selected rows never belong to different lists.
    QVERIFY(!list(0)->selectionModel()->hasSelection());
    QCOMPARE(m_window->selectionSource(), 31);
    // A click that leaves nothing selected still activates the list.
    clickRow(4, 0, Qt::ControlModifier);
    QCOMPARE(m_window->selectionSummaryText(), QStringLiteral("0 selected  (0 bytes)"));
    QCOMPARE(panel(4)->color(), CaptionPanel::active());
}

void TestSelection::newerInTwoSizedFromFolderTwo()
{
    // d1.txt is sized from folder 2's d1.txt, d2.txt from its partner D2.TXT,
    // which differs in case.
    clickRow(3, 0);
    QCOMPARE(m_window->selectionSummaryText(), QStringLiteral("1 selected  (16 bytes)"));
    clickRow(3, 1, Qt::ControlModifier);
    QCOMPARE(m_window->selectionSummaryText(), QStringLiteral("2 selected  (34 bytes)"));
}

// The first file alone is past the signed 32-bit limit of 2147483647, and the sum of 5000000000 is
// past the unsigned one of 4294967295. A sum cut to 32 bits would show 705032704.
void TestSelection::bigSumsAreSixtyFourBit()
{
    QTemporaryDir big;
    makeFiles(big.path(), {{"x.bin", 3000000000LL, "2001-01-01 00:00:00"},
                           {"y.bin", 2000000000LL, "2001-01-01 00:00:00"},
                           {"empty/z.bin", 1, "2001-01-01 00:00:00"}});
    // The window from init() shows the shared files, so it is stopped and a new one started once
    // the histories name the big folder. The second folder holds z.bin, but its *.txt filter
    // leaves that out, so both big files have no partner and land in list 0.
    stopWindows();
    const QByteArray root = QFile::encodeName(big.path());
    storeHistories({root + "/*.*"}, {root + "/empty/*.txt"});
    m_window = startWindows(big.path());
    clickRow(0, 0);
    QTest::keyClick(list(0), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_window->selectionSummaryText(), QStringLiteral("2 selected  (5,000,000,000 bytes)"));
    QCOMPARE(child<QLabel>(m_window, "FilesOnFolder1Label2")->text(),
             QStringLiteral(" 5,000,000,000 Bytes"));
}

void TestSelection::ctrlKeys_data()
{
    // Each row starts with rows 0 and 2 of list 0 selected, 100 + 234567 bytes, while list 4 is
    // active. Inverting leaves row 1 with 1000 bytes; selecting all gives 235667. The word "stale"
    // as summary means that the key must not touch the text.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QList<int>>(
        "selected"); // rows of only-in-1 afterwards, rows 0 and 2 selected before
    QTest::addColumn<QString>("summary");
    // A selection command makes the list the one acted on, as a click does.
    QTest::addColumn<bool>("activates");
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Ctrl+A selects all")
        << int(Qt::Key_A) << ctrl << QList<int>{0, 1, 2} << "3 selected  (235,667 bytes)" << true;
    QTest::newRow("Ctrl+Page Up selects all") << int(Qt::Key_PageUp) << ctrl << QList<int>{0, 1, 2}
                                              << "3 selected  (235,667 bytes)" << true;
    QTest::newRow("Ctrl+I inverts")
        << int(Qt::Key_I) << ctrl << QList<int>{1} << "1 selected  (1,000 bytes)" << true;
    QTest::newRow("Ctrl+Select inverts")
        << int(Qt::Key_Select) << ctrl << QList<int>{1} << "1 selected  (1,000 bytes)" << true;
    QTest::newRow("Ctrl+N clears")
        << int(Qt::Key_N) << ctrl << QList<int>{} << "0 selected  (0 bytes)" << true;
    QTest::newRow("Ctrl+Delete clears")
        << int(Qt::Key_Delete) << ctrl << QList<int>{} << "0 selected  (0 bytes)" << true;
    QTest::newRow("Ctrl+other key only rewrites the summary")
        << int(Qt::Key_B) << ctrl << QList<int>{0, 2} << "2 selected  (234,667 bytes)" << false;
    QTest::newRow("Shift+Ctrl+A does nothing")
        << int(Qt::Key_A) << int(Qt::ControlModifier | Qt::ShiftModifier) << QList<int>{0, 2}
        << "stale" << false;
    QTest::newRow("Alt+Ctrl+I does nothing")
        << int(Qt::Key_I) << int(Qt::ControlModifier | Qt::AltModifier) << QList<int>{0, 2}
        << "stale" << false;
    QTest::newRow("A without Ctrl does nothing")
        << int(Qt::Key_A) << 0 << QList<int>{0, 2} << "stale" << false;
}

void TestSelection::ctrlKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QList<int>, selected);
    QFETCH(QString, summary);
    QFETCH(bool, activates);
    // These two clicks give list 0 a selection, which the click in list 4 clears again; that is
    // why the block further down has to select the same rows once more.
    clickRow(0, 0);
    clickRow(0, 2, Qt::ControlModifier);
    // Another list is the active one, and has a selection.
    clickRow(4, 0);
    const int source = m_window->selectionSource();
    {
        // A selection the window is not told of: no list event brings it about.
        const QSignalBlocker unseen(list(0)->selectionModel());
        list(0)->selectionModel()->select(list(0)->model()->index(0, 0),
                                          QItemSelectionModel::Select);
        list(0)->selectionModel()->select(list(0)->model()->index(2, 0),
                                          QItemSelectionModel::Select);
    }
    // A marker text no summary could produce: if it is still there after the key, the summary was
    // not rewritten, which an unchanged count could not prove.
    controls::selectionPanel(m_window)->setText(QStringLiteral("stale"));

    // The key goes down and up with the modifiers held throughout.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers));
    // The events are sent straight to list 0 because the last click went to list 4, so that list 0
    // need not have the focus. sendEvent() returns after the event is handled, so the checks can
    // follow at once.
    QCoreApplication::sendEvent(list(0), &press);
    QCoreApplication::sendEvent(list(0), &release);
    QList<int> rowsNow;
    for (int r = 0; r < 3; ++r)
        if (list(0)->selectionModel()->isSelected(list(0)->model()->index(r, 0)))
            rowsNow << r;
    QCOMPARE(rowsNow, selected);
    QCOMPARE(m_window->selectionSummaryText(), summary);
    // Both lists are checked in both directions: when the key activates list 0, list 4 must lose
    // its mark and its selection; otherwise source, marks and list 4's selection stay as they
    // were.
    QCOMPARE(m_window->selectionSource(), activates ? kSources[0] : source);
    QCOMPARE(panel(4)->color(), activates ? CaptionPanel::buttonFace() : CaptionPanel::active());
    QCOMPARE(panel(0)->color(), activates ? CaptionPanel::active() : CaptionPanel::buttonFace());
    QCOMPARE(list(4)->selectionModel()->hasSelection(), !activates);
    QCOMPARE(child<QAbstractButton>(m_window, kButtons[0])->text(),
             activates ? QStringLiteral("&Details") : QStringLiteral("Details"));
}

void TestSelection::rightClick_data()
{
    QTest::addColumn<int>("listIndex");
    QTest::addColumn<bool>("preselect"); // row 0 selected before
    QTest::addColumn<int>("row");        // row under the pointer, -1 below the last
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("menu");
    QTest::addColumn<QList<int>>("selected");
    QTest::newRow("on an entry of a list without selection")
        << 0 << false << 1 << 0 << true << QList<int>{1};
    QTest::newRow("below the last entry: nothing")
        << 0 << false << -1 << 0 << false << QList<int>{};
    QTest::newRow("list with a selection keeps it") << 0 << true << 2 << 0 << true << QList<int>{0};
    QTest::newRow("with Shift: nothing")
        << 0 << false << 1 << int(Qt::ShiftModifier) << false << QList<int>{};
    QTest::newRow("with Ctrl: nothing")
        << 0 << false << 1 << int(Qt::ControlModifier) << false << QList<int>{};
    QTest::newRow("identical list") << 4 << false << 0 << 0 << true << QList<int>{0};
}

// The button is pressed, the menu checked while it is open, and the button released after that.
// The selected rows are read at the very end, so a change made by the release is caught as well.
void TestSelection::rightClick()
{
    QFETCH(int, listIndex);
    QFETCH(bool, preselect);
    QFETCH(int, row);
    QFETCH(int, modifiers);
    QFETCH(bool, menu);
    QFETCH(QList<int>, selected);
    CategoryListView* l = list(listIndex);
    if (preselect)
        clickRow(listIndex, 0);
    const int sourceBefore = m_window->selectionSource();
    // For -1 the point is 3 pixels above the viewport's bottom edge, which must be below the last
    // row; with enough files to fill the list it would hit an entry.
    const QPoint at = row >= 0 ? l->visualRect(l->model()->index(row, 0)).center()
                               : QPoint(10, l->viewport()->height() - 3);
    QTest::mousePress(l->viewport(), Qt::RightButton, Qt::KeyboardModifiers(modifiers), at);
    QMenu* popup = child<QMenu>(m_window, "PopupMenu1");
    QCOMPARE(popup->isVisible(), menu);
    if (menu) {
        QCOMPARE(m_window->selectionSource(), preselect ? sourceBefore : kSources[listIndex]);
        QCOMPARE(child<QAction>(m_window, "Copyto1")->text().isEmpty(), false);
        const QPoint global = l->viewport()->mapToGlobal(at);
        // The menu opens at the pointer, except for the identical list, where it starts at the
        // list's left edge and 15 pixels below the pointer.
        QPoint wanted =
            listIndex == 4 ? QPoint(l->mapToGlobal(QPoint(0, 0)).x(), global.y() + 15) : global;
        // A menu that would leave the screen is moved back onto it.
        const QRect screen = l->screen()->geometry();
        // right() is the last pixel inside the screen, hence the + 1. On a screen from 0 to 799
        // with a menu 200 wide, the largest x is 799 + 1 - 200 = 600.
        wanted.setX(qMin(wanted.x(), screen.right() + 1 - popup->width()));
        wanted.setY(qMin(wanted.y(), screen.bottom() + 1 - popup->height()));
        QCOMPARE(popup->pos(), wanted);
        popup->hide();
    }
    QTest::mouseRelease(l->viewport(), Qt::RightButton, Qt::KeyboardModifiers(modifiers), at);
    QList<int> rowsNow;
    for (int r = 0; r < l->model()->rowCount(); ++r)
        if (l->selectionModel()->isSelected(l->model()->index(r, 0)))
            rowsNow << r;
    QCOMPARE(rowsNow, selected);
}

void TestSelection::reverseToggle_data()
{
    QTest::addColumn<int>("listIndex"); // -1: no list clicked
    QTest::newRow("nothing marked: only the button changes") << -1;
    QTest::newRow("only in 1 turns red too") << 0;
    QTest::newRow("newer in 2") << 3;
    QTest::newRow("identical") << 4;
}

void TestSelection::reverseToggle()
{
    QFETCH(int, listIndex);
    // With -1 nothing is clicked, and as no panel has that index, the loops below expect the plain
    // face colour on all five.
    if (listIndex >= 0)
        clickRow(listIndex, 0);
    auto* button = child<QToolButton>(m_window, "ReverseSpeedButton");
    const int source = m_window->selectionSource();
    // Taken before the first toggle, so that both later states are measured against the button's
    // original width.
    const int width = button->width();
    button->click();
    QVERIFY(button->isChecked());
    QVERIFY(m_window->reversed());
    QCOMPARE(button->text(), QStringLiteral("Functions Reversed"));
    // The bold caption fits, and the button keeps its size.
    QCOMPARE(button->width(), width);
    QVERIFY(button->width() > QFontMetrics(button->font()).horizontalAdvance(button->text()));
    QVERIFY(button->font().bold());
    // Red, as dark as the face needs for the caption to read.
    const QColor face = QApplication::palette().color(QPalette::Button);
    QCOMPARE(button->palette().color(QPalette::ButtonText),
             ui::readableHue(QColor(255, 0, 0), face));
    // Red is expected here for list 0 too, unlike in marked(): the toggle recolours whichever list
    // is active, while a click made after reversal chooses the colour by list.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(panel(i)->color(),
                 i == listIndex ? CaptionPanel::red() : CaptionPanel::buttonFace());
    QCOMPARE(m_window->selectionSource(), source);
    if (listIndex >= 0)
        QVERIFY(list(listIndex)->selectionModel()->hasSelection());

    button->click();
    QVERIFY(!button->isChecked());
    QVERIFY(!m_window->reversed());
    QCOMPARE(button->text(), QStringLiteral("Reverse Functions"));
    QCOMPARE(button->width(), width);
    QVERIFY(!button->font().bold());
    QCOMPARE(button->palette().color(QPalette::ButtonText),
             ui::readableHue(QColor(0, 0, 255), face));
    // The second click must restore the normal active colour and leave the mark on the same list.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(panel(i)->color(),
                 i == listIndex ? CaptionPanel::active() : CaptionPanel::buttonFace());
}

// Changing the filename mode compares again and refills the lists. The selected rows are lost and
// the summary becomes empty, not "0 selected", but the active list keeps its colour, its source
// and its button's Alt key.
void TestSelection::passKeepsMarkingAndSource()
{
    clickRow(2, 0);
    QCOMPARE(m_window->selectionSource(), 121);
    child<QAction>(m_window, "DOSShort83Filenames1")->trigger();
    QVERIFY(child<QAction>(m_window, "DOSShort83Filenames1")->isChecked());
    QCOMPARE(m_window->filenameMode(), 0);
    QCOMPARE(m_window->selectionSource(), 121);
    QCOMPARE(panel(2)->color(), CaptionPanel::active());
    QCOMPARE(child<QAbstractButton>(m_window, "Folder1NewerButton")->text(), QStringLiteral("&D"));
    QVERIFY(!list(2)->selectionModel()->hasSelection());
    QCOMPARE(m_window->selectionSummaryText(), QString());
    child<QAction>(m_window, "WindowsLongFilenames1")->trigger();
    QCOMPARE(m_window->filenameMode(), 1);
    // The refilled list holds its two entries again after the switch back to long names, so the
    // second pass has not added to the rows of the earlier one.
    QCOMPARE(list(2)->model()->rowCount(), 2);
}

QTEST_MAIN(TestSelection)
#include "tst_selection.moc"

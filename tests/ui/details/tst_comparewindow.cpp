// "Compare Files" from the main window: selected pairs of a list or of the
// two-folder view are compared byte for byte, each folder's file by its own
// name, and the verdicts stand in the results panel until "&Close".
#include "common/WindowFixture.h"

#include <ui/details/CompareResults.h>
#include <ui/details/DetailListView.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <memory>

using namespace fixture;

namespace
{
// Drives the main window with simulated clicks and checks what the compare command leaves in the
// results panel. A test writes its files into the folders one and two, calls start() to open the
// windows on them, selects rows in a list or a details view, and triggers the command through a
// menu or directly. The files have to be in place before start(), since rows are clicked right
// after it; init() and cleanup() give every test a new folder. The large size is 20,971,520 bytes,
// so its last byte has index 20,971,519.
constexpr qint64 k20MiB = 20 * 1024 * 1024;

// Writes size bytes of a fixed pattern, with the byte at flip (if any)
// changed, and dates the file.
void writeFile(const QString& path, qint64 size, qint64 flip, const char* mtime)
{
    // Each byte depends only on its index: 0, 7, 14 and so on, back to 0 at index 251. Files of
    // different sizes therefore agree over the whole of the shorter one.
    QByteArray data(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        data[i] = char(i * 7 % 251);
    // The XOR changes any byte, since 0x5a is not zero; at index 0 it turns 0x00 into 0x5a. A flip
    // outside the data, such as -1, leaves the pattern whole.
    if (flip >= 0 && flip < size)
        data[flip] = char(data[flip] ^ 0x5a);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), size);
    // Closed before the date is set, because buffered data written out later would give the file a
    // new modification time.
    f.close();
    // The text is read as local time and utime() stores whole seconds, so equal texts give two
    // files equal times.
    const QDateTime t =
        QDateTime::fromString(QLatin1String(mtime), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    struct utimbuf times;
    times.actime = times.modtime = static_cast<time_t>(t.toSecsSinceEpoch());
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}
} // namespace

class TestCompareWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void verdicts_data();
    void verdicts();
    void caseDifferentNames_data();
    void caseDifferentNames();
    void nothingSelected_data();
    void nothingSelected();
    void panelWidth_data();
    void panelWidth();
    void onlyInSourcesCompareNothing();
    void inputOutputFailure();

private:
    void start();
    void openView(const char* button);
    void clickList(CategoryListView* l, int row, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void clickView(int row, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void compareFromPopup(QWidget* over, QPoint at);
    // Looked up by object name under m_window on each call, as in list() and bothView(), so these
    // work only between start() and cleanup().
    ui::CompareResults* results() const
    {
        return child<ui::CompareResults>(m_window, "ComparePanel");
    }
    QStringList gridRows() const;
    CategoryListView* list(const char* name) const
    {
        return child<CategoryListView>(m_window, name);
    }
    DetailListView* bothView() const
    {
        return child<DetailListView>(m_window, "BothDetailsListView");
    }
    QString one() const { return m_dir->path() + "/one"; }
    QString two() const { return m_dir->path() + "/two"; }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Null until start() and again after cleanup(), which uses it to tell whether there are
    // windows to stop; a test that skips early has none.
    MainWindow* m_window = nullptr;
};

void TestCompareWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir().mkpath(one());
    QDir().mkpath(two());
}

void TestCompareWindow::cleanup()
{
    if (m_window)
        stopWindows();
    m_window = nullptr;
    // Read-only files are removed with their folder.
    for (const QString& d : {one(), two()})
        for (const QFileInfo& f : QDir(d).entryInfoList(QDir::Files))
            QFile(f.filePath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_dir.reset();
}

void TestCompareWindow::start()
{
    const QByteArray root = QFile::encodeName(m_dir->path());
    storeHistories({root + "/one/*.*"}, {root + "/two/*.*"});
    m_window = startWindows(m_dir->path());
    // Messages from startup are dropped, so the counts the tests check cover only what happens
    // afterwards.
    ui::MessageService::instance().clearShown();
}

void TestCompareWindow::openView(const char* button)
{
    QTest::mouseClick(child<QToolButton>(m_window, button), Qt::LeftButton);
    QVERIFY(child<QWidget>(m_window, "BothDetailsPanel")->isVisible());
}

// The click goes to the viewport, whose coordinates visualRect() uses, so the row has to be
// scrolled into sight. With Ctrl the click adds a row to the selection, with Shift it extends the
// range from the row clicked before.
void TestCompareWindow::clickList(CategoryListView* l, int row, Qt::KeyboardModifiers mods)
{
    QTest::mouseClick(l->viewport(), Qt::LeftButton, mods,
                      l->visualRect(l->model()->index(row, 0)).center());
}

void TestCompareWindow::clickView(int row, Qt::KeyboardModifiers mods)
{
    DetailListView* v = bothView();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, mods,
                      v->visualRect(v->model()->index(row, 0)).center());
}

// Runs the popup's "Compare &Files" as a user would: right click, then the entry.
void TestCompareWindow::compareFromPopup(QWidget* over, QPoint at)
{
    QTest::mouseClick(over, Qt::RightButton, {}, at);
    QTRY_VERIFY(controls::popupMenu(m_window)->isVisible());
    controls::popupMenu(m_window)->hide();
    // For an action, isVisible() is its own setting and not whether it is on screen, so it can be
    // checked with the menu hidden.
    QVERIFY(controls::popupCompareAction(m_window)->isVisible());
    controls::popupCompareAction(m_window)->trigger();
}

QStringList TestCompareWindow::gridRows() const
{
    QStringList out;
    // Row 0 of the grid is the heading and is included, so two compared pairs give three entries.
    for (int r = 0; r < results()->gridRowCount(); ++r)
        out << results()->cellText(r, 0) + " | " + results()->cellText(r, 1);
    return out;
}

void TestCompareWindow::verdicts_data()
{
    QTest::addColumn<bool>("fromView");
    QTest::addColumn<bool>("viaActionMenu");
    QTest::addColumn<QString>("verdict2"); // of b.bin, identical but for the case in the table
    QTest::addColumn<qint64>("flip");      // byte of b.bin changed in folder 2, -1 none
    QTest::addColumn<qint64>("size2");     // size of folder 2's b.bin
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("list: last byte differs")
        << false << false << "Files are Different" << k20MiB - 1 << k20MiB << false;
    // The literals carry LL because a table value has to match its column's type exactly, and
    // these columns are qint64.
    QTest::newRow("list: first byte differs")
        << false << true << "Files are Different" << 0LL << k20MiB << false;
    QTest::newRow("list: different sizes")
        << false << false << "Files are Different Size" << -1LL << k20MiB + 1 << false;
    QTest::newRow("list: read-only copies compare")
        << false << true << "Files are Identical" << -1LL << k20MiB << true;
    QTest::newRow("view: last byte differs")
        << true << false << "Files are Different" << k20MiB - 1 << k20MiB << false;
    QTest::newRow("view: different sizes")
        << true << true << "Files are Different Size" << -1LL << 10LL << false;
    QTest::newRow("view: read-only copies compare")
        << true << false << "Files are Identical" << -1LL << k20MiB << true;
}

void TestCompareWindow::verdicts()
{
    QFETCH(bool, fromView);
    QFETCH(bool, viaActionMenu);
    QFETCH(QString, verdict2);
    QFETCH(qint64, flip);
    QFETCH(qint64, size2);
    QFETCH(bool, readOnly);
    const char* t = "2002-01-01 00:00:00";
    writeFile(one() + "/a.bin", 1000, -1, t);
    writeFile(two() + "/a.bin", 1000, -1, t);
    writeFile(one() + "/b.bin", k20MiB, -1, t);
    // All files get the same date, which puts the b.bin pair in the identical list even when its
    // bytes or size differ; only the compare command brings out the difference.
    writeFile(two() + "/b.bin", size2, flip, t);
    writeFile(one() + "/c.bin", 5, -1, t);
    writeFile(two() + "/c.bin", 5, -1, t);
    // Permissions are cut only after both files are written, since the owner then keeps read
    // access alone.
    if (readOnly)
        for (const QString& p : {one() + "/b.bin", two() + "/b.bin"})
            QVERIFY(QFile(p).setPermissions(QFileDevice::ReadOwner));
    start();

    // a.bin and b.bin selected; c.bin not.
    QWidget* over = nullptr;
    // Will point at row 0, one of the two selected rows; a right click there has to leave both
    // selected, or the grid would lack a line.
    QPoint at;
    if (fromView) {
        openView("IdenticalButton");
        clickView(0);
        clickView(1, Qt::ControlModifier);
        QCOMPARE(m_window->selectionSource(), 32);
        over = bothView()->viewport();
        at = bothView()->visualRect(bothView()->model()->index(0, 0)).center();
    } else {
        CategoryListView* l = list("FilesIdenticalOnBothListBox");
        clickList(l, 0);
        clickList(l, 1, Qt::ControlModifier);
        QCOMPARE(m_window->selectionSource(), 31);
        over = l->viewport();
        at = l->visualRect(l->model()->index(0, 0)).center();
    }
    if (viaActionMenu) {
        controls::actionMenu(m_window)->popup(m_window->mapToGlobal(QPoint(20, 20)));
        QTRY_VERIFY(controls::actionMenu(m_window)->isVisible());
        controls::actionMenu(m_window)->hide();
        QVERIFY(controls::menuCompareAction(m_window)->isVisible());
        controls::menuCompareAction(m_window)->trigger();
    } else {
        compareFromPopup(over, at);
    }

    QCOMPARE(ui::MessageService::instance().shown().size(), 0);
    QVERIFY(results()->isVisible());
    // The heading cells begin with a blank, hence the two spaces after the bar. c.bin was not
    // selected and must not appear.
    QCOMPARE(gridRows(), (QStringList{" FileName |  Comparison", "a.bin | Files are Identical",
                                      "b.bin | " + verdict2}));
    QCOMPARE(results()->width(), 353);
    // Nothing else changed.
    QCOMPARE(m_window->selectionSource(), fromView ? 32 : 31);
    QCOMPARE(child<QWidget>(m_window, "BothDetailsPanel")->isVisible(), fromView);

    QTest::mouseClick(child<QPushButton>(m_window, "CloseButton"), Qt::LeftButton);
    QVERIFY(!results()->isVisible());
}

// The two times decide which category the pair falls into: 2003 against 2001 makes folder 1's file
// the newer one. The content is the same throughout, so the verdict stays "Files are Identical".
// The view rows use button, the list rows listName.
void TestCompareWindow::caseDifferentNames_data()
{
    QTest::addColumn<bool>("fromView");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QString>("time1");
    QTest::addColumn<QString>("time2");
    QTest::newRow("newer in 1, list") << false << "Folder1NewerButton"
                                      << "FilesNewerOnFolder1ListBox"
                                      << "2003-01-01 00:00:00"
                                      << "2001-01-01 00:00:00";
    QTest::newRow("newer in 2, list") << false << "Folder2NewerButton"
                                      << "FilesNewerOnFolder2ListBox"
                                      << "2001-01-01 00:00:00"
                                      << "2003-01-01 00:00:00";
    QTest::newRow("identical, list") << false << "IdenticalButton"
                                     << "FilesIdenticalOnBothListBox"
                                     << "2002-01-01 00:00:00"
                                     << "2002-01-01 00:00:00";
    QTest::newRow("newer in 1, view") << true << "Folder1NewerButton"
                                      << "FilesNewerOnFolder1ListBox"
                                      << "2003-01-01 00:00:00"
                                      << "2001-01-01 00:00:00";
    QTest::newRow("newer in 2, view") << true << "Folder2NewerButton"
                                      << "FilesNewerOnFolder2ListBox"
                                      << "2001-01-01 00:00:00"
                                      << "2003-01-01 00:00:00";
    QTest::newRow("identical, view") << true << "IdenticalButton"
                                     << "FilesIdenticalOnBothListBox"
                                     << "2002-01-01 00:00:00"
                                     << "2002-01-01 00:00:00";
}

void TestCompareWindow::caseDifferentNames()
{
    // Folder 1's ReadMe.txt pairs with folder 2's README.TXT: each is opened
    // by its own name.
    QFETCH(bool, fromView);
    QFETCH(QString, button);
    QFETCH(QString, listName);
    QFETCH(QString, time1);
    QFETCH(QString, time2);
    writeFile(one() + "/ReadMe.txt", 300, -1, time1.toLatin1().constData());
    writeFile(two() + "/README.TXT", 300, -1, time2.toLatin1().constData());
    start();
    if (fromView) {
        openView(button.toLatin1().constData());
        clickView(0);
        compareFromPopup(bothView()->viewport(),
                         bothView()->visualRect(bothView()->model()->index(0, 0)).center());
    } else {
        CategoryListView* l = list(listName.toLatin1().constData());
        clickList(l, 0);
        compareFromPopup(l->viewport(), l->visualRect(l->model()->index(0, 0)).center());
    }
    // The grid shows folder 1's spelling, also when folder 2 has the newer file.
    QCOMPARE(gridRows(),
             (QStringList{" FileName |  Comparison", "ReadMe.txt | Files are Identical"}));
}

void TestCompareWindow::nothingSelected_data()
{
    QTest::addColumn<bool>("fromView");
    QTest::newRow("identical list, no line selected") << false;
    QTest::newRow("two-folder view, no row selected") << true;
}

// A row is clicked first so that the window takes the list (31) or the view (32) as the source;
// Ctrl+N then clears the selection and the source stays. The command still opens the panel, with
// the heading as its only row.
void TestCompareWindow::nothingSelected()
{
    QFETCH(bool, fromView);
    writeFile(one() + "/a.bin", 10, -1, "2002-01-01 00:00:00");
    writeFile(two() + "/a.bin", 10, -1, "2002-01-01 00:00:00");
    start();
    if (fromView) {
        openView("IdenticalButton");
        clickView(0);
        QTest::keyClick(bothView(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(m_window->selectionSource(), 32);
    } else {
        CategoryListView* l = list("FilesIdenticalOnBothListBox");
        clickList(l, 0);
        QTest::keyClick(l, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(m_window->selectionSource(), 31);
    }
    controls::popupCompareAction(m_window)->trigger();
    QVERIFY(results()->isVisible());
    QCOMPARE(gridRows(), QStringList{" FileName |  Comparison"});
    QCOMPARE(ui::MessageService::instance().shown().size(), 0);
}

// The two sources reach the wider panel at different counts: a list selection of 11 gets 353 and
// 12 gets 367, while the view still gets 353 with 12 rows and 367 with 13.
void TestCompareWindow::panelWidth_data()
{
    QTest::addColumn<bool>("fromView");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("width");
    QTest::newRow("list, 11 lines") << false << 11 << 353;
    QTest::newRow("list, 12 lines: room for the scroll bar") << false << 12 << 367;
    QTest::newRow("view, 12 rows") << true << 12 << 353;
    QTest::newRow("view, 13 rows") << true << 13 << 367;
}

void TestCompareWindow::panelWidth()
{
    QFETCH(bool, fromView);
    QFETCH(int, selected);
    QFETCH(int, width);
    // Fourteen pairs, f00 to f13, leave a row unselected even in the largest case. The zero
    // padding makes the order by name the order by number, so row i holds the file numbered i.
    for (int i = 0; i < 14; ++i) {
        const QString name = QString("/f%1").arg(i, 2, 10, QLatin1Char('0'));
        writeFile(one() + name, 3, -1, "2002-01-01 00:00:00");
        writeFile(two() + name, 3, -1, "2002-01-01 00:00:00");
    }
    start();
    if (fromView) {
        openView("IdenticalButton");
        clickView(0);
        clickView(selected - 1, Qt::ShiftModifier);
    } else {
        CategoryListView* l = list("FilesIdenticalOnBothListBox");
        clickList(l, 0);
        clickList(l, selected - 1, Qt::ShiftModifier);
    }
    controls::popupCompareAction(m_window)->trigger();
    // The heading adds one row. With 12 selected there are 13 rows, and the last, row 12, holds
    // f11.
    QCOMPARE(results()->gridRowCount(), selected + 1);
    QCOMPARE(results()->width(), width);
    QCOMPARE(results()->cellText(selected, 0),
             QString("f%1").arg(selected - 1, 2, 10, QLatin1Char('0')));
}

// A file found only in folder 1 has no partner. From the list (source 12) and from the details
// view (source 112) the command shows neither panel nor message, unlike an empty selection in the
// identical list, which does open the panel.
void TestCompareWindow::onlyInSourcesCompareNothing()
{
    writeFile(one() + "/a.bin", 10, -1, "2002-01-01 00:00:00");
    start();
    CategoryListView* l = list("FilesOnFolder1ListBox");
    clickList(l, 0);
    QCOMPARE(m_window->selectionSource(), 12);
    controls::popupCompareAction(m_window)->trigger();
    QTest::mouseClick(child<QPushButton>(m_window, "Folder1OnlyButton"), Qt::LeftButton);
    QTest::mouseClick(controls::onlyDetailsView(m_window)->viewport(), Qt::LeftButton, {},
                      controls::onlyDetailsView(m_window)
                          ->visualRect(controls::onlyDetailsView(m_window)->model()->index(0, 0))
                          .center());
    QCOMPARE(m_window->selectionSource(), 112);
    controls::popupCompareAction(m_window)->trigger();
    QVERIFY(!results()->isVisible());
    QCOMPARE(ui::MessageService::instance().shown().size(), 0);
}

void TestCompareWindow::inputOutputFailure()
{
    // Folder 2's b.bin reaches a kernel attribute whose reads fail (EINVAL).
    const QString attr = QStringLiteral("/sys/class/net/lo/speed");
    // Any other size, as when the attribute does not exist, skips the test before a window is
    // started.
    if (QFileInfo(attr).size() != 4096)
        QSKIP("no failing kernel attribute file");
    writeFile(one() + "/a.bin", 10, -1, "2030-01-01 00:00:00");
    writeFile(two() + "/a.bin", 10, -1, "2001-01-01 00:00:00");
    // Folder 1's file has the attribute's 4096 bytes, so the sizes agree and the content has to be
    // read. Its 2030 date is there to be later than the attribute's, which the test does not set,
    // so that the pair lists as newer in folder 1.
    writeFile(one() + "/b.bin", 4096, -1, "2030-01-01 00:00:00");
    QVERIFY(QFile::link(attr, two() + "/b.bin"));
    start();
    CategoryListView* l = list("FilesNewerOnFolder1ListBox");
    // The order matters: a.bin has to be compared before b.bin fails, as the last checks read its
    // verdict.
    QCOMPARE(rows(l), (QStringList{"a.bin", "b.bin"}));
    clickList(l, 0);
    clickList(l, 1, Qt::ShiftModifier);
    controls::popupCompareAction(m_window)->trigger();

    const QList<ui::ShownMessage>& shown = ui::MessageService::instance().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    // The message has to name the link in folder 2, not just the attribute it leads to.
    QVERIFY2(shown.first().text.contains(QFile::decodeName(QFile::encodeName(two() + "/b.bin"))),
             qPrintable(shown.first().text));
    // The run stops: the rows so far stay, the panel is not shown.
    QVERIFY(!results()->isVisible());
    // The grid can be read while the panel is hidden; row 0 is the heading, so a.bin stands in row
    // 1.
    QCOMPARE(results()->cellText(1, 0), QString("a.bin"));
    QCOMPARE(results()->cellText(1, 1), QString("Files are Identical"));
}

QTEST_MAIN(TestCompareWindow)
#include "tst_comparewindow.moc"

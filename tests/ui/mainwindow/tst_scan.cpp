// The comparison pass off the window's thread: a scan slowed through the
// scan's own pause stops on Esc or on the Cancel of its bar and leaves empty
// lists; the controls wait while it runs; F5 and "&Refresh" compare again; a
// request during a scan replaces it; closing the window stops it.
#include "common/WindowFixture.h"

#include <ui/options/StoredOptions.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <functional>
#include <memory>

using namespace fixture;

namespace
{
// Long enough a pause that a scan of a few hundred files is still running
// whatever the load of the machine, short enough that a stop comes soon.
constexpr std::chrono::milliseconds kSlow{20};
constexpr int kManyFiles = 300;
} // namespace

class TestScan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void stopped_data();
    void stopped();
    void heldWhileScanning_data();
    void heldWhileScanning();
    void refreshAfterChange_data();
    void refreshAfterChange();
    void newerRequestWins();
    void closeWhileScanning();

private:
    // Folders one and two with n files each ("f000.txt"...), identical pairs.
    void start(int n);
    // Runs act once, from inside the running pass, as soon as the scan is
    // shown (and when wanted, its bar too); true when it ran.
    void whileScanning(std::function<void()> act, bool withBar = false);
    void slowDown() { m_window->comparison().scanOptions.delayPerFile = kSlow; }
    CategoryListView* list(int i) const { return child<CategoryListView>(m_window, kLists[i]); }
    QString one() const { return m_dir->path() + "/one"; }
    QString two() const { return m_dir->path() + "/two"; }
    // The status bar's count while a scan runs, and what a pass leaves.
    QString status() const { return controls::selectionPanel(m_window)->text(); }
    QString notice() const { return controls::noticePanel(m_window)->text(); }
    void verifyFree();

    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindow* m_window = nullptr;
    std::unique_ptr<QTimer> m_watch;
    bool m_acted = false;
};

void TestScan::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_acted = false;
}

void TestScan::cleanup()
{
    m_watch.reset();
    if (m_window)
        stopWindows();
    m_window = nullptr;
    m_dir.reset();
}

void TestScan::start(int n)
{
    QDir().mkpath(one());
    QDir().mkpath(two());
    for (int i = 0; i < n; ++i) {
        for (const QString& dir : {one(), two()}) {
            QFile f(dir + QStringLiteral("/f%1.txt").arg(i, 3, 10, QLatin1Char('0')));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    const QByteArray root = QFile::encodeName(m_dir->path());
    storeHistories({root + "/two/*.*", root + "/one/*.*"}, {root + "/two/*.*"});
    m_window = startWindows(m_dir->path());
    QCOMPARE(rows(list(4)).size(), n);
}

void TestScan::whileScanning(std::function<void()> act, bool withBar)
{
    m_watch = std::make_unique<QTimer>();
    m_watch->setInterval(10);
    QObject::connect(m_watch.get(), &QTimer::timeout, m_window, [this, act, withBar] {
        if (m_acted || !m_window->passRunning() || !status().startsWith("Scanning... "))
            return;
        if (withBar && !controls::scanPanel(m_window)->isVisible())
            return;
        m_acted = true;
        m_watch->stop();
        act();
    });
    m_watch->start();
}

void TestScan::verifyFree()
{
    QVERIFY(!m_window->passRunning());
    QVERIFY(controls::folder1Button(m_window)->isEnabled());
    QVERIFY(!controls::folder1Edit(m_window)->isReadOnly());
    QVERIFY(controls::menuCopyAction(m_window)->isEnabled());
    QVERIFY(controls::filenameOptionsMenu(m_window)->menuAction()->isEnabled());
    QVERIFY(!controls::scanPanel(m_window)->isVisible());
}

void TestScan::stopped_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc in a folder field") << "Folder2Edit";
    QTest::newRow("Esc in a list") << "FilesOnFolder1ListBox";
    // Esc there also closes the view, when no scan runs.
    QTest::newRow("Esc in a detail view") << "BothDetailsListView";
    QTest::newRow("Cancel of the scan bar") << "Cancel";
}

void TestScan::stopped()
{
    QFETCH(QString, how);
    start(kManyFiles);
    const bool bar = how == "Cancel";
    if (!bar) {
        // Before the slowing: leaving folder 1's field runs a pass.
        if (how == "BothDetailsListView")
            QTest::mouseClick(controls::identicalDetailsButton(m_window), Qt::LeftButton);
        child<QWidget>(m_window, how.toLatin1().constData())->setFocus();
        QTRY_VERIFY(QApplication::focusWidget() &&
                    QApplication::focusWidget()->objectName() == how);
    }
    slowDown();
    whileScanning(
        [&, this] {
            // The lists stand empty while the scan counts what it has found.
            for (int i = 0; i < 5; ++i)
                QCOMPARE(list(i)->model()->rowCount(), 0);
            QVERIFY(controls::stopPassAction(m_window)->isEnabled());
            if (bar) {
                QVERIFY(controls::scanProgressBar(m_window)->isVisible());
                QTest::mouseClick(controls::scanCancelButton(m_window), Qt::LeftButton);
            } else {
                // Where the user's focus is.
                QCOMPARE(QApplication::focusWidget()->objectName(), how);
                QCOMPARE(controls::bothDetailsPanel(m_window)->isVisible(),
                         how == "BothDetailsListView");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            }
        },
        bar);
    QTest::keyClick(m_window, Qt::Key_F5);

    QVERIFY(m_acted);
    QCOMPARE(notice(), QStringLiteral("Comparison stopped."));
    QCOMPARE(status(), QString());
    for (int i = 0; i < 5; ++i)
        QCOMPARE(rows(list(i)), QStringList());
    QCOMPARE(controls::identicalCaption(m_window)->text().trimmed().left(2), QStringLiteral("0 "));
    QVERIFY(m_window->comparison().folder1Listing.empty());
    verifyFree();
    QVERIFY(!controls::stopPassAction(m_window)->isEnabled());

    // The next pass compares in full again.
    m_window->comparison().scanOptions.delayPerFile = {};
    QTest::keyClick(m_window, Qt::Key_F5);
    QCOMPARE(rows(list(4)).size(), kManyFiles);
    QCOMPARE(notice(), QString());
}

void TestScan::heldWhileScanning_data()
{
    QTest::addColumn<QString>("attempt");
    for (const char* a :
         {"copy entry", "move entry", "delete entry", "compare entry", "folder button",
          "select folder entry", "history entry", "filename option", "typing in a field"})
        QTest::newRow(a) << a;
}

void TestScan::heldWhileScanning()
{
    QFETCH(QString, attempt);
    start(kManyFiles);
    // Delete mode: a removal that slipped through would take files.
    controls::deleteModeAction(m_window)->trigger();
    slowDown();
    const QString field1 = controls::folder1Edit(m_window)->text();
    int dialogs = 0;
    ui::MessageService::instance().dialogHandler = [&dialogs](QDialog*) {
        ++dialogs;
        return int(QDialog::Accepted);
    };
    whileScanning([&, this] {
        verifyHeld(m_window);
        // The commands wait too; F5 does not.
        for (QAction* a :
             {controls::menuCopyAction(m_window), controls::menuMoveAction(m_window),
              controls::menuDeleteAction(m_window), controls::menuCompareAction(m_window),
              controls::popupCopyAction(m_window), controls::popupMoveAction(m_window),
              controls::popupDeleteAction(m_window), controls::popupCompareAction(m_window)})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(controls::refreshAction(m_window)->isEnabled());
        QVERIFY(
            !m_window->storedOptions().action(ui::StoredOption::IncludeSubfolders)->isEnabled());
        QVERIFY(!m_window->storedOptions().excludeAction()->isEnabled());
        if (attempt == "compare entry")
            controls::popupCompareAction(m_window)->trigger();
        else
            attemptHeld(m_window, attempt);
        QVERIFY(m_window->passRunning());
        QTest::keyClick(m_window, Qt::Key_Escape);
    });
    QTest::keyClick(m_window, Qt::Key_F5);

    QVERIFY(m_acted);
    QCOMPARE(notice(), QStringLiteral("Comparison stopped."));
    QCOMPARE(ui::MessageService::instance().shown().size(), 0);
    QCOMPARE(dialogs, 0);
    QCOMPARE(QDir(one()).entryList(QDir::Files).size(), kManyFiles);
    QCOMPARE(QDir(two()).entryList(QDir::Files).size(), kManyFiles);
    QCOMPARE(controls::folder1Edit(m_window)->text(), field1);
    QCOMPARE(m_window->filenameMode(), int(engine::LongNames));
    QVERIFY(controls::longNamesAction(m_window)->isChecked());
    verifyFree();
}

void TestScan::refreshAfterChange_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("F5") << "F5";
    QTest::newRow("Refresh entry") << "Refresh1";
}

void TestScan::refreshAfterChange()
{
    QFETCH(QString, how);
    start(3);
    // "&Refresh" closes the history group, after "&Clear History".
    const QList<QAction*> select = controls::selectMenu(m_window)->actions();
    const qsizetype clear = select.indexOf(controls::clearHistoryAction(m_window));
    QCOMPARE(select.value(clear + 1), controls::refreshAction(m_window));
    QCOMPARE(controls::refreshAction(m_window)->text(), QStringLiteral("&Refresh"));
    QCOMPARE(controls::refreshAction(m_window)->shortcut(), QKeySequence(Qt::Key_F5));

    makeFiles(m_dir->path(), {{"one/new.txt", 5, "2002-01-01 00:00:00"},
                              {"two/f000.txt", 0, "1999-01-01 00:00:00"}});
    if (how == "F5")
        QTest::keyClick(m_window, Qt::Key_F5);
    else
        controls::refreshAction(m_window)->trigger();
    QCOMPARE(rows(list(0)), QStringList{"new.txt"});
    QCOMPARE(rows(list(2)), QStringList{"f000.txt"});
    QCOMPARE(rows(list(4)).size(), 2);
}

void TestScan::newerRequestWins()
{
    start(40);
    slowDown();
    whileScanning([this] {
        // A file appears and the user asks again: the running scan is
        // dropped, the new one sees the file.
        makeFiles(m_dir->path(), {{"one/late.txt", 7, "2002-01-01 00:00:00"}});
        QTest::keyClick(m_window, Qt::Key_F5);
        QVERIFY(m_window->passRunning());
    });
    QTest::keyClick(m_window, Qt::Key_F5);

    QVERIFY(m_acted);
    QCOMPARE(notice(), QString());
    QCOMPARE(rows(list(0)), QStringList{"late.txt"});
    QCOMPARE(rows(list(4)).size(), 40);
    // One set of results: the captions count what the lists hold.
    QCOMPARE(controls::onlyIn1Title(m_window)->text().trimmed().left(2), QStringLiteral("1 "));
    QCOMPARE(controls::identicalCaption(m_window)->text().trimmed().left(3), QStringLiteral("40 "));
    QCOMPARE(m_window->comparison().folder1Listing.size(), std::size_t(41));
    verifyFree();
}

void TestScan::closeWhileScanning()
{
    start(kManyFiles);
    slowDown();
    whileScanning([this] {
        m_window->close();
        // The window waits for the scan to stop.
        QVERIFY(m_window->isVisible());
    });
    QTest::keyClick(m_window, Qt::Key_F5);

    QVERIFY(m_acted);
    QVERIFY(!m_window->passRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 20000);
}

QTEST_MAIN(TestScan)
#include "tst_scan.moc"

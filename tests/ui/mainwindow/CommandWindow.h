#pragma once
// What the tests of the window's file commands share: folders made from a
// few rows with stored histories, the window started on them, and a user's
// ways of selecting and of running a command's menu entry.

#include "common/WindowFixture.h"

#include <fileops/FileCommands.h>
#include <ui/mainwindow/WindowCommandHost.h>

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

#include <functional>
#include <initializer_list>
#include <memory>

namespace fixture
{

// What a folder holds: "name size" for each file, by name.
inline QStringList contents(const QString& dir)
{
    QStringList out;
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& f : files)
        out << f.fileName() + QLatin1Char(' ') + QString::number(f.size());
    return out;
}

inline bool isPopupEntry(const QString& entry)
{
    return entry == "Copyto1" || entry == "Moveto1" || entry == "Deletefrom1";
}

// The files of the table of commands: two only in folder 1, one only in
// folder 2, a pair newer in 1, a pair newer in 2 and an identical pair.
inline const std::initializer_list<FileRow> kMixed = {
    {"one/only1a.txt", 10, "2001-01-01 00:00:00"}, {"one/only1b.txt", 11, "2001-01-01 00:00:00"},
    {"two/only2.txt", 12, "2001-01-01 00:00:00"},  {"one/newer.txt", 20, "2003-01-01 00:00:00"},
    {"two/newer.txt", 21, "2001-01-01 00:00:00"},  {"one/older.txt", 22, "2001-01-01 00:00:00"},
    {"two/older.txt", 23, "2003-01-01 00:00:00"},  {"one/same.txt", 30, "2002-01-01 00:00:00"},
    {"two/same.txt", 30, "2002-01-01 00:00:00"}};

inline const std::initializer_list<FileRow> kFive = {{"one/f1.txt", 1, "2001-01-01 00:00:00"},
                                                     {"one/f2.txt", 2, "2001-01-01 00:00:00"},
                                                     {"one/f3.txt", 3, "2001-01-01 00:00:00"},
                                                     {"one/f4.txt", 4, "2001-01-01 00:00:00"},
                                                     {"one/f5.txt", 5, "2001-01-01 00:00:00"}};

// The window of a command test, made anew for every test function.
class CommandWindow
{
protected:
    // initTestCase, init and cleanup of a test class.
    void checkCase();
    void setUp();
    void tearDown();

    void start(std::initializer_list<FileRow> files);
    CategoryListView* list(int i) const { return child<CategoryListView>(m_window, kLists[i]); }
    void clickRow(int listIndex, int row, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void selectAll(int listIndex);
    void run(const QString& entry, int listIndex);
    void setHook(std::function<void()> hook)
    {
        m_window->commandHost().beforeEvents = std::move(hook);
    }
    QString one() const { return m_dir->path() + "/one"; }
    QString two() const { return m_dir->path() + "/two"; }

    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindow* m_window = nullptr;
};

inline void CommandWindow::checkCase()
{
    // The trash and every temporary file live in this test's own folders.
    QVERIFY(qEnvironmentVariable("XDG_DATA_HOME").contains("test-env"));
    QVERIFY(QDir::tempPath().contains("test-env"));
}

inline void CommandWindow::setUp()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

inline void CommandWindow::tearDown()
{
    if (m_window)
        stopWindows();
    m_window = nullptr;
    m_dir.reset();
    QVERIFY(!fileops::CancelRequested);
    QVERIFY(!fileops::operationRunning());
}

inline void CommandWindow::start(std::initializer_list<FileRow> files)
{
    QDir().mkpath(one());
    QDir().mkpath(two());
    makeFiles(m_dir->path(), files);
    const QByteArray root = QFile::encodeName(m_dir->path());
    // Folder 1's history also holds folder 2, for the held history entry.
    storeHistories({root + "/two/*.*", root + "/one/*.*"}, {root + "/two/*.*"});
    m_window = startWindows(m_dir->path());
    QVERIFY(m_window->progressWindow());
}

inline void CommandWindow::clickRow(int listIndex, int row, Qt::KeyboardModifiers mods)
{
    CategoryListView* l = list(listIndex);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, mods,
                      l->visualRect(l->model()->index(row, 0)).center());
}

inline void CommandWindow::selectAll(int listIndex)
{
    const int n = list(listIndex)->model()->rowCount();
    QVERIFY(n > 0);
    clickRow(listIndex, 0);
    if (n > 1)
        clickRow(listIndex, n - 1, Qt::ShiftModifier);
    QCOMPARE(list(listIndex)->selectionModel()->selectedRows().size(), n);
}

// Runs an entry as a user would: the Action menu is opened (and relabelled)
// first; the popup is opened by a right click on the list's first line.
// Before any list was clicked the entries have no caption but still run.
inline void CommandWindow::run(const QString& entry, int listIndex)
{
    QMenu* menu = nullptr;
    if (isPopupEntry(entry)) {
        CategoryListView* l = list(listIndex);
        QTest::mouseClick(l->viewport(), Qt::RightButton, {},
                          l->visualRect(l->model()->index(0, 0)).center());
        menu = controls::popupMenu(m_window);
    } else {
        menu = controls::actionMenu(m_window);
        menu->popup(m_window->mapToGlobal(QPoint(20, 20)));
    }
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
    QAction* a = child<QAction>(m_window, entry.toLatin1().constData());
    QVERIFY(a);
    a->trigger();
}

} // namespace fixture

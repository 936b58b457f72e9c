#pragma once
// Shared set-up of the main-window tests: folders described by a few rows
// and made real in a QTemporaryDir, stored histories, and the program's
// windows created as the program creates them, with every box recorded.

#include "common/CoreFixtures.h"

#include <ui/about/AboutBox.h>
#include <ui/app/ProgramWindows.h>
#include <ui/common/ImageList.h>
#include <ui/common/MessageService.h>
#include <ui/history/HistoryMenu.h>
#include <ui/history/HistoryStore.h>
#include <ui/mainwindow/CategoryListView.h>
#include <ui/mainwindow/FolderEdit.h>
#include <ui/mainwindow/MainWindow.h>
#include <ui/mainwindow/MainWindowCommands.h>
#include <ui/picker/FolderPicker.h>
#include <ui/progress/ProgressWindow.h>

#include <QAbstractItemView>
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <utime.h>

#include <initializer_list>

namespace fixture
{

struct FileRow {
    const char* path; // relative to the fixture's root
    qint64 size;
    const char* mtime; // "yyyy-MM-dd hh:mm:ss", UTC (the tests run with TZ=UTC)
};

inline void makeFiles(const QString& root, std::initializer_list<FileRow> rows)
{
    for (const FileRow& r : rows) {
        const QString path = root + QLatin1Char('/') + QLatin1String(r.path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(r.size));
        f.close();
        const QDateTime t =
            QDateTime::fromString(QLatin1String(r.mtime), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        struct utimbuf times;
        times.actime = times.modtime = static_cast<time_t>(t.toSecsSinceEpoch());
        QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
    }
}

// Types text into a widget key by key, as keyClicks does; a character
// beyond ASCII (of a checkout under "/tmp/n zelvařan", say) goes as a key
// event that carries it as its text, which keyClicks cannot send.
inline void typeText(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
            continue;
        }
        QString one(c);
        if (c.isHighSurrogate() && i + 1 < text.size())
            one += text.at(++i);
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, one, Qt::NoModifier);
    }
}

// The five category lists in the window's order, their caption panels,
// Details and "D" buttons, and selectionSource values.
inline const char* const kLists[5] = {"FilesOnFolder1ListBox", "FilesOnFolder2ListBox",
                                      "FilesNewerOnFolder1ListBox", "FilesNewerOnFolder2ListBox",
                                      "FilesIdenticalOnBothListBox"};
inline const char* const kPanels[5] = {
    "FilesOnFolder1CaptionPanel", "FilesOnFolder2CaptionPanel", "FilesNewerOnFolder1CaptionPanel",
    "FilesNewerOnFolder2CaptionPanel", "FilesIdenticalOnBothCaptionPanel"};
inline const char* const kButtons[5] = {"Folder1OnlyButton", "Folder2OnlyButton",
                                        "Folder1NewerButton", "Folder2NewerButton",
                                        "IdenticalButton"};
inline const int kSources[5] = {12, 21, 121, 212, 31};

inline const QString kHistoryKey = QStringLiteral("Zelvaran History");
inline const QString kSection1 = QStringLiteral("Folder 1 &History");
inline const QString kSection2 = QStringLiteral("Folder 2 H&istory");

// Stores the histories, oldest first (the last text is the newest).
inline void storeHistories(const QList<QByteArray>& one, const QList<QByteArray>& two)
{
    ui::HistoryStore store(kHistoryKey);
    store.save(kSection1, kHistoryKey, one);
    store.save(kSection2, kHistoryKey, two);
}

inline QList<QByteArray> storedHistory(const QString& section)
{
    return ui::HistoryStore(kHistoryKey).load(section, kHistoryKey);
}

// The storage facts the window's wipes see: plain disks unless a test
// feeds others (emptied by every startWindows).
inline FedStorageProbe& windowStorage()
{
    static FedStorageProbe probe;
    return probe;
}

// Creates the windows with the working folder at cwd, shows the main window
// and waits until it is active, so focus moves as a user's would.  start:
// the fields' patterns as the command line gives them.
inline MainWindow* startWindows(const QString& cwd, const std::array<std::string, 2>& start = {})
{
    ui::MessageService::instance().setRecording(true);
    ui::MessageService::instance().dialogHandler = nullptr;
    QDir::setCurrent(cwd);
    MainWindow* form = ui::createProgramWindows(start);
    windowStorage().folders.clear();
    form->commandHost().storageFacts = &windowStorage();
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form))
        qWarning("main window did not become active");
    return form;
}

inline void stopWindows()
{
    ui::destroyProgramWindows();
    ui::MessageService::instance().dialogHandler = nullptr;
}

template <typename T> T* child(QObject* root, const char* name)
{
    T* w = root->findChild<T*>(QLatin1String(name));
    if (!w)
        qWarning("no control named %s", name);
    return w;
}

// The row of a view's model whose first column reads name, or -1.
inline int rowNamed(const QAbstractItemModel* model, const QString& name)
{
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 0).data().toString() == name)
            return r;
    return -1;
}

// Selects the rows of those names as a user does: a click, then Ctrl+clicks.
inline void clickRows(QAbstractItemView* view, const QStringList& names)
{
    for (int k = 0; k < names.size(); ++k) {
        const int r = rowNamed(view->model(), names[k]);
        QVERIFY2(r >= 0, qPrintable(names[k]));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, k == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          view->visualRect(view->model()->index(r, 0)).center());
    }
    QCOMPARE(view->selectionModel()->selectedRows().size(), names.size());
}

inline QStringList rows(CategoryListView* list)
{
    QStringList out;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        out << list->model()->index(i, 0).data().toString();
    return out;
}

inline FolderPicker* picker(MainWindow* form)
{
    return form->findChild<FolderPicker*>(QStringLiteral("DirPicker"));
}

// While a command or a scan runs: what waits (the folder buttons, fields,
// histories and filename options) and what stays usable (the lists, the
// removal options, the reverse toggle).
inline void verifyHeld(MainWindow* form)
{
    QVERIFY(!form->folder1Button->isEnabled());
    QVERIFY(!form->folder2Button->isEnabled());
    QVERIFY(form->folder1Edit->isReadOnly());
    QVERIFY(form->folder2Edit->isReadOnly());
    QVERIFY(!form->selectFolder1Action->isEnabled());
    QVERIFY(!form->filenameOptionsMenu->menuAction()->isEnabled());
    QVERIFY(!form->forgetMatchedFilesAction->isEnabled());
    QVERIFY(!form->folder1History->subMenu()->menuAction()->isEnabled());
    QVERIFY(form->onlyIn1List->isEnabled());
    QVERIFY(form->wipeModeAction->isEnabled());
    QVERIFY(form->reverseButton->isEnabled());
}

// Tries what a user could while the controls are held, by the row names of
// the tests' tables: "copy entry", "move entry", "delete entry", "folder
// button", "select folder entry", "history entry" (folder 1's history
// holds two), "filename option", "typing in a field".
inline void attemptHeld(MainWindow* form, const QString& attempt)
{
    if (attempt == QLatin1String("copy entry")) {
        form->menuCopyAction->trigger();
    } else if (attempt == QLatin1String("move entry")) {
        form->popupMoveAction->trigger();
    } else if (attempt == QLatin1String("delete entry")) {
        form->menuDeleteAction->trigger();
    } else if (attempt == QLatin1String("folder button")) {
        QTest::mouseClick(form->folder1Button, Qt::LeftButton);
    } else if (attempt == QLatin1String("select folder entry")) {
        form->selectFolder2Action->trigger();
    } else if (attempt == QLatin1String("history entry")) {
        const QList<QAction*> entries = form->folder1History->entries();
        QCOMPARE(entries.size(), 2);
        entries.last()->trigger();
    } else if (attempt == QLatin1String("filename option")) {
        form->shortNamesAction->trigger();
    } else if (attempt == QLatin1String("typing in a field")) {
        form->folder1Edit->setFocus();
        typeText(form->folder1Edit, QStringLiteral("x"));
        QTest::keyClick(form->folder1Edit, Qt::Key_Return);
    } else {
        QFAIL("no such attempt");
    }
}

} // namespace fixture

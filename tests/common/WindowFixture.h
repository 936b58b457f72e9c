#pragma once
// Shared set-up of the main-window tests: folders described by a few rows
// and made real in a QTemporaryDir, stored histories, and the program's
// windows created as the program creates them, with every box recorded.

#include "common/CoreFixtures.h"

#include <ui/about/AboutBox.h>
#include <ui/app/ProgramWindows.h>
#include <ui/common/ElidedLabel.h>
#include <ui/common/ImageList.h>
#include <ui/common/MessageService.h>
#include <ui/details/CompareResults.h>
#include <ui/details/DetailListView.h>
#include <ui/history/HistoryMenu.h>
#include <ui/history/HistoryStore.h>
#include <ui/mainwindow/CaptionPanel.h>
#include <ui/mainwindow/CategoryListView.h>
#include <ui/mainwindow/FolderEdit.h>
#include <ui/mainwindow/MainWindow.h>
#include <ui/mainwindow/WindowCommandHost.h>
#include <ui/picker/FolderPicker.h>
#include <ui/progress/ProgressWindow.h>

#include <QAbstractItemView>
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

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

// The window's controls, found by objectName as a test robot finds them.
namespace controls
{
inline QMenuBar* mainMenu(QObject* w)
{
    return child<QMenuBar>(w, "MainMenu1");
}
inline QMenu* selectMenu(QObject* w)
{
    return child<QMenu>(w, "Select1");
}
inline QAction* selectFolder1Action(QObject* w)
{
    return child<QAction>(w, "selectfolder1");
}
inline QAction* selectFolder2Action(QObject* w)
{
    return child<QAction>(w, "selectfolder2");
}
inline QAction* clearHistoryAction(QObject* w)
{
    return child<QAction>(w, "ClearHistory1");
}
inline QAction* refreshAction(QObject* w)
{
    return child<QAction>(w, "Refresh1");
}
inline QAction* forgetMatchedFilesAction(QObject* w)
{
    return child<QAction>(w, "ForgetMatchedFiles1");
}
inline QAction* exitAction(QObject* w)
{
    return child<QAction>(w, "Exit1");
}
inline QMenu* actionMenu(QObject* w)
{
    return child<QMenu>(w, "Action1");
}
inline QAction* menuCopyAction(QObject* w)
{
    return child<QAction>(w, "copyto2");
}
inline QAction* menuMoveAction(QObject* w)
{
    return child<QAction>(w, "moveto2");
}
inline QAction* menuDeleteAction(QObject* w)
{
    return child<QAction>(w, "deletefrom2");
}
inline QAction* menuCompareAction(QObject* w)
{
    return child<QAction>(w, "Compare2");
}
inline QMenu* configMenu(QObject* w)
{
    return child<QMenu>(w, "Config1");
}
inline QMenu* deleteOptionsMenu(QObject* w)
{
    return child<QMenu>(w, "DeleteOptions1");
}
inline QAction* trashModeAction(QObject* w)
{
    return child<QAction>(w, "Recycle1");
}
inline QAction* deleteModeAction(QObject* w)
{
    return child<QAction>(w, "Delete1");
}
inline QAction* wipeModeAction(QObject* w)
{
    return child<QAction>(w, "Wipe1");
}
inline QMenu* filenameOptionsMenu(QObject* w)
{
    return child<QMenu>(w, "FilenameOptions1");
}
inline QAction* longNamesAction(QObject* w)
{
    return child<QAction>(w, "WindowsLongFilenames1");
}
inline QAction* shortNamesAction(QObject* w)
{
    return child<QAction>(w, "DOSShort83Filenames1");
}
inline QMenu* helpMenu(QObject* w)
{
    return child<QMenu>(w, "Help1");
}
inline QAction* manualAction(QObject* w)
{
    return child<QAction>(w, "Manual1");
}
inline QAction* aboutAction(QObject* w)
{
    return child<QAction>(w, "About1");
}
inline QMenu* popupMenu(QObject* w)
{
    return child<QMenu>(w, "PopupMenu1");
}
inline QAction* popupCopyAction(QObject* w)
{
    return child<QAction>(w, "Copyto1");
}
inline QAction* popupMoveAction(QObject* w)
{
    return child<QAction>(w, "Moveto1");
}
inline QAction* popupDeleteAction(QObject* w)
{
    return child<QAction>(w, "Deletefrom1");
}
inline QAction* popupCompareAction(QObject* w)
{
    return child<QAction>(w, "compare1");
}
inline HistoryMenu* folder1History(QObject* w)
{
    return child<HistoryMenu>(w, "mnuHst1");
}
inline HistoryMenu* folder2History(QObject* w)
{
    return child<HistoryMenu>(w, "mnuHst2");
}
inline QFrame* topPanel(QObject* w)
{
    return child<QFrame>(w, "TopPanel");
}
inline QPushButton* folder1Button(QObject* w)
{
    return child<QPushButton>(w, "Folder1Button");
}
inline QLabel* folder1Label(QObject* w)
{
    return child<QLabel>(w, "Folder1Label");
}
inline QLabel* animationLabel(QObject* w)
{
    return child<QLabel>(w, "AnimateLabel1");
}
inline FolderEdit* folder1Edit(QObject* w)
{
    return child<FolderEdit>(w, "Folder1Edit");
}
inline QPushButton* folder2Button(QObject* w)
{
    return child<QPushButton>(w, "Folder2Button");
}
inline QLabel* folder2Label(QObject* w)
{
    return child<QLabel>(w, "Folder2Label");
}
inline FolderEdit* folder2Edit(QObject* w)
{
    return child<FolderEdit>(w, "Folder2Edit");
}
inline QLabel* freeSpaceHeading(QObject* w)
{
    return child<QLabel>(w, "FreeSpaceLabel");
}
inline QLabel* folder1FreeSpace(QObject* w)
{
    return child<QLabel>(w, "Folder1FreeSpaceLabel");
}
inline QLabel* folder2FreeSpace(QObject* w)
{
    return child<QLabel>(w, "Folder2FreeSpaceLabel");
}
inline QFrame* mainPanel(QObject* w)
{
    return child<QFrame>(w, "MainPanel");
}
inline QFrame* onlyIn1Panel(QObject* w)
{
    return child<QFrame>(w, "FilesOnFolder1Panel");
}
inline CaptionPanel* onlyIn1Caption(QObject* w)
{
    return child<CaptionPanel>(w, "FilesOnFolder1CaptionPanel");
}
inline ui::ElidedLabel* onlyIn1Title(QObject* w)
{
    return child<ui::ElidedLabel>(w, "FilesOnFolder1Label1");
}
inline ui::ElidedLabel* onlyIn1Total(QObject* w)
{
    return child<ui::ElidedLabel>(w, "FilesOnFolder1Label2");
}
inline QPushButton* onlyIn1DetailsButton(QObject* w)
{
    return child<QPushButton>(w, "Folder1OnlyButton");
}
inline CategoryListView* onlyIn1List(QObject* w)
{
    return child<CategoryListView>(w, "FilesOnFolder1ListBox");
}
inline QFrame* onlyIn2Panel(QObject* w)
{
    return child<QFrame>(w, "FilesOnFolder2Panel");
}
inline CaptionPanel* onlyIn2Caption(QObject* w)
{
    return child<CaptionPanel>(w, "FilesOnFolder2CaptionPanel");
}
inline ui::ElidedLabel* onlyIn2Title(QObject* w)
{
    return child<ui::ElidedLabel>(w, "FilesOnFolder2Label1");
}
inline ui::ElidedLabel* onlyIn2Total(QObject* w)
{
    return child<ui::ElidedLabel>(w, "FilesOnFolder2Label2");
}
inline QPushButton* onlyIn2DetailsButton(QObject* w)
{
    return child<QPushButton>(w, "Folder2OnlyButton");
}
inline CategoryListView* onlyIn2List(QObject* w)
{
    return child<CategoryListView>(w, "FilesOnFolder2ListBox");
}
inline QFrame* inBothPanel(QObject* w)
{
    return child<QFrame>(w, "FilesOnBothPanel");
}
inline CaptionPanel* inBothCaption(QObject* w)
{
    return child<CaptionPanel>(w, "FilesOnBothCaptionPanel");
}
inline QToolButton* reverseButton(QObject* w)
{
    return child<QToolButton>(w, "ReverseSpeedButton");
}
inline CaptionPanel* newerIn1Caption(QObject* w)
{
    return child<CaptionPanel>(w, "FilesNewerOnFolder1CaptionPanel");
}
inline QToolButton* newerIn1DetailsButton(QObject* w)
{
    return child<QToolButton>(w, "Folder1NewerButton");
}
inline CategoryListView* newerIn1List(QObject* w)
{
    return child<CategoryListView>(w, "FilesNewerOnFolder1ListBox");
}
inline CaptionPanel* newerIn2Caption(QObject* w)
{
    return child<CaptionPanel>(w, "FilesNewerOnFolder2CaptionPanel");
}
inline QToolButton* newerIn2DetailsButton(QObject* w)
{
    return child<QToolButton>(w, "Folder2NewerButton");
}
inline CategoryListView* newerIn2List(QObject* w)
{
    return child<CategoryListView>(w, "FilesNewerOnFolder2ListBox");
}
inline CaptionPanel* identicalCaption(QObject* w)
{
    return child<CaptionPanel>(w, "FilesIdenticalOnBothCaptionPanel");
}
inline QToolButton* identicalDetailsButton(QObject* w)
{
    return child<QToolButton>(w, "IdenticalButton");
}
inline CategoryListView* identicalList(QObject* w)
{
    return child<CategoryListView>(w, "FilesIdenticalOnBothListBox");
}
inline QFrame* onlyDetailsPanel(QObject* w)
{
    return child<QFrame>(w, "OnlyDetailsPanel");
}
inline CaptionPanel* onlyDetailsCaption(QObject* w)
{
    return child<CaptionPanel>(w, "OnlyDetailsCaptionPanel");
}
inline QPushButton* onlyDetailsBackButton(QObject* w)
{
    return child<QPushButton>(w, "OnlyDetailsClearButton");
}
inline DetailListView* onlyDetailsView(QObject* w)
{
    return child<DetailListView>(w, "OnlyDetailsListView");
}
inline QFrame* bothDetailsPanel(QObject* w)
{
    return child<QFrame>(w, "BothDetailsPanel");
}
inline CaptionPanel* bothDetailsCaption(QObject* w)
{
    return child<CaptionPanel>(w, "BothDetailsCaptionPanel");
}
inline QPushButton* bothDetailsBackButton(QObject* w)
{
    return child<QPushButton>(w, "BothDetailsClearButton");
}
inline QLabel* columnGroupsLabel(QObject* w)
{
    return child<QLabel>(w, "Folder1Folder2Panel");
}
inline DetailListView* bothDetailsView(QObject* w)
{
    return child<DetailListView>(w, "BothDetailsListView");
}
inline ui::CompareResults* compareResults(QObject* w)
{
    return child<ui::CompareResults>(w, "ComparePanel");
}
inline QStatusBar* mainStatusBar(QObject* w)
{
    return child<QStatusBar>(w, "StatusBar1");
}
inline ui::ElidedLabel* hintPanel(QObject* w)
{
    return child<ui::ElidedLabel>(w, "HintPanel");
}
inline ui::ElidedLabel* selectionPanel(QObject* w)
{
    return child<ui::ElidedLabel>(w, "SelectionPanel");
}
inline ui::ElidedLabel* noticePanel(QObject* w)
{
    return child<ui::ElidedLabel>(w, "NoticePanel");
}
inline QWidget* scanPanel(QObject* w)
{
    return child<QWidget>(w, "ScanPanel");
}
inline QProgressBar* scanProgressBar(QObject* w)
{
    return child<QProgressBar>(w, "ScanProgressBar");
}
inline QPushButton* scanCancelButton(QObject* w)
{
    return child<QPushButton>(w, "ScanCancelButton");
}
inline QAction* stopPassAction(QObject* w)
{
    return child<QAction>(w, "StopPass1");
}
} // namespace controls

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
        QTest::mouseClick(view->viewport(), Qt::LeftButton,
                          k == 0 ? Qt::NoModifier : Qt::ControlModifier,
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
    QVERIFY(!controls::folder1Button(form)->isEnabled());
    QVERIFY(!controls::folder2Button(form)->isEnabled());
    QVERIFY(controls::folder1Edit(form)->isReadOnly());
    QVERIFY(controls::folder2Edit(form)->isReadOnly());
    QVERIFY(!controls::selectFolder1Action(form)->isEnabled());
    QVERIFY(!controls::filenameOptionsMenu(form)->menuAction()->isEnabled());
    QVERIFY(!controls::forgetMatchedFilesAction(form)->isEnabled());
    QVERIFY(!controls::folder1History(form)->subMenu()->menuAction()->isEnabled());
    QVERIFY(controls::onlyIn1List(form)->isEnabled());
    QVERIFY(controls::wipeModeAction(form)->isEnabled());
    QVERIFY(controls::reverseButton(form)->isEnabled());
}

// Tries what a user could while the controls are held, by the row names of
// the tests' tables: "copy entry", "move entry", "delete entry", "folder
// button", "select folder entry", "history entry" (folder 1's history
// holds two), "filename option", "typing in a field".
inline void attemptHeld(MainWindow* form, const QString& attempt)
{
    if (attempt == QLatin1String("copy entry")) {
        controls::menuCopyAction(form)->trigger();
    } else if (attempt == QLatin1String("move entry")) {
        controls::popupMoveAction(form)->trigger();
    } else if (attempt == QLatin1String("delete entry")) {
        controls::menuDeleteAction(form)->trigger();
    } else if (attempt == QLatin1String("folder button")) {
        QTest::mouseClick(controls::folder1Button(form), Qt::LeftButton);
    } else if (attempt == QLatin1String("select folder entry")) {
        controls::selectFolder2Action(form)->trigger();
    } else if (attempt == QLatin1String("history entry")) {
        const QList<QAction*> entries = controls::folder1History(form)->entries();
        QCOMPARE(entries.size(), 2);
        entries.last()->trigger();
    } else if (attempt == QLatin1String("filename option")) {
        controls::shortNamesAction(form)->trigger();
    } else if (attempt == QLatin1String("typing in a field")) {
        controls::folder1Edit(form)->setFocus();
        typeText(controls::folder1Edit(form), QStringLiteral("x"));
        QTest::keyClick(controls::folder1Edit(form), Qt::Key_Return);
    } else {
        QFAIL("no such attempt");
    }
}

} // namespace fixture

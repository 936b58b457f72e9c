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

// The window's controls, found by objectName as a test robot finds them:
// controls::folder1Edit(window) is the window's "Folder1Edit".
namespace controls
{

template <typename T> struct Control {
    const char* name;
    T* operator()(QObject* window) const { return child<T>(window, name); }
};

inline constexpr Control<QMenuBar> mainMenu{"MainMenu1"};
inline constexpr Control<QMenu> selectMenu{"Select1"};
inline constexpr Control<QAction> selectFolder1Action{"selectfolder1"};
inline constexpr Control<QAction> selectFolder2Action{"selectfolder2"};
inline constexpr Control<QAction> clearHistoryAction{"ClearHistory1"};
inline constexpr Control<QAction> refreshAction{"Refresh1"};
inline constexpr Control<QAction> forgetMatchedFilesAction{"ForgetMatchedFiles1"};
inline constexpr Control<QAction> exitAction{"Exit1"};
inline constexpr Control<QMenu> actionMenu{"Action1"};
inline constexpr Control<QAction> menuCopyAction{"copyto2"};
inline constexpr Control<QAction> menuMoveAction{"moveto2"};
inline constexpr Control<QAction> menuDeleteAction{"deletefrom2"};
inline constexpr Control<QAction> menuCompareAction{"Compare2"};
inline constexpr Control<QMenu> configMenu{"Config1"};
inline constexpr Control<QMenu> deleteOptionsMenu{"DeleteOptions1"};
inline constexpr Control<QAction> trashModeAction{"Recycle1"};
inline constexpr Control<QAction> deleteModeAction{"Delete1"};
inline constexpr Control<QAction> wipeModeAction{"Wipe1"};
inline constexpr Control<QMenu> filenameOptionsMenu{"FilenameOptions1"};
inline constexpr Control<QAction> longNamesAction{"WindowsLongFilenames1"};
inline constexpr Control<QAction> shortNamesAction{"DOSShort83Filenames1"};
inline constexpr Control<QMenu> helpMenu{"Help1"};
inline constexpr Control<QAction> manualAction{"Manual1"};
inline constexpr Control<QAction> aboutAction{"About1"};
inline constexpr Control<QMenu> popupMenu{"PopupMenu1"};
inline constexpr Control<QAction> popupCopyAction{"Copyto1"};
inline constexpr Control<QAction> popupMoveAction{"Moveto1"};
inline constexpr Control<QAction> popupDeleteAction{"Deletefrom1"};
inline constexpr Control<QAction> popupCompareAction{"compare1"};
inline constexpr Control<HistoryMenu> folder1History{"mnuHst1"};
inline constexpr Control<HistoryMenu> folder2History{"mnuHst2"};
inline constexpr Control<QFrame> topPanel{"TopPanel"};
inline constexpr Control<QPushButton> folder1Button{"Folder1Button"};
inline constexpr Control<QLabel> folder1Label{"Folder1Label"};
inline constexpr Control<QLabel> animationLabel{"AnimateLabel1"};
inline constexpr Control<FolderEdit> folder1Edit{"Folder1Edit"};
inline constexpr Control<QPushButton> folder2Button{"Folder2Button"};
inline constexpr Control<QLabel> folder2Label{"Folder2Label"};
inline constexpr Control<FolderEdit> folder2Edit{"Folder2Edit"};
inline constexpr Control<QLabel> freeSpaceHeading{"FreeSpaceLabel"};
inline constexpr Control<QLabel> folder1FreeSpace{"Folder1FreeSpaceLabel"};
inline constexpr Control<QLabel> folder2FreeSpace{"Folder2FreeSpaceLabel"};
inline constexpr Control<QFrame> mainPanel{"MainPanel"};
inline constexpr Control<QFrame> onlyIn1Panel{"FilesOnFolder1Panel"};
inline constexpr Control<CaptionPanel> onlyIn1Caption{"FilesOnFolder1CaptionPanel"};
inline constexpr Control<ui::ElidedLabel> onlyIn1Title{"FilesOnFolder1Label1"};
inline constexpr Control<ui::ElidedLabel> onlyIn1Total{"FilesOnFolder1Label2"};
inline constexpr Control<QPushButton> onlyIn1DetailsButton{"Folder1OnlyButton"};
inline constexpr Control<CategoryListView> onlyIn1List{"FilesOnFolder1ListBox"};
inline constexpr Control<QFrame> onlyIn2Panel{"FilesOnFolder2Panel"};
inline constexpr Control<CaptionPanel> onlyIn2Caption{"FilesOnFolder2CaptionPanel"};
inline constexpr Control<ui::ElidedLabel> onlyIn2Title{"FilesOnFolder2Label1"};
inline constexpr Control<ui::ElidedLabel> onlyIn2Total{"FilesOnFolder2Label2"};
inline constexpr Control<QPushButton> onlyIn2DetailsButton{"Folder2OnlyButton"};
inline constexpr Control<CategoryListView> onlyIn2List{"FilesOnFolder2ListBox"};
inline constexpr Control<QFrame> inBothPanel{"FilesOnBothPanel"};
inline constexpr Control<CaptionPanel> inBothCaption{"FilesOnBothCaptionPanel"};
inline constexpr Control<QToolButton> reverseButton{"ReverseSpeedButton"};
inline constexpr Control<CaptionPanel> newerIn1Caption{"FilesNewerOnFolder1CaptionPanel"};
inline constexpr Control<QToolButton> newerIn1DetailsButton{"Folder1NewerButton"};
inline constexpr Control<CategoryListView> newerIn1List{"FilesNewerOnFolder1ListBox"};
inline constexpr Control<CaptionPanel> newerIn2Caption{"FilesNewerOnFolder2CaptionPanel"};
inline constexpr Control<QToolButton> newerIn2DetailsButton{"Folder2NewerButton"};
inline constexpr Control<CategoryListView> newerIn2List{"FilesNewerOnFolder2ListBox"};
inline constexpr Control<CaptionPanel> identicalCaption{"FilesIdenticalOnBothCaptionPanel"};
inline constexpr Control<QToolButton> identicalDetailsButton{"IdenticalButton"};
inline constexpr Control<CategoryListView> identicalList{"FilesIdenticalOnBothListBox"};
inline constexpr Control<QFrame> onlyDetailsPanel{"OnlyDetailsPanel"};
inline constexpr Control<CaptionPanel> onlyDetailsCaption{"OnlyDetailsCaptionPanel"};
inline constexpr Control<QPushButton> onlyDetailsBackButton{"OnlyDetailsClearButton"};
inline constexpr Control<DetailListView> onlyDetailsView{"OnlyDetailsListView"};
inline constexpr Control<QFrame> bothDetailsPanel{"BothDetailsPanel"};
inline constexpr Control<CaptionPanel> bothDetailsCaption{"BothDetailsCaptionPanel"};
inline constexpr Control<QPushButton> bothDetailsBackButton{"BothDetailsClearButton"};
inline constexpr Control<QLabel> columnGroupsLabel{"Folder1Folder2Panel"};
inline constexpr Control<DetailListView> bothDetailsView{"BothDetailsListView"};
inline constexpr Control<ui::CompareResults> compareResults{"ComparePanel"};
inline constexpr Control<QStatusBar> mainStatusBar{"StatusBar1"};
inline constexpr Control<ui::ElidedLabel> hintPanel{"HintPanel"};
inline constexpr Control<ui::ElidedLabel> selectionPanel{"SelectionPanel"};
inline constexpr Control<ui::ElidedLabel> noticePanel{"NoticePanel"};
inline constexpr Control<QWidget> scanPanel{"ScanPanel"};
inline constexpr Control<QProgressBar> scanProgressBar{"ScanProgressBar"};
inline constexpr Control<QPushButton> scanCancelButton{"ScanCancelButton"};
inline constexpr Control<QAction> stopPassAction{"StopPass1"};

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

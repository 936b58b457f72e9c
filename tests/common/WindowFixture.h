#pragma once
// Shared set-up of the main-window tests: folders described by a few rows
// and made real in a QTemporaryDir, stored histories, and the program's
// windows created as the program creates them, with every box recorded.

#include "common/CoreFixtures.h"

#include <ui/about/About.h>
#include <ui/app/ProgramWindows.h>
#include <ui/common/ImageList.h>
#include <ui/common/MessageService.h>
#include <ui/history/HistoryStore.h>
#include <ui/history/mnuHst.h>
#include <ui/mainwindow/CategoryListView.h>
#include <ui/mainwindow/FolderEdit.h>
#include <ui/mainwindow/Zelvaran1.h>
#include <ui/mainwindow/Zelvaran1Commands.h>
#include <ui/picker/DirPickerForm.h>
#include <ui/progress/SForm.h>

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
// Details and "D" buttons, and SelectionSource values.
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
inline TForm1* startWindows(const QString& cwd, const std::array<std::string, 2>& start = {})
{
    ui::MessageService::instance().setRecording(true);
    ui::MessageService::instance().dialogHandler = nullptr;
    QDir::setCurrent(cwd);
    TForm1* form = ui::createProgramWindows(start);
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

inline QStringList rows(CategoryListView* list)
{
    QStringList out;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        out << list->model()->index(i, 0).data().toString();
    return out;
}

inline TDirPicker* picker(TForm1* form)
{
    return form->findChild<TDirPicker*>(QStringLiteral("DirPicker"));
}

// While a command or a scan runs: what waits (the folder buttons, fields,
// histories and filename options) and what stays usable (the lists, the
// removal options, the reverse toggle).
inline void verifyHeld(TForm1* form)
{
    QVERIFY(!form->Folder1Button->isEnabled());
    QVERIFY(!form->Folder2Button->isEnabled());
    QVERIFY(form->Folder1Edit->isReadOnly());
    QVERIFY(form->Folder2Edit->isReadOnly());
    QVERIFY(!form->selectfolder1->isEnabled());
    QVERIFY(!form->FilenameOptions1->menuAction()->isEnabled());
    QVERIFY(!form->ForgetMatchedFiles1->isEnabled());
    QVERIFY(!form->mnuHst1->SubMenu()->menuAction()->isEnabled());
    QVERIFY(form->FilesOnFolder1ListBox->isEnabled());
    QVERIFY(form->Wipe1->isEnabled());
    QVERIFY(form->ReverseSpeedButton->isEnabled());
}

// Tries what a user could while the controls are held, by the row names of
// the tests' tables: "copy entry", "move entry", "delete entry", "folder
// button", "select folder entry", "history entry" (folder 1's history
// holds two), "filename option", "typing in a field".
inline void attemptHeld(TForm1* form, const QString& attempt)
{
    if (attempt == QLatin1String("copy entry")) {
        form->copyto2->trigger();
    } else if (attempt == QLatin1String("move entry")) {
        form->Moveto1->trigger();
    } else if (attempt == QLatin1String("delete entry")) {
        form->deletefrom2->trigger();
    } else if (attempt == QLatin1String("folder button")) {
        QTest::mouseClick(form->Folder1Button, Qt::LeftButton);
    } else if (attempt == QLatin1String("select folder entry")) {
        form->selectfolder2->trigger();
    } else if (attempt == QLatin1String("history entry")) {
        const QList<QAction*> entries = form->mnuHst1->entries();
        QCOMPARE(entries.size(), 2);
        entries.last()->trigger();
    } else if (attempt == QLatin1String("filename option")) {
        form->DOSShort83Filenames1->trigger();
    } else if (attempt == QLatin1String("typing in a field")) {
        form->Folder1Edit->setFocus();
        typeText(form->Folder1Edit, QStringLiteral("x"));
        QTest::keyClick(form->Folder1Edit, Qt::Key_Return);
    } else {
        QFAIL("no such attempt");
    }
}

} // namespace fixture

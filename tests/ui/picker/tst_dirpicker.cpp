// The folder picker on a real file system: its controls and layout, its
// results, the filter, the folder it opens at, the drive selector and the
// new-folder panel.

#include "common/TestRoot.h"

#include <ui/common/MessageService.h>
#include <ui/picker/DirPickerForm.h>
#include <ui/picker/DrivePlaces.h>

#include <QAbstractProxyModel>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

using ui::MessageService;

namespace
{

// A folder described by its entries: a name ending in "/" is a folder.
void makeTree(const QString& root, const QStringList& entries)
{
    // Parents need no entry of their own: "a/b/" makes "a" as well. A failed check in here leaves
    // just this helper, not the test that called it, though the failure is recorded.
    for (const QString& entry : entries) {
        const QString path = root + QLatin1Char('/') + entry;
        if (entry.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(path));
        } else {
            // Opening a file does not make the folders above it, so they come first. The file
            // stays empty and is closed when it goes out of scope.
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
}

QStringList listedFiles(const TDirPicker& picker)
{
    const QAbstractItemModel* model = picker.FileListBox1->model();
    // The rows are counted under the view's root index, the folder being shown, and not under the
    // top of the model.
    const QModelIndex root = picker.FileListBox1->rootIndex();
    QStringList names;
    for (int row = 0; row < model->rowCount(root); ++row)
        names << model->index(row, 0, root).data().toString();
    // Sorted here so that the result does not depend on the view's order. The sort goes by
    // character code: ".hidden" comes first, then "Makefile", then "a.txt", and the expected lists
    // are written that way.
    std::sort(names.begin(), names.end());
    return names;
}

// The file list's entries as a screen reader reads them: one item a file.
QStringList spokenFiles(const TDirPicker& picker)
{
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(picker.FileListBox1);
    QStringList names;
    // Without an accessible interface the loop does not run and the result is an empty list, so
    // the caller's comparison fails instead of the test crashing. Children that are not list items
    // are passed over.
    for (int i = 0; list && i < list->childCount(); ++i)
        if (QAccessibleInterface* item = list->child(i); item && item->role() == QAccessible::ListItem)
            names << item->text(QAccessible::Name);
    std::sort(names.begin(), names.end());
    return names;
}

// The tree's index of a folder, through the model behind the view.
QModelIndex treeIndex(const TDirPicker& picker, const QString& folder)
{
    auto* source = picker.findChild<QFileSystemModel*>(QStringLiteral("folderModel"));
    auto* proxy = qobject_cast<const QAbstractProxyModel*>(picker.DirectoryListBox1->model());
    // The view holds a proxy over the file system model, and an index of one model means nothing
    // to the other, hence the mapping. A folder the proxy filters out gives an invalid index.
    return proxy->mapFromSource(source->index(folder));
}

QString treePath(const TDirPicker& picker, const QModelIndex& index)
{
    auto* source = picker.findChild<QFileSystemModel*>(QStringLiteral("folderModel"));
    auto* proxy = qobject_cast<const QAbstractProxyModel*>(picker.DirectoryListBox1->model());
    // The way back from treeIndex: an index from the view is mapped to the file system model,
    // which knows the full path.
    return source->filePath(proxy->mapToSource(index));
}

// The folders the tree shows under a folder.
QStringList treeChildren(const TDirPicker& picker, const QString& folder)
{
    // Counts the rows loaded so far. QFileSystemModel reads folders in the background, so callers
    // that expect certain names retry with QTRY_COMPARE or QTRY_VERIFY.
    const QAbstractItemModel* model = picker.DirectoryListBox1->model();
    const QModelIndex parent = treeIndex(picker, folder);
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row)
        names << model->index(row, 0, parent).data().toString();
    std::sort(names.begin(), names.end());
    return names;
}

QStringList folderEntries(const QString& path)
{
    // Reads the disk directly, hidden entries included, so that a comparison of before and after
    // reveals anything made or removed whatever the picker displays.
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs the picker modally through the message service, as the main window
// does, acting on it once it is up; never leaves it waiting.
int runShown(TDirPicker& picker, const std::function<void()>& act)
{
    // With recording on, dialogs are answered by the handler. It is switched off here so that
    // execDialog really shows the picker and waits.
    MessageService::instance().setRecording(false);
    // A zero timer fires when the dialog's own event loop starts, so the action runs while the
    // picker is up and before execDialog returns.
    QTimer::singleShot(0, &picker, act);
    // A picker that nobody closes ends after ten seconds with -1, a result no test expects, so a
    // hang turns into a failed comparison. With the picker as the timer's context, nothing fires
    // once it has been destroyed.
    QTimer::singleShot(10000, &picker, [&picker] { picker.done(-1); });
    const int result = MessageService::instance().execDialog(&picker);
    MessageService::instance().setRecording(true);
    return result;
}

} // namespace

// Works a picker against one small folder tree that initTestCase builds once and that the tests
// share. A test that adds a folder therefore removes it again, or later tests that compare whole
// listings would fail. Most tests set the folder and controls directly on a picker that is not
// shown; runShown is for those that need a modal run. Lists filled from the file system model are
// waited for, while labels and results must be right at once.
class TestDirPicker : public QObject
{
    Q_OBJECT

private:
    fixture::TestRoot m_dir;
    // The path with its links resolved. The tests compare paths as plain text, so a temporary
    // folder reached through a link must not bring a second spelling into play.
    QString m_root;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = QDir(m_dir.path()).canonicalPath();
        // The entries under "files" cover the cases of the filter tests: an upper-case extension,
        // a name without a dot, a hidden file, a read-only file, and a subfolder that must not
        // turn up among the files.
        makeTree(m_root,
                 {QStringLiteral("a/b/"), QStringLiteral("a/f.txt"), QStringLiteral("file.txt"),
                  QStringLiteral("files/a.txt"), QStringLiteral("files/b.TXT"),
                  QStringLiteral("files/c.doc"), QStringLiteral("files/Makefile"),
                  QStringLiteral("files/.hidden"), QStringLiteral("files/readonly.txt"),
                  QStringLiteral("files/sub/"), QStringLiteral(".dotdir/inner/")});
        QFile::setPermissions(m_root + QStringLiteral("/files/readonly.txt"), QFile::ReadOwner);
        MessageService::instance().setRecording(true);
    }

    void cleanup()
    {
        // Handlers refer to local variables of the test that set them. Clearing them here also
        // covers a test that stopped halfway through a failed check.
        MessageService::instance().dialogHandler = {};
        // runShown and the Help test switch recording off for a while, so the next test gets it
        // back in the state initTestCase chose.
        MessageService::instance().setRecording(true);
    }

    void controlsCarryNamesAndCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Label5") << QStringLiteral("Label5") << QStringLiteral("Selected Folder:");
        QTest::newRow("Label7") << QStringLiteral("Label7") << QStringLiteral("Selected Filter:");
        QTest::newRow("Label8") << QStringLiteral("Label8") << QStringLiteral("*.*");
        QTest::newRow("Label1") << QStringLiteral("Label1") << QStringLiteral("Folder:");
        QTest::newRow("Label4") << QStringLiteral("Label4") << QStringLiteral("Files:");
        QTest::newRow("Label2") << QStringLiteral("Label2") << QStringLiteral("Drive:");
        QTest::newRow("Label3") << QStringLiteral("Label3") << QStringLiteral("Filter:");
        QTest::newRow("Label9") << QStringLiteral("Label9")
                                << QStringLiteral("Enter new folder under...");
        QTest::newRow("Button1") << QStringLiteral("Button1") << QStringLiteral("OK");
        QTest::newRow("Button2") << QStringLiteral("Button2") << QStringLiteral("Cancel");
        QTest::newRow("Button4") << QStringLiteral("Button4") << QStringLiteral("New Folder");
        QTest::newRow("Button3") << QStringLiteral("Button3") << QStringLiteral("Help");
        QTest::newRow("Button5") << QStringLiteral("Button5") << QStringLiteral("OK");
        QTest::newRow("Button6") << QStringLiteral("Button6") << QStringLiteral("Cancel");
        QTest::newRow("Edit1") << QStringLiteral("Edit1") << QStringLiteral("*.*");
        // From here on the caption is a null string, which tells the test to check just that the
        // control exists and has an accessible name.
        QTest::newRow("Panel1") << QStringLiteral("Panel1") << QString();
        QTest::newRow("Label6") << QStringLiteral("Label6") << QString();
        QTest::newRow("Label10") << QStringLiteral("Label10") << QString();
        QTest::newRow("DirectoryListBox1") << QStringLiteral("DirectoryListBox1") << QString();
        QTest::newRow("FileListBox1") << QStringLiteral("FileListBox1") << QString();
        QTest::newRow("DriveComboBox1") << QStringLiteral("DriveComboBox1") << QString();
        QTest::newRow("FilterComboBox1") << QStringLiteral("FilterComboBox1") << QString();
        QTest::newRow("NewFolderPanel") << QStringLiteral("NewFolderPanel") << QString();
        QTest::newRow("NewFolderEdit") << QStringLiteral("NewFolderEdit") << QString();
    }
    void controlsCarryNamesAndCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        TDirPicker picker;
        QCOMPARE(picker.windowTitle(), QStringLiteral("Select Folder"));
        // Found by object name, so each row also proves that the control carries that name and not
        // merely that a member exists.
        auto* widget = picker.findChild<QWidget*>(name);
        QVERIFY(widget);
        QVERIFY(!widget->accessibleName().isEmpty());
        // Asks for null and not for empty: a row with an empty but non-null caption would still
        // have its text compared.
        if (caption.isNull())
            return;
        if (auto* l = qobject_cast<QLabel*>(widget)) {
            QCOMPARE(l->text(), caption);
            // A label named for what it shows reads the value as its description.
            if (l->accessibleName() != caption)
                QCOMPARE(l->accessibleDescription(), caption);
        }
        else if (auto* b = qobject_cast<QPushButton*>(widget))
            QCOMPARE(b->text(), caption);
        else if (auto* e = qobject_cast<QLineEdit*>(widget))
            QCOMPARE(e->text(), caption);
    }

    void layoutIsClean()
    {
        TDirPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root));
        picker.show();
        // Positions and sizes are measured after the window has appeared, when the layout has been
        // applied.
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QVERIFY(picker.width() >= 337 && picker.height() >= 278);
        // Equal limits mean that the user cannot resize the dialog, so the one layout measured
        // here is the one that counts.
        QCOMPARE(picker.minimumSize(), picker.maximumSize());
        QVERIFY(!picker.NewFolderPanel->isVisible());
        QVERIFY(!picker.FilterComboBox1->isVisible());
        QVERIFY(picker.Button1->isDefault());
        QVERIFY(picker.DirectoryListBox1->width() >= 145 &&
                picker.DirectoryListBox1->height() >= 137);
        QVERIFY(picker.FileListBox1->width() >= 145 && picker.FileListBox1->height() >= 137);
        // These two labels keep their width whatever they show. The path in Label6 can be longer
        // than that, which is why both are left out of the check for cut text below.
        QCOMPARE(picker.Label6->width(), 217);
        QCOMPARE(picker.Label8->width(), 217);

        // The buttons in one row: OK, Cancel, New Folder, Help.
        const QList<QPushButton*> row{picker.Button1, picker.Button2, picker.Button4,
                                      picker.Button3};
        for (int i = 1; i < row.size(); ++i) {
            QCOMPARE(row[i]->y(), row[0]->y());
            // The "- 1" lets neighbours touch without overlapping: after a button at 10 that is 75
            // wide, the next may start at 85 but not at 84.
            QVERIFY(row[i]->x() > row[i - 1]->x() + row[i - 1]->width() - 1);
        }

        // No visible control overlaps another, leaves the dialog or is cut.
        QList<QWidget*> controls;
        // Searches at every depth, so inner widgets of the lists and boxes come along. The ones
        // that are hidden or have no object name are dropped in the loop.
        const QList<QWidget*> all = picker.findChildren<QWidget*>();
        for (QWidget* w : all) {
            if (!w->isVisible() || w->objectName().isEmpty() || w == picker.Panel1)
                continue;
            controls << w;
        }
        // Guards the loops below, which would pass without checking anything if the list were
        // empty.
        QVERIFY(controls.size() >= 15);
        for (QWidget* w : controls) {
            // A widget's own position is relative to its parent. Mapping to the picker puts
            // controls from different parents into one coordinate system.
            const QRect r(w->mapTo(&picker, QPoint(0, 0)), w->size());
            QVERIFY2(picker.rect().contains(r), qPrintable(w->objectName()));
            if (auto* l = qobject_cast<QLabel*>(w); l && l != picker.Label6 && l != picker.Label8)
                QVERIFY2(l->sizeHint().width() <= l->width() &&
                             l->sizeHint().height() <= l->height(),
                         qPrintable(w->objectName()));
            if (auto* b = qobject_cast<QPushButton*>(w))
                QVERIFY2(b->sizeHint().width() <= b->width(), qPrintable(w->objectName()));
            for (QWidget* other : controls) {
                // A child lies inside its parent by design, so pairs where one contains the other
                // are not counted as overlapping.
                if (other == w || w->isAncestorOf(other) || other->isAncestorOf(w))
                    continue;
                const QRect o(other->mapTo(&picker, QPoint(0, 0)), other->size());
                QVERIFY2(!r.intersects(o),
                         qPrintable(w->objectName() + QStringLiteral(" / ") + other->objectName()));
            }
        }

        // The new-folder panel lies inside the dialog, its controls inside it.
        picker.Button4->click();
        QVERIFY(picker.NewFolderPanel->isVisible());
        QVERIFY(picker.NewFolderPanel->width() >= 249 && picker.NewFolderPanel->height() >= 105);
        // The panel's geometry is in the coordinates of its parent and is held against the
        // picker's rectangle. The controls inside are in the panel's coordinates and are held
        // against the panel's own.
        QVERIFY(picker.rect().contains(picker.NewFolderPanel->geometry()));
        for (QWidget* w :
             {static_cast<QWidget*>(picker.Label9), static_cast<QWidget*>(picker.Label10),
              static_cast<QWidget*>(picker.NewFolderEdit), static_cast<QWidget*>(picker.Button5),
              static_cast<QWidget*>(picker.Button6)})
            QVERIFY2(picker.NewFolderPanel->rect().contains(w->geometry()),
                     qPrintable(w->objectName()));
        QVERIFY(!picker.Button5->geometry().intersects(picker.Button6->geometry()));
        QVERIFY(!picker.NewFolderEdit->geometry().intersects(picker.Button5->geometry()));
    }

    void results_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        // The action is either the object name of a button or one of the words escape, enter and
        // close, which the test handles itself. OK and Enter give 6, and every way of giving up
        // gives 2.
        QTest::newRow("OK") << QStringLiteral("Button1") << 6;
        QTest::newRow("Cancel") << QStringLiteral("Button2") << 2;
        QTest::newRow("Escape") << QStringLiteral("escape") << 2;
        QTest::newRow("Enter") << QStringLiteral("enter") << 6;
        QTest::newRow("close box") << QStringLiteral("close") << 2;
    }
    void results()
    {
        QFETCH(QString, action);
        QFETCH(int, result);
        TDirPicker picker;
        const int got = runShown(picker, [&] {
            if (action == QLatin1String("escape"))
                QTest::keyClick(&picker, Qt::Key_Escape);
            else if (action == QLatin1String("enter"))
                QTest::keyClick(&picker, Qt::Key_Return);
            else if (action == QLatin1String("close"))
                picker.close();
            else
                picker.findChild<QPushButton*>(action)->click();
        });
        // If the action did not close the picker, the time limit in runShown makes this -1 and the
        // row fails.
        QCOMPARE(got, result);
    }

    // Help shows the user's manual over the picker, which stays open as it was.
    void helpShowsTheManual()
    {
        TDirPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root));
        // Messages left by an earlier test would upset the counts at the end.
        MessageService::instance().clearShown();
        QString manual;
        // Takes the text while the manual's window still exists, then closes it. A dialog without
        // that field leaves the string empty, which the checks below read as no manual shown.
        MessageService::instance().dialogHandler = [&](QDialog* d) {
            if (auto* text = d->findChild<QPlainTextEdit*>(QStringLiteral("ManualText")))
                manual = text->toPlainText();
            return int(QDialog::Rejected);
        };
        bool stillOpen = false;
        const int got = runShown(picker, [&] {
            // The manual's window and boxes are answered by the handler.
            MessageService::instance().setRecording(true);
            // Recording is on just around this click. The picker itself is already running
            // modally, and only what Help opens is meant to go to the handler.
            picker.Button3->click();
            MessageService::instance().setRecording(false);
            // Noted before Cancel is pressed, as the picker is closed by the time runShown
            // returns.
            stillOpen = picker.isVisible();
            picker.Button2->click();
        });
        // Removed ahead of the checks, since a failed one leaves the function while the handler
        // still refers to its variables.
        MessageService::instance().dialogHandler = nullptr;
        QVERIFY(stillOpen);
        QCOMPARE(got, 2);
        QCOMPARE(picker.currentFolder(), QFile::encodeName(m_root));
        // The page formatted by man(1), or where man is missing a box that
        // says where the manual is.
        if (manual.isEmpty()) {
            QCOMPARE(MessageService::instance().shown().size(), 1);
            QVERIFY(MessageService::instance().shown().first().text.contains(QStringLiteral("zelvaran(1)")));
        } else {
            QVERIFY(MessageService::instance().shown().isEmpty());
            QVERIFY2(manual.contains(QStringLiteral("zelvaran")) && manual.contains(QStringLiteral("SYNOPSIS")),
                     qPrintable(manual.left(200)));
        }
    }

    // What the drive box lists, from a mount table: home first, the root,
    // then the volumes a user mounts, without pseudo file systems and the
    // system's own mount points.
    void drivePlacesFromTheMountTable()
    {
        // A made-up table keeps the result independent of the machine's own mounts. Each entry
        // gives the mount point, the file system type, the device and the label. /mnt/share
        // appears twice and must be listed once.
        const QList<ui::MountedVolume> table = {
            {QStringLiteral("/"), "ext4", "/dev/sda1", {}},
            {QStringLiteral("/proc"), "proc", "proc", {}},
            {QStringLiteral("/sys/fs/cgroup"), "cgroup2", "cgroup2", {}},
            {QStringLiteral("/dev/shm"), "tmpfs", "tmpfs", {}},
            {QStringLiteral("/run/user/1000"), "tmpfs", "tmpfs", {}},
            {QStringLiteral("/tmp"), "tmpfs", "tmpfs", {}},
            {QStringLiteral("/boot/efi"), "vfat", "/dev/sda2", {}},
            {QStringLiteral("/snap/core/1"), "squashfs", "/dev/loop0", {}},
            {QStringLiteral("/media/ann/CARD"), "vfat", "/dev/sdb1", QStringLiteral("CARD")},
            {QStringLiteral("/run/media/ann/Backup"), "ext4", "/dev/sdc1", QStringLiteral("Backup")},
            {QStringLiteral("/mnt/share"), "cifs", "//server/share", {}},
            {QStringLiteral("/home"), "ext4", "/dev/sda3", {}},
            {QStringLiteral("/mnt/share"), "cifs", "//server/share", {}},
        };
        const QList<ui::DrivePlace> places = ui::drivePlaces(table, QStringLiteral("/home/ann"));
        QStringList paths, texts;
        for (const ui::DrivePlace& p : places) {
            paths << p.path;
            texts << p.text;
        }
        // After home and the root, the volumes follow in order of path, so /home, mounted last but
        // one, comes before /media/ann/CARD.
        QCOMPARE(paths.join(u'|'), QStringLiteral("/home/ann|/|/home|/media/ann/CARD|/mnt/share|"
                                                  "/run/media/ann/Backup"));
        // A volume without a label is named after the last part of its path: /mnt/share becomes
        // "share".
        QCOMPARE(texts.join(u'|'), QStringLiteral("Home|/|home|CARD|share|Backup"));
        QCOMPARE(places[3].tip, QStringLiteral("/media/ann/CARD (/dev/sdb1)"));
        // A folder belongs to the nearest place that holds it.
        QCOMPARE(ui::placeOf(places, QStringLiteral("/home/ann/Photos")), 0);
        // /home/bob lies under both "/" and "/home". The longer one wins, which is place 2; the
        // user's own folder at place 0 does not contain it.
        QCOMPARE(ui::placeOf(places, QStringLiteral("/home/bob")), 2);
        QCOMPARE(ui::placeOf(places, QStringLiteral("/media/ann/CARD/DCIM")), 3);
        // CARDS merely begins with the same letters as CARD. The match has to end at a slash, so
        // the folder falls back to the root at place 1.
        QCOMPARE(ui::placeOf(places, QStringLiteral("/media/ann/CARDS")), 1);
        // /tmp is in the table but was left out of the places, so what lies below it belongs to
        // the root.
        QCOMPARE(ui::placeOf(places, QStringLiteral("/tmp/x")), 1);
    }

    void filterFollowsEveryKeystroke()
    {
        TDirPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root + QStringLiteral("/files")));
        picker.Edit1->clear();
        for (const QChar c : QStringLiteral("*.doc")) {
            // Typed one key at a time because the label and both masks must agree after every
            // character, including half-finished masks such as "*.d".
            QTest::keyClick(picker.Edit1, c.toLatin1());
            QCOMPARE(picker.Label8->text(), picker.Edit1->text());
            QCOMPARE(picker.RememberedMask, picker.Edit1->text().toUtf8());
            QCOMPARE(picker.fileMask(), picker.Edit1->text().toUtf8());
        }
        QVERIFY(picker.MaskChanged);
        // Unlike the label, the file list may catch up later, so it is waited for.
        QTRY_COMPARE(listedFiles(picker), QStringList{QStringLiteral("c.doc")});
        // Four steps back turn "*.doc" into "*", which must bring back all six files. The folder
        // "sub" is not counted among them.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(picker.Edit1, Qt::Key_Backspace);
        QCOMPARE(picker.Label8->text(), QStringLiteral("*"));
        QTRY_COMPARE(listedFiles(picker).size(), 6);
    }

    void rememberedMaskKeepsItsBytes()
    {
        TDirPicker picker;
        // The byte e9 followed by "*" is not valid UTF-8. Decoding it gives a replacement
        // character, and encoding that again gives three other bytes, so the original mask cannot
        // be recovered from the text.
        const QByteArray mask("caf\xe9*.txt");
        picker.RememberedMask = mask;
        picker.MaskChanged = false;
        picker.Edit1->setText(QString::fromUtf8(mask));
        QVERIFY(picker.MaskChanged);
        // Setting the text that the remembered bytes decode to must leave those bytes alone, even
        // though the text did change and the flag is raised.
        QCOMPARE(picker.RememberedMask, mask);
        QCOMPARE(picker.fileMask(), mask);
        // Typed over, the text's own bytes count.
        QTest::keyClick(picker.Edit1, Qt::Key_Backspace);
        // After a real edit the stored mask comes from the text, so the replacement character's
        // own bytes now stand where e9 was.
        QCOMPARE(picker.RememberedMask, picker.Edit1->text().toUtf8());
    }

    void fileListMatchesLikeAField_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("files");
        // "*.*" means every file here: "Makefile" is listed although it has no dot. The subfolder
        // "sub" is not expected, since this list shows files alone.
        QTest::newRow("every name, hidden and read-only included")
            << QStringLiteral("*.*")
            << QStringList{QStringLiteral(".hidden"), QStringLiteral("Makefile"),
                           QStringLiteral("a.txt"),   QStringLiteral("b.TXT"),
                           QStringLiteral("c.doc"),   QStringLiteral("readonly.txt")};
        QTest::newRow("extension, letter case ignored")
            << QStringLiteral("*.txt")
            << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.TXT"),
                           QStringLiteral("readonly.txt")};
        // "?" stands for exactly one character, so "?.doc" finds c.doc.
        QTest::newRow("one character")
            << QStringLiteral("?.doc") << QStringList{QStringLiteral("c.doc")};
        QTest::newRow("prefix") << QStringLiteral("make*")
                                << QStringList{QStringLiteral("Makefile")};
        // The ".*" at the end may stand for nothing at all, as with "*.*", so the name without an
        // extension matches.
        QTest::newRow("name.* matches the bare name")
            << QStringLiteral("Makefile.*") << QStringList{QStringLiteral("Makefile")};
        QTest::newRow("nothing matches") << QStringLiteral("*.zip") << QStringList{};
    }
    void fileListMatchesLikeAField()
    {
        QFETCH(QString, mask);
        QFETCH(QStringList, files);
        TDirPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root + QStringLiteral("/files")));
        picker.Edit1->setText(mask);
        // Waits for the model to settle first; once it has, the accessible items are expected to
        // agree without further waiting.
        QTRY_COMPARE(listedFiles(picker), files);
        QCOMPARE(spokenFiles(picker), files);
    }

    void treeShowsFoldersOnly()
    {
        TDirPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root));
        // file.txt and .dotdir also lie in this folder and must not appear. The comparison is
        // exact, so a folder left behind by another test would fail it.
        QTRY_COMPARE(treeChildren(picker, m_root),
                     (QStringList{QStringLiteral("a"), QStringLiteral("files")}));
    }

    void hiddenFolderShownOnlyOnTheWay()
    {
        TDirPicker picker;
        const QString hidden = m_root + QStringLiteral("/.dotdir/inner");
        picker.setCurrentFolder(QFile::encodeName(hidden));
        QCOMPARE(picker.currentFolder(), QFile::encodeName(hidden));
        // The hidden folder must be the tree's current entry as well, which needs .dotdir above it
        // to be let through the filter.
        QCOMPARE(treePath(picker, picker.DirectoryListBox1->currentIndex()), hidden);
        QTRY_COMPARE(
            treeChildren(picker, m_root),
            (QStringList{QStringLiteral(".dotdir"), QStringLiteral("a"), QStringLiteral("files")}));
        // Leaving the hidden branch must filter .dotdir out again; being visited once does not
        // make it stay.
        picker.setCurrentFolder(QFile::encodeName(m_root));
        QTRY_COMPARE(treeChildren(picker, m_root),
                     (QStringList{QStringLiteral("a"), QStringLiteral("files")}));
    }

    void treeChoiceIsTheResult_data()
    {
        QTest::addColumn<bool>("bySelectAction");
        QTest::newRow("current folder of the tree") << false;
        QTest::newRow("a screen reader's select action") << true;
    }
    void treeChoiceIsTheResult()
    {
        QFETCH(bool, bySelectAction);
        TDirPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root));
        const QString target = m_root + QStringLiteral("/a");
        // The folder is read in the background. Without this wait the entry "a" might not exist
        // yet for the accessible tree to offer.
        QTRY_VERIFY(treeChildren(picker, m_root).contains(QStringLiteral("a")));
        if (bySelectAction) {
            QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(picker.DirectoryListBox1);
            QAccessibleInterface* cell = nullptr;
            // The accessible tree has no lookup by path, so its children are searched for the one
            // that reads "a". If none is found, the check below stops the test before the null
            // pointer is used.
            for (int i = 0; tree && i < tree->childCount(); ++i)
                if (tree->child(i)->text(QAccessible::Name) == QLatin1String("a"))
                    cell = tree->child(i);
            QVERIFY(cell && cell->actionInterface());
            cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        } else {
            picker.DirectoryListBox1->setCurrentIndex(treeIndex(picker, target));
        }
        // Both ways of choosing have to end the same: the result, the label and its description
        // change at once, and the file list follows when it has been read.
        QCOMPARE(picker.currentFolder(), QFile::encodeName(target));
        QCOMPARE(picker.Label6->text(), target);
        QCOMPARE(picker.Label6->accessibleDescription(), target);
        QTRY_COMPARE(listedFiles(picker), QStringList{QStringLiteral("f.txt")});
    }

    void cancelledAfterTheFilterChanged()
    {
        TDirPicker picker;
        const QByteArray folder = QFile::encodeName(m_root + QStringLiteral("/files"));
        // What the main window does before it shows the picker.
        picker.MaskChanged = false;
        picker.setCurrentFolder(folder);
        // The field already holds "*.*", and setting the same text again is no change, so the flag
        // lowered above stays down.
        picker.Edit1->setText(QString::fromUtf8(picker.RememberedMask));
        QVERIFY(!picker.MaskChanged); // the same text: no change
        // Runs in place of the modal loop: it types and cancels as a user would, then passes on
        // the result that the Cancel button left in the dialog.
        MessageService::instance().dialogHandler = [](QDialog* dialog) {
            auto* p = static_cast<TDirPicker*>(dialog);
            // Selecting everything first makes the typed mask replace the old one instead of being
            // added to it.
            p->Edit1->selectAll();
            QTest::keyClicks(p->Edit1, QStringLiteral("*.txt"));
            p->Button2->click();
            return p->result();
        };
        // Cancel gives up the folder but not the filter, so the checks that follow expect an
        // unchanged folder next to a changed mask.
        QCOMPARE(MessageService::instance().execDialog(&picker), 2);
        // The mask change stays for the other field and the next use; the
        // folder is not chosen.
        QVERIFY(picker.MaskChanged);
        QCOMPARE(picker.RememberedMask, QByteArray("*.txt"));
        QCOMPARE(picker.Edit1->text(), QStringLiteral("*.txt"));
        QCOMPARE(picker.Label8->text(), QStringLiteral("*.txt"));
        QCOMPARE(picker.currentFolder(), folder);

        // The next use puts the remembered mask back: unchanged, no flag.
        picker.MaskChanged = false;
        // The field still shows "*.txt" from the cancelled use, so this is again no change. The
        // "*.doc" after it is one and must raise the flag.
        picker.Edit1->setText(QString::fromUtf8(picker.RememberedMask));
        QVERIFY(!picker.MaskChanged);
        picker.Edit1->setText(QStringLiteral("*.doc"));
        QVERIFY(picker.MaskChanged);
    }

    void nearestExistingFolder_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("expected");
        const QString r = m_root;
        QTest::newRow("existing") << r + QStringLiteral("/a/b") << r + QStringLiteral("/a/b");
        // Two levels are missing here, x and the y below it, so the search has to climb more than
        // one step.
        QTest::newRow("missing leaf")
            << r + QStringLiteral("/a/b/x/y") << r + QStringLiteral("/a/b");
        QTest::newRow("trailing slash") << r + QStringLiteral("/a/") << r + QStringLiteral("/a");
        // A path to a file counts as not being a folder, and the folder that holds the file is
        // taken.
        QTest::newRow("a file") << r + QStringLiteral("/a/f.txt") << r + QStringLiteral("/a");
        QTest::newRow("dot segments")
            << r + QStringLiteral("/a/./b/../b") << r + QStringLiteral("/a/b");
        QTest::newRow("doubled slashes")
            << r + QStringLiteral("//a//b") << r + QStringLiteral("/a/b");
        QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/");
        // The climb ends at the root, which always exists, so there is an answer even when no part
        // of the path does.
        QTest::newRow("nothing of it exists")
            << QStringLiteral("/no-such-zelvaran-folder/x") << QStringLiteral("/");
        // Relative and empty paths are read against the working folder, which the test sets to the
        // top of its tree.
        QTest::newRow("relative") << QStringLiteral("a/b/missing") << r + QStringLiteral("/a/b");
        QTest::newRow("empty is the working folder") << QString() << r;
    }
    void nearestExistingFolder()
    {
        QFETCH(QString, asked);
        QFETCH(QString, expected);
        // The working folder belongs to the whole process. It is put back before the comparison,
        // because a failed comparison would leave the function at once.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_root));
        const QByteArray got = TDirPicker::nearestExistingFolder(QFile::encodeName(asked));
        QDir::setCurrent(before);
        QCOMPARE(got, QFile::encodeName(expected));
    }

    void missingFolderOpensAtItsAncestor()
    {
        TDirPicker picker;
        // Both "gone" and "away" are missing. The result, the label and the tree must all name the
        // ancestor that was found, not the path that was asked for.
        picker.setCurrentFolder(QFile::encodeName(m_root + QStringLiteral("/a/gone/away")));
        const QString expected = m_root + QStringLiteral("/a");
        QCOMPARE(picker.currentFolder(), QFile::encodeName(expected));
        QCOMPARE(picker.Label6->text(), expected);
        QCOMPARE(treePath(picker, picker.DirectoryListBox1->currentIndex()), expected);
    }

    void folderBytesKept()
    {
        // These bytes are not valid UTF-8, so no QString can carry them. The folder is therefore
        // made with mkdir and not through QDir.
        const QByteArray odd = QFile::encodeName(m_root) + "/caf\xe9\xff";
        QCOMPARE(::mkdir(odd.constData(), 0755), 0);
        TDirPicker picker;
        // Asking for a missing child forces the climb to an existing folder, which must hand back
        // the bytes of the name unchanged.
        picker.setCurrentFolder(odd + "/missing");
        QCOMPARE(picker.currentFolder(), odd);
        QVERIFY(picker.Label6->text().contains(QChar::ReplacementCharacter));

        // The choice made elsewhere leaves those bytes behind.
        picker.setCurrentFolder(QFile::encodeName(m_root));
        QCOMPARE(picker.currentFolder(), QFile::encodeName(m_root));
        QVERIFY_REMOVED(m_dir.removeBelow(odd.toStdString()));
    }

    void driveSelectorListsMountedFileSystems()
    {
        TDirPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root));
        QVERIFY(picker.DriveComboBox1->count() >= 1);
        QVERIFY(picker.DriveComboBox1->findData(QStringLiteral("/")) >= 0);
        // The place of the folder shown: home, a volume, or the root.
        QCOMPARE(picker.DriveComboBox1->itemText(0), QStringLiteral("Home"));
        QCOMPARE(picker.DriveComboBox1->itemData(0).toString(), QDir::homePath());
        // The entry selected for the shown folder; its path must be the beginning of that folder's
        // path.
        const QString ownRoot = picker.DriveComboBox1->currentData().toString();
        QVERIFY2(m_root.startsWith(ownRoot), qPrintable(ownRoot));

        // Choosing another file system moves the folder list to its root.
        int other = -1;
        // Entries that cannot be read are passed over, since the picker could not open them. The
        // search does not stop at the first hit, so the last suitable entry is used.
        for (int i = 0; i < picker.DriveComboBox1->count(); ++i)
            if (picker.DriveComboBox1->itemData(i).toString() != ownRoot &&
                QFileInfo(picker.DriveComboBox1->itemData(i).toString()).isReadable())
                other = i;
        if (other < 0)
            QSKIP("only one mounted file system");
        const QString root = picker.DriveComboBox1->itemData(other).toString();
        // Setting the index from code is enough to make the picker follow; no click on the box is
        // needed.
        picker.DriveComboBox1->setCurrentIndex(other);
        QCOMPARE(picker.currentFolder(), QFile::encodeName(root));
        QCOMPARE(picker.Label6->text(), root);
    }

    void newFolderMade()
    {
        TDirPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root));
        MessageService::instance().clearShown();
        picker.Button4->click();
        // isHidden() is asked because the picker is not on the screen in this test: isVisible()
        // would be false for each control in it, whatever the panel's state.
        QVERIFY(!picker.NewFolderPanel->isHidden());
        // The default button moves with the panel, so that Enter makes the folder while the panel
        // is open and accepts the picker when it is closed.
        QVERIFY(picker.Button5->isDefault());
        QVERIFY(!picker.Button1->isDefault());
        QCOMPARE(picker.Label10->text(), picker.Label6->text());
        picker.NewFolderEdit->setText(QStringLiteral("fresh"));
        picker.Button5->click();
        QVERIFY(QFileInfo(m_root + QStringLiteral("/fresh")).isDir());
        QVERIFY(picker.NewFolderPanel->isHidden());
        QVERIFY(picker.Button1->isDefault());
        QVERIFY(!picker.Button5->isDefault());
        QVERIFY(MessageService::instance().shown().isEmpty());
        // The new folder is not entered: the picker stays at the parent, and the tree shows the
        // addition once it has noticed it.
        QCOMPARE(picker.currentFolder(), QFile::encodeName(m_root));
        QTRY_VERIFY(treeChildren(picker, m_root).contains(QStringLiteral("fresh")));
        QCOMPARE(picker.NewFolderEdit->text(), QStringLiteral("fresh")); // kept for the next use
        QVERIFY_REMOVED(m_dir.removeBelow(m_root + QStringLiteral("/fresh")));
    }

    void newFolderRefused_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        // An empty folder column means the top of the tree. Otherwise the test makes a folder of
        // that name and takes away the right to write in it.
        QTest::newRow("existing folder") << QString() << QStringLiteral("a");
        QTest::newRow("existing file") << QString() << QStringLiteral("file.txt");
        QTest::newRow("empty name") << QString() << QString();
        // "a/c" would be a valid path leading into "a", so the test also compares the contents of
        // "a" before and after.
        QTest::newRow("slash inside") << QString() << QStringLiteral("a/c");
        QTest::newRow("dot dot") << QString() << QStringLiteral("..");
        QTest::newRow("no right to write") << QStringLiteral("locked") << QStringLiteral("x");
    }
    void newFolderRefused()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QString current = m_root;
        if (!folder.isEmpty()) {
            // Permission bits do not stop the superuser, so the folder would be made and the
            // refusal could not be seen.
            if (::geteuid() == 0)
                QSKIP("the superuser may write anywhere");
            current += QLatin1Char('/') + folder;
            QVERIFY(QDir().mkpath(current));
            // Reading and entering stay allowed, so the picker can open the folder and just making
            // something in it fails.
            QFile::setPermissions(current, QFile::ReadOwner | QFile::ExeOwner);
        }
        const QStringList before = folderEntries(current);
        const QStringList beforeA = folderEntries(m_root + QStringLiteral("/a"));
        TDirPicker picker;
        picker.setCurrentFolder(QFile::encodeName(current));
        MessageService::instance().clearShown();
        picker.Button4->click();
        picker.NewFolderEdit->setText(name);
        picker.Button5->click();
        // One box for each refusal, neither none nor a second one, and it is the same box whatever
        // the reason was.
        QCOMPARE(MessageService::instance().shown().size(), 1);
        const ui::ShownMessage box = MessageService::instance().shown().first();
        QCOMPARE(box.text, QStringLiteral("Cannot make new folder"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // A refusal closes the panel just as success does, and Enter belongs to the picker's OK
        // again.
        QVERIFY(picker.NewFolderPanel->isHidden());
        QVERIFY(picker.Button1->isDefault());
        QCOMPARE(folderEntries(current), before);
        QCOMPARE(folderEntries(m_root + QStringLiteral("/a")), beforeA);
        QCOMPARE(picker.currentFolder(), QFile::encodeName(current));
        if (!folder.isEmpty()) {
            // The right to write is given back first, so that clearing up does not have to deal
            // with a locked folder.
            QFile::setPermissions(current, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QVERIFY_REMOVED(m_dir.removeBelow(m_root + QLatin1Char('/') + folder));
        }
    }

    void newFolderCancelledThenEnterIsOk()
    {
        TDirPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root));
        const QStringList before = folderEntries(m_root);
        const int got = runShown(picker, [&] {
            picker.Button4->click();
            picker.NewFolderEdit->setText(QStringLiteral("never"));
            picker.Button6->click();
            // Hiding the panel may leave no control with the focus, and then the key goes to the
            // dialog itself. Either way Enter must reach the picker's OK.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &picker;
            QTest::keyClick(target, Qt::Key_Return);
        });
        // 6 is the result of OK, which shows that the panel's Cancel closed the panel alone and
        // gave the default button back.
        QCOMPARE(got, 6);
        QVERIFY(picker.NewFolderPanel->isHidden());
        QCOMPARE(folderEntries(m_root), before);
    }

    void enterInThePanelMakesTheFolder()
    {
        TDirPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root));
        bool stillOpen = false;
        const int got = runShown(picker, [&] {
            picker.Button4->click();
            picker.NewFolderEdit->setText(QStringLiteral("byenter"));
            // The key is pressed in the name field of a picker that is really running, where Enter
            // could also close the whole dialog.
            QTest::keyClick(picker.NewFolderEdit, Qt::Key_Return);
            stillOpen = picker.isVisible();
            // Closes the picker by hand after its state has been noted; otherwise runShown would
            // wait for its time limit.
            picker.Button2->click();
        });
        QVERIFY(stillOpen);
        // 2 comes from the Cancel above. A 6 would mean that Enter had accepted the picker as well
        // as making the folder.
        QCOMPARE(got, 2);
        QVERIFY(QFileInfo(m_root + QStringLiteral("/byenter")).isDir());
        QVERIFY_REMOVED(m_dir.removeBelow(m_root + QStringLiteral("/byenter")));
    }
};

// Supplies main(), with the moc output included after it because the test class is declared in
// this source file.
QTEST_MAIN(TestDirPicker)
#include "tst_dirpicker.moc"

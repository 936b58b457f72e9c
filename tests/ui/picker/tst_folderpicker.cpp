// The folder picker on a real file system: its controls and layout, its
// results, the filter, the folder it opens at, the drive selector and the
// new-folder panel.

#include "common/TestRoot.h"

#include <ui/common/MessageService.h>
#include <ui/picker/DrivePlaces.h>
#include <ui/picker/FolderPicker.h>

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
    // Only the parent folders of a file are made for it, so "files/a.txt" works without an earlier
    // "files/" entry. Files are left empty, since the tests look at names and kinds, not contents.
    for (const QString& entry : entries) {
        const QString path = root + QLatin1Char('/') + entry;
        if (entry.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(path));
        } else {
            // The parents come first because opening a file for writing creates the file but not
            // the folders above it.
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            // A failed QVERIFY returns from this helper alone, but it still marks the running test
            // function as failed; in initTestCase that stops the tests from running.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
}

// Reads the rows through the view's own model below its root index, so the result is what the list
// shows after filtering, not what lies on disk.
QStringList listedFiles(const FolderPicker& picker)
{
    const QAbstractItemModel* model = picker.fileList->model();
    const QModelIndex root = picker.fileList->rootIndex();
    QStringList names;
    for (int row = 0; row < model->rowCount(root); ++row)
        names << model->index(row, 0, root).data().toString();
    // QString sorts by character code, so a dot comes before capitals and capitals before small
    // letters: ".hidden", "Makefile", "a.txt". Expected lists must be written in that order.
    std::sort(names.begin(), names.end());
    return names;
}

// The file list's entries as a screen reader reads them: one item a file.
QStringList spokenFiles(const FolderPicker& picker)
{
    // Without an accessible interface the loop below does not run and the result is empty, so the
    // caller's comparison fails instead of the test crashing.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(picker.fileList);
    QStringList names;
    // Children with another role, such as scroll bars, are passed over, so that the names can be
    // compared one to one with listedFiles().
    for (int i = 0; list && i < list->childCount(); ++i)
        if (QAccessibleInterface* item = list->child(i);
            item && item->role() == QAccessible::ListItem)
            names << item->text(QAccessible::Name);
    std::sort(names.begin(), names.end());
    return names;
}

// The tree's index of a folder, through the model behind the view.
QModelIndex treeIndex(const FolderPicker& picker, const QString& folder)
{
    // The view works on a proxy, while paths are known only to the QFileSystemModel behind it, so
    // a path is looked up in the source and then mapped. A folder the proxy filters out gives an
    // invalid index.
    auto* source = picker.findChild<QFileSystemModel*>(QStringLiteral("folderModel"));
    auto* proxy = qobject_cast<const QAbstractProxyModel*>(picker.folderTree->model());
    return proxy->mapFromSource(source->index(folder));
}

// The reverse of treeIndex(): a view index is mapped back to the source model, which alone can
// give its full path.
QString treePath(const FolderPicker& picker, const QModelIndex& index)
{
    auto* source = picker.findChild<QFileSystemModel*>(QStringLiteral("folderModel"));
    auto* proxy = qobject_cast<const QAbstractProxyModel*>(picker.folderTree->model());
    return source->filePath(proxy->mapToSource(index));
}

// The folders the tree shows under a folder.
QStringList treeChildren(const FolderPicker& picker, const QString& folder)
{
    // Counting rows in the proxy leaves out what it filters, such as hidden folders.
    // QFileSystemModel reads folders in the background, so callers repeat this call with
    // QTRY_COMPARE or QTRY_VERIFY until the rows have arrived.
    const QAbstractItemModel* model = picker.folderTree->model();
    // An invalid index stands for the top of a model, so for a folder the tree does not hold, the
    // names returned are those of the top level.
    const QModelIndex parent = treeIndex(picker, folder);
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row)
        names << model->index(row, 0, parent).data().toString();
    std::sort(names.begin(), names.end());
    return names;
}

// Takes a snapshot of a folder for before-and-after comparisons. Hidden names are included, so a
// stray dot entry would show up too; "." and ".." are left out.
QStringList folderEntries(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs the picker modally through the message service, as the main window
// does, acting on it once it is up; never leaves it waiting.
int runShown(FolderPicker& picker, const std::function<void()>& act)
{
    // While recording is on, dialogs are answered by dialogHandler. It has to be off here for the
    // picker to run its own modal loop.
    MessageService::instance().setRecording(false);
    // A zero timer fires only when an event loop runs, and the next one is inside execDialog(), so
    // act meets a picker that is already up. It has to be queued before that call, which blocks.
    QTimer::singleShot(0, &picker, act);
    // The picker is the timer's context object, so a test that ends sooner destroys the picker and
    // this timer with it. The result -1 is neither of the expected 2 and 6, so a picker that had
    // to be closed this way fails the comparison.
    QTimer::singleShot(10000, &picker, [&picker] { picker.done(-1); });
    const int result = MessageService::instance().execDialog(&picker);
    // Recording is the resting state between tests: a message box raised later is then recorded
    // instead of waiting for a user.
    MessageService::instance().setRecording(true);
    return result;
}

} // namespace

// Every test builds its own FolderPicker but works on the one tree made in initTestCase() and the
// one MessageService instance. Some tests compare exact folder lists, so a test that adds a folder
// has to remove it, and one that checks messages has to clear the earlier ones first.
class TestFolderPicker : public QObject
{
    Q_OBJECT

private:
    fixture::TestRoot m_dir;
    QString m_root;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Paths are compared as text, so the root is stored with symbolic links resolved;
        // otherwise one folder could appear under two spellings, for instance when it is reached
        // through the working directory.
        m_root = QDir(m_dir.path()).canonicalPath();
        // "files" holds six files and one folder, "sub", which must not turn up in the file list.
        // The root holds two plain folders, one file and one hidden folder, so the tree tests have
        // something to leave out.
        makeTree(m_root,
                 {QStringLiteral("a/b/"), QStringLiteral("a/f.txt"), QStringLiteral("file.txt"),
                  QStringLiteral("files/a.txt"), QStringLiteral("files/b.TXT"),
                  QStringLiteral("files/c.doc"), QStringLiteral("files/Makefile"),
                  QStringLiteral("files/.hidden"), QStringLiteral("files/readonly.txt"),
                  QStringLiteral("files/sub/"), QStringLiteral(".dotdir/inner/")});
        // The write permission goes only after makeTree() has opened the file for writing. The
        // file is there to show that read-only files are listed as well.
        QFile::setPermissions(m_root + QStringLiteral("/files/readonly.txt"), QFile::ReadOwner);
        MessageService::instance().setRecording(true);
    }

    // QTest calls this after each test function and each data row, even one that failed half way.
    // A handler that captured a test's local variables by reference is thus dropped before another
    // test can call it.
    void cleanup()
    {
        MessageService::instance().dialogHandler = {};
        MessageService::instance().setRecording(true);
    }

    void controlsCarryNamesAndCaptions_data()
    {
        // A null caption means that only the presence of the control and its accessible name are
        // checked. It is used for containers, lists and edits, and for labels without a fixed
        // text.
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
        // No folder or mask is set, so the captions compared are those a new picker starts with,
        // such as "*.*" in both Label8 and Edit1.
        FolderPicker picker;
        QCOMPARE(picker.windowTitle(), QStringLiteral("Select Folder"));
        auto* widget = picker.findChild<QWidget*>(name);
        QVERIFY(widget);
        QVERIFY(!widget->accessibleName().isEmpty());
        // The test is for null, not for empty: a row that gave an empty but non-null caption would
        // still have its text compared.
        if (caption.isNull())
            return;
        if (auto* l = qobject_cast<QLabel*>(widget)) {
            QCOMPARE(l->text(), caption);
            // A label named for what it shows reads the value as its description.
            if (l->accessibleName() != caption)
                QCOMPARE(l->accessibleDescription(), caption);
        } else if (auto* b = qobject_cast<QPushButton*>(widget))
            QCOMPARE(b->text(), caption);
        else if (auto* e = qobject_cast<QLineEdit*>(widget))
            QCOMPARE(e->text(), caption);
    }

    void layoutIsClean()
    {
        FolderPicker picker;
        // The picker takes and returns folders as bytes in the file system's encoding, because a
        // Unix file name need not be valid text. Tests therefore pass paths through
        // QFile::encodeName() on both sides of a comparison.
        picker.setCurrentFolder(QFile::encodeName(m_root));
        picker.show();
        // Sizes and positions are final only once the window has been shown and laid out, and
        // isVisible() is false for every child before that, so all the checks below depend on this
        // wait.
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QVERIFY(picker.width() >= 337 && picker.height() >= 278);
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog, so one pass
        // over the layout covers it.
        QCOMPARE(picker.minimumSize(), picker.maximumSize());
        QVERIFY(!picker.newFolderPanel->isVisible());
        QVERIFY(!picker.filterBox->isVisible());
        QVERIFY(picker.okButton->isDefault());
        QVERIFY(picker.folderTree->width() >= 145 && picker.folderTree->height() >= 137);
        QVERIFY(picker.fileList->width() >= 145 && picker.fileList->height() >= 137);
        // These widths are exact, not minimums: the two labels keep their size whatever the length
        // of the path or mask they show.
        QCOMPARE(picker.selectedFolderLabel->width(), 217);
        QCOMPARE(picker.selectedFilterLabel->width(), 217);

        // The buttons in one row: OK, Cancel, New Folder, Help.
        const QList<QPushButton*> row{picker.okButton, picker.cancelButton, picker.newFolderButton,
                                      picker.helpButton};
        for (int i = 1; i < row.size(); ++i) {
            // Each button is compared with the first one for height and with its left neighbour
            // for order. With the neighbour at x 0 and 75 wide, x must be more than 74, so buttons
            // may touch but not overlap.
            QCOMPARE(row[i]->y(), row[0]->y());
            QVERIFY(row[i]->x() > row[i - 1]->x() + row[i - 1]->width() - 1);
        }

        // No visible control overlaps another, leaves the dialog or is cut.
        QList<QWidget*> controls;
        // The search goes through all levels, so widgets nested in others are included. Those
        // without an object name and the choicePanel container are left out.
        const QList<QWidget*> all = picker.findChildren<QWidget*>();
        for (QWidget* w : all) {
            if (!w->isVisible() || w->objectName().isEmpty() || w == picker.choicePanel)
                continue;
            controls << w;
        }
        // Without a lower bound, a search that found few or no controls would let the loops below
        // pass with nothing checked.
        QVERIFY(controls.size() >= 15);
        for (QWidget* w : controls) {
            // A widget's position is relative to its parent. Mapping it to the picker puts nested
            // controls in one coordinate system, in which they can be compared.
            const QRect r(w->mapTo(&picker, QPoint(0, 0)), w->size());
            QVERIFY2(picker.rect().contains(r), qPrintable(w->objectName()));
            // The two labels with a fixed width are exempt because a long path may need more room
            // than they have. For the other labels, a size hint larger than the widget would mean
            // cut text.
            if (auto* l = qobject_cast<QLabel*>(w);
                l && l != picker.selectedFolderLabel && l != picker.selectedFilterLabel)
                QVERIFY2(l->sizeHint().width() <= l->width() &&
                             l->sizeHint().height() <= l->height(),
                         qPrintable(w->objectName()));
            if (auto* b = qobject_cast<QPushButton*>(w))
                QVERIFY2(b->sizeHint().width() <= b->width(), qPrintable(w->objectName()));
            for (QWidget* other : controls) {
                // A control always overlaps what it contains, so pairs of ancestor and descendant
                // are skipped.
                if (other == w || w->isAncestorOf(other) || other->isAncestorOf(w))
                    continue;
                // QRect::intersects() is false for rectangles that only touch, so controls may lie
                // edge to edge.
                const QRect o(other->mapTo(&picker, QPoint(0, 0)), other->size());
                QVERIFY2(!r.intersects(o),
                         qPrintable(w->objectName() + QStringLiteral(" / ") + other->objectName()));
            }
        }

        // The new-folder panel lies inside the dialog, its controls inside it.
        picker.newFolderButton->click();
        // The panel is opened only after the overlap loop, which passed over it and its controls
        // while they were hidden.
        QVERIFY(picker.newFolderPanel->isVisible());
        QVERIFY(picker.newFolderPanel->width() >= 249 && picker.newFolderPanel->height() >= 105);
        // geometry() is relative to the parent, so this comparison holds only while the panel is a
        // direct child of the picker. The loop below relies in the same way on its controls being
        // direct children of the panel.
        QVERIFY(picker.rect().contains(picker.newFolderPanel->geometry()));
        // The casts give the braced list one element type; without them the loop would not
        // compile, as the controls have different classes.
        for (QWidget* w : {static_cast<QWidget*>(picker.newFolderHeading),
                           static_cast<QWidget*>(picker.parentFolderLabel),
                           static_cast<QWidget*>(picker.newFolderEdit),
                           static_cast<QWidget*>(picker.newFolderOkButton),
                           static_cast<QWidget*>(picker.newFolderCancelButton)})
            QVERIFY2(picker.newFolderPanel->rect().contains(w->geometry()),
                     qPrintable(w->objectName()));
        QVERIFY(!picker.newFolderOkButton->geometry().intersects(
            picker.newFolderCancelButton->geometry()));
        QVERIFY(!picker.newFolderEdit->geometry().intersects(picker.newFolderOkButton->geometry()));
    }

    void results_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        // OK and Enter give 6, the three ways of giving up give 2. Neither is Qt's own Accepted
        // (1) or Rejected (0), so Escape and the close box must also be turned into the picker's
        // code.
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
        FolderPicker picker;
        const int got = runShown(picker, [&] {
            // The keys go to the dialog itself and not to a child, which tests what the dialog
            // does with them: Escape cancels and Enter presses the default button.
            if (action == QLatin1String("escape"))
                QTest::keyClick(&picker, Qt::Key_Escape);
            else if (action == QLatin1String("enter"))
                QTest::keyClick(&picker, Qt::Key_Return);
            else if (action == QLatin1String("close"))
                picker.close();
            else
                picker.findChild<QPushButton*>(action)->click();
        });
        QCOMPARE(got, result);
    }

    // Help shows the user's manual over the picker, which stays open as it was.
    void helpShowsTheManual()
    {
        FolderPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root));
        // The message list belongs to the shared service, so it is emptied for the count at the
        // end to cover this test alone.
        MessageService::instance().clearShown();
        QString manual;
        // Called for each dialog that comes up while recording is on. Only one with a text widget
        // named "ManualText" fills the variable, so an empty string afterwards means that the
        // manual's window did not appear.
        MessageService::instance().dialogHandler = [&](QDialog* d) {
            if (auto* text = d->findChild<QPlainTextEdit*>(QStringLiteral("ManualText")))
                manual = text->toPlainText();
            return int(QDialog::Rejected);
        };
        bool stillOpen = false;
        const int got = runShown(picker, [&] {
            // The manual's window and boxes are answered by the handler.
            MessageService::instance().setRecording(true);
            picker.helpButton->click();
            // Puts back the state runShown() set for the modal loop that is still running.
            MessageService::instance().setRecording(false);
            // Has to be read inside the loop and before Cancel, because the picker is hidden in
            // any case once execDialog() returns.
            stillOpen = picker.isVisible();
            picker.cancelButton->click();
        });
        MessageService::instance().dialogHandler = nullptr;
        QVERIFY(stillOpen);
        QCOMPARE(got, 2);
        QCOMPARE(picker.currentFolder(), QFile::encodeName(m_root));
        // The page formatted by man(1), or where man is missing a box that
        // says where the manual is.
        if (manual.isEmpty()) {
            QCOMPARE(MessageService::instance().shown().size(), 1);
            QVERIFY(MessageService::instance().shown().first().text.contains(
                QStringLiteral("zelvaran(1)")));
        } else {
            QVERIFY(MessageService::instance().shown().isEmpty());
            QVERIFY2(manual.contains(QStringLiteral("zelvaran")) &&
                         manual.contains(QStringLiteral("SYNOPSIS")),
                     qPrintable(manual.left(200)));
        }
    }

    // What the drive box lists, from a mount table: home first, the root,
    // then the volumes a user mounts, without pseudo file systems and the
    // system's own mount points.
    void drivePlacesFromTheMountTable()
    {
        // Each row gives mount point, file system type, device and label. "/mnt/share" is there
        // twice on purpose: a volume mounted again must still give one place.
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
            {QStringLiteral("/run/media/ann/Backup"), "ext4", "/dev/sdc1",
             QStringLiteral("Backup")},
            {QStringLiteral("/mnt/share"), "cifs", "//server/share", {}},
            {QStringLiteral("/home"), "ext4", "/dev/sda3", {}},
            {QStringLiteral("/mnt/share"), "cifs", "//server/share", {}},
        };
        // The table and the home folder are passed in, so the result does not depend on the
        // machine the test runs on.
        const QList<ui::DrivePlace> places = ui::drivePlaces(table, QStringLiteral("/home/ann"));
        QStringList paths, texts;
        for (const ui::DrivePlace& p : places) {
            paths << p.path;
            texts << p.text;
        }
        // After home and the root, the places are in path order and not in table order: "/home" is
        // near the end of the table but comes third here. "/tmp", "/boot/efi" and "/snap/core/1"
        // are gone.
        QCOMPARE(paths.join(u'|'), QStringLiteral("/home/ann|/|/home|/media/ann/CARD|/mnt/share|"
                                                  "/run/media/ann/Backup"));
        // Apart from "Home" and "/", a place's text here equals the last part of its path: "/home"
        // gives "home" and "/mnt/share" gives "share". "Home" and "home" are thus two different
        // places.
        QCOMPARE(texts.join(u'|'), QStringLiteral("Home|/|home|CARD|share|Backup"));
        QCOMPARE(places[3].tip, QStringLiteral("/media/ann/CARD (/dev/sdb1)"));
        // A folder belongs to the nearest place that holds it.
        QCOMPARE(ui::placeOf(places, QStringLiteral("/home/ann/Photos")), 0);
        // "/home/bob" is not under "/home/ann", so the next nearest place is "/home" at index 2,
        // not the root at index 1.
        QCOMPARE(ui::placeOf(places, QStringLiteral("/home/bob")), 2);
        QCOMPARE(ui::placeOf(places, QStringLiteral("/media/ann/CARD/DCIM")), 3);
        // "/media/ann/CARDS" begins with the text of place 3 but is another folder. Only whole
        // path parts count, so it falls to the root.
        QCOMPARE(ui::placeOf(places, QStringLiteral("/media/ann/CARDS")), 1);
        // "/tmp" is mounted in the table but was left out of the places, so its folders belong to
        // the root.
        QCOMPARE(ui::placeOf(places, QStringLiteral("/tmp/x")), 1);
    }

    void filterFollowsEveryKeystroke()
    {
        FolderPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root + QStringLiteral("/files")));
        picker.filterEdit->clear();
        // The mask grows from "*" through "*." and "*.d" to "*.doc", and the label, the remembered
        // mask and fileMask() must agree after each step, not just at the end.
        for (const QChar c : QStringLiteral("*.doc")) {
            QTest::keyClick(picker.filterEdit, c.toLatin1());
            QCOMPARE(picker.selectedFilterLabel->text(), picker.filterEdit->text());
            QCOMPARE(picker.rememberedMask, picker.filterEdit->text().toUtf8());
            QCOMPARE(picker.fileMask(), picker.filterEdit->text().toUtf8());
        }
        QVERIFY(picker.maskChanged);
        QTRY_COMPARE(listedFiles(picker), QStringList{QStringLiteral("c.doc")});
        // Four of the five characters of "*.doc" are deleted, which leaves "*".
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(picker.filterEdit, Qt::Key_Backspace);
        QCOMPARE(picker.selectedFilterLabel->text(), QStringLiteral("*"));
        // The six are all the files in "files", hidden and read-only ones included; the folder
        // "sub" is not counted.
        QTRY_COMPARE(listedFiles(picker).size(), 6);
    }

    void rememberedMaskKeepsItsBytes()
    {
        FolderPicker picker;
        // The byte e9 followed by "*" is not valid UTF-8. Decoding turns it into the replacement
        // character, which encodes as three bytes, so the 9 bytes of this mask would come back as
        // 11 if they were rebuilt from the text.
        const QByteArray mask("caf\xe9*.txt");
        // The bytes are stored before the text is set, so that the picker can tell that the new
        // text is the remembered mask and keep the bytes. The flag is still raised, since the text
        // differs from the initial "*.*".
        picker.rememberedMask = mask;
        picker.maskChanged = false;
        picker.filterEdit->setText(QString::fromUtf8(mask));
        QVERIFY(picker.maskChanged);
        QCOMPARE(picker.rememberedMask, mask);
        QCOMPARE(picker.fileMask(), mask);
        // Typed over, the text's own bytes count.
        QTest::keyClick(picker.filterEdit, Qt::Key_Backspace);
        // After an edit the text no longer stands for the stored bytes, so the mask is now the
        // text's UTF-8, with the replacement character in place of e9.
        QCOMPARE(picker.rememberedMask, picker.filterEdit->text().toUtf8());
    }

    void fileListMatchesLikeAField_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("files");
        // "Makefile" has no dot and still matches "*.*", which here means every name, not every
        // name with an extension.
        QTest::newRow("every name, hidden and read-only included")
            << QStringLiteral("*.*")
            << QStringList{QStringLiteral(".hidden"), QStringLiteral("Makefile"),
                           QStringLiteral("a.txt"),   QStringLiteral("b.TXT"),
                           QStringLiteral("c.doc"),   QStringLiteral("readonly.txt")};
        QTest::newRow("extension, letter case ignored")
            << QStringLiteral("*.txt")
            << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.TXT"),
                           QStringLiteral("readonly.txt")};
        QTest::newRow("one character")
            << QStringLiteral("?.doc") << QStringList{QStringLiteral("c.doc")};
        // The pattern begins with a small letter and the file with a capital, so this row also
        // relies on letter case being ignored.
        QTest::newRow("prefix") << QStringLiteral("make*")
                                << QStringList{QStringLiteral("Makefile")};
        QTest::newRow("name.* matches the bare name")
            << QStringLiteral("Makefile.*") << QStringList{QStringLiteral("Makefile")};
        QTest::newRow("nothing matches") << QStringLiteral("*.zip") << QStringList{};
    }
    void fileListMatchesLikeAField()
    {
        QFETCH(QString, mask);
        QFETCH(QStringList, files);
        FolderPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root + QStringLiteral("/files")));
        picker.filterEdit->setText(mask);
        QTRY_COMPARE(listedFiles(picker), files);
        // Needs no retry, because the line above has already waited until the list had settled on
        // these files.
        QCOMPARE(spokenFiles(picker), files);
    }

    void treeShowsFoldersOnly()
    {
        FolderPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root));
        // The root also holds "file.txt" and ".dotdir", so this list shows that both files and
        // hidden folders are left out. It is retried because the model loads the folder in the
        // background.
        QTRY_COMPARE(treeChildren(picker, m_root),
                     (QStringList{QStringLiteral("a"), QStringLiteral("files")}));
    }

    void hiddenFolderShownOnlyOnTheWay()
    {
        FolderPicker picker;
        // "inner" is not hidden itself but lies in a hidden folder. The tree can show it as
        // current only if it lets ".dotdir" through for this path.
        const QString hidden = m_root + QStringLiteral("/.dotdir/inner");
        picker.setCurrentFolder(QFile::encodeName(hidden));
        QCOMPARE(picker.currentFolder(), QFile::encodeName(hidden));
        QCOMPARE(treePath(picker, picker.folderTree->currentIndex()), hidden);
        QTRY_COMPARE(
            treeChildren(picker, m_root),
            (QStringList{QStringLiteral(".dotdir"), QStringLiteral("a"), QStringLiteral("files")}));
        // Moving away must filter ".dotdir" out again, so the exception follows the current folder
        // and does not pile up.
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
        FolderPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root));
        const QString target = m_root + QStringLiteral("/a");
        // Waits until "a" has been loaded, since the accessible cells searched below exist only
        // for rows the tree already has.
        QTRY_VERIFY(treeChildren(picker, m_root).contains(QStringLiteral("a")));
        if (bySelectAction) {
            QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(picker.folderTree);
            QAccessibleInterface* cell = nullptr;
            // The tree's accessible children are searched by exact name, so "a" does not match
            // "files" or the root's other names.
            for (int i = 0; tree && i < tree->childCount(); ++i)
                if (tree->child(i)->text(QAccessible::Name) == QLatin1String("a"))
                    cell = tree->child(i);
            QVERIFY(cell && cell->actionInterface());
            // The cell is not selected yet, so toggling it selects it. The picker must take this
            // as a choice just like a change of the current index.
            cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        } else {
            picker.folderTree->setCurrentIndex(treeIndex(picker, target));
        }
        // The folder and its label are compared without retrying, because they must follow the
        // choice at once; only the file list below may take time to fill.
        QCOMPARE(picker.currentFolder(), QFile::encodeName(target));
        QCOMPARE(picker.selectedFolderLabel->text(), target);
        QCOMPARE(picker.selectedFolderLabel->accessibleDescription(), target);
        QTRY_COMPARE(listedFiles(picker), QStringList{QStringLiteral("f.txt")});
    }

    void cancelledAfterTheFilterChanged()
    {
        FolderPicker picker;
        const QByteArray folder = QFile::encodeName(m_root + QStringLiteral("/files"));
        // What the main window does before it shows the picker.
        picker.maskChanged = false;
        picker.setCurrentFolder(folder);
        picker.filterEdit->setText(QString::fromUtf8(picker.rememberedMask));
        QVERIFY(!picker.maskChanged); // the same text: no change
        MessageService::instance().dialogHandler = [](QDialog* dialog) {
            auto* p = static_cast<FolderPicker*>(dialog);
            // Selecting all first makes the typed mask replace "*.*" instead of being added to it.
            p->filterEdit->selectAll();
            QTest::keyClicks(p->filterEdit, QStringLiteral("*.txt"));
            p->cancelButton->click();
            // Recording is on here, so the handler stands in for the modal loop: it returns the
            // code that Cancel has just stored, and execDialog() passes it on.
            return p->result();
        };
        QCOMPARE(MessageService::instance().execDialog(&picker), 2);
        // The mask change stays for the other field and the next use; the
        // folder is not chosen.
        QVERIFY(picker.maskChanged);
        QCOMPARE(picker.rememberedMask, QByteArray("*.txt"));
        QCOMPARE(picker.filterEdit->text(), QStringLiteral("*.txt"));
        QCOMPARE(picker.selectedFilterLabel->text(), QStringLiteral("*.txt"));
        QCOMPARE(picker.currentFolder(), folder);

        // The next use puts the remembered mask back: unchanged, no flag.
        picker.maskChanged = false;
        // The flag stays down because the line edit already holds this text, so setting it is no
        // change. The "*.doc" that follows shows that a real change still raises it.
        picker.filterEdit->setText(QString::fromUtf8(picker.rememberedMask));
        QVERIFY(!picker.maskChanged);
        picker.filterEdit->setText(QStringLiteral("*.doc"));
        QVERIFY(picker.maskChanged);
    }

    void nearestExistingFolder_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("expected");
        // QTest runs initTestCase() before the data functions, so m_root is already set here.
        const QString r = m_root;
        QTest::newRow("existing") << r + QStringLiteral("/a/b") << r + QStringLiteral("/a/b");
        // Two levels are missing, so the search has to go up more than one step before it finds
        // "b".
        QTest::newRow("missing leaf")
            << r + QStringLiteral("/a/b/x/y") << r + QStringLiteral("/a/b");
        QTest::newRow("trailing slash") << r + QStringLiteral("/a/") << r + QStringLiteral("/a");
        // The path exists but is not a folder, so it counts as missing and its parent is taken.
        QTest::newRow("a file") << r + QStringLiteral("/a/f.txt") << r + QStringLiteral("/a");
        QTest::newRow("dot segments")
            << r + QStringLiteral("/a/./b/../b") << r + QStringLiteral("/a/b");
        QTest::newRow("doubled slashes")
            << r + QStringLiteral("//a//b") << r + QStringLiteral("/a/b");
        QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("nothing of it exists")
            << QStringLiteral("/no-such-zelvaran-folder/x") << QStringLiteral("/");
        // The relative and the empty row depend on the test making m_root the working folder
        // before the call.
        QTest::newRow("relative") << QStringLiteral("a/b/missing") << r + QStringLiteral("/a/b");
        QTest::newRow("empty is the working folder") << QString() << r;
    }
    void nearestExistingFolder()
    {
        QFETCH(QString, asked);
        QFETCH(QString, expected);
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_root));
        const QByteArray got = FolderPicker::nearestExistingFolder(QFile::encodeName(asked));
        // The working folder belongs to the whole process. It is put back before the comparison,
        // because a failed QCOMPARE returns at once and would leave later tests in the wrong
        // folder.
        QDir::setCurrent(before);
        QCOMPARE(got, QFile::encodeName(expected));
    }

    void missingFolderOpensAtItsAncestor()
    {
        FolderPicker picker;
        // Opening the picker follows the same rule as nearestExistingFolder(): "away" and "gone"
        // are missing, so it stops at "a".
        picker.setCurrentFolder(QFile::encodeName(m_root + QStringLiteral("/a/gone/away")));
        const QString expected = m_root + QStringLiteral("/a");
        QCOMPARE(picker.currentFolder(), QFile::encodeName(expected));
        QCOMPARE(picker.selectedFolderLabel->text(), expected);
        QCOMPARE(treePath(picker, picker.folderTree->currentIndex()), expected);
    }

    void folderBytesKept()
    {
        // These last two bytes are not valid UTF-8, so a name that went through QString and back
        // would point to a folder that does not exist.
        const QByteArray odd = QFile::encodeName(m_root) + "/caf\xe9\xff";
        // Made with the system call, because QDir takes a QString and could not carry these bytes.
        QCOMPARE(::mkdir(odd.constData(), 0755), 0);
        FolderPicker picker;
        // The missing child makes the picker climb one step, so the bytes must survive the search
        // for an ancestor and not only a plain assignment.
        picker.setCurrentFolder(odd + "/missing");
        QCOMPARE(picker.currentFolder(), odd);
        // Only the label is lossy: it shows the replacement character while currentFolder() keeps
        // the real bytes.
        QVERIFY(picker.selectedFolderLabel->text().contains(QChar::ReplacementCharacter));

        // The choice made elsewhere leaves those bytes behind.
        picker.setCurrentFolder(QFile::encodeName(m_root));
        QCOMPARE(picker.currentFolder(), QFile::encodeName(m_root));
        QVERIFY_REMOVED(m_dir.removeBelow(odd.toStdString()));
    }

    void driveSelectorListsMountedFileSystems()
    {
        FolderPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root));
        QVERIFY(picker.driveBox->count() >= 1);
        QVERIFY(picker.driveBox->findData(QStringLiteral("/")) >= 0);
        // The place of the folder shown: home, a volume, or the root.
        QCOMPARE(picker.driveBox->itemText(0), QStringLiteral("Home"));
        QCOMPARE(picker.driveBox->itemData(0).toString(), QDir::homePath());
        // The box must have moved to the place that holds the folder just set, so its path has to
        // be the beginning of m_root.
        const QString ownRoot = picker.driveBox->currentData().toString();
        QVERIFY2(m_root.startsWith(ownRoot), qPrintable(ownRoot));

        // Choosing another file system moves the folder list to its root.
        int other = -1;
        // Takes the last place that is readable and not the current one. Home counts as well: with
        // the test root in "/tmp" on the root file system, "Home" alone is enough for the test to
        // go on.
        for (int i = 0; i < picker.driveBox->count(); ++i)
            if (picker.driveBox->itemData(i).toString() != ownRoot &&
                QFileInfo(picker.driveBox->itemData(i).toString()).isReadable())
                other = i;
        if (other < 0)
            QSKIP("only one mounted file system");
        const QString root = picker.driveBox->itemData(other).toString();
        // Setting the index in code emits currentIndexChanged() but not activated(), so the picker
        // has to follow the former for the folder to move.
        picker.driveBox->setCurrentIndex(other);
        QCOMPARE(picker.currentFolder(), QFile::encodeName(root));
        QCOMPARE(picker.selectedFolderLabel->text(), root);
    }

    void newFolderMade()
    {
        FolderPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root));
        MessageService::instance().clearShown();
        picker.newFolderButton->click();
        // The picker is not shown in this test, so isVisible() would be false for all its widgets.
        // isHidden() tells whether the panel itself was hidden, which is the state wanted here.
        QVERIFY(!picker.newFolderPanel->isHidden());
        // The default button moves to the panel while it is open, so that Enter makes the folder
        // instead of closing the picker. It has to move back to OK when the panel closes.
        QVERIFY(picker.newFolderOkButton->isDefault());
        QVERIFY(!picker.okButton->isDefault());
        QCOMPARE(picker.parentFolderLabel->text(), picker.selectedFolderLabel->text());
        picker.newFolderEdit->setText(QStringLiteral("fresh"));
        picker.newFolderOkButton->click();
        QVERIFY(QFileInfo(m_root + QStringLiteral("/fresh")).isDir());
        QVERIFY(picker.newFolderPanel->isHidden());
        QVERIFY(picker.okButton->isDefault());
        QVERIFY(!picker.newFolderOkButton->isDefault());
        QVERIFY(MessageService::instance().shown().isEmpty());
        // The new folder is not entered: the choice stays on its parent.
        QCOMPARE(picker.currentFolder(), QFile::encodeName(m_root));
        // The folder exists on disk at once, but the tree learns of it from the file system model
        // a little later, hence the retry.
        QTRY_VERIFY(treeChildren(picker, m_root).contains(QStringLiteral("fresh")));
        QCOMPARE(picker.newFolderEdit->text(), QStringLiteral("fresh")); // kept for the next use
        QVERIFY_REMOVED(m_dir.removeBelow(m_root + QStringLiteral("/fresh")));
    }

    void newFolderRefused_data()
    {
        // An empty folder means the test root; a name is a folder that the test makes there
        // without write permission.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("existing folder") << QString() << QStringLiteral("a");
        QTest::newRow("existing file") << QString() << QStringLiteral("file.txt");
        QTest::newRow("empty name") << QString() << QString();
        // "a" exists, so "a/c" could be made if the slash were let through. This is why the
        // entries of "a" are compared as well as those of the current folder.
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
            // Permissions do not hold back the superuser, so the folder would be made and the
            // refusal could not be seen.
            if (::geteuid() == 0)
                QSKIP("the superuser may write anywhere");
            current += QLatin1Char('/') + folder;
            QVERIFY(QDir().mkpath(current));
            // Read and execute let the picker open and list the folder; only the missing write
            // permission stops it from making something inside.
            QFile::setPermissions(current, QFile::ReadOwner | QFile::ExeOwner);
        }
        // Taken after "locked" is made and before the picker acts, so any difference later comes
        // from the picker.
        const QStringList before = folderEntries(current);
        const QStringList beforeA = folderEntries(m_root + QStringLiteral("/a"));
        FolderPicker picker;
        picker.setCurrentFolder(QFile::encodeName(current));
        MessageService::instance().clearShown();
        picker.newFolderButton->click();
        picker.newFolderEdit->setText(name);
        picker.newFolderOkButton->click();
        // Exactly one box for each refusal, with the same text whatever the reason.
        QCOMPARE(MessageService::instance().shown().size(), 1);
        const ui::ShownMessage box = MessageService::instance().shown().first();
        QCOMPARE(box.text, QStringLiteral("Cannot make new folder"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The panel closes and OK is the default again after a refusal too, just as after success.
        QVERIFY(picker.newFolderPanel->isHidden());
        QVERIFY(picker.okButton->isDefault());
        QCOMPARE(folderEntries(current), before);
        QCOMPARE(folderEntries(m_root + QStringLiteral("/a")), beforeA);
        QCOMPARE(picker.currentFolder(), QFile::encodeName(current));
        if (!folder.isEmpty()) {
            // The write permission comes back before the removal, which otherwise could not delete
            // anything inside the folder.
            QFile::setPermissions(current, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QVERIFY_REMOVED(m_dir.removeBelow(m_root + QLatin1Char('/') + folder));
        }
    }

    void newFolderCancelledThenEnterIsOk()
    {
        FolderPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root));
        const QStringList before = folderEntries(m_root);
        const int got = runShown(picker, [&] {
            picker.newFolderButton->click();
            picker.newFolderEdit->setText(QStringLiteral("never"));
            picker.newFolderCancelButton->click();
            // Closing the panel may move the focus, so the key goes where a user's key would go.
            // If the window is not active there is no focus widget, and the picker itself gets it.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &picker;
            QTest::keyClick(target, Qt::Key_Return);
        });
        // 6 shows that Enter pressed the picker's OK again and not the button of the closed panel.
        QCOMPARE(got, 6);
        QVERIFY(picker.newFolderPanel->isHidden());
        QCOMPARE(folderEntries(m_root), before);
    }

    void enterInThePanelMakesTheFolder()
    {
        FolderPicker picker;
        picker.setCurrentFolder(QFile::encodeName(m_root));
        bool stillOpen = false;
        const int got = runShown(picker, [&] {
            picker.newFolderButton->click();
            picker.newFolderEdit->setText(QStringLiteral("byenter"));
            // Enter must stop at the panel. If it also reached the picker's OK, the picker would
            // close with 6 and stillOpen would be false.
            QTest::keyClick(picker.newFolderEdit, Qt::Key_Return);
            stillOpen = picker.isVisible();
            picker.cancelButton->click();
        });
        QVERIFY(stillOpen);
        // The 2 comes from the Cancel click after the folder was made, and cancelling the picker
        // does not undo the new folder.
        QCOMPARE(got, 2);
        QVERIFY(QFileInfo(m_root + QStringLiteral("/byenter")).isDir());
        QVERIFY_REMOVED(m_dir.removeBelow(m_root + QStringLiteral("/byenter")));
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The class with Q_OBJECT is defined in a
// .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestFolderPicker)
#include "tst_folderpicker.moc"

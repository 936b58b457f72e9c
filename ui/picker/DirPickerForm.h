#pragma once
// TDirPicker is the modal dialog in which the user picks a folder and a file
// mask: a folder tree, the matching files of the chosen folder, a drive
// selector (the home folder and the mounted volumes), a filter field and a panel that makes a new
// folder inside the current one.  It is created once and keeps what it
// showed last between uses.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDialog>
#include <QList>
#include <QString>

namespace ui
{
struct DrivePlace;
}
class QAbstractProxyModel;
class QComboBox;
class QFileSystemModel;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class QSortFilterProxyModel;
class QTimer;
class QTreeView;

class TDirPicker : public QDialog
{
    Q_OBJECT
public:
    // Results of the dialog.
    static constexpr int ResultOk = 6;
    static constexpr int ResultCancel = 2;

    explicit TDirPicker(QWidget* parent = nullptr);
    ~TDirPicker() override;

    // Points the folder list at dir; a folder that does not exist opens at its
    // nearest existing ancestor, a relative one is taken against the working
    // folder.
    void setCurrentFolder(const QByteArray& dir);
    // The folder list's current folder, without a trailing "/" ("/" for the root).
    QByteArray currentFolder() const { return m_currentFolder; }

    // dir made absolute and clean, or its nearest ancestor that exists as a
    // folder ("/" at worst).  An empty text stands for the working folder.
    static QByteArray nearestExistingFolder(const QByteArray& dir);

    // The mask last set (shared with the main window) and whether the filter
    // field changed since the main window last cleared the flag.
    QByteArray RememberedMask = QByteArrayLiteral("*.*");
    bool MaskChanged = false;

    // Controls, named as their objectName.
    QFrame* Panel1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label1 = nullptr;
    QTreeView* DirectoryListBox1 = nullptr;
    QLabel* Label4 = nullptr;
    QListView* FileListBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QComboBox* FilterComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button3 = nullptr;
    QFrame* NewFolderPanel = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* NewFolderEdit = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;

    // The mask the file list applies (carried by FilterComboBox1): the bytes
    // of Edit1's text, or RememberedMask's bytes while Edit1 shows that.
    QByteArray fileMask() const;

public Q_SLOTS:
    void accept() override; // result 6
    void reject() override; // result 2

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private Q_SLOTS:
    void Edit1Change();
    void Button4Click();
    void NewFolderPanelEnter();
    void Button5Click();
    void Button6Click();
    void DriveComboBox1Change(int index);
    void DirectoryListBox1Change(const QModelIndex& current);

private:
    void buildControls();
    void connectControls();
    void fillDrives();
    void showFolder(); // labels, drive and file list for m_currentFolder
    void renewFileModel();
    void selectDriveOf(const QByteArray& dir);
    // The places the drive box lists now.
    QList<ui::DrivePlace> listedPlaces() const;
    void placeNewFolderPanel();
    void applyFileMask();
    QModelIndex folderIndex(const QByteArray& dir) const;
    QString folderPath(const QModelIndex& index) const;
    void keepCurrentInView();

    QByteArray m_currentFolder;
    QFileSystemModel* m_dirModel = nullptr;
    QSortFilterProxyModel* m_dirFilter = nullptr;
    // The tree reads folders in the background; until this runs out, each
    // arrival keeps the current folder in view.
    QDeadlineTimer m_follow;
    QTimer* m_followTimer = nullptr;
    QFileSystemModel* m_fileModel = nullptr;
    QSortFilterProxyModel* m_fileFilter = nullptr;
    QAbstractProxyModel* m_fileRows = nullptr; // the current folder's rows of m_fileFilter
    bool m_settingFolder = false;
};

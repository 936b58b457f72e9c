/*
 * Builds a folder-selection dialog and ends it with one of two result codes. The constructor
 * creates the controls before connecting them, so that a connection can rely on its control
 * existing. A folder passed to setCurrentFolder goes through nearestExistingFolder before it is
 * stored in m_currentFolder.
 */
#include "DirPickerForm.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>

TDirPicker::TDirPicker(QWidget* parent) : QDialog(parent)
{
    buildControls();
    connectControls();
}

TDirPicker::~TDirPicker() = default;

void TDirPicker::setCurrentFolder(const QByteArray& dir) { m_currentFolder = nearestExistingFolder(dir); }
QByteArray TDirPicker::nearestExistingFolder(const QByteArray& dir) { return dir; }
QByteArray TDirPicker::fileMask() const { return RememberedMask; }
// done() hides the dialog and makes exec() return the given code, so a caller sees ResultOk here
// or ResultCancel from reject().
void TDirPicker::accept() { done(ResultOk); }
void TDirPicker::reject() { done(ResultCancel); }
void TDirPicker::showEvent(QShowEvent* event) { QDialog::showEvent(event); }
void TDirPicker::Edit1Change() {}
void TDirPicker::Button4Click() {}
void TDirPicker::NewFolderPanelEnter() {}
void TDirPicker::Button5Click() {}
void TDirPicker::Button6Click() {}
void TDirPicker::DriveComboBox1Change(int) {}
void TDirPicker::DirectoryListBox1Change(const QModelIndex&) {}
void TDirPicker::buildControls()
{
    setWindowTitle(QStringLiteral("Select Folder"));
    // Passing the dialog as parent makes it delete the field.
    Edit1 = new QLineEdit(QStringLiteral("*.*"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
}
void TDirPicker::connectControls() {}
void TDirPicker::fillDrives() {}
void TDirPicker::showFolder() {}
void TDirPicker::selectDriveOf(const QByteArray&) {}
void TDirPicker::placeNewFolderPanel() {}
void TDirPicker::applyFileMask() {}

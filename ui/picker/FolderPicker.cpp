/*
 * Lets the user choose a folder and a file mask, with a folder tree, a list of matching files and
 * a drive box that follow one another. They share m_currentFolder, kept as bytes: setCurrentFolder
 * sets it for code and the drive box, followCurrentFolder for the tree, and both end in
 * showFolder, which updates the label, the file list and the drive box. Files pass from a
 * QFileSystemModel through MaskFilter and FolderRows to the view. Controls must be built before
 * they are connected, and m_settingFolder and signal blockers keep the updates from running in a
 * circle.
 */
#include "FolderPicker.h"

#include "platform/FindFiles.h"

#include "DrivePlaces.h"
#include <ui/common/MessageService.h>
#include <ui/common/NativeText.h>

#include <ui/common/Teardown.h>
#include <ui/common/UserManual.h>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

constexpr int kClientWidth = 337;
constexpr int kClientHeight = 278;
constexpr int kPathLabelWidth = 217;
constexpr int kListWidth = 145;
constexpr int kListHeight = 137;
constexpr int kNewFolderWidth = 249;
constexpr int kNewFolderHeight = 105;

// A label of fixed width that shows a long path shortened in the middle; its
// text stays the whole path, and the tool tip shows it too.
class PathLabel : public QLabel
{
public:
    using QLabel::QLabel;

    // Stores the whole path as the label's text, so text() gives it back unshortened;
    // showParentFolder relies on that.
    void setPath(const QString& path)
    {
        setText(path);
        setToolTip(path);
        setAccessibleDescription(path);
    }

protected:
    // Shortens at paint time for the width at hand, which leaves the stored text alone.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
        style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignVCenter, palette(),
                              isEnabled(), shown, foregroundRole());
    }
};

// Qt's models want text while the picker keeps folders as bytes. QFile::encodeName is the way
// back; a name that cannot be decoded may not survive the round trip, which setCurrentFolder
// checks for.
QString pathText(const QByteArray& bytes)
{
    return QFile::decodeName(bytes);
}

// The error_code overload makes a missing or unreadable path count as no folder instead of
// throwing. Symbolic links are followed, so a link to a folder is a folder.
bool isFolder(const QByteArray& bytes)
{
    std::error_code error;
    return fs::is_directory(fs::path(ui::nativeString(bytes)), error);
}

// Gives "/usr" for "/usr/lib" and "/" for "/usr". A path without a slash also gives "/", so loops
// that climb with this function come to an end at the root.
QByteArray parentOf(const QByteArray& dir)
{
    const qsizetype slash = dir.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : dir.left(slash);
}

// The added slash makes "/home/u" no ancestor of "/home/user". The root is answered first, since
// "/" with a slash added would match nothing.
bool isAncestorOrSelf(const QString& ancestor, const QString& path)
{
    if (ancestor == path || ancestor == QLatin1String("/"))
        return true;
    return path.startsWith(ancestor + QLatin1Char('/'));
}

// Folders of the tree; hidden ones (a name starting with ".") only on the way
// to the current folder.
class FolderFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Refiltering runs over the rows already loaded, so an unchanged path returns early.
    void setKeptPath(const QString& path)
    {
        if (path == m_kept)
            return;
        m_kept = path;
        invalidateFilter();
    }

protected:
    // With "/home/u/.config/app" kept, ".config" passes and its neighbour ".cache" does not. Each
    // hidden folder on the way has to pass, because a proxy model cannot reach the children of a
    // rejected row.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        auto* model = static_cast<QFileSystemModel*>(sourceModel());
        const QModelIndex index = model->index(row, 0, parent);
        if (!model->fileName(index).startsWith(QLatin1Char('.')))
            return true;
        return isAncestorOrSelf(model->filePath(index), m_kept);
    }
    // The tree shows names only.  With one column, a screen reader's select
    // action on a folder and its row selection both reach that folder.
    bool filterAcceptsColumn(int column, const QModelIndex&) const override { return column == 0; }

private:
    QString m_kept;
};

// Plain files of the current folder whose names match the mask, by the same
// rules as a folder field's pattern.  The folders on the way to the current
// folder pass, so that the list can be rooted there.
class MaskFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Takes both values together so that one refiltering serves them. Call it before mapping the
    // folder's index through this filter: until the folder is set, the rows leading to it may be
    // rejected and the mapped index invalid.
    void setFolderAndMask(const QString& folder, const QByteArray& mask)
    {
        m_folder = folder;
        m_mask = ui::nativeString(mask);
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        auto* model = static_cast<QFileSystemModel*>(sourceModel());
        const QModelIndex index = model->index(row, 0, parent);
        // Folders are judged by path and not by the mask. For "/home/u" the rows "/home" and
        // "/home/u" pass, but "/home/u/docs" does not, so the current folder's subfolders stay out
        // of the list.
        if (model->isDir(index))
            return isAncestorOrSelf(model->filePath(index), m_folder);
        // The mask is held as bytes, so the name is encoded back to bytes before the two are
        // compared.
        const QByteArray name = QFile::encodeName(model->fileName(index));
        return platform::maskMatches(m_mask, ui::nativeString(name));
    }

private:
    QString m_folder;
    std::string m_mask;
};

// The files of one folder of the filtered model as a flat list of names.  A
// list view rooted in a tree model reads, to a screen reader, the rows and
// columns of the tree's top level instead of its own; this list has no
// root but its own, and one column.
class FolderRows : public QAbstractProxyModel
{
public:
    explicit FolderRows(QAbstractItemModel* source, QObject* parent) : QAbstractProxyModel(parent)
    {
        setSourceModel(source);
        // An invalid m_root must not match: the top level of the source also has an invalid
        // parent, and its rows would be taken for those of the folder shown.
        auto under = [this](const QModelIndex& parent) {
            return m_root.isValid() && parent == m_root;
        };
        // Rows that arrive in or leave the folder shown, passed on as ours.
        using Begin = void (QAbstractItemModel::*)(const QModelIndex&, int, int);
        using End = void (QAbstractItemModel::*)();
        // Joins a pair of source signals to the matching begin and end calls. Both halves ask
        // under() about the same parent, so an end call follows its begin call. Our rows have no
        // parent, hence the empty index passed on.
        auto pass = [this, source, under](auto aboutTo, auto done, Begin begin, End end) {
            connect(source, aboutTo, this,
                    [this, under, begin](const QModelIndex& parent, int first, int last) {
                        if (under(parent))
                            (this->*begin)({}, first, last);
                    });
            connect(source, done, this, [this, under, end](const QModelIndex& parent) {
                if (under(parent))
                    (this->*end)();
            });
        };
        // The begin and end functions are protected in QAbstractItemModel; C++ allows taking their
        // address here only through FolderRows.
        pass(&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsInserted,
             &FolderRows::beginInsertRows, &FolderRows::endInsertRows);
        pass(&QAbstractItemModel::rowsAboutToBeRemoved, &QAbstractItemModel::rowsRemoved,
             &FolderRows::beginRemoveRows, &FolderRows::endRemoveRows);
        // Row numbers are the same on both sides, so the rows carry over as they are. Changes that
        // start in another column do not concern this one-column list.
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this, under](const QModelIndex& from, const QModelIndex& to) {
                    if (under(from.parent()) && from.column() == 0)
                        Q_EMIT dataChanged(index(from.row(), 0), index(to.row(), 0));
                });
        // Whatever else moves rows starts the list over.
        auto begin = [this] { beginResetModel(); };
        // Each of the three begin signals below has its end signal connected too; a reset that is
        // begun has to be ended before views may use the model again.
        auto end = [this] { endResetModel(); };
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, begin);
        connect(source, &QAbstractItemModel::layoutChanged, this, end);
        connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, begin);
        connect(source, &QAbstractItemModel::rowsMoved, this, end);
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin);
        connect(source, &QAbstractItemModel::modelReset, this, end);
    }

    // An invalid root is allowed and gives an empty list. The change of root stands inside a reset
    // because all rows may differ afterwards.
    void setRoot(const QModelIndex& root)
    {
        beginResetModel();
        m_root = root;
        endResetModel();
    }

    // Row n here is row n under m_root, so an index needs no internal pointer. Anything out of
    // range, in another column or below another row gives an invalid index.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        return !parent.isValid() && column == 0 && row >= 0 && row < rowCount()
                   ? createIndex(row, 0)
                   : QModelIndex();
    }
    // A flat list: no row has a parent, which is what keeps the tree above the folder from showing
    // through.
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    // The first test answers 0 for the children of a row, since files have none; the second covers
    // the time before a root is set and after the root has gone from the source.
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !m_root.isValid() ? 0 : sourceModel()->rowCount(m_root);
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : 1;
    }
    // Answered here because the base class would ask the source about the mapped parent, and the
    // list's own root maps to an invalid index, the top of the tree.
    bool hasChildren(const QModelIndex& parent = {}) const override
    {
        return !parent.isValid() && rowCount() > 0;
    }
    // Mapping changes the parent and leaves the row number alone: row 3 of the list is row 3 under
    // m_root.
    QModelIndex mapToSource(const QModelIndex& index) const override
    {
        return index.isValid() && m_root.isValid() ? sourceModel()->index(index.row(), 0, m_root)
                                                   : QModelIndex();
    }
    // Source rows outside the folder shown have no counterpart here and give an invalid index.
    QModelIndex mapFromSource(const QModelIndex& index) const override
    {
        return index.isValid() && index.column() == 0 && m_root.isValid() &&
                       index.parent() == m_root
                   ? createIndex(index.row(), 0)
                   : QModelIndex();
    }
    // QFileSystemModel reads a folder when it is asked for more rows. The view asks about its own
    // invalid root, so the question is put to m_root instead.
    bool canFetchMore(const QModelIndex& parent) const override
    {
        return !parent.isValid() && m_root.isValid() && sourceModel()->canFetchMore(m_root);
    }
    void fetchMore(const QModelIndex& parent) override
    {
        if (!parent.isValid() && m_root.isValid())
            sourceModel()->fetchMore(m_root);
    }

private:
    // Persistent, so that it stays with the folder when rows before it are inserted, removed or
    // sorted. It turns invalid when its row is removed or the source is reset, and the list is
    // then empty.
    QPersistentModelIndex m_root;
};

// Returns the widget so that a control can be made and named in one expression. Calls that write
// named<QLabel> get the base type back from a PathLabel.
template <typename W> W* named(W* widget, const char* name, const QString& accessible)
{
    widget->setObjectName(QLatin1String(name));
    widget->setAccessibleName(accessible);
    return widget;
}

QLabel* label(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    return named(l, name, text);
}

QPushButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    return named(b, name, text);
}

} // namespace

// Qt::CustomizeWindowHint turns off the default title bar hints, so the title and the close button
// are asked for by name.
FolderPicker::FolderPicker(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("DirPicker"));
    setWindowTitle(QStringLiteral("Select Folder"));
    buildControls();
    connectControls();
    fillDrives();

    // Starts in the process's working directory. If that cannot be read the path is empty, and
    // nearestExistingFolder ends at "/".
    std::error_code error;
    setCurrentFolder(QByteArray::fromStdString(fs::current_path(error).string()));
}

FolderPicker::~FolderPicker()
{
    // Hiding the dialog as it goes moves the focus, and its models and lists
    // signal as they are taken down.
    ui::detachFromParts(this);
}

void FolderPicker::buildControls()
{
    // The strip with the current choice.
    choicePanel = named(new QFrame(this), "Panel1", QStringLiteral("Current choice"));
    choicePanel->setFrameShape(QFrame::StyledPanel);
    choicePanel->setFrameShadow(QFrame::Sunken);
    choicePanel->setMinimumHeight(37);
    selectedFolderHeading = label("Label5", QStringLiteral("Selected Folder:"), choicePanel);
    auto* folderLabel = new PathLabel(choicePanel);
    selectedFolderLabel = named<QLabel>(folderLabel, "Label6", QStringLiteral("Selected folder"));
    selectedFolderLabel->setFixedWidth(kPathLabelWidth);
    selectedFilterHeading = label("Label7", QStringLiteral("Selected Filter:"), choicePanel);
    auto* filterLabel = new PathLabel(choicePanel);
    filterLabel->setPath(QStringLiteral("*.*"));
    selectedFilterLabel = named<QLabel>(filterLabel, "Label8", QStringLiteral("Selected filter"));
    selectedFilterLabel->setFixedWidth(kPathLabelWidth);
    auto* choice = new QGridLayout(choicePanel);
    choice->setContentsMargins(6, 2, 6, 2);
    choice->setHorizontalSpacing(6);
    choice->setVerticalSpacing(0);
    choice->addWidget(selectedFolderHeading, 0, 0);
    choice->addWidget(selectedFolderLabel, 0, 1);
    choice->addWidget(selectedFilterHeading, 1, 0);
    choice->addWidget(selectedFilterLabel, 1, 1);
    choice->setColumnStretch(2, 1);

    // Folder tree: folders only, the whole file system under "/".
    m_dirModel = new QFileSystemModel(this);
    m_dirModel->setObjectName(QStringLiteral("folderModel"));
    // Keeps the tree from renaming or moving folders. New folders are made through the file system
    // in createNewFolder, not through the model.
    m_dirModel->setReadOnly(true);
    // The models watch their folders only while the dialog is shown: a hidden
    // picker watching a compared folder would re-read it after every file a
    // command copies or moves there.
    m_dirModel->setOption(QFileSystemModel::DontWatchForChanges);
    // Hidden folders are let into the model so that FolderFilter can decide about them; left out
    // here, a hidden current folder could not be shown.
    m_dirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    m_dirModel->setRootPath(QStringLiteral("/"));
    m_dirFilter = new FolderFilter(this);
    m_dirFilter->setSourceModel(m_dirModel);
    m_dirFilter->setSortCaseSensitivity(Qt::CaseInsensitive);
    // The model delivers folders bit by bit, and dynamic sorting puts late arrivals in their
    // place.
    m_dirFilter->setDynamicSortFilter(true);
    folderHeading = label("Label1", QStringLiteral("Folder:"), this);
    folderTree = named(new QTreeView(this), "DirectoryListBox1", QStringLiteral("Folder"));
    folderTree->setModel(m_dirFilter);
    folderTree->setIndentation(12);
    folderTree->setHeaderHidden(true);
    // With the last section not stretched and the column as wide as its contents, deep branches
    // run past the edge and the horizontal bar has a range, which keepCurrentInView uses.
    folderTree->header()->setStretchLastSection(false);
    folderTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    folderTree->setSortingEnabled(true);
    folderTree->sortByColumn(0, Qt::AscendingOrder);
    folderTree->setSelectionMode(QAbstractItemView::SingleSelection);
    folderTree->setSelectionBehavior(QAbstractItemView::SelectItems);
    folderTree->setMinimumSize(kListWidth, kListHeight);
    folderHeading->setBuddy(folderTree);

    // File list: the matching plain files of the current folder.
    auto* filter = new MaskFilter(this);
    // renewFileModel hands its new model to m_fileFilter, so this has to be set before the call.
    m_fileFilter = filter;
    renewFileModel();
    filter->setDynamicSortFilter(true);
    filter->sort(0, Qt::AscendingOrder);
    filesHeading = label("Label4", QStringLiteral("Files:"), this);
    fileList = named(new QListView(this), "FileListBox1", QStringLiteral("Files"));
    // Sits on the filter and not on the file model. renewFileModel can then swap the file model
    // below while the view and its selection model stay connected to the same object.
    m_fileRows = new FolderRows(m_fileFilter, this);
    fileList->setModel(m_fileRows);
    fileList->setSelectionMode(QAbstractItemView::SingleSelection);
    fileList->setUniformItemSizes(true);
    fileList->setMinimumSize(kListWidth, kListHeight);
    filesHeading->setBuddy(fileList);

    driveHeading = label("Label2", QStringLiteral("Drive:"), this);
    driveBox = named(new QComboBox(this), "DriveComboBox1", QStringLiteral("Drive"));
    driveBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    driveBox->setMinimumContentsLength(8);
    driveHeading->setBuddy(driveBox);
    filterHeading = label("Label3", QStringLiteral("Filter:"), this);
    // The same "*.*" stands in the label above and in the hidden box below. The three must agree
    // from the start, because textChanged is not connected yet and applyFilterText does not run
    // for it.
    filterEdit =
        named(new QLineEdit(QStringLiteral("*.*"), this), "Edit1", QStringLiteral("Filter"));
    filterHeading->setBuddy(filterEdit);
    filterBox = named(new QComboBox(this), "FilterComboBox1", QStringLiteral("File list filter"));
    // The first item added to an empty combo box becomes the current one, so fileMask has a mask
    // to return before anything is typed.
    filterBox->addItem(QString(), QByteArrayLiteral("*.*"));
    filterBox->hide();

    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(10);
    lists->setVerticalSpacing(2);
    lists->addWidget(folderHeading, 0, 0);
    lists->addWidget(filesHeading, 0, 1);
    lists->addWidget(folderTree, 1, 0);
    lists->addWidget(fileList, 1, 1);
    // Row 2 holds no widgets; it is a gap of 4 pixels between the lists and the fields below.
    lists->setRowMinimumHeight(2, 4);
    lists->addWidget(driveHeading, 3, 0);
    lists->addWidget(filterHeading, 3, 1);
    lists->addWidget(driveBox, 4, 0);
    lists->addWidget(filterEdit, 4, 1);
    lists->setRowStretch(1, 1);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(1, 1);

    okButton = button("Button1", QStringLiteral("OK"), this);
    okButton->setDefault(true);
    cancelButton = button("Button2", QStringLiteral("Cancel"), this);
    newFolderButton = button("Button4", QStringLiteral("New Folder"), this);
    helpButton = button("Button3", QStringLiteral("Help"), this);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    for (QPushButton* b : {okButton, cancelButton, newFolderButton, helpButton}) {
        // 75 pixels is the least width: a button whose hint is 60 gets 75, one whose hint is 90
        // keeps 90.
        b->setMinimumWidth(std::max(75, b->sizeHint().width()));
        buttons->addWidget(b);
    }

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->setSpacing(6);
    main->addWidget(choicePanel);
    main->addLayout(lists, 1);
    main->addLayout(buttons);

    // The new-folder panel lies over the two lists while it is shown.
    newFolderPanel = named(new QFrame(this), "NewFolderPanel", QStringLiteral("New folder"));
    newFolderPanel->setFrameShape(QFrame::StyledPanel);
    newFolderPanel->setFrameShadow(QFrame::Raised);
    newFolderPanel->setAutoFillBackground(true);
    newFolderHeading = label("Label9", QStringLiteral("Enter new folder under..."), newFolderPanel);
    auto* parentLabel = new PathLabel(newFolderPanel);
    parentFolderLabel = named<QLabel>(parentLabel, "Label10", QStringLiteral("Parent folder"));
    parentFolderLabel->setMinimumWidth(kNewFolderWidth - 24);
    newFolderEdit =
        named(new QLineEdit(newFolderPanel), "NewFolderEdit", QStringLiteral("New folder name"));
    newFolderHeading->setBuddy(newFolderEdit);
    newFolderOkButton = button("Button5", QStringLiteral("OK"), newFolderPanel);
    newFolderCancelButton = button("Button6", QStringLiteral("Cancel"), newFolderPanel);
    auto* panel = new QGridLayout(newFolderPanel);
    panel->setContentsMargins(10, 8, 10, 8);
    panel->setVerticalSpacing(4);
    panel->addWidget(newFolderHeading, 0, 0, 1, 3);
    panel->addWidget(parentFolderLabel, 1, 0, 1, 3);
    panel->addWidget(newFolderEdit, 2, 0, 1, 3);
    panel->addWidget(newFolderOkButton, 3, 1);
    panel->addWidget(newFolderCancelButton, 3, 2);
    panel->setColumnStretch(0, 1);
    newFolderPanel->hide();

    // Each call places its second widget right after its first, so the calls have to run in the
    // order of the chain.
    setTabOrder(folderTree, fileList);
    setTabOrder(fileList, driveBox);
    setTabOrder(driveBox, filterEdit);
    setTabOrder(filterEdit, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, newFolderButton);
    setTabOrder(newFolderButton, helpButton);

    // A fixed dialog: the designed client size, larger only where the fonts need it.
    setFixedSize(minimumSizeHint().expandedTo(QSize(kClientWidth, kClientHeight)));
}

// Needs the finished controls, and the models already set on the views: setModel gives a view a
// new selection model, and connections made to the old one would no longer serve.
void FolderPicker::connectControls()
{
    connect(okButton, &QPushButton::clicked, this, &FolderPicker::accept);
    connect(cancelButton, &QPushButton::clicked, this, &FolderPicker::reject);
    connect(newFolderButton, &QPushButton::clicked, this, &FolderPicker::openNewFolderPanel);
    // Help opens the user's manual.
    connect(helpButton, &QPushButton::clicked, this, [this] { ui::openUserManual(this); });
    connect(newFolderOkButton, &QPushButton::clicked, this, &FolderPicker::createNewFolder);
    connect(newFolderCancelButton, &QPushButton::clicked, this, &FolderPicker::closeNewFolderPanel);
    // textChanged also fires for text set by code, so a mask put into the field that way takes the
    // same path as typing.
    connect(filterEdit, &QLineEdit::textChanged, this, &FolderPicker::applyFilterText);
    connect(driveBox, &QComboBox::currentIndexChanged, this, &FolderPicker::openDrive);
    connect(folderTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FolderPicker::followCurrentFolder);
    // A screen reader's select action selects a folder without making it
    // the current one; the picker follows the current folder, so make it so.
    connect(folderTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                // Empty when the change only deselects something. Making a folder current runs
                // followCurrentFolder through currentChanged; the comparison leaves out folders
                // that are current already.
                const QModelIndexList chosen = selected.indexes();
                if (!chosen.isEmpty() && chosen.first().siblingAtColumn(0) !=
                                             folderTree->currentIndex().siblingAtColumn(0))
                    folderTree->setCurrentIndex(chosen.first().siblingAtColumn(0));
            });
    // Folders show up in the tree (and get sorted) as the model reads them;
    // keep the current one in view while its branch arrives.
    m_followTimer = new QTimer(this);
    // Single shot with interval 0: a burst of model signals restarts the timer, and the tree
    // scrolls once when control is back in the event loop.
    m_followTimer->setSingleShot(true);
    m_followTimer->setInterval(0);
    connect(m_followTimer, &QTimer::timeout, this, &FolderPicker::keepCurrentInView);
    auto follow = [this] {
        // m_follow is a deadline. setCurrentFolder opens it for 2 seconds and followCurrentFolder
        // closes it, so rows that arrive later do not scroll the tree away from the user.
        if (!m_follow.hasExpired())
            m_followTimer->start();
    };
    connect(m_dirModel, &QFileSystemModel::directoryLoaded, this, follow);
    connect(m_dirFilter, &QAbstractItemModel::layoutChanged, this, follow);
    connect(m_dirFilter, &QAbstractItemModel::rowsInserted, this, follow);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Moving from the name field to a button of the panel is no new entry, so the parent
        // folder is read only when the focus comes from outside.
        const bool wasInside = old && newFolderPanel->isAncestorOf(old);
        if (now && newFolderPanel->isAncestorOf(now) && !wasInside)
            showParentFolder();
    });
}

// Turns any input into an absolute path of an existing folder, without a trailing slash except for
// "/". With "/w" as working directory, "x/../y" becomes "/w/y"; if that is missing, the result is
// "/w". Empty input means the working directory.
QByteArray FolderPicker::nearestExistingFolder(const QByteArray& dir)
{
    std::error_code error;
    std::string text = ui::nativeString(dir);
    const fs::path working = fs::current_path(error);
    fs::path path = text.empty() ? working : fs::path(text);
    if (path.is_relative())
        path = working / path;
    // Resolves "." and ".." by text alone, without reading the disk. It can leave a slash at the
    // end, as in "/w/" from "/w/.", which the next loop takes off.
    QByteArray folder = QByteArray::fromStdString(path.lexically_normal().string());
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    if (folder.isEmpty())
        folder = "/";
    // Climbs one level at a time and stops at "/" without testing it, so the loop ends even if the
    // root cannot be read.
    while (folder != "/" && !isFolder(folder))
        folder = parentOf(folder);
    return folder;
}

// Gives an invalid index if the model does not find the folder or FolderFilter hides it, so the
// kept path has to be set before a hidden folder is looked up.
QModelIndex FolderPicker::folderIndex(const QByteArray& dir) const
{
    return m_dirFilter->mapFromSource(m_dirModel->index(pathText(dir)));
}

QString FolderPicker::folderPath(const QModelIndex& index) const
{
    return m_dirModel->filePath(m_dirFilter->mapToSource(index));
}

// Existing folders are taken as they are and others replaced by their nearest existing parent.
// m_currentFolder may lie deeper than the folder marked in the tree, when the tree cannot name it.
void FolderPicker::setCurrentFolder(const QByteArray& dir)
{
    m_currentFolder = nearestExistingFolder(dir);
    // Comes before the lookup below, which would find no index for a folder that is still filtered
    // out.
    static_cast<FolderFilter*>(m_dirFilter)->setKeptPath(pathText(m_currentFolder));
    // The tree shows the folder itself, or the nearest folder it can name.
    QByteArray shown = m_currentFolder;
    QModelIndex index = folderIndex(shown);
    // A valid index is not enough: its path is encoded again and compared, because a name that
    // does not survive decoding could lead to another folder. At "/" the climb stops in any case.
    while (shown != "/" && (!index.isValid() || QFile::encodeName(folderPath(index)) != shown)) {
        shown = parentOf(shown);
        index = folderIndex(shown);
    }
    // setCurrentIndex emits currentChanged. Without the flag followCurrentFolder would put the
    // folder shown, perhaps just a parent, into m_currentFolder.
    m_settingFolder = true;
    folderTree->setCurrentIndex(index);
    folderTree->expand(index);
    m_settingFolder = false;
    // Set before scrolling so that rows arriving in the next 2 seconds bring the folder into view
    // again; its branch may still be loading now.
    m_follow.setRemainingTime(2000);
    keepCurrentInView();
    showFolder();
}

void FolderPicker::keepCurrentInView()
{
    const QModelIndex current = folderTree->currentIndex();
    if (!current.isValid())
        return;
    folderTree->scrollTo(current, QAbstractItemView::PositionAtCenter);
    // A deep folder stands far to the right: scroll just enough to show its
    // name, keeping as much of the branch to its left as fits.
    QScrollBar* bar = folderTree->horizontalScrollBar();
    // visualRect counts from the scrolled position, so the bar goes to 0 first and item.left() is
    // the distance from the tree's left edge.
    bar->setValue(0);
    const QRect item = folderTree->visualRect(current);
    const int width = folderTree->viewport()->width();
    const int overflow = item.left() + folderTree->sizeHintForIndex(current).width() - width;
    // With the item at 200, a name 120 wide and a view of 145, the overflow is 175 and the bar
    // moves by 175. A name 150 wide would need 205, but the limit of 200 - 12 = 188 keeps its
    // beginning in view.
    if (overflow > 0)
        bar->setValue(std::min(overflow, item.left() - folderTree->indentation()));
}

// The tree's side of a change: the user's choice becomes the current folder as it is, without the
// search for an existing one. The tree already shows it, so just the other controls are updated.
void FolderPicker::followCurrentFolder(const QModelIndex& current)
{
    if (m_settingFolder || !current.isValid())
        return;
    m_currentFolder = QFile::encodeName(folderPath(current));
    // Ends the time in which arriving rows recentre the tree, so the folder just chosen does not
    // jump.
    m_follow.setRemainingTime(0);
    showFolder();
}

// Leaves the list without a root, since a new source model resets the filter. The caller has to
// set the root path, the filter's folder and the root of FolderRows again, as showFolder does.
void FolderPicker::renewFileModel()
{
    // A fresh model reads the folder anew; a kept one would show the files
    // of the last look, since nothing watches them while the picker is hidden.
    auto* fresh = new QFileSystemModel(this);
    fresh->setObjectName(QStringLiteral("fileModel"));
    fresh->setReadOnly(true);
    // Folders are needed besides files: the index of the current folder hangs below its parents,
    // and MaskFilter takes out the other folders afterwards.
    fresh->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden |
                     QDir::System);
    // The filter moves to the new model before the old one is given up. deleteLater lets a signal
    // of the old model that is still being handled finish first.
    m_fileFilter->setSourceModel(fresh);
    if (m_fileModel)
        m_fileModel->deleteLater();
    m_fileModel = fresh;
}

// The common end of each folder change. The order matters: the model learns the folder, the filter
// lets the way to it pass, and then its index can be mapped and made the root of the list.
void FolderPicker::showFolder()
{
    // While the dialog is shown the model watches its folder, so it is kept and merely pointed at
    // another one.
    if (!isVisible())
        renewFileModel();
    const QString path = pathText(m_currentFolder);
    static_cast<PathLabel*>(selectedFolderLabel)->setPath(ui::displayText(m_currentFolder));
    m_fileModel->setRootPath(path);
    static_cast<MaskFilter*>(m_fileFilter)->setFolderAndMask(path, fileMask());
    static_cast<FolderRows*>(m_fileRows)
        ->setRoot(m_fileFilter->mapFromSource(m_fileModel->index(path)));
    // Runs with the box's signals blocked, so it does not come back here through openDrive.
    selectDriveOf(m_currentFolder);
}

QByteArray FolderPicker::fileMask() const
{
    return filterBox->currentData().toByteArray();
}

// The last two steps of showFolder for a new mask in the same folder. The model and its root path
// stay, so the files are filtered again without a new model.
void FolderPicker::applyFileMask()
{
    const QString path = pathText(m_currentFolder);
    static_cast<MaskFilter*>(m_fileFilter)->setFolderAndMask(path, fileMask());
    static_cast<FolderRows*>(m_fileRows)
        ->setRoot(m_fileFilter->mapFromSource(m_fileModel->index(path)));
}

// Runs at each change of the text, so the list follows the typing.
void FolderPicker::applyFilterText()
{
    const QString text = filterEdit->text();
    // A mask put in as the remembered one keeps its bytes, also those that
    // the field can only show decoded.
    const QByteArray mask =
        ui::displayText(rememberedMask) == text ? rememberedMask : ui::nativeBytes(text);
    // The hidden filter selector carries the mask to the file list: one
    // filter with an empty description.
    filterBox->clear();
    // The item has to be in place before applyFileMask, which reads the mask back through
    // fileMask.
    filterBox->addItem(QString(), mask);
    filterBox->setCurrentIndex(0);
    applyFileMask();
    static_cast<PathLabel*>(selectedFilterLabel)->setPath(text);
    // Replaced after the comparison above, which needs the former mask.
    rememberedMask = mask;
    maskChanged = true;
}

// Runs at construction and at each showing, so volumes mounted in between appear. Rows that
// selectDriveOf had added are cleared as well and come back if they are needed.
void FolderPicker::fillDrives()
{
    const QList<ui::DrivePlace> places = ui::drivePlaces(ui::mountedVolumes(), QDir::homePath());
    // Clearing the box and adding its first item change the current index; unblocked, openDrive
    // would take that for a choice and leave the current folder.
    const QSignalBlocker blocker(driveBox);
    driveBox->clear();
    for (const ui::DrivePlace& place : places) {
        driveBox->addItem(place.text, place.path);
        driveBox->setItemData(driveBox->count() - 1, place.tip, Qt::ToolTipRole);
    }
    selectDriveOf(m_currentFolder);
}

// Read back from the box instead of being stored, so it includes rows added later and an index
// from placeOf is also a row of the box. The tip stays empty because placeOf looks at paths alone.
QList<ui::DrivePlace> FolderPicker::listedPlaces() const
{
    QList<ui::DrivePlace> places;
    for (int i = 0; i < driveBox->count(); ++i)
        places.append({driveBox->itemData(i).toString(), driveBox->itemText(i), {}});
    return places;
}

// Marks the nearest listed place. Nothing happens for an empty folder, as when fillDrives runs in
// the constructor before the first folder is set.
void FolderPicker::selectDriveOf(const QByteArray& dir)
{
    if (dir.isEmpty())
        return;
    // The box follows the folder here. With signals on, a changed index would run openDrive and
    // could move the folder to the top of the place.
    const QSignalBlocker blocker(driveBox);
    int index = ui::placeOf(listedPlaces(), pathText(dir));
    if (index < 0) {
        // No listed place holds the folder, so its mount point is added as a row of its own and
        // selected.
        const QString root = QStorageInfo(pathText(dir)).rootPath();
        if (root.isEmpty())
            return;
        driveBox->addItem(root, root);
        index = driveBox->count() - 1;
    }
    driveBox->setCurrentIndex(index);
}

// From "/home/u/docs", choosing Home changes nothing, as that is the nearest place already;
// choosing "/" opens the root, although "/" holds the folder too. An index of -1 has no data, so
// its path is empty.
void FolderPicker::openDrive(int index)
{
    const QString path = driveBox->itemData(index).toString();
    if (path.isEmpty())
        return;
    // A folder within the place chosen stays; another place opens at its top.
    if (ui::placeOf(listedPlaces(), pathText(m_currentFolder)) == index)
        return;
    setCurrentFolder(QFile::encodeName(path));
}

void FolderPicker::placeNewFolderPanel()
{
    const QSize size =
        newFolderPanel->sizeHint().expandedTo(QSize(kNewFolderWidth, kNewFolderHeight));
    const QRect lists = folderTree->geometry().united(fileList->geometry());
    // The panel never gets larger than the dialog. It is centred on the two lists first and then
    // pushed back inside where it would stick out.
    QRect area(QPoint(0, 0), size.boundedTo(rect().size()));
    area.moveCenter(lists.center());
    // For a dialog 337 wide and a panel 249 wide the left edge stays between 0 and 88. The inner
    // max keeps the upper bound from going below 0, which std::clamp does not allow.
    area.moveLeft(std::clamp(area.left(), 0, std::max(0, width() - area.width())));
    area.moveTop(std::clamp(area.top(), 0, std::max(0, height() - area.height())));
    newFolderPanel->setGeometry(area);
}

void FolderPicker::openNewFolderPanel()
{
    placeNewFolderPanel();
    newFolderPanel->show();
    newFolderPanel->raise();
    // The default button moves to the panel so that Enter makes the folder instead of accepting
    // the dialog. createNewFolder and closeNewFolderPanel move it back.
    okButton->setDefault(false);
    newFolderOkButton->setDefault(true);
    newFolderEdit->setFocus(Qt::OtherFocusReason);
    // The focus is now inside the panel (also when the dialog is not on screen).
    showParentFolder();
}

void FolderPicker::showParentFolder()
{
    static_cast<PathLabel*>(parentFolderLabel)->setPath(selectedFolderLabel->text());
}

void FolderPicker::createNewFolder()
{
    // Given back before anything can fail, so Enter belongs to the dialog again on success and on
    // failure alike.
    newFolderOkButton->setDefault(false);
    okButton->setDefault(true);

    const QByteArray name = ui::nativeBytes(newFolderEdit->text());
    QByteArray target = m_currentFolder;
    // "/" already ends with a slash; other folders get one, so the name "new" gives "/new" or
    // "/home/u/new".
    if (!target.endsWith('/'))
        target += '/';
    target += name;
    bool made = false;
    // One name inside the current folder; a "/" would reach elsewhere.
    if (!name.isEmpty() && !name.contains('/')) {
        std::error_code error;
        // create_directory returns false without an error if the folder exists already, so that
        // case also counts as not made and brings the message. It makes a single level.
        made = fs::create_directory(fs::path(ui::nativeString(target)), error) && !error;
    }
    if (!made)
        ui::MessageService::instance().error(this, QStringLiteral("Cannot make new folder"));

    // Reached after a failure as well: the panel closes once the message has been shown.
    newFolderPanel->hide();
    // Read the new folder into the tree now; the current folder stays.
    if (made) {
        // The index itself is not needed; looking the path up makes the model take in the new
        // folder, and expanding its parent then shows it.
        m_dirModel->index(pathText(target));
        folderTree->expand(folderTree->currentIndex());
    }
    folderTree->setFocus(Qt::OtherFocusReason);
}

// The way out without making a folder; focus and default button return as they do after
// createNewFolder.
void FolderPicker::closeNewFolderPanel()
{
    newFolderPanel->hide();
    newFolderOkButton->setDefault(false);
    okButton->setDefault(true);
    folderTree->setFocus(Qt::OtherFocusReason);
}

void FolderPicker::hideEvent(QHideEvent* event)
{
    // The counterpart of showEvent, which lets both models watch again.
    m_dirModel->setOption(QFileSystemModel::DontWatchForChanges);
    m_fileModel->setOption(QFileSystemModel::DontWatchForChanges);
    QDialog::hideEvent(event);
}

// Ends with the picker's own result code instead of the one QDialog would use. Enter comes here
// through the default button.
void FolderPicker::accept()
{
    done(ResultOk);
}

// Besides the Cancel button, QDialog calls this for the Escape key and the window's close button,
// so they all give the same result.
void FolderPicker::reject()
{
    done(ResultCancel);
}

void FolderPicker::showEvent(QShowEvent* event)
{
    m_dirModel->setOption(QFileSystemModel::DontWatchForChanges, false);
    // Applies to the file model of the moment, which showFolder may have replaced while the dialog
    // was hidden.
    m_fileModel->setOption(QFileSystemModel::DontWatchForChanges, false);
    fillDrives();
    // A panel left open when the dialog was hidden is still there, so it is fitted to the lists
    // again.
    if (newFolderPanel->isVisible())
        placeNewFolderPanel();
    QDialog::showEvent(event);
}

/*
 * Shows a modal dialog in which a folder and a file mask are chosen, and keeps the tree, file
 * list, drive box and labels in step with m_currentFolder. A change of folder comes from
 * setCurrentFolder or from the tree's selection model; both store the folder and call showFolder,
 * which re-roots the file list and selects the drive. Files pass through a chain of models: a file
 * system model, a MaskFilter and a flat FolderRows that the list view shows. Edit1Change puts the
 * typed mask into a hidden combo box, from which fileMask reads it back. Controls must be built
 * before signals are connected, and the filters must know the folder before an index is mapped
 * through them.
 */
#include "DirPickerForm.h"

#include "platform/FindFiles.h"

#include <ui/common/MessageService.h>
#include <ui/common/NativeText.h>
#include "DrivePlaces.h"

#include <ui/common/Teardown.h>
#include <ui/common/UserManual.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QAbstractProxyModel>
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

// The client size is a lower bound: the constructor's layout may ask for more, and the larger of
// the two is fixed.
constexpr int kClientWidth = 337;
constexpr int kClientHeight = 278;
constexpr int kPathLabelWidth = 217;
constexpr int kListWidth = 145;
constexpr int kListHeight = 137;
// Least size of the new-folder panel; placeNewFolderPanel enlarges it to the size hint but cuts it
// to the dialog.
constexpr int kNewFolderWidth = 249;
constexpr int kNewFolderHeight = 105;

// A label of fixed width that shows a long path shortened in the middle; its
// text stays the whole path, and the tool tip shows it too.
class PathLabel : public QLabel
{
public:
    using QLabel::QLabel;

    // Text, tool tip and description must change together, so callers use this and not setText.
    // The form keeps these labels as QLabel pointers and casts them back to reach it.
    void setPath(const QString& path)
    {
        setText(path);
        setToolTip(path);
        setAccessibleDescription(path);
    }

protected:
    // Shortening happens at paint time, from the width of the moment, so text() can still be
    // copied as a full path by NewFolderPanelEnter.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
        style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignVCenter, palette(),
                              isEnabled(), shown, foregroundRole());
    }
};

// Paths are kept as native bytes and turned into QString just where Qt needs one;
// QFile::encodeName is the way back. A name that is not valid in the file system encoding may not
// survive the round trip, which setCurrentFolder checks for.
QString pathText(const QByteArray& bytes)
{
    return QFile::decodeName(bytes);
}

// The error_code overload does not throw on a failed lookup: a path that is missing or cannot be
// examined counts as no folder, and callers move on to its parent.
bool isFolder(const QByteArray& bytes)
{
    std::error_code error;
    return fs::is_directory(fs::path(ui::nativeString(bytes)), error);
}

// "/a/b" gives "/a". "/a" has its slash at 0 and text without a slash gives -1, and both yield
// "/", so a loop that climbs with this reaches the root and ends.
QByteArray parentOf(const QByteArray& dir)
{
    const qsizetype slash = dir.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : dir.left(slash);
}

// The "/" is added before comparing so that "/home/an" is not taken for an ancestor of
// "/home/anna". The root needs its own case, because "/" with another "/" appended would match no
// ordinary path.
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

    // Filtering again touches the rows of the whole tree, so an unchanged path is left alone.
    void setKeptPath(const QString& path)
    {
        if (path == m_kept)
            return;
        m_kept = path;
        invalidateFilter();
    }

protected:
    // With "/home/u/.config/app" kept, ".config" is shown while its sibling ".cache" is not.
    // Without this exception the tree could not select a current folder that lies below a hidden
    // one.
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

    // The mask is converted once here and not for each row. The filter runs again even when both
    // values are unchanged.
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
        // With "/a/b" as the folder, "/a" and "/a/b" pass but "/a/b/c" does not, so the list
        // rooted at "/a/b" holds no subfolders. If "/a" were rejected, "/a/b" would have no index
        // in this model and the list would be empty.
        if (model->isDir(index))
            return isAncestorOrSelf(model->filePath(index), m_folder);
        // The name goes back to native bytes because the mask is held as native bytes too.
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
    // Connects to the source once, for the lifetime of this object. Changes under other folders
    // are dropped, since their row numbers mean nothing in this list.
    explicit FolderRows(QAbstractItemModel* source, QObject* parent) : QAbstractProxyModel(parent)
    {
        setSourceModel(source);
        auto under = [this](const QModelIndex& parent) { return m_root.isValid() && parent == m_root; };
        // Rows that arrive in or leave the folder shown, passed on as ours.
        using Begin = void (QAbstractItemModel::*)(const QModelIndex&, int, int);
        using End = void (QAbstractItemModel::*)();
        // Joins a pair of source signals to the matching begin and end calls. Both ends make the
        // same test on the parent, because a begin without its end, or the reverse, would break
        // the views attached to this model.
        auto pass = [this, source, under](auto aboutTo, auto done, Begin begin, End end) {
            connect(source, aboutTo, this, [this, under, begin](const QModelIndex& parent, int first, int last) {
                if (under(parent))
                    (this->*begin)({}, first, last);
            });
            connect(source, done, this, [this, under, end](const QModelIndex& parent) {
                if (under(parent))
                    (this->*end)();
            });
        };
        pass(&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsInserted,
             &FolderRows::beginInsertRows, &FolderRows::endInsertRows);
        pass(&QAbstractItemModel::rowsAboutToBeRemoved, &QAbstractItemModel::rowsRemoved,
             &FolderRows::beginRemoveRows, &FolderRows::endRemoveRows);
        // Row numbers are equal on both sides, so the changed range is passed on as it is, in the
        // single column.
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this, under](const QModelIndex& from, const QModelIndex& to) {
                    if (under(from.parent()) && from.column() == 0)
                        Q_EMIT dataChanged(index(from.row(), 0), index(to.row(), 0));
                });
        // Whatever else moves rows starts the list over.
        auto begin = [this] { beginResetModel(); };
        auto end = [this] { endResetModel(); };
        // A new sort order in the filter arrives as a layout change. The reset costs the view its
        // selection, but spares this model from remapping persistent indexes.
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, begin);
        connect(source, &QAbstractItemModel::layoutChanged, this, end);
        connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, begin);
        connect(source, &QAbstractItemModel::rowsMoved, this, end);
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin);
        connect(source, &QAbstractItemModel::modelReset, this, end);
    }

    // Every row changes its meaning with the root, hence the full reset. An invalid root is
    // allowed and gives an empty list.
    void setRoot(const QModelIndex& root)
    {
        beginResetModel();
        m_root = root;
        endResetModel();
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        // The row alone identifies an entry, so the index carries no internal data.
        return !parent.isValid() && column == 0 && row >= 0 && row < rowCount()
                   ? createIndex(row, 0)
                   : QModelIndex();
    }
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Row n here is row n under m_root, so no mapping table is needed. Entries have no
        // children, which is why a valid parent yields 0.
        return parent.isValid() || !m_root.isValid() ? 0 : sourceModel()->rowCount(m_root);
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    bool hasChildren(const QModelIndex& parent = {}) const override
    {
        return !parent.isValid() && rowCount() > 0;
    }
    QModelIndex mapToSource(const QModelIndex& index) const override
    {
        return index.isValid() && m_root.isValid() ? sourceModel()->index(index.row(), 0, m_root)
                                                   : QModelIndex();
    }
    // Indexes from another folder or from a column other than the first have no counterpart and
    // map to an invalid index.
    QModelIndex mapFromSource(const QModelIndex& index) const override
    {
        return index.isValid() && index.column() == 0 && m_root.isValid() && index.parent() == m_root
                   ? createIndex(index.row(), 0)
                   : QModelIndex();
    }
    // File system models read a folder when a view asks for more rows. The view asks about this
    // list's own root, so the question is passed on for m_root; without this and fetchMore a
    // folder not yet read could stay empty.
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
    // Persistent, so that it follows its folder when rows of the source are inserted, removed or
    // sorted around it.
    QPersistentModelIndex m_root;
};

// Returns its argument so that creation, naming and assignment fit in one expression. An explicit
// W, as in named<QLabel>, turns a derived label into the base pointer the member needs.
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

// Connecting comes after building, so the first texts do not run Edit1Change and MaskChanged stays
// false. The first fillDrives finds m_currentFolder empty and selects no drive for it;
// setCurrentFolder does so at the end.
TDirPicker::TDirPicker(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("DirPicker"));
    setWindowTitle(QStringLiteral("Select Folder"));
    buildControls();
    connectControls();
    fillDrives();

    // If the working folder cannot be read, the path is empty and nearestExistingFolder falls back
    // to "/".
    std::error_code error;
    setCurrentFolder(QByteArray::fromStdString(fs::current_path(error).string()));
}

TDirPicker::~TDirPicker()
{
    // Hiding the dialog as it goes moves the focus, and its models and lists
    // signal as they are taken down.
    ui::detachFromParts(this);
}

// Creates the controls, models and layouts without connecting the dialog's own slots. Objects get
// the dialog or one of its panels as parent, which deletes them.
void TDirPicker::buildControls()
{
    // The strip with the current choice.
    Panel1 = named(new QFrame(this), "Panel1", QStringLiteral("Current choice"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setMinimumHeight(37);
    Label5 = label("Label5", QStringLiteral("Selected Folder:"), Panel1);
    auto* folderLabel = new PathLabel(Panel1);
    // The object must stay a PathLabel: showFolder casts this pointer back without a check. The
    // same holds for Label8 and Label10.
    Label6 = named<QLabel>(folderLabel, "Label6", QStringLiteral("Selected folder"));
    Label6->setFixedWidth(kPathLabelWidth);
    Label7 = label("Label7", QStringLiteral("Selected Filter:"), Panel1);
    auto* filterLabel = new PathLabel(Panel1);
    filterLabel->setPath(QStringLiteral("*.*"));
    Label8 = named<QLabel>(filterLabel, "Label8", QStringLiteral("Selected filter"));
    Label8->setFixedWidth(kPathLabelWidth);
    auto* choice = new QGridLayout(Panel1);
    choice->setContentsMargins(6, 2, 6, 2);
    choice->setHorizontalSpacing(6);
    choice->setVerticalSpacing(0);
    choice->addWidget(Label5, 0, 0);
    choice->addWidget(Label6, 0, 1);
    choice->addWidget(Label7, 1, 0);
    choice->addWidget(Label8, 1, 1);
    choice->setColumnStretch(2, 1);

    // Folder tree: folders only, the whole file system under "/".
    m_dirModel = new QFileSystemModel(this);
    m_dirModel->setObjectName(QStringLiteral("folderModel"));
    m_dirModel->setReadOnly(true);
    // The models watch their folders only while the dialog is shown: a hidden
    // picker watching a compared folder would re-read it after every file a
    // command copies or moves there.
    m_dirModel->setOption(QFileSystemModel::DontWatchForChanges);
    // Hidden folders are let through here because FolderFilter decides which of them to show; it
    // could not bring back what the model leaves out.
    m_dirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    m_dirModel->setRootPath(QStringLiteral("/"));
    m_dirFilter = new FolderFilter(this);
    m_dirFilter->setSourceModel(m_dirModel);
    m_dirFilter->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_dirFilter->setDynamicSortFilter(true);
    Label1 = label("Label1", QStringLiteral("Folder:"), this);
    DirectoryListBox1 = named(new QTreeView(this), "DirectoryListBox1", QStringLiteral("Folder"));
    DirectoryListBox1->setModel(m_dirFilter);
    DirectoryListBox1->setIndentation(12);
    DirectoryListBox1->setHeaderHidden(true);
    DirectoryListBox1->header()->setStretchLastSection(false);
    // The column is as wide as its longest visible entry, so deep folders are reached by scrolling
    // sideways, on which keepCurrentInView relies.
    DirectoryListBox1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    DirectoryListBox1->setSortingEnabled(true);
    DirectoryListBox1->sortByColumn(0, Qt::AscendingOrder);
    DirectoryListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    DirectoryListBox1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DirectoryListBox1->setMinimumSize(kListWidth, kListHeight);
    Label1->setBuddy(DirectoryListBox1);

    // File list: the matching plain files of the current folder.
    auto* filter = new MaskFilter(this);
    // Must be set before renewFileModel, which attaches the new file model to it.
    m_fileFilter = filter;
    renewFileModel();
    filter->setDynamicSortFilter(true);
    filter->sort(0, Qt::AscendingOrder);
    Label4 = label("Label4", QStringLiteral("Files:"), this);
    FileListBox1 = named(new QListView(this), "FileListBox1", QStringLiteral("Files"));
    m_fileRows = new FolderRows(m_fileFilter, this);
    FileListBox1->setModel(m_fileRows);
    FileListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    FileListBox1->setUniformItemSizes(true);
    FileListBox1->setMinimumSize(kListWidth, kListHeight);
    Label4->setBuddy(FileListBox1);

    Label2 = label("Label2", QStringLiteral("Drive:"), this);
    DriveComboBox1 = named(new QComboBox(this), "DriveComboBox1", QStringLiteral("Drive"));
    // Keeps the box from growing with a long mount path, which would upset the fixed layout.
    DriveComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    DriveComboBox1->setMinimumContentsLength(8);
    Label2->setBuddy(DriveComboBox1);
    Label3 = label("Label3", QStringLiteral("Filter:"), this);
    Edit1 = named(new QLineEdit(QStringLiteral("*.*"), this), "Edit1", QStringLiteral("Filter"));
    Label3->setBuddy(Edit1);
    // This box is never placed in a layout or shown; it stores the mask in its item data, where
    // fileMask finds it.
    FilterComboBox1 =
        named(new QComboBox(this), "FilterComboBox1", QStringLiteral("File list filter"));
    FilterComboBox1->addItem(QString(), QByteArrayLiteral("*.*"));
    FilterComboBox1->hide();

    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(10);
    lists->setVerticalSpacing(2);
    lists->addWidget(Label1, 0, 0);
    lists->addWidget(Label4, 0, 1);
    lists->addWidget(DirectoryListBox1, 1, 0);
    lists->addWidget(FileListBox1, 1, 1);
    lists->setRowMinimumHeight(2, 4);
    lists->addWidget(Label2, 3, 0);
    lists->addWidget(Label3, 3, 1);
    lists->addWidget(DriveComboBox1, 4, 0);
    lists->addWidget(Edit1, 4, 1);
    lists->setRowStretch(1, 1);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(1, 1);

    Button1 = button("Button1", QStringLiteral("OK"), this);
    Button1->setDefault(true);
    Button2 = button("Button2", QStringLiteral("Cancel"), this);
    Button4 = button("Button4", QStringLiteral("New Folder"), this);
    Button3 = button("Button3", QStringLiteral("Help"), this);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    for (QPushButton* b : {Button1, Button2, Button4, Button3}) {
        // Captions wider than 75 pixels in the current font widen their button.
        b->setMinimumWidth(std::max(75, b->sizeHint().width()));
        buttons->addWidget(b);
    }

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->setSpacing(6);
    main->addWidget(Panel1);
    main->addLayout(lists, 1);
    main->addLayout(buttons);

    // The new-folder panel lies over the two lists while it is shown.
    NewFolderPanel = named(new QFrame(this), "NewFolderPanel", QStringLiteral("New folder"));
    // The panel belongs to no layout, so it adds nothing to the dialog's minimum size, and
    // placeNewFolderPanel has to give it a geometry before it is shown.
    NewFolderPanel->setFrameShape(QFrame::StyledPanel);
    NewFolderPanel->setFrameShadow(QFrame::Raised);
    NewFolderPanel->setAutoFillBackground(true);
    Label9 = label("Label9", QStringLiteral("Enter new folder under..."), NewFolderPanel);
    auto* parentLabel = new PathLabel(NewFolderPanel);
    Label10 = named<QLabel>(parentLabel, "Label10", QStringLiteral("Parent folder"));
    Label10->setMinimumWidth(kNewFolderWidth - 24);
    NewFolderEdit =
        named(new QLineEdit(NewFolderPanel), "NewFolderEdit", QStringLiteral("New folder name"));
    Label9->setBuddy(NewFolderEdit);
    Button5 = button("Button5", QStringLiteral("OK"), NewFolderPanel);
    Button6 = button("Button6", QStringLiteral("Cancel"), NewFolderPanel);
    auto* panel = new QGridLayout(NewFolderPanel);
    panel->setContentsMargins(10, 8, 10, 8);
    panel->setVerticalSpacing(4);
    panel->addWidget(Label9, 0, 0, 1, 3);
    panel->addWidget(Label10, 1, 0, 1, 3);
    panel->addWidget(NewFolderEdit, 2, 0, 1, 3);
    panel->addWidget(Button5, 3, 1);
    panel->addWidget(Button6, 3, 2);
    panel->setColumnStretch(0, 1);
    NewFolderPanel->hide();

    // Each call links one pair and the next begins where it ended, so the calls must keep this
    // order to form one chain.
    setTabOrder(DirectoryListBox1, FileListBox1);
    setTabOrder(FileListBox1, DriveComboBox1);
    setTabOrder(DriveComboBox1, Edit1);
    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button4);
    setTabOrder(Button4, Button3);

    // A fixed dialog: the designed client size, larger only where the fonts need it.
    setFixedSize(minimumSizeHint().expandedTo(QSize(kClientWidth, kClientHeight)));
}

void TDirPicker::connectControls()
{
    connect(Button1, &QPushButton::clicked, this, &TDirPicker::accept);
    connect(Button2, &QPushButton::clicked, this, &TDirPicker::reject);
    connect(Button4, &QPushButton::clicked, this, &TDirPicker::Button4Click);
    // Help opens the user's manual.
    connect(Button3, &QPushButton::clicked, this, [this] { ui::openUserManual(this); });
    connect(Button5, &QPushButton::clicked, this, &TDirPicker::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TDirPicker::Button6Click);
    connect(Edit1, &QLineEdit::textChanged, this, &TDirPicker::Edit1Change);
    connect(DriveComboBox1, &QComboBox::currentIndexChanged, this,
            &TDirPicker::DriveComboBox1Change);
    // The view gets this selection model from setModel, so these two connections need the model in
    // place and would be lost if the view were given another.
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TDirPicker::DirectoryListBox1Change);
    // A screen reader's select action selects a folder without making it
    // the current one; the picker follows the current folder, so make it so.
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                // Holds just the newly selected items and is empty when a selection is merely
                // cleared. The comparison with the current index stops setCurrentIndex from being
                // called again for a folder that is already current.
                const QModelIndexList chosen = selected.indexes();
                if (!chosen.isEmpty() &&
                    chosen.first().siblingAtColumn(0) != DirectoryListBox1->currentIndex().siblingAtColumn(0))
                    DirectoryListBox1->setCurrentIndex(chosen.first().siblingAtColumn(0));
            });
    // Folders show up in the tree (and get sorted) as the model reads them;
    // keep the current one in view while its branch arrives.
    m_followTimer = new QTimer(this);
    // With an interval of 0, a burst of arrivals restarts the one timer and leads to a single
    // scroll when control returns to the event loop.
    m_followTimer->setSingleShot(true);
    m_followTimer->setInterval(0);
    connect(m_followTimer, &QTimer::timeout, this, &TDirPicker::keepCurrentInView);
    auto follow = [this] {
        // After the deadline the tree stays where the user left it, however late a folder is read.
        if (!m_follow.hasExpired())
            m_followTimer->start();
    };
    connect(m_dirModel, &QFileSystemModel::directoryLoaded, this, follow);
    connect(m_dirFilter, &QAbstractItemModel::layoutChanged, this, follow);
    connect(m_dirFilter, &QAbstractItemModel::rowsInserted, this, follow);
    // The signal covers the whole application, so both widgets are tested: moving between controls
    // inside the panel does not count as entering it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const bool wasInside = old && NewFolderPanel->isAncestorOf(old);
        if (now && NewFolderPanel->isAncestorOf(now) && !wasInside)
            NewFolderPanelEnter();
    });
}

// With "/home/u" as working folder, "docs/../x/" becomes "/home/u/x/", then "/home/u/x"; if that
// is no folder, the result is "/home/u".
QByteArray TDirPicker::nearestExistingFolder(const QByteArray& dir)
{
    std::error_code error;
    std::string text = ui::nativeString(dir);
    const fs::path working = fs::current_path(error);
    fs::path path = text.empty() ? working : fs::path(text);
    if (path.is_relative())
        path = working / path;
    // The cleaning is purely textual: ".." removes the name before it, even if that name is a
    // symbolic link, and nothing needs to exist yet.
    QByteArray folder = QByteArray::fromStdString(path.lexically_normal().string());
    // The size test keeps the root's own slash.
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    if (folder.isEmpty())
        folder = "/";
    // Ends at the latest at "/", which is accepted without being examined.
    while (folder != "/" && !isFolder(folder))
        folder = parentOf(folder);
    return folder;
}

// Invalid when the model does not find the folder or the filter hides it. For a folder below a
// hidden one, setKeptPath must have run first.
QModelIndex TDirPicker::folderIndex(const QByteArray& dir) const
{
    return m_dirFilter->mapFromSource(m_dirModel->index(pathText(dir)));
}

QString TDirPicker::folderPath(const QModelIndex& index) const
{
    return m_dirModel->filePath(m_dirFilter->mapToSource(index));
}

// Unlike a choice made in the tree, this also changes the kept path. The folder reached may be an
// ancestor of dir, so callers read the result from currentFolder.
void TDirPicker::setCurrentFolder(const QByteArray& dir)
{
    m_currentFolder = nearestExistingFolder(dir);
    // Comes before the index lookup, since a hidden branch has no index in the filter until it is
    // kept.
    static_cast<FolderFilter*>(m_dirFilter)->setKeptPath(pathText(m_currentFolder));
    // The tree shows the folder itself, or the nearest folder it can name.
    QByteArray shown = m_currentFolder;
    QModelIndex index = folderIndex(shown);
    // A valid index is not enough: its path must encode to the same bytes, or the tree would
    // select a folder with another name. Each failure climbs one level, while m_currentFolder
    // keeps the real folder.
    while (shown != "/" && (!index.isValid() || QFile::encodeName(folderPath(index)) != shown)) {
        shown = parentOf(shown);
        index = folderIndex(shown);
    }
    // Without this flag DirectoryListBox1Change would take the folder shown, possibly an ancestor,
    // as the new current folder.
    m_settingFolder = true;
    DirectoryListBox1->setCurrentIndex(index);
    DirectoryListBox1->expand(index);
    m_settingFolder = false;
    // Gives the background reading two seconds in which arrivals may scroll the tree back to the
    // current folder.
    m_follow.setRemainingTime(2000);
    keepCurrentInView();
    showFolder();
}

// Scrolls vertically first, then works out the horizontal position by itself. It runs at once from
// setCurrentFolder and again from the timer as rows arrive.
void TDirPicker::keepCurrentInView()
{
    const QModelIndex current = DirectoryListBox1->currentIndex();
    if (!current.isValid())
        return;
    DirectoryListBox1->scrollTo(current, QAbstractItemView::PositionAtCenter);
    // A deep folder stands far to the right: scroll just enough to show its
    // name, keeping as much of the branch to its left as fits.
    QScrollBar* bar = DirectoryListBox1->horizontalScrollBar();
    // visualRect depends on the scroll position, so the bar goes to 0 to measure from the true
    // left edge.
    bar->setValue(0);
    const QRect item = DirectoryListBox1->visualRect(current);
    const int width = DirectoryListBox1->viewport()->width();
    // With left 200, name width 80 and view width 140, the overflow is 140 and the bar moves by
    // that. With left 100 and name width 200 the overflow is 160, but the step is limited to 100 -
    // 12 = 88, so the start of the name stays visible.
    const int overflow = item.left() + DirectoryListBox1->sizeHintForIndex(current).width() - width;
    if (overflow > 0)
        bar->setValue(std::min(overflow, item.left() - DirectoryListBox1->indentation()));
}

// Reached by mouse, keyboard or screen reader. The kept path is not touched, so a hidden branch
// shown for the last setCurrentFolder stays in the tree while the user browses.
void TDirPicker::DirectoryListBox1Change(const QModelIndex& current)
{
    if (m_settingFolder || !current.isValid())
        return;
    m_currentFolder = QFile::encodeName(folderPath(current));
    // The user has taken over: ending the deadline keeps folders that arrive later from moving the
    // view.
    m_follow.setRemainingTime(0);
    showFolder();
}

void TDirPicker::renewFileModel()
{
    // A fresh model reads the folder anew; a kept one would show the files
    // of the last look, since nothing watches them while the picker is hidden.
    auto* fresh = new QFileSystemModel(this);
    fresh->setObjectName(QStringLiteral("fileModel"));
    fresh->setReadOnly(true);
    fresh->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // The filter changes to the new model before the old one goes. Index values from the old model
    // are useless from here on, so showFolder sets the root again.
    m_fileFilter->setSourceModel(fresh);
    // Null on the first call, from buildControls. Deletion waits for the event loop, so signals of
    // the old model still being handled do not lose their sender.
    if (m_fileModel)
        m_fileModel->deleteLater();
    m_fileModel = fresh;
}

// Brings everything except the tree in line with m_currentFolder. The order matters: model, root
// path, filter, then the list's root.
void TDirPicker::showFolder()
{
    // A visible picker keeps its model, which watches the folder and updates itself.
    if (!isVisible())
        renewFileModel();
    const QString path = pathText(m_currentFolder);
    static_cast<PathLabel*>(Label6)->setPath(ui::displayText(m_currentFolder));
    // Starts reading the folder in the background; its files reach the list later through the row
    // signals.
    m_fileModel->setRootPath(path);
    // Must precede the mapping below: under the previous folder the filter may reject the new one,
    // and the list would get an invalid root.
    static_cast<MaskFilter*>(m_fileFilter)->setFolderAndMask(path, fileMask());
    static_cast<FolderRows*>(m_fileRows)->setRoot(m_fileFilter->mapFromSource(m_fileModel->index(path)));
    selectDriveOf(m_currentFolder);
}

QByteArray TDirPicker::fileMask() const
{
    return FilterComboBox1->currentData().toByteArray();
}

// The mask-only part of showFolder: the model and its root path stay, so the folder is not read
// again. The root is mapped anew after filtering.
void TDirPicker::applyFileMask()
{
    const QString path = pathText(m_currentFolder);
    static_cast<MaskFilter*>(m_fileFilter)->setFolderAndMask(path, fileMask());
    static_cast<FolderRows*>(m_fileRows)->setRoot(m_fileFilter->mapFromSource(m_fileModel->index(path)));
}

void TDirPicker::Edit1Change()
{
    // Runs on each keystroke, so the file list narrows while the user types.
    const QString text = Edit1->text();
    // A mask put in as the remembered one keeps its bytes, also those that
    // the field can only show decoded.
    const QByteArray mask =
        ui::displayText(RememberedMask) == text ? RememberedMask : ui::nativeBytes(text);
    // The hidden filter selector carries the mask to the file list: one
    // filter with an empty description.
    FilterComboBox1->clear();
    // The bytes travel as item data; the visible text stays empty. This must be done before
    // applyFileMask, which reads the mask from here.
    FilterComboBox1->addItem(QString(), mask);
    FilterComboBox1->setCurrentIndex(0);
    applyFileMask();
    static_cast<PathLabel*>(Label8)->setPath(text);
    // Stored last, because the choice of bytes above compares the field with the previous mask.
    RememberedMask = mask;
    MaskChanged = true;
}

void TDirPicker::fillDrives()
{
    const QList<ui::DrivePlace> places = ui::drivePlaces(ui::mountedVolumes(), QDir::homePath());
    // Clearing and filling change the current index, and without the blocker DriveComboBox1Change
    // could move the picker to another folder.
    const QSignalBlocker blocker(DriveComboBox1);
    DriveComboBox1->clear();
    for (const ui::DrivePlace& place : places) {
        DriveComboBox1->addItem(place.text, place.path);
        DriveComboBox1->setItemData(DriveComboBox1->count() - 1, place.tip, Qt::ToolTipRole);
    }
    // The refill drops an entry that selectDriveOf had added; it is added again here if the
    // current folder still needs it.
    selectDriveOf(m_currentFolder);
}

// Rebuilt from the box in its own order, so that an index from placeOf is also a row of the box.
// Tips are left empty.
QList<ui::DrivePlace> TDirPicker::listedPlaces() const
{
    QList<ui::DrivePlace> places;
    for (int i = 0; i < DriveComboBox1->count(); ++i)
        places.append({DriveComboBox1->itemData(i).toString(), DriveComboBox1->itemText(i), {}});
    return places;
}

void TDirPicker::selectDriveOf(const QByteArray& dir)
{
    // Empty during the constructor's first fillDrives, before a folder has been set.
    if (dir.isEmpty())
        return;
    // Selecting the drive here follows a folder already chosen, so it must not come back as a
    // user's choice.
    const QSignalBlocker blocker(DriveComboBox1);
    int index = ui::placeOf(listedPlaces(), pathText(dir));
    if (index < 0) {
        // No listed place holds the folder, so the root of its volume becomes an entry of its own,
        // with the path as its text. It lasts until the next fillDrives.
        const QString root = QStorageInfo(pathText(dir)).rootPath();
        if (root.isEmpty())
            return;
        DriveComboBox1->addItem(root, root);
        index = DriveComboBox1->count() - 1;
    }
    DriveComboBox1->setCurrentIndex(index);
}

void TDirPicker::DriveComboBox1Change(int index)
{
    // An index of -1, or an entry without a path, gives an empty string and is ignored.
    const QString path = DriveComboBox1->itemData(index).toString();
    if (path.isEmpty())
        return;
    // A folder within the place chosen stays; another place opens at its top.
    if (ui::placeOf(listedPlaces(), pathText(m_currentFolder)) == index)
        return;
    // Ends in selectDriveOf, which may select another entry if the place has gone and an ancestor
    // was opened instead.
    setCurrentFolder(QFile::encodeName(path));
}

// Centres the panel over the two lists, then pushes it back inside the dialog.
void TDirPicker::placeNewFolderPanel()
{
    const QSize size =
        NewFolderPanel->sizeHint().expandedTo(QSize(kNewFolderWidth, kNewFolderHeight));
    const QRect lists = DirectoryListBox1->geometry().united(FileListBox1->geometry());
    // Cut to the dialog's size, so that the panel cannot be larger than the area it lies in.
    QRect area(QPoint(0, 0), size.boundedTo(rect().size()));
    area.moveCenter(lists.center());
    // In a dialog 337 wide, a panel of 249 may start from 0 to 88. The inner max keeps the upper
    // limit from falling below 0, which std::clamp does not allow.
    area.moveLeft(std::clamp(area.left(), 0, std::max(0, width() - area.width())));
    area.moveTop(std::clamp(area.top(), 0, std::max(0, height() - area.height())));
    NewFolderPanel->setGeometry(area);
}

void TDirPicker::Button4Click()
{
    placeNewFolderPanel();
    NewFolderPanel->show();
    NewFolderPanel->raise();
    // While the panel is open, Enter should press its OK and not close the dialog; Button5Click
    // and Button6Click hand the default back.
    Button1->setDefault(false);
    Button5->setDefault(true);
    NewFolderEdit->setFocus(Qt::OtherFocusReason);
    // The focus is now inside the panel (also when the dialog is not on screen).
    NewFolderPanelEnter();
}

void TDirPicker::NewFolderPanelEnter()
{
    // Label6 holds the full path even when it is drawn shortened, so the panel names the exact
    // parent.
    static_cast<PathLabel*>(Label10)->setPath(Label6->text());
}

void TDirPicker::Button5Click()
{
    // The default returns to the dialog's OK first, since the panel closes whether or not the
    // folder can be made.
    Button5->setDefault(false);
    Button1->setDefault(true);

    const QByteArray name = ui::nativeBytes(NewFolderEdit->text());
    QByteArray target = m_currentFolder;
    // The current folder has no trailing slash unless it is "/", where adding one would give
    // "//name".
    if (!target.endsWith('/'))
        target += '/';
    target += name;
    bool made = false;
    // One name inside the current folder; a "/" would reach elsewhere.
    if (!name.isEmpty() && !name.contains('/')) {
        std::error_code error;
        // create_directory returns false without an error when the folder already exists, so an
        // existing name is reported like a failure.
        made = fs::create_directory(fs::path(ui::nativeString(target)), error) && !error;
    }
    if (!made)
        ui::MessageService::instance().error(this, QStringLiteral("Cannot make new folder"));

    NewFolderPanel->hide();
    // Read the new folder into the tree now; the current folder stays.
    if (made) {
        // The returned index is not needed: looking the path up makes the model take in the new
        // folder. A name starting with "." is created as well, but FolderFilter hides it unless it
        // lies on the kept path.
        m_dirModel->index(pathText(target));
        DirectoryListBox1->expand(DirectoryListBox1->currentIndex());
    }
    DirectoryListBox1->setFocus(Qt::OtherFocusReason);
}

// Undoes what Button4Click did and creates nothing. The typed name stays in the field for the next
// time.
void TDirPicker::Button6Click()
{
    NewFolderPanel->hide();
    Button5->setDefault(false);
    Button1->setDefault(true);
    DirectoryListBox1->setFocus(Qt::OtherFocusReason);
}

void TDirPicker::hideEvent(QHideEvent* event)
{
    // Counterpart of showEvent, which turns watching on again for both models.
    m_dirModel->setOption(QFileSystemModel::DontWatchForChanges);
    m_fileModel->setOption(QFileSystemModel::DontWatchForChanges);
    QDialog::hideEvent(event);
}

void TDirPicker::accept()
{
    // The result is 6 and not QDialog::Accepted, so finished is emitted but accepted is not;
    // callers compare the result with ResultOk.
    done(ResultOk);
}

void TDirPicker::reject()
{
    // Also reached by Escape and the window's close button, which therefore give 2 like Cancel.
    done(ResultCancel);
}

void TDirPicker::showEvent(QShowEvent* event)
{
    m_dirModel->setOption(QFileSystemModel::DontWatchForChanges, false);
    m_fileModel->setOption(QFileSystemModel::DontWatchForChanges, false);
    // Volumes may have been mounted or removed since the last use, so the box is filled afresh at
    // each showing.
    fillDrives();
    // A panel left open when the dialog was hidden comes back with it and is placed again.
    if (NewFolderPanel->isVisible())
        placeNewFolderPanel();
    QDialog::showEvent(event);
}

#include "FolderRows.h"

#include "ControlHint.h"
#include "FolderEdit.h"
#include "FolderText.h"

#include <ui/common/MessageService.h>
#include <ui/common/NativeText.h>
#include <ui/history/HistoryMenu.h>
#include <ui/picker/FolderPicker.h>

#include <engine/Comparison.h>
#include <platform/FileSystem.h>
#include <platform/UserFolders.h>

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <utility>

using engine::Side;
using ui::endsWithSlash;
using ui::fileNamePart;
using ui::folderPart;
using ui::fromLastSlash;
using ui::isDirectory;
using ui::joinMask;
using ui::setHint;

namespace
{

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

FolderRows::FolderRows(QWidget* parent, QBoxLayout* box, QAction* historyAnchor,
                       const engine::Comparison& comparison, std::function<bool()> held)
    : m_comparison(comparison), m_held(std::move(held))
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("TopPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    box->addWidget(panel);

    // What differs between the two rows.
    const struct {
        const char* button;
        const char* buttonCaption;
        const char* buttonHint;
        const char* label;
        const char* labelCaption;
        const char* edit;
        const char* editName;
        const char* freeSpace;
        const char* freeSpaceDescription;
        const char* pickerCaption;
    } kRows[2] = {
        {"Folder1Button", "Select &1", "Select folder 1", "Folder1Label",
         "Folder 1:", "Folder1Edit", "Folder 1", "Folder1FreeSpaceLabel", "Free space of folder 1",
         "Select Folder 1"},
        {"Folder2Button", "Select &2", "Select folder 2", "Folder2Label",
         "Folder 2:", "Folder2Edit", "Folder 2", "Folder2FreeSpaceLabel", "Free space of folder 2",
         "Select Folder 2"},
    };
    // Made kind by kind, both rows at a time, so that the panel's children
    // stand in the order a screen reader walks them: buttons, labels,
    // fields, free space.
    for (int s = 0; s < 2; ++s) {
        Row& r = m_rows[static_cast<std::size_t>(s)];
        r.side = s == 0 ? Side::One : Side::Two;
        r.pickerCaption = QLatin1String(kRows[s].pickerCaption);
        r.button = new QPushButton(QLatin1String(kRows[s].buttonCaption), panel);
        r.button->setObjectName(QLatin1String(kRows[s].button));
        setHint(r.button, QLatin1String(kRows[s].buttonHint));
        r.button->setFocusPolicy(Qt::ClickFocus); // not a tab stop
        r.button->setAutoDefault(false);
    }
    QLabel* labels[2] = {};
    for (int s = 0; s < 2; ++s)
        labels[s] =
            makeLabel(QLatin1String(kRows[s].label), QLatin1String(kRows[s].labelCaption), panel);
    QLabel* animation = makeLabel(QStringLiteral("AnimateLabel1"), QString(), panel);
    for (int s = 0; s < 2; ++s) {
        Row& r = m_rows[static_cast<std::size_t>(s)];
        r.edit = new FolderEdit(panel);
        r.edit->setObjectName(QLatin1String(kRows[s].edit));
        r.edit->setAccessibleName(QLatin1String(kRows[s].editName));
        labels[s]->setBuddy(r.edit);
    }
    m_rows[0].edit->setMinimumWidth(300);

    QLabel* heading =
        makeLabel(QStringLiteral("FreeSpaceLabel"), QStringLiteral("FreeSpace"), panel);
    heading->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    QFont small = heading->font();
    small.setPointSizeF(small.pointSizeF() - 1);
    heading->setFont(small);
    for (int s = 0; s < 2; ++s) {
        QLabel* l = makeLabel(QLatin1String(kRows[s].freeSpace), QString(), panel);
        // Screen readers read these labels' text as their name; what they
        // are is the description.
        l->setAccessibleDescription(QLatin1String(kRows[s].freeSpaceDescription));
        l->setFixedWidth(
            qMax(57, l->fontMetrics().horizontalAdvance(QStringLiteral("1024.9MB")) + 4));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_rows[static_cast<std::size_t>(s)].freeSpace = l;
    }

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 0, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    grid->addWidget(heading, 0, 4);
    for (int s = 0; s < 2; ++s) {
        const Row& r = m_rows[static_cast<std::size_t>(s)];
        grid->addWidget(r.button, s + 1, 0);
        grid->addWidget(labels[s], s + 1, 1);
        if (s == 0)
            grid->addWidget(animation, 1, 2);
        grid->addWidget(r.edit, s + 1, 3);
        grid->addWidget(r.freeSpace, s + 1, 4);
    }
    grid->setColumnStretch(3, 1);

    const HistoryOptions options = HistoryOptions(HistoryOption::AutoBuild) |
                                   HistoryOption::AutoSave | HistoryOption::Numbered |
                                   HistoryOption::Submenu | HistoryOption::FullPath |
                                   HistoryOption::Hints | HistoryOption::ChosenFirst;
    const QString names[2] = {QStringLiteral("A"), QStringLiteral("B")};
    const QString headers[2] = {QStringLiteral("Folder 1 &History"),
                                QStringLiteral("Folder 2 H&istory")};
    for (int s = 0; s < 2; ++s) {
        auto* h = new HistoryMenu(parent->window());
        h->setObjectName(s == 0 ? QStringLiteral("mnuHst1") : QStringLiteral("mnuHst2"));
        h->setSize(9);
        h->setMainHeader(QStringLiteral("Zelvaran History"));
        h->setSubHeader(headers[s]);
        h->setOptions(options);
        h->setItemName(names[s]);
        h->setHint(QString());
        h->setAnchor(historyAnchor);
        m_rows[static_cast<std::size_t>(s)].history = h;
    }
    for (Row& r : m_rows)
        r.history->load();

    for (Row& r : m_rows) {
        const Side side = r.side;
        connect(r.button, &QPushButton::clicked, this, [this, side] { pick(side); });
        connect(r.edit, &FolderEdit::exited, this, [this, side] { acceptField(side); });
        connect(r.edit, &FolderEdit::enterPressed, this, [this, side] { leaveField(side); });
        connect(r.edit, &FolderEdit::pathDropped, this,
                [this, side](const QByteArray& path) { folderDropped(side, path); });
        r.history->onChoose = [this, side](QObject*, const QByteArray& item) {
            useHistoryEntry(side, item);
        };
    }
}

FolderRows::~FolderRows()
{
    // Losing the focus while the window is taken down is not leaving a field.
    for (Row& r : m_rows)
        disconnect(r.edit, nullptr, this, nullptr);
    for (Row& r : m_rows) {
        delete r.history;
        r.history = nullptr;
    }
}

std::string FolderRows::text(Side side) const
{
    return text(m_rows[engine::sideIndex(side)]);
}

void FolderRows::fillAtStart(const std::array<std::string, 2>& start)
{
    // A folder given on the command line is recorded in its history, as a
    // folder chosen in the window is.
    for (Row& f : m_rows) {
        const std::string& given = start[engine::sideIndex(f.side)];
        const QList<QByteArray> items = f.history->items();
        if (!given.empty()) {
            setText(f, given);
            if (platform::missingFolder(given, {}).empty())
                f.history->addEntry(f.edit->nativeText());
        } else if (!items.isEmpty()) {
            f.edit->setNativeText(items.first());
        }
    }
    // A folder given on the command line stays as given even when it does
    // not exist: the pass then says so.
    const std::string c = platform::workingFolder();
    for (Row& f : m_rows) {
        if (start[engine::sideIndex(f.side)].empty() && !isDirectory(folderPart(text(f))))
            setText(f, joinMask(c, "*.*"));
    }
}

void FolderRows::setFreeSpace(Side side, const QString& text)
{
    row(side).freeSpace->setText(text);
}

void FolderRows::setFree(bool free)
{
    for (Row& r : m_rows) {
        r.button->setEnabled(free);
        r.edit->setReadOnly(!free);
    }
    for (Row& r : m_rows)
        if (r.history && r.history->subMenu())
            r.history->subMenu()->menuAction()->setEnabled(free);
}

QList<QWidget*> FolderRows::tabOrder() const
{
    return {m_rows[0].edit, m_rows[1].edit};
}

std::string FolderRows::text(const Row& f) const
{
    return ui::nativeString(f.edit->nativeText());
}

void FolderRows::setText(Row& f, const std::string& text)
{
    f.edit->setNativeText(ui::toByteArray(text));
}

bool FolderRows::namesMissingFolder(const Row& f) const
{
    const std::string& missing = m_comparison.missingFolder[std::size_t(engine::sideIndex(f.side))];
    const std::string typed = text(f);
    return !missing.empty() && (missing == typed || missing + '/' == typed);
}

std::string FolderRows::sharedMask(const Row& f) const
{
    return namesMissingFolder(f) ? ui::nativeString(rememberedMask()) : fileNamePart(text(f));
}

QByteArray FolderRows::rememberedMask() const
{
    return m_picker ? m_picker->rememberedMask : m_rememberedMask;
}

void FolderRows::setRememberedMask(const std::string& mask)
{
    m_rememberedMask = ui::toByteArray(mask);
    if (m_picker)
        m_picker->rememberedMask = m_rememberedMask;
}

void FolderRows::saveHistories()
{
    for (Row& r : m_rows)
        if (r.history)
            r.history->save();
}

// ---------------------------------------------------------- folder choice

void FolderRows::pick(Side side)
{
    if (m_held())
        return;
    Row& own = row(side);
    Row& other = otherRow(side);
    Q_EMIT choosing();
    if (!m_picker)
        return;
    FolderPicker& picker = *m_picker;
    picker.maskChanged = false;
    // A missing folder's text may still hold "~" as typed.
    const std::string ownText = platform::expandHome(text(own));
    if (ownText.find('/') != std::string::npos)
        picker.setCurrentFolder(ui::toByteArray(folderPart(ownText)));
    picker.setWindowTitle(own.pickerCaption);
    // Setting a different text runs the picker's change handling, which
    // marks the mask as changed.
    const QByteArray remembered = picker.rememberedMask;
    if (picker.filterEdit->text() != ui::displayText(remembered))
        picker.filterEdit->setText(ui::displayText(remembered));

    const int result = ui::MessageService::instance().execDialog(&picker);
    // The filter's bytes: the remembered mask while the text still shows it.
    const QByteArray filter = picker.filterEdit->text() == ui::displayText(picker.rememberedMask)
                                  ? picker.rememberedMask
                                  : ui::nativeBytes(picker.filterEdit->text());
    if (result == FolderPicker::ResultOk)
        setText(own, joinMask(ui::nativeString(picker.currentFolder()), ui::nativeString(filter)));
    // An empty other field stays empty, as it does when a field is left.
    if (picker.maskChanged && !text(other).empty() && !namesMissingFolder(other))
        setText(other, folderPart(text(other)) + ui::nativeString(filter));
    if (!text(own).empty())
        own.history->addEntry(own.edit->nativeText());
    Q_EMIT passWanted();
}

// A folder dropped on a field (a file: its folder) sets the field as the
// picker's OK does: that folder with the remembered mask, recorded in the
// history, then a pass.
void FolderRows::folderDropped(Side side, const QByteArray& path)
{
    if (m_held())
        return;
    std::string folderPath = ui::nativeString(path);
    if (!isDirectory(folderPath)) {
        platform::FileStatus status;
        if (platform::fileStatus(folderPath, status) != 0 || !status.regular)
            return;
        folderPath = folderPart(folderPath);
    }
    Row& own = row(side);
    Q_EMIT choosing();
    setText(own, joinMask(folderPath, ui::nativeString(rememberedMask())));
    own.history->addEntry(own.edit->nativeText());
    Q_EMIT passWanted();
}

void FolderRows::acceptField(Side side)
{
    if (m_held())
        return;
    Row& f = row(side);
    Row& g = otherRow(side);
    std::string t = text(f);
    if (t.empty()) {
        // An empty field stays empty and lists nothing.
        Q_EMIT passWanted();
        return;
    }
    // The other folder's mask; the remembered one when that field is empty
    // or names a missing folder.
    const std::string gText = text(g);
    const std::string m = gText.empty() ? ui::nativeString(rememberedMask()) : sharedMask(g);
    const bool gTakesMask = !gText.empty() && !namesMissingFolder(g);
    const std::string typed = t;

    // "~" and "~/..." name the home folder.
    if (t[0] == '~') {
        t = platform::expandHome(t);
    } else if (t.size() == 1 && t != "/") {
        // Any single character but the root names a drive, whose current
        // folder is the working folder.
        setText(f, joinMask(platform::workingFolder(), m));
        setRememberedMask(m);
        f.history->addEntry(f.edit->nativeText());
        Q_EMIT passWanted();
        return;
    }

    std::string mask;
    const std::string n = fileNamePart(t);
    const bool wildcard = n.find_first_of("*?") != std::string::npos;
    if (!n.empty() && !wildcard && isDirectory(t)) {
        t = joinMask(t, m);
        mask = m;
    } else if (!platform::missingFolder(t, m).empty()) {
        // A folder that does not exist is no mask: the field keeps the text
        // as typed, the pass says the folder is missing, and no command
        // writes there.  A mask typed after it is still shared.
        setText(f, typed);
        if (wildcard) {
            if (gTakesMask)
                setText(g, folderPart(gText) + n);
            setRememberedMask(n);
        }
        Q_EMIT passWanted();
        return;
    } else if (endsWithSlash(t)) {
        t += m;
        mask = m;
    } else {
        // A mask, with or without a wildcard ("~/B/report.txt": that one
        // name), which both fields share.
        if (gTakesMask)
            setText(g, folderPart(gText) + n);
        mask = n;
    }
    setText(f, t);
    setRememberedMask(mask);
    f.history->addEntry(f.edit->nativeText());
    Q_EMIT passWanted();
}

void FolderRows::leaveField(Side side)
{
    if (m_held())
        return;
    // Moving the focus makes the field being left run its exit handling.
    otherRow(side).edit->setFocus(Qt::TabFocusReason);
}

void FolderRows::useHistoryEntry(Side side, const QByteArray& item)
{
    if (m_held())
        return;
    Row& own = row(side);
    Row& other = otherRow(side);
    own.edit->setNativeText(item);
    const std::string ownText = text(own);
    const std::string otherText = text(other);
    if (fromLastSlash(ownText) != fromLastSlash(otherText) && !namesMissingFolder(other))
        setText(other, folderPart(otherText) + fileNamePart(ownText));
    setRememberedMask(fileNamePart(ownText));
    Q_EMIT passWanted();
}

void FolderRows::clearHistories()
{
    for (Row& r : m_rows) {
        r.history->clearEntries();
        r.history->save();
    }
}

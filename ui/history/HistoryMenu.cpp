/*
 * Keeps a list of recently used texts, such as file paths, as entries of a menu after an anchor
 * action or in a submenu, and stores it between runs. load finds the anchor's menu and, with
 * AutoBuild, buildMenu reads the store and makes the actions; addEntry and chooseEntry then go
 * through moveToTop, which reorders the list. m_items and m_entries run in parallel, newest first,
 * so a step that changes one must change the other and then call retagItems, as a click finds its
 * text by the index in the action's data.
 */
#include "HistoryMenu.h"

#include "HistoryStore.h"

#include <ui/common/MenuEntries.h>
#include <ui/common/NativeText.h>

#include <platform/FileSystem.h>

#include <QAction>
#include <QMenu>


namespace
{

constexpr int kAllOptions = 0xFFF;

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letters A to Z match either case; every other byte must be equal.
bool sameTextIgnoringCase(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

QByteArray fileNamePart(const QByteArray& text)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole text; "/tmp/a.txt" gives
    // "a.txt".
    return text.mid(text.lastIndexOf('/') + 1);
}

QMenu* menuHolding(QAction* action)
{
    if (QMenu* menu = ui::menuShowing(action))
        return menu;
    return action ? qobject_cast<QMenu*>(action->parent()) : nullptr;
}

} // namespace

HistoryMenu::HistoryMenu(QObject* owner) : QObject(owner) {}

// The actions are children of their menu, not of this object, so they stay there; their
// connections to chooseEntry end with it.
HistoryMenu::~HistoryMenu()
{
    if (m_options.testFlag(HistoryOption::AutoSave))
        save();
}

void HistoryMenu::setSize(int size)
{
    m_size = size <= 0 ? DefaultSize : size;
}

void HistoryMenu::setAnchor(QAction* anchor)
{
    if (!anchor)
        return;
    if (m_anchor)
        disconnect(m_anchor, &QObject::destroyed, this, &HistoryMenu::forgetAnchor);
    m_anchor = anchor;
    connect(anchor, &QObject::destroyed, this, &HistoryMenu::forgetAnchor);
    // load sets m_loaded even when it finds no anchor, so an anchor that arrives later still
    // starts the build.
    if (m_loaded)
        load();
}

void HistoryMenu::setMainHeader(const QString& header)
{
    m_mainHeader = header.isEmpty() ? QStringLiteral("Menu History") : header;
}

void HistoryMenu::setSubHeader(const QString& header)
{
    m_subHeader = header.isEmpty() ? QStringLiteral("History") : header;
    if (m_subMenu)
        m_subMenu->setTitle(m_subHeader);
}

// Brings the options into the form the other methods rely on: exactly one of NameOnly and
// FullPath, and no lines along with a submenu. If NameOnly was set and both are passed, FullPath
// is kept. The menu is not rebuilt here.
void HistoryMenu::setOptions(HistoryOptions options)
{
    options &= HistoryOptions(kAllOptions);
    const bool fileName = options.testFlag(HistoryOption::NameOnly);
    const bool fullPath = options.testFlag(HistoryOption::FullPath);
    if (fileName && fullPath) {
        // The one that was not set before wins.
        if (m_options.testFlag(HistoryOption::NameOnly))
            options &= ~HistoryOptions(HistoryOption::NameOnly);
        else
            options &= ~HistoryOptions(HistoryOption::FullPath);
    } else if (!fileName && !fullPath) {
        options |= HistoryOption::NameOnly;
    }
    if (options.testFlag(HistoryOption::Submenu))
        options &= ~HistoryOptions(HistoryOption::LineBefore | HistoryOption::LineAfter);
    m_options = options;
}

void HistoryMenu::setHint(const QString& hint)
{
    m_hint = hint;
}

void HistoryMenu::setItemName(const QString& name)
{
    m_itemName = name;
}

// An action deleted elsewhere leaves a null pointer, which is skipped, so a position in this
// result need not match the one in m_items.
QList<QAction*> HistoryMenu::entries() const
{
    QList<QAction*> result;
    for (const QPointer<QAction>& entry : m_entries)
        if (entry)
            result.append(entry);
    return result;
}

void HistoryMenu::load()
{
    m_loaded = true;
    if (!m_anchor)
        return;
    QMenu* menu = menuHolding(m_anchor);
    if (menu != m_parentMenu)
        detachFromMenu();
    m_parentMenu = menu;
    if (m_parentMenu && m_options.testFlag(HistoryOption::AutoBuild))
        buildMenu();
}

void HistoryMenu::forgetAnchor(QObject* component)
{
    if (component && component == m_anchor)
        m_anchor = nullptr;
}

// Takes everything the component made out of its old menu; the texts stay.
void HistoryMenu::detachFromMenu()
{
    for (const QPointer<QAction>& entry : std::as_const(m_entries))
        removeAction(entry);
    m_entries.clear();
    removeAction(m_lineBefore);
    removeAction(m_lineAfter);
    if (m_subMenu)
        delete m_subMenu.data();
    m_subMenu = nullptr;
    m_submenuIndex = -1;
    // The index -1 makes the next moveToTop call placeAnchors, which finds the place anew.
    m_firstIndex = -1;
    m_checked = nullptr;
}

void HistoryMenu::buildMenu()
{
    if (!m_parentMenu)
        return;
    // This empties m_items too, so the build shows what the store holds; a text added but not
    // saved is gone afterwards.
    clearEntries();
    loadHistory();
    if (!m_options.testFlag(HistoryOption::Submenu) && m_subMenu) {
        delete m_subMenu.data();
        m_subMenu = nullptr;
        m_submenuIndex = -1;
    }
    while (m_items.size() > m_size)
        m_items.removeLast();
    placeAnchors();
    // Runs from the oldest to the newest and inserts each at the same index, which leaves the
    // newest on top. Going backward also keeps the indexes still to visit valid after a removal.
    // The text of a missing file leaves m_items, and so the store at the next save.
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        if (m_options.testFlag(HistoryOption::ExistingOnly) && !namesExistingFile(m_items[i])) {
            m_items.removeAt(i);
            continue;
        }
        m_entries.prepend(insertItem(m_items[i], m_firstIndex));
    }
    if (m_options.testFlag(HistoryOption::Numbered))
        numberItems();
    retagItems();
}

void HistoryMenu::loadHistory()
{
    m_items.clear();
    // Never more than the menu keeps, whatever count the file claims.
    const QList<QByteArray> stored =
        ui::HistoryStore(m_mainHeader).load(m_subHeader, m_mainHeader, m_size);
    // The store lists the oldest first, as save writes it; prepending turns that round, so a, b, c
    // becomes c, b, a.
    for (const QByteArray& text : stored)
        m_items.prepend(text);
}

void HistoryMenu::save()
{
    QList<QByteArray> oldestFirst;
    oldestFirst.reserve(m_items.size());
    for (qsizetype i = m_items.size() - 1; i >= 0; --i)
        oldestFirst.append(m_items[i]);
    ui::HistoryStore(m_mainHeader).save(m_subHeader, m_mainHeader, oldestFirst);
}

int HistoryMenu::anchorPosition() const
{
    if (!m_parentMenu)
        return -1;
    const QList<QAction*> actions = m_parentMenu->actions();
    const int at = m_anchor ? int(actions.indexOf(m_anchor)) : -1;
    // Without its anchor the component goes on at the end of the menu.
    return at >= 0 ? at : int(actions.size());
}

void HistoryMenu::placeAnchors()
{
    if (!m_parentMenu)
        return;
    const int anchor = anchorPosition();
    if (m_options.testFlag(HistoryOption::Submenu)) {
        // An existing submenu stays where it is. A new one takes the anchor's index and so stands
        // before the anchor, while lines and entries go after it.
        if (!m_subMenu) {
            m_submenuIndex = anchor;
            insertItem(nativeSubHeader(), m_submenuIndex, ItemKind::Submenu);
        }
        m_firstIndex = 0;
        return;
    }
    // With the anchor at 3 and both lines wanted, the first line lands at 4, m_firstIndex becomes
    // 5 and the second line goes in at 5. Entries inserted at 5 later push it down and so end up
    // between the two.
    int position = anchor + 1;
    if (m_options.testFlag(HistoryOption::LineBefore)) {
        m_lineBefore = insertItem(QByteArrayLiteral("-"), position, ItemKind::Separator);
        ++position;
    }
    m_firstIndex = position;
    if (m_options.testFlag(HistoryOption::LineAfter))
        m_lineAfter = insertItem(QByteArrayLiteral("-"), position, ItemKind::Separator);
}

QByteArray HistoryMenu::nativeSubHeader() const
{
    return ui::nativeBytes(m_subHeader);
}

QString HistoryMenu::nextName()
{
    // The counter rises with each action made, lines and submenu included, so a rebuilt entry gets
    // a new object name.
    return m_itemName + QString::number(m_counter++);
}

QString HistoryMenu::captionOf(const QByteArray& text) const
{
    const QByteArray shown =
        m_options.testFlag(HistoryOption::FullPath) ? text : fileNamePart(text);
    // An ampersand of a path is shown as itself, not as a mnemonic.
    QString caption = ui::displayText(shown);
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    return caption;
}

QAction* HistoryMenu::insertItem(const QByteArray& text, int position, ItemKind kind)
{
    if (!m_parentMenu)
        return nullptr;
    if (kind == ItemKind::Submenu) {
        auto* submenu = new QMenu(ui::displayText(text), m_parentMenu);
        const QString name = nextName();
        submenu->setObjectName(name);
        QAction* item = submenu->menuAction();
        item->setObjectName(name);
        const QList<QAction*> actions = m_parentMenu->actions();
        // A position past the end makes value return null, and Qt then appends.
        m_parentMenu->insertMenu(actions.value(position, nullptr), submenu);
        m_subMenu = submenu;
        return item;
    }

    const bool cascade = m_options.testFlag(HistoryOption::Submenu);
    // placeAnchors calls back into this method with ItemKind::Submenu, which returns above, so the
    // recursion ends after one step.
    if (cascade && !m_subMenu)
        placeAnchors();
    QMenu* target = cascade ? m_subMenu.data() : m_parentMenu.data();
    if (!target)
        return nullptr;
    auto* item = new QAction(target);
    item->setObjectName(nextName());
    if (kind == ItemKind::Separator) {
        item->setSeparator(true);
    } else {
        item->setText(captionOf(text));
        // Holds the full bytes, since the caption may show just the file name, a number and
        // doubled ampersands.
        item->setProperty("historyText", text);
        if (m_options.testFlag(HistoryOption::Hints)) {
            const QString hint = m_hint + ui::displayText(text);
            item->setStatusTip(hint);
            item->setToolTip(hint);
        }
        connect(item, &QAction::triggered, this, [this, item] { chooseEntry(item); });
    }
    const QList<QAction*> actions = target->actions();
    target->insertAction(actions.value(cascade ? 0 : position, nullptr), item);
    return item;
}

int HistoryMenu::firstEntryPosition() const
{
    // The place is looked up in the live menu, as actions may have come or gone since m_firstIndex
    // was set. The first entry is the best guide, then the lines, then the anchor; the remembered
    // index, clamped to the menu, is the last resort.
    if (m_options.testFlag(HistoryOption::Submenu) || !m_parentMenu)
        return 0;
    const QList<QAction*> actions = m_parentMenu->actions();
    if (!m_entries.isEmpty() && m_entries.first())
        return int(actions.indexOf(m_entries.first()));
    if (m_lineAfter)
        return int(actions.indexOf(m_lineAfter));
    if (m_lineBefore)
        return int(actions.indexOf(m_lineBefore)) + 1;
    if (m_anchor && actions.contains(m_anchor))
        return int(actions.indexOf(m_anchor)) + 1;
    return qBound(0, m_firstIndex, int(actions.size()));
}

void HistoryMenu::removeAction(QAction* action)
{
    if (!action)
        return;
    if (action == m_checked)
        m_checked = nullptr;
    if (action == m_triggering) {
        // The menu is still inside this action's trigger: let it finish first.
        const QList<QObject*> holders = action->associatedObjects();
        for (QObject* holder : holders)
            if (auto* widget = qobject_cast<QWidget*>(holder))
                widget->removeAction(action);
        action->deleteLater();
    } else {
        delete action;
    }
}

void HistoryMenu::moveToTop()
{
    if (!m_parentMenu)
        return;
    if (m_firstIndex < 0 || (m_options.testFlag(HistoryOption::Submenu) && !m_subMenu))
        placeAnchors();
    // The old copy goes before the size test, so adding a listed text again to a full list drops
    // nothing else. With m_size 4, a new e turns a, b, c, d into e, a, b, c, while c gives c, a,
    // b, d.
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (sameTextIgnoringCase(m_items[i], m_pending)) {
            m_items.removeAt(i);
            if (i < m_entries.size())
                removeAction(m_entries.takeAt(i));
            break;
        }
    }
    if (m_items.size() >= m_size) {
        m_items.removeLast();
        if (m_entries.size() > m_items.size())
            removeAction(m_entries.takeLast());
    }
    m_items.prepend(m_pending);
    m_entries.prepend(insertItem(m_pending, firstEntryPosition()));
    if (m_options.testFlag(HistoryOption::Numbered))
        numberItems();
}

void HistoryMenu::numberItems()
{
    // The caption is made afresh from the text, as a number put before the present caption would
    // pile up with each move.
    for (qsizetype i = 0; i < m_entries.size() && i < m_items.size(); ++i)
        if (m_entries[i])
            m_entries[i]->setText(QString::number(i + 1) + QStringLiteral(". ") +
                                  captionOf(m_items[i]));
}

void HistoryMenu::retagItems()
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i])
            m_entries[i]->setData(int(i));
}

// At most one entry carries the check; null just clears the old one.
void HistoryMenu::checkEntry(QAction* entry)
{
    if (m_checked && m_checked != entry)
        m_checked->setChecked(false);
    if (entry) {
        entry->setCheckable(true);
        entry->setChecked(true);
    }
    m_checked = entry;
}

void HistoryMenu::addEntry(const QByteArray& text)
{
    if (!m_parentMenu)
        return;
    // An empty text would make an entry without a caption that the store skips.
    if (text.isEmpty())
        return;
    const QList<QByteArray> before = m_items;
    m_pending = text;
    if (!m_options.testFlag(HistoryOption::ExistingOnly) || namesExistingFile(text))
        moveToTop();
    retagItems();
    if (m_options.testFlag(HistoryOption::CheckChosen) && !m_entries.isEmpty())
        checkEntry(m_entries.first());
    saveIfChanged(before);
}

void HistoryMenu::saveIfChanged(const QList<QByteArray>& before)
{
    // A stored list is written as soon as it changes, so that a logout, a
    // kill or a crash loses nothing.
    if (m_options.testFlag(HistoryOption::AutoSave) && m_items != before)
        save();
}

void HistoryMenu::clearEntries()
{
    if (m_parentMenu) {
        for (const QPointer<QAction>& entry : std::as_const(m_entries))
            removeAction(entry);
        // The submenu itself is kept for the next build; whatever else it still shows is taken out
        // but not deleted.
        if (m_subMenu) {
            const QList<QAction*> rest = m_subMenu->actions();
            for (QAction* action : rest)
                m_subMenu->removeAction(action);
        }
        // The lines go as well, so that the next build does not double them;
        // the next entry puts them back.
        removeAction(m_lineAfter);
        removeAction(m_lineBefore);
        // With -1 the next moveToTop places the lines again. Entries of a submenu start at 0, so
        // there the index stays.
        if (!m_options.testFlag(HistoryOption::Submenu))
            m_firstIndex = -1;
    }
    m_entries.clear();
    m_items.clear();
    m_checked = nullptr;
}

void HistoryMenu::chooseEntry(QAction* entry)
{
    // Without a handler a click changes nothing, not even the order.
    if (!onChoose || !entry)
        return;
    bool ok = false;
    const int index = entry->data().toInt(&ok);
    if (!ok || index < 0 || index >= m_items.size())
        return;
    // Marks the action whose trigger is running: moveToTop removes the entry of the chosen text,
    // and removeAction must then put off its deletion.
    m_triggering = entry;
    if (m_options.testFlag(HistoryOption::ChosenFirst)) {
        const QList<QByteArray> before = m_items;
        // A copy is needed, because moveToTop takes this item out of m_items before it puts the
        // text on top.
        m_pending = m_items[index];
        moveToTop();
        retagItems();
        saveIfChanged(before);
        QAction* top = m_entries.isEmpty() ? nullptr : m_entries.first().data();
        if (m_options.testFlag(HistoryOption::CheckChosen))
            checkEntry(top);
        // Copied before the call, so the text stays valid if the handler changes the list.
        const QByteArray chosen = m_items.first();
        m_triggering = nullptr;
        onChoose(top, chosen);
    } else {
        if (m_options.testFlag(HistoryOption::CheckChosen))
            checkEntry(entry);
        const QByteArray chosen = m_items[index];
        m_triggering = nullptr;
        onChoose(entry, chosen);
    }
}

bool HistoryMenu::namesExistingFile(const QByteArray& text) const
{
    platform::FileStatus status;
    // A status of 0 means the lookup succeeded; a directory does not count as a file.
    return platform::fileStatus(ui::nativeString(text), status) == 0 && !status.directory;
}

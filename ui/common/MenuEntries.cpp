/*
 * Supplies the accessible interface of plain menu entries. Once the factory is installed, Qt asks
 * it for an interface per object; it answers for an action without a submenu that sits in a QMenu
 * and declines the rest. The MenuEntry it returns holds just a guarded pointer: name, position and
 * flags are read from the action and its menu at each call. A press is queued on the action, and
 * later closes the open popups and triggers it.
 */
#include "MenuEntries.h"

#include <QApplication>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QStyle>

namespace ui
{

namespace
{

const char* const kNameProperty = "zelvaranUncaptionedName";

// The caption as read aloud: without the mnemonic marks ("&&" is a "&").
QString spokenCaption(const QString& caption)
{
    // "&Copy && move" gives "Copy & move"; a lone mark at the end is dropped, so a caption of just
    // "&" counts as empty.
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                out += QLatin1Char('&');
            ++i;
            if (i < caption.size() && caption[i] != QLatin1Char('&'))
                out += caption[i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

// A plain menu entry as Qt's own interface presents it, with a name while
// its caption is empty, and a press that runs the entry from the event loop.
class MenuEntry : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit MenuEntry(QAction* action) : m_action(action) {}

    // An entry taken out of its last menu becomes invalid too, though the action still exists.
    bool isValid() const override { return m_action && menu(); }
    QObject* object() const override { return m_action; }
    QWindow* window() const override
    {
        QMenu* m = menu();
        return m ? m->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(menu());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!m_action)
            return {};
        if (t == QAccessible::Name) {
            const QString caption = spokenCaption(m_action->text());
            return caption.isEmpty() ? m_action->property(kNameProperty).toString() : caption;
        }
        if (t == QAccessible::Accelerator && !m_action->shortcut().isEmpty())
            return m_action->shortcut().toString(QKeySequence::NativeText);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        QMenu* m = menu();
        if (!m || !m_action)
            return {};
        // actionGeometry is relative to the menu, whereas accessible rectangles are in screen
        // coordinates.
        return m->actionGeometry(m_action).translated(m->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override
    {
        return m_action && m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        QMenu* m = menu();
        if (!m_action || !m)
            return s;
        s.invisible = !m->isVisible() || !m_action->isVisible();
        s.focused = m->activeAction() == m_action;
        s.hotTracked = m->style()->styleHint(QStyle::SH_Menu_MouseTracking) != 0;
        s.disabled = !m_action->isEnabled();
        s.checkable = m_action->isCheckable();
        s.checked = m_action->isChecked();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }
    QStringList actionNames() const override
    {
        return m_action && !m_action->isSeparator() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& actionName) override
    {
        if (!m_action || !m_action->isEnabled() || actionName != pressAction())
            return;
        // The entry runs once the call has returned, since it may open a
        // modal box.  As a click does, it closes the open menus first (a
        // menu that deletes itself on close does so only later, so the
        // entry is still there to run).
        QAction* action = m_action;
        // With the action as context, Qt drops the queued call if the action is destroyed first,
        // so the captured raw pointer is not used then.
        QMetaObject::invokeMethod(
            action,
            [action] {
                for (QWidget* popup = QApplication::activePopupWidget(); popup;) {
                    popup->close();
                    // Closing a submenu makes its parent menu the active popup, so this works
                    // outwards; a popup that refuses to close ends the loop instead of repeating
                    // it for ever.
                    QWidget* next = QApplication::activePopupWidget();
                    popup = next == popup ? nullptr : next;
                }
                // Checked again, since the action may have been disabled while the call was queued
                // or the menus closed.
                if (action->isEnabled())
                    action->trigger();
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QMenu* menu() const { return menuShowing(m_action); }

    // Becomes null when the action is destroyed, which the methods test for, as a client can still
    // hold this interface then.
    QPointer<QAction> m_action;
};

QAccessibleInterface* menuEntryFactory(const QString& key, QObject* object)
{
    auto* action = qobject_cast<QAction*>(object);
    // Qt tries the class names from the most derived up, so a subclass of QAction is taken when
    // its base's name comes.
    if (key != QLatin1String("QAction") || !action || action->menu() || !menuShowing(action))
        return nullptr;
    return new MenuEntry(action);
}

} // namespace

QMenu* menuShowing(QAction* entry)
{
    if (!entry)
        return nullptr;
    const QList<QObject*> holders = entry->associatedObjects();
    // An action can be in several menus and toolbars; the first QMenu listed decides its position,
    // state and parent.
    for (QObject* holder : holders)
        if (auto* m = qobject_cast<QMenu*>(holder))
            return m;
    return nullptr;
}

void presentMenuEntries()
{
    static const bool installed = [] {
        QAccessible::installFactory(menuEntryFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void setNameWhileUncaptioned(QAction* entry, const QString& name)
{
    // Installs the factory here as well, so a name works even if nobody called presentMenuEntries
    // before.
    presentMenuEntries();
    entry->setProperty(kNameProperty, name);
}

} // namespace ui

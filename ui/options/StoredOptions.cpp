/*
 * Turns a table of options into checkable entries of two submenus and keeps their state in the
 * settings store. While the program runs, the tick of each action is the option's value; the store
 * is read in the constructor and written on a change. A toggle is saved first and then announced
 * through changed(). The exclude masks take a similar path, with m_excludeMasks as the working
 * copy and excludeChanged() as the signal.
 */
#include "StoredOptions.h"

#include "ExcludeDialog.h"

#include <ui/common/MessageService.h>
#include <ui/history/HistoryStore.h>

#include <QAction>
#include <QMenu>

namespace ui
{

namespace
{

struct OptionRow {
    StoredOption option;
    bool comparison; // in "Comparison Options", else in "Safety Options"
    const char* objectName;
    const char* caption;
    const char* hint;
    // The key in the settings store, separate from the caption: rewording the caption is harmless,
    // but another key would lose the user's saved choice and bring back the fallback.
    const char* setting;
    bool fallback; // before the user ever chose
};

// rowOf() uses the enum value as an index, so the rows must stand in the order of the enumerators.
// With two rows swapped, a toggle would be saved under the other option's key, while the
// constructor reads by the row's own key.
const OptionRow kOptions[kStoredOptionCount] = {
    {StoredOption::KeepReplacedFiles, false, "KeepReplacedFilesinTrash1",
     "&Keep Replaced Files in Trash", "Put the older version of every replaced file into the trash",
     "Keep Replaced Files in Trash", true},
    {StoredOption::VerifyCopies, false, "VerifyCopies1", "&Verify Copies",
     "Read every copy back from the disk and compare it with its source", "Verify Copies", false},
    {StoredOption::IgnoreHourShift, true, "IgnoreHourTimeShifts1", "Ignore 1-&Hour Time Shifts",
     "Count files one hour apart as identical (clock changes, FAT cards)",
     "Ignore 1-Hour Time Shifts", false},
    {StoredOption::IncludeSubfolders, true, "IncludeSubfolders1", "Include &Subfolders",
     "Compare the folders below both folders too, by their paths", "Include Subfolders", false},
    {StoredOption::CompareContents, true, "CompareContentsofIdenticalFiles1", "Compare &Contents of Identical Files",
     "Also compare the bytes of every pair of identical files", "Compare Contents of Identical Files", false},
    {StoredOption::RememberMatchedFiles, true, "RememberMatchedFiles1", "&Remember Matched Files",
     "Remember which files matched, to mark files deleted or changed in both folders since",
     "Remember Matched Files", true},
};

const char* const kExcludeSetting = "Exclude";

const OptionRow& rowOf(StoredOption option)
{
    return kOptions[static_cast<std::size_t>(option)];
}

QMenu* addSubmenu(QMenu* menu, const char* name, const QString& caption, const QString& hint)
{
    auto* m = new QMenu(caption, menu);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Entry"));
    m->menuAction()->setStatusTip(hint);
    m->setToolTipsVisible(false);
    menu->addMenu(m);
    return m;
}

} // namespace

StoredOptions::StoredOptions(QMenu* menu, const QString& settingsKey, QObject* parent)
    : QObject(parent), m_settingsKey(settingsKey)
{
    m_safety = addSubmenu(menu, "SafetyOptions1", QStringLiteral("&Safety Options"),
                          QStringLiteral("Configure how files are replaced and copied"));
    m_comparison = addSubmenu(menu, "ComparisonOptions1", QStringLiteral("&Comparison Options"),
                              QStringLiteral("Configure how files are compared"));
    const HistoryStore store(m_settingsKey);
    for (const OptionRow& r : kOptions) {
        QMenu* sub = r.comparison ? m_comparison : m_safety;
        auto* a = new QAction(QLatin1String(r.caption), sub);
        a->setObjectName(QLatin1String(r.objectName));
        a->setStatusTip(QLatin1String(r.hint));
        a->setCheckable(true);
        // Set before toggled is connected, so loading a saved tick neither writes it back nor
        // emits changed().
        a->setChecked(store.option(QLatin1String(r.setting), r.fallback));
        sub->addAction(a);
        m_actions[static_cast<std::size_t>(r.option)] = a;
        const StoredOption option = r.option;
        // Reacts to a tick set by code as well as by the user. The action already has its new
        // state here, so a slot of changed() that calls value() gets the new one.
        connect(a, &QAction::toggled, this, [this, option](bool on) {
            HistoryStore(m_settingsKey).setOption(settingName(option), on);
            Q_EMIT changed(option, on);
        });
    }
    m_excludeMasks = store.textOption(excludeSettingName(), QByteArray());
    m_exclude = new QAction(QStringLiteral("&Exclude..."), m_comparison);
    m_exclude->setObjectName(QStringLiteral("Exclude1"));
    m_exclude->setStatusTip(QStringLiteral("Name the files and folders to leave out"));
    m_comparison->addAction(m_exclude);
    connect(m_exclude, &QAction::triggered, this, [this, menu] {
        // The dialog belongs to the window the menu is in, and opens
        // centred over it (the menu itself is a popup of its own).
        auto* owner = qobject_cast<QWidget*>(this->parent());
        TExcludeDialog dialog(owner ? owner->window() : menu->window());
        dialog.setMasks(m_excludeMasks);
        // Cancel leaves the masks, the store and the listeners untouched.
        if (MessageService::instance().execDialog(&dialog) == QDialog::Accepted)
            setExcludeMasks(dialog.masks());
    });
}

void StoredOptions::setExcludeMasks(const QByteArray& masks)
{
    // Confirming the dialog without an edit ends here, because masks() then returns the same
    // bytes: nothing is written and no excludeChanged() goes out.
    if (masks == m_excludeMasks)
        return;
    m_excludeMasks = masks;
    HistoryStore(m_settingsKey).setTextOption(excludeSettingName(), masks);
    Q_EMIT excludeChanged(masks);
}

QString StoredOptions::excludeSettingName()
{
    return QLatin1String(kExcludeSetting);
}

QAction* StoredOptions::action(StoredOption option) const
{
    return m_actions[static_cast<std::size_t>(option)];
}

// Reads the tick, not the store, so it is cheap to call.
bool StoredOptions::value(StoredOption option) const
{
    return action(option)->isChecked();
}

QString StoredOptions::settingName(StoredOption option)
{
    return QLatin1String(rowOf(option).setting);
}

} // namespace ui

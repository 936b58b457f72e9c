#pragma once
// The Config menu's options that are remembered between runs: "Safety
// Options" (keep replaced files in the trash, verify copies) and "Comparison
// Options" (ignore one-hour time shifts, include subfolders, compare the
// contents of identical files, remember matched files, the masks of names
// left out).  Each on/off option is a checkable entry of its submenu,
// the masks are edited in the Exclude dialog; all are read from the settings
// file of the histories when the submenus are built and written back
// whenever the user changes them.

#include <QObject>
#include <QString>

#include <array>

class QAction;
class QMenu;

namespace ui
{

enum class StoredOption {
    KeepReplacedFiles,
    VerifyCopies,
    IgnoreHourShift,
    IncludeSubfolders,
    CompareContents,
    RememberMatchedFiles
};
constexpr std::size_t kStoredOptionCount = 6;

class StoredOptions : public QObject
{
    Q_OBJECT
public:
    // Appends the two submenus to menu.  settingsKey names the settings file
    // (that of the histories).
    StoredOptions(QMenu* menu, const QString& settingsKey, QObject* parent);

    QMenu* safetyMenu() const { return m_safety; }
    QMenu* comparisonMenu() const { return m_comparison; }
    QAction* action(StoredOption option) const;
    bool value(StoredOption option) const;
    // The name under which the settings file keeps an option.
    static QString settingName(StoredOption option);

    // "&Exclude...": the masks of names left out, separated by ";" (native
    // bytes; empty by default), and the entry that edits them.
    QAction* excludeAction() const { return m_exclude; }
    QByteArray excludeMasks() const { return m_excludeMasks; }
    // Stores new masks and says so when they differ from the old ones.
    void setExcludeMasks(const QByteArray& masks);
    static QString excludeSettingName();

Q_SIGNALS:
    // The user (or a test through the entry) changed an option; it is
    // already written to the settings file.
    void changed(ui::StoredOption option, bool on);
    void excludeChanged(const QByteArray& masks);

private:
    QString m_settingsKey;
    QMenu* m_safety = nullptr;
    QMenu* m_comparison = nullptr;
    std::array<QAction*, kStoredOptionCount> m_actions{};
    QAction* m_exclude = nullptr;
    QByteArray m_excludeMasks;
};

} // namespace ui

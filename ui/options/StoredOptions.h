#pragma once
// The Config menu's options that are remembered between runs: "Safety
// Options" (keep replaced files in the trash, verify copies) and "Comparison
// Options" (ignore one-hour time shifts).  Each is a checkable entry of its
// submenu whose state is read from the settings file of the histories when
// the submenus are built and written back whenever the user changes it.

#include <QObject>
#include <QString>

#include <array>

class QAction;
class QMenu;

namespace ui
{

enum class StoredOption { KeepReplacedFiles, VerifyCopies, IgnoreHourShift };
constexpr std::size_t kStoredOptionCount = 3;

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

Q_SIGNALS:
    // The user (or a test through the entry) changed an option; it is
    // already written to the settings file.
    void changed(ui::StoredOption option, bool on);

private:
    QString m_settingsKey;
    QMenu* m_safety = nullptr;
    QMenu* m_comparison = nullptr;
    std::array<QAction*, kStoredOptionCount> m_actions{};
};

} // namespace ui

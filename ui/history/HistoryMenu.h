#pragma once
// HistoryMenu keeps a short most-recent-first list of texts, shows it as entries
// next to an anchor action of a menu (or in a submenu just before it),
// reports a chosen entry and stores the list in the user's settings file
// (HistoryStore, the settings file's reading and writing, lives beside it).

#include <QAction>
#include <QByteArray>
#include <QFlags>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// How a history shows and keeps its entries.
enum class HistoryOption {
    AutoBuild = 0x001,    // the entries are put in the menu as soon as the history loads
    AutoSave = 0x002,     // every change is written to the settings file
    LineBefore = 0x004,   // a separator before the entries (not with Submenu)
    LineAfter = 0x008,    // a separator after them (not with Submenu)
    Numbered = 0x010,     // "&1 ", "&2 "... before each entry
    Submenu = 0x020,      // the entries in a submenu titled by the sub-header
    NameOnly = 0x040,     // an entry shows the text's last part (one of NameOnly, FullPath)
    FullPath = 0x080,     // an entry shows the whole text
    ExistingOnly = 0x100, // only texts that name an existing file are listed
    Hints = 0x200,        // each entry's status tip is its whole text
    ChosenFirst = 0x400,  // a chosen entry moves to the top
    CheckChosen = 0x800,  // the chosen entry carries a check mark
};
Q_DECLARE_FLAGS(HistoryOptions, HistoryOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(HistoryOptions)

// Called with the entry's menu action and its text.
using HistoryChooseHandler = std::function<void(QObject* sender, const QByteArray& item)>;

class HistoryMenu : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultSize = 10;
    static constexpr int DefaultOptions =
        0x673; // AutoBuild, AutoSave, Numbered, Submenu, NameOnly, Hints, ChosenFirst

    explicit HistoryMenu(QObject* owner = nullptr);
    ~HistoryMenu() override;

    int size() const { return m_size; }
    void setSize(int size); // 0 or less becomes 10

    QAction* anchor() const { return m_anchor; }
    void setAnchor(QAction* anchor); // after loading a new anchor loads again; none is ignored

    QString mainHeader() const { return m_mainHeader; }
    void setMainHeader(const QString& header); // empty becomes "Menu History"
    QString subHeader() const { return m_subHeader; }
    void setSubHeader(const QString& header); // empty becomes "History"

    HistoryOptions options() const { return m_options; }
    void setOptions(HistoryOptions options);

    QString hint() const { return m_hint; }
    void setHint(const QString& hint);
    QString itemName() const { return m_itemName; }
    void setItemName(const QString& name);

    HistoryChooseHandler onChoose;

    // The owner calls this once after setting the properties.
    void load();

    void addEntry(const QByteArray& text);
    void clearEntries();
    void save();
    void buildMenu();

    // The texts, index 0 the most recent.
    QList<QByteArray> items() const { return m_items; }
    // The menu the entries live in (the anchor's), and the submenu with Submenu.
    QMenu* parentMenu() const { return m_parentMenu; }
    QMenu* subMenu() const { return m_subMenu; }
    // The entries' actions in list order.
    QList<QAction*> entries() const;
    // The entry carrying the check mark (CheckChosen), or none.
    QAction* checkedEntry() const { return m_checked; }

public Q_SLOTS:
    // Every entry created runs this when chosen.
    void chooseEntry(QAction* entry);
    // The anchor is being destroyed: let go of it.
    void forgetAnchor(QObject* component);

private:
    enum class ItemKind { Entry, Separator, Submenu };

    void loadHistory();
    void placeAnchors();
    QAction* insertItem(const QByteArray& text, int position, ItemKind kind = ItemKind::Entry);
    void moveToTop();
    void numberItems();
    void retagItems();
    void checkEntry(QAction* entry);
    void saveIfChanged(const QList<QByteArray>& before);

    QString captionOf(const QByteArray& text) const;
    QString nextName();
    QByteArray nativeSubHeader() const;
    int anchorPosition() const;
    int firstEntryPosition() const;
    void removeAction(QAction* action);
    void detachFromMenu();
    bool namesExistingFile(const QByteArray& text) const;

    int m_size = DefaultSize;
    QAction* m_anchor = nullptr; // cleared through forgetAnchor
    QString m_mainHeader = QStringLiteral("Menu History");
    QString m_subHeader = QStringLiteral("History");
    HistoryOptions m_options = HistoryOptions(DefaultOptions);
    QString m_hint;
    QString m_itemName = QStringLiteral("A");

    QList<QByteArray> m_items;
    QList<QPointer<QAction>> m_entries; // parallel to m_items once the menu is built
    QPointer<QMenu> m_parentMenu;
    QPointer<QMenu> m_subMenu;
    int m_firstIndex = -1;
    int m_submenuIndex = -1;
    QPointer<QAction> m_lineBefore;
    QPointer<QAction> m_lineAfter;
    QPointer<QAction> m_checked;
    QAction* m_triggering = nullptr;
    int m_counter = 0;
    QByteArray m_pending;
    bool m_loaded = false;
};

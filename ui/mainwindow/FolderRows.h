#pragma once
// FolderRows, the two folder rows at the top of the main window: each with
// its "Select" button, its field, its free space and its history menu.  It
// turns what the user types, picks, drops or chooses from a history into
// the two fields' patterns (a folder and the mask both share) and asks for
// a pass when they change.

#include <engine/Categories.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <string>

class FolderEdit;
class FolderPicker;
class HistoryMenu;
class QAction;
class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;
namespace engine
{
struct Comparison;
}

class FolderRows : public QObject
{
    Q_OBJECT
public:
    // The rows are built into a panel added to box, a layout of parent; the
    // histories go into the menu of historyAnchor, just ahead of it.
    // comparison: the last pass, whose missing folders a field may name.
    // held: true while the fields must not change (a pass or a command runs).
    FolderRows(QWidget* parent, QBoxLayout* box, QAction* historyAnchor,
               const engine::Comparison& comparison, std::function<bool()> held);
    // The histories are saved while the menus they live in still exist.
    ~FolderRows() override;

    void setFolderPicker(FolderPicker* picker) { m_picker = picker; }

    // A field's text (bytes).
    std::string text(engine::Side side) const;
    // The fields at start-up: the patterns given, else the histories'
    // newest entries; a history's folder that is gone falls back to the
    // working folder with "*.*".
    void fillAtStart(const std::array<std::string, 2>& given);
    void setFreeSpace(engine::Side side, const QString& text);
    // free: the buttons, fields and histories can be used.
    void setFree(bool free);
    // The fields in tab order.
    QList<QWidget*> tabOrder() const;

    // The folder picker for a side, as its button does.
    void pick(engine::Side side);
    void saveHistories();
    void clearHistories();

Q_SIGNALS:
    // A field changed: the folders are to be compared again.
    void passWanted();
    // A folder is being chosen: the detail views close.
    void choosing();

private:
    struct Row {
        engine::Side side;
        QPushButton* button = nullptr;
        FolderEdit* edit = nullptr;
        QLabel* freeSpace = nullptr;
        HistoryMenu* history = nullptr;
        QString pickerCaption;
    };
    Row& row(engine::Side s) { return m_rows[engine::sideIndex(s)]; }
    Row& otherRow(engine::Side s) { return row(engine::otherSide(s)); }

    void acceptField(engine::Side side);
    void leaveField(engine::Side side);
    void folderDropped(engine::Side side, const QByteArray& path);
    void useHistoryEntry(engine::Side side, const QByteArray& item);
    void setText(Row& r, const std::string& text);
    std::string text(const Row& r) const;
    // The field names, as a whole, a folder the last pass found missing: it
    // has no mask of its own to share or to be replaced.
    bool namesMissingFolder(const Row& r) const;
    // The field's mask as the other field takes it over.
    std::string sharedMask(const Row& r) const;
    QByteArray rememberedMask() const;
    void setRememberedMask(const std::string& mask);

    const engine::Comparison& m_comparison;
    std::function<bool()> m_held;
    std::array<Row, 2> m_rows;
    FolderPicker* m_picker = nullptr;
    QByteArray m_rememberedMask = QByteArrayLiteral("*.*"); // until a picker is set
};

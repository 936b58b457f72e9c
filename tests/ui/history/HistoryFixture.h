#pragma once
// What the history menu's tests share: a Select menu with its anchor, a
// menu written out as text, histories set up as the main window's are, and
// the settings file read and written directly.

#include <ui/history/HistoryMenu.h>
#include <ui/history/HistoryStore.h>

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace fixture
{

inline const QString kKey = QStringLiteral("Zelvaran History");
inline const QString kSection1 = QStringLiteral("Folder 1 &History");
inline const QString kSection2 = QStringLiteral("Folder 2 H&istory");

// The Select menu of the main window, with the anchor "&Clear History".
struct SelectMenu {
    QMenu menu;
    QAction* anchor = nullptr;
    SelectMenu()
    {
        menu.addAction(QStringLiteral("Select Folder &1"));
        menu.addAction(QStringLiteral("Select Folder &2"));
        menu.addSeparator();
        anchor = menu.addAction(QStringLiteral("&Clear History"));
        anchor->setObjectName(QStringLiteral("ClearHistory1"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("E&xit"));
    }
};

// A menu as text: "-" a separator, ">Title[a|b]" a submenu with its entries.
inline QStringList describe(const QMenu* menu)
{
    QStringList rows;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator())
            rows << QStringLiteral("-");
        else if (action->menu())
            rows << QStringLiteral(">") + action->text() + QLatin1Char('[') +
                        describe(action->menu()).join(QLatin1Char('|')) + QLatin1Char(']');
        else
            rows << action->text();
    }
    return rows;
}

inline void writeSection(const QString& section, int count, const QList<QByteArray>& oldestFirst)
{
    const QString path = ui::HistoryStore::filePathFor(kKey);
    QDir().mkpath(QFileInfo(path).path());
    QSettings file(path, QSettings::IniFormat);
    file.remove(section);
    file.beginGroup(section);
    file.setValue(kKey, QString::number(count));
    for (int k = 0; k < oldestFirst.size(); ++k)
        file.setValue(QString::number(k + 1), QString::fromUtf8(oldestFirst[k]));
}

inline QSettings* openFile()
{
    return new QSettings(ui::HistoryStore::filePathFor(kKey), QSettings::IniFormat);
}

inline HistoryOptions mainWindowOptions()
{
    return HistoryOptions(HistoryOption::AutoBuild | HistoryOption::AutoSave |
                          HistoryOption::Numbered | HistoryOption::Submenu |
                          HistoryOption::FullPath | HistoryOption::Hints |
                          HistoryOption::ChosenFirst);
}

// A component set up like the main window's history of folder 1, then loaded.
inline std::unique_ptr<HistoryMenu> folderHistory(QAction* anchor,
                                                  const QString& section = kSection1,
                                                  HistoryOptions options = mainWindowOptions(),
                                                  int size = 9)
{
    auto history = std::make_unique<HistoryMenu>();
    history->setSize(size);
    history->setAnchor(anchor);
    history->setMainHeader(kKey);
    history->setSubHeader(section);
    history->setOptions(options);
    history->setItemName(QStringLiteral("A"));
    history->load();
    return history;
}

inline QList<QByteArray> patterns(int first, int last)
{
    QList<QByteArray> result;
    for (int i = first; i <= last; ++i)
        result << "/data/p" + QByteArray::number(i) + "/*.*";
    return result;
}

} // namespace fixture

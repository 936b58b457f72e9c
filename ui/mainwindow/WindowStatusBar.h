#pragma once
// WindowStatusBar, the main window's status bar: the hint under the pointer,
// the selection summary, the notices of the last pass, and the small bar
// with its Cancel button shown while a long scan runs.

#include <QObject>
#include <QString>

class QMainWindow;
class QWidget;
namespace ui
{
class ElidedLabel;
}

class WindowStatusBar : public QObject
{
    Q_OBJECT
public:
    // Builds the bar and makes it the window's status bar.
    explicit WindowStatusBar(QMainWindow* window);

    void showHint(const QString& hint);

    QString selectionText() const;
    void setSelectionText(const QString& text);
    void clearSelectionText();

    // The notices in one line; tip holds them whole, one a line.
    void setNotices(const QString& line, const QString& tip);
    // One notice in place of the line, the tooltip left as it is.
    void setNotice(const QString& text);
    void clearNotices();

    void showScanBar();
    void hideScanBar();

Q_SIGNALS:
    // The scan bar's Cancel.
    void cancelClicked();

private:
    ui::ElidedLabel* m_hint = nullptr;      // the hint under the pointer
    ui::ElidedLabel* m_selection = nullptr; // the selection summary
    ui::ElidedLabel* m_notices = nullptr;   // what the last pass found worth saying
    QWidget* m_scanBar = nullptr;
};

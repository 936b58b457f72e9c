#pragma once
// PassControl, the main window's comparison pass: scan, classify and fill.
// It owns the comparison (both folders' listings and the five lists'
// contents); the scan reads both folders on worker threads while the window
// goes on handling its events, Esc or the scan bar's Cancel stops it, and a
// pass asked for meanwhile replaces the running one.  After each pass the
// memory of matched files is judged against and written off the window's
// thread.

#include <engine/Categories.h>
#include <engine/Comparison.h>
#include <engine/MatchMemoryWriter.h>
#include <platform/FindFiles.h>

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class BackgroundScan;
class QAction;
class QTimer;
class QWidget;
namespace ui
{
class StoredOptions;
}

class PassControl : public QObject
{
    Q_OBJECT
public:
    // window: what the scan keeps live and closes once a pass it was closed
    // during has ended.  fieldText: a folder field's text as typed.
    PassControl(QWidget* window, std::function<std::string(engine::Side)> fieldText);

    void setStoredOptions(const ui::StoredOptions* options) { m_options = options; }
    engine::Comparison& comparison() { return m_comparison; }
    const engine::Comparison& comparison() const { return m_comparison; }

    // A pass: scan, classify, and finished() for the lists to be filled.
    void run();
    bool running() const { return m_running; }
    // True while the scan has run long enough to be shown.
    bool scanShown() const { return m_scanShown; }
    // Stops the running scan before its next file: the lists stay empty.
    void stop();
    // The window is closing: a running pass stops and the window closes
    // once it has ended.  False when no pass runs.
    bool closeWhenDone();

    // The sentences the status bar's notices show after a pass.
    QStringList notices() const;
    // The folders below both folders that the last pass could not read,
    // whole paths in name order.
    QStringList unreadableFolders() const;
    // Forgets the memory of matched files of the two folders shown; 0 or
    // the error number.
    int forgetMatchedFiles();

Q_SIGNALS:
    // A pass begins: the lists' selection goes.
    void starting();
    // The scan is shown or no longer: the lists stand empty meanwhile.
    void scanShownChanged(bool shown);
    // The count of files the scan has found, for the status bar.
    void progressText(const QString& text);
    // The scan has run for half a second: its bar shows.
    void scanBarDue();
    // What the pass compares changed: rows of a detail view name files of
    // another comparison.
    void basisChanged();
    // Scanned and classified: the lists are to be filled.
    void finished();

private:
    // What a pass compares: both patterns, the folders they lead to (device
    // and inode, not the folders' times, which every command changes), the
    // kind of names, the hour-shift rule, and how far the scan reaches and
    // what it leaves out.
    struct Basis {
        std::array<std::string, 2> pattern;
        std::array<std::uint64_t, 2> device{};
        std::array<std::uint64_t, 2> inode{};
        int filenameMode = 0;
        bool ignoreHourShift = false;
        bool subfolders = false;
        bool compareContents = false;
        std::vector<std::string> exclude;
        bool operator==(const Basis&) const = default;
    };
    Basis basis() const;
    void scan();
    void classify();
    // The scan's reading of both folders off the window's thread: the window
    // handles its events until the scan ends, and a newer request starts it
    // again.
    void scanFolders();
    void showScanning();
    void hideScanning();
    void rememberPass();

    QWidget* m_window;
    std::function<std::string(engine::Side)> m_fieldText;
    const ui::StoredOptions* m_options = nullptr;
    platform::DirectoryFinder m_finder;
    engine::Comparison m_comparison{m_finder};
    BackgroundScan* m_scan = nullptr; // the scan running now
    QTimer* m_scanTicker = nullptr;   // the count of files found
    QTimer* m_scanBarDelay = nullptr; // shows the scan bar after half a second
    QAction* m_stopAction = nullptr;  // Esc while a scan is shown
    QElapsedTimer m_clock;            // since the running pass began
    bool m_running = false;
    bool m_scanShown = false;
    bool m_again = false;          // a pass was asked for while one ran
    bool m_closeAfterPass = false; // the window was closed while a pass ran
    engine::MatchMemoryWriter m_memoryWriter;
    QString m_memoryNotice; // what the last pass had to say about the memory
};

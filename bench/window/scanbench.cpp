// Drives the main window offscreen through a scan slowed on purpose (a pause
// after every file, through the scan's own option) and measures:
//  - how long the window goes without painting while the scan runs: a timer
//    asks for a repaint every 10 ms and the gaps between the paints are
//    kept;
//  - how long Esc takes to stop the scan: from the key to the end of the
//    pass, with "Comparison stopped." in the status bar.
//   zelvaran-scanbench [FILES_PER_FOLDER [RUNS [PAUSE_MS]]]
// Targets: every gap at most 100 ms, every stop at most 100 ms.
#include <ui/app/ProgramWindows.h>
#include <ui/common/MessageService.h>
#include <ui/mainwindow/FolderEdit.h>
#include <ui/mainwindow/MainWindow.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{

// Counts the window's paints and keeps the gaps between them.
class PaintWatch : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && watching) {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0)
                gaps.push_back((now - last) / 1e6);
            last = now;
        }
        return QObject::eventFilter(watched, e);
    }
    QElapsedTimer clock;
    qint64 last = -1;
    bool watching = false;
    std::vector<double> gaps; // ms
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
}

bool makeFolder(const QString& dir, int files)
{
    if (!QDir().mkpath(dir))
        return false;
    for (int i = 0; i < files; ++i) {
        QFile f(dir + QStringLiteral("/file %1.txt").arg(i, 6, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int pauseMs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;

    // Private settings and folders, so nothing of the user's is read or written.
    QTemporaryDir work;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.path() + QStringLiteral("/config")));
    ui::MessageService::instance().setRecording(true);
    const QString one = work.path() + QStringLiteral("/one");
    const QString two = work.path() + QStringLiteral("/two");
    if (!makeFolder(one, files) || !makeFolder(two, files)) {
        std::fprintf(stderr, "could not make the folders under %s\n", qPrintable(work.path()));
        return 2;
    }

    MainWindow* form = ui::createProgramWindows();
    form->show();
    if (!QTest::qWaitForWindowActive(form))
        std::fprintf(stderr, "the window did not become active; Esc may not reach it\n");
    form->findChild<FolderEdit*>(QStringLiteral("Folder1Edit"))
        ->setNativeText(QFile::encodeName(one) + "/*.*");
    form->findChild<FolderEdit*>(QStringLiteral("Folder2Edit"))
        ->setNativeText(QFile::encodeName(two) + "/*.*");
    form->runPass();
    form->comparison().scanOptions.delayPerFile = std::chrono::milliseconds(pauseMs);

    const auto* noticePanel = form->findChild<QLabel*>(QStringLiteral("NoticePanel"));
    PaintWatch watch;
    form->installEventFilter(&watch);
    watch.clock.start();
    QTimer repaint;
    repaint.setInterval(10);
    QObject::connect(&repaint, &QTimer::timeout, form, [form] { form->update(); });
    repaint.start();

    // The scan runs for about a second before Esc, unless it is shorter.
    const int escAfterMs = std::min(1000, files * pauseMs / 2);
    std::vector<double> stops;
    std::vector<double> allGaps;
    bool allStopped = true;
    for (int r = 0; r < runs; ++r) {
        watch.gaps.clear();
        watch.last = -1;
        qint64 escAt = -1;
        QTimer::singleShot(escAfterMs, form, [&] {
            watch.watching = false;
            escAt = watch.clock.nsecsElapsed();
            QTest::keyClick(form, Qt::Key_Escape);
        });
        watch.watching = true;
        form->runPass();
        const qint64 end = watch.clock.nsecsElapsed();
        watch.watching = false;
        if (escAt < 0 || noticePanel->text() != QStringLiteral("Comparison stopped.")) {
            allStopped = false;
            continue;
        }
        stops.push_back((end - escAt) / 1e6);
        allGaps.insert(allGaps.end(), watch.gaps.begin(), watch.gaps.end());
    }
    repaint.stop();

    const double maxGap = allGaps.empty() ? 0 : *std::max_element(allGaps.begin(), allGaps.end());
    const double maxStop = stops.empty() ? 0 : *std::max_element(stops.begin(), stops.end());
    std::printf(
        "Two folders of %d files, a pause of %d ms after each file, %d runs, Esc after %d ms:\n",
        files, pauseMs, runs, escAfterMs);
    std::printf("  gaps measured                    %8zu (a paint asked for every 10 ms)\n",
                allGaps.size());
    std::printf("  gap between paints, median       %8.1f ms\n", percentile(allGaps, 0.5));
    std::printf("  gap between paints, 99th pct     %8.1f ms\n", percentile(allGaps, 0.99));
    std::printf("  gap between paints, longest      %8.1f ms   (target <= 100)\n", maxGap);
    std::printf("  Esc to the end of the pass, median %6.1f ms\n", percentile(stops, 0.5));
    std::printf("  Esc to the end of the pass, longest %5.1f ms   (target <= 100)\n", maxStop);
    const bool ok = allStopped && !allGaps.empty() && maxGap <= 100 && maxStop <= 100;
    std::printf("  %s\n", !allStopped ? "Some scan was not stopped."
                          : ok        ? "All targets met."
                                      : "Some target missed.");
    ui::destroyProgramWindows();
    return ok ? 0 : 1;
}

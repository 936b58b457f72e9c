// Drives the main window offscreen and times, against zelvaran-compare on
// the same folders:
//  - a comparison pass with the five lists filled and the window repainted;
//  - Ctrl+A on a list of every file of folder one, until the status bar
//    shows the summary and the window is repainted.
//   zelvaran-windowbench DIR_ONE DIR_TWO [RUNS]
#include <ui/app/ProgramWindows.h>
#include <ui/common/MessageService.h>
#include <ui/mainwindow/CategoryListView.h>
#include <ui/mainwindow/FolderEdit.h>
#include <ui/mainwindow/MainWindow.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void setFields(MainWindow* form, const QByteArray& one, const QByteArray& two)
{
    form->findChild<FolderEdit*>(QStringLiteral("Folder1Edit"))->setNativeText(one);
    form->findChild<FolderEdit*>(QStringLiteral("Folder2Edit"))->setNativeText(two);
}

double timedPass(MainWindow* form)
{
    QElapsedTimer t;
    t.start();
    form->runPass();
    form->repaint();
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DIR_ONE DIR_TWO [RUNS]\n", argv[0]);
        return 2;
    }
    const QByteArray one = QByteArray(argv[1]) + "/*.*";
    const QByteArray two = QByteArray(argv[2]) + "/*.*";
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    // Private settings, so no history of the user's is read or written.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    ui::MessageService::instance().setRecording(true);

    // zelvaran-compare, the whole process, as a user would run it.
    const QString compare =
        QCoreApplication::applicationDirPath() + QStringLiteral("/zelvaran-compare");
    std::vector<double> compareTimes;
    for (int i = 0; i < runs + 1; ++i) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(compare, {QStringLiteral("--json"), QString::fromLocal8Bit(one),
                          QString::fromLocal8Bit(two)});
        if (!p.waitForFinished(600000) || p.exitCode() > 1) {
            std::fprintf(stderr, "zelvaran-compare failed\n");
            return 1;
        }
        if (i > 0) // the first run warms the cache
            compareTimes.push_back(t.nsecsElapsed() / 1e9);
    }

    MainWindow* form = ui::createProgramWindows();
    form->show();
    QCoreApplication::processEvents();

    setFields(form, one, two);
    timedPass(form);
    std::vector<double> passTimes;
    for (int i = 0; i < runs; ++i)
        passTimes.push_back(timedPass(form));

    // Folder one against itself: every file in the identical list.
    setFields(form, one, one);
    timedPass(form);
    auto* list = form->findChild<CategoryListView*>(QStringLiteral("FilesIdenticalOnBothListBox"));
    auto* selectionPanel = form->findChild<QLabel*>(QStringLiteral("SelectionPanel"));
    const int entries = list->model()->rowCount();
    std::vector<double> selectTimes;
    for (int i = 0; i < runs; ++i) {
        list->clearSelection();
        selectionPanel->clear();
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::sendEvent(list, &press);
        QCoreApplication::sendEvent(list, &release);
        form->repaint();
        QCoreApplication::processEvents();
        selectTimes.push_back(t.nsecsElapsed() / 1e9);
    }
    const QString summary = form->selectionSummaryText();

    const double c = median(compareTimes), w = median(passTimes), s = median(selectTimes);
    std::printf("Folders %s and %s, median of %d runs:\n", argv[1], argv[2], runs);
    std::printf("  zelvaran-compare --json           %8.3f s\n", c);
    std::printf(
        "  window pass, lists and repaint    %8.3f s   window / compare = %.3f (target <= 2)\n", w,
        w / c);
    std::printf(
        "  Ctrl+A on %d entries            %8.3f s   Ctrl+A / compare = %.3f (target <= 2)\n",
        entries, s, s / c);
    std::printf("  status bar after Ctrl+A: %s\n", summary.toUtf8().constData());
    const bool ok = w <= 2 * c && s <= 2 * c;
    std::printf("  %s\n", ok ? "All targets met." : "Some target missed.");
    ui::destroyProgramWindows();
    return ok ? 0 : 1;
}

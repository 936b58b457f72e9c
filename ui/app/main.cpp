// The program: creates its windows and runs until the main window closes.

#include "ProgramWindows.h"
#include "StartOptions.h"

#include <ui/mainwindow/MainWindow.h>

#include <platform/UserFolders.h>

#include <ZelvaranVersion.h>

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (const auto status = ui::answerInfoOptions(argc, argv, stdout))
        return *status;
    QApplication app(argc, argv);
    // What is left once Qt has taken its own options: the two folders.
    const ui::StartFolders folders = ui::startFolders(argc, argv, platform::workingFolder());
    if (!folders.error.empty()) {
        std::fprintf(stderr, "zelvaran: %s\nTry 'zelvaran --help'.\n", folders.error.c_str());
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Zelvaran"));
    QGuiApplication::setDesktopFileName(QStringLiteral(ZELVARAN_APP_ID));
    QApplication::setQuitOnLastWindowClosed(true);
    // A fatal report of the utility routines saves the histories, shows the
    // "Program halted." box and ends with the error code.
    ui::installProgramHaltBox();
    MainWindow* form = ui::createProgramWindows(folders.patterns);
    form->show();
    const int status = QApplication::exec();
    ui::destroyProgramWindows();
    return status;
}

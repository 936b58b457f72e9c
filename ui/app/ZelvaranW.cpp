// The program: creates its windows and runs until the main window closes.

#include "ProgramWindows.h"
#include "StartOptions.h"

#include <ui/mainwindow/Zelvaran1.h>

#include <ZelvaranVersion.h>

#include <QApplication>

int main(int argc, char** argv)
{
    if (const auto status = ui::answerInfoOptions(argc, argv, stdout))
        return *status;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelvaran"));
    QGuiApplication::setDesktopFileName(QStringLiteral(ZELVARAN_APP_ID));
    QApplication::setQuitOnLastWindowClosed(true);
    // A fatal report of the utility routines saves the histories, shows the
    // "Program halted." box and ends with the error code.
    ui::installProgramHaltBox();
    TForm1* form = ui::createProgramWindows();
    form->show();
    const int status = QApplication::exec();
    ui::destroyProgramWindows();
    return status;
}

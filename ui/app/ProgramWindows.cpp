/*
 * Creates the main window first, then the three dialogs as its children, and hands them to it by
 * pointer. Deleting the main window therefore frees them all, and the pointers are cleared
 * afterwards.
 */
#include "ProgramWindows.h"

#include "HaltBox.h"

#include <ui/about/AboutBox.h>
#include <ui/mainwindow/MainWindow.h>
#include <ui/picker/FolderPicker.h>
#include <ui/progress/ProgressWindow.h>

namespace
{
FolderPicker* folderPicker = nullptr;
}

namespace ui
{

MainWindow* createProgramWindows(const std::array<std::string, 2>& start)
{
    theMainWindow = new MainWindow(nullptr, start);
    folderPicker = new FolderPicker(theMainWindow);
    folderPicker->setObjectName(QStringLiteral("DirPicker"));
    theAboutBox = new AboutBox(theMainWindow);
    theProgressWindow = new ProgressWindow(theMainWindow);
    theMainWindow->setFolderPicker(folderPicker);
    theMainWindow->setAboutBox(theAboutBox);
    theMainWindow->setProgressWindow(theProgressWindow);
    return theMainWindow;
}

void destroyProgramWindows()
{
    delete theMainWindow; // the dialogs are its children
    theMainWindow = nullptr;
    folderPicker = nullptr;
    theAboutBox = nullptr;
    theProgressWindow = nullptr;
}

void installProgramHaltBox()
{
    installHaltBox([] {
        // The pointer is read when the box closes, not at installation, so the handler may be
        // installed before any window exists.
        if (theMainWindow)
            theMainWindow->saveHistories();
    });
}

} // namespace ui

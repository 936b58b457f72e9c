/*
 * Creates the main window first and three dialogs as its children, then hands it their pointers.
 * Deleting the main window therefore frees all four, after which the pointers are reset.
 */
#include "ProgramWindows.h"

#include "HaltBox.h"

#include <ui/about/About.h>
#include <ui/mainwindow/Zelvaran1.h>
#include <ui/picker/DirPickerForm.h>
#include <ui/progress/SForm.h>

namespace
{
TDirPicker* dirPicker = nullptr;
}

namespace ui
{

TForm1* createProgramWindows(const std::array<std::string, 2>& start)
{
    Form1 = new TForm1(nullptr, start);
    dirPicker = new TDirPicker(Form1);
    dirPicker->setObjectName(QStringLiteral("DirPicker"));
    AboutBox = new TAboutBox(Form1);
    StatusForm = new TStatusForm(Form1);
    Form1->setDirPicker(dirPicker);
    Form1->setAboutBox(AboutBox);
    Form1->setStatusForm(StatusForm);
    return Form1;
}

void destroyProgramWindows()
{
    delete Form1; // the dialogs are its children
    Form1 = nullptr;
    dirPicker = nullptr;
    AboutBox = nullptr;
    StatusForm = nullptr;
}

void installProgramHaltBox()
{
    installHaltBox([] {
        // Form1 is assigned only once its constructor has returned, so a fatal report during that
        // first construction skips the save.
        if (Form1)
            Form1->saveHistories();
    });
}

} // namespace ui

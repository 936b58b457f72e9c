/*
 * Turns a fatal report into a message box and a process exit, through a handler that
 * installHaltBox registers with the utility routines.
 */
#include "HaltBox.h"

#include <ui/common/MessageService.h>
#include <ui/common/NativeText.h>

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace ui
{

QString HaltBox::caption()
{
    return QStringLiteral("Program halted.");
}

void HaltBox::showHaltMessage(std::string_view message)
{
    // The window holding the mouse capture owns the box; otherwise none does.
    QWidget* owner = QWidget::mouseGrabber();
    // While the grab lasts, mouse input goes to that window and the box could not be clicked.
    if (owner)
        owner->releaseMouse();
    MessageService::instance().show(owner, caption(), displayText(message), QMessageBox::Critical,
                                    QMessageBox::Ok, QMessageBox::Ok);
}

void HaltBox::endProgram(int exitStatus)
{
    if (m_beforeExit)
        m_beforeExit();
    std::fflush(stdout);
    std::fflush(stderr);
    // Does not unwind the stack: callers' local objects are not destroyed.
    std::exit(exitStatus);
}

void installHaltBox(std::function<void()> beforeExit)
{
    // Static, because SetHaltHandler gets a plain pointer that must outlive this call.
    static std::unique_ptr<HaltBox> box;
    box = std::make_unique<HaltBox>(std::move(beforeExit));
    util::SetHaltHandler(box.get());
}

} // namespace ui

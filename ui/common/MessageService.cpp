/*
 * Funnels message boxes through show, which either runs a real QMessageBox or, while recording,
 * notes the box and picks an answer without waiting. The shorter calls only choose caption, icon
 * and buttons for it. Dialogs follow the same switch but take their result from dialogHandler, not
 * from the queued answers.
 */
#include "MessageService.h"

#include <QApplication>
#include <QDialog>

namespace ui {

MessageService& MessageService::instance()
{
    static MessageService service;
    return service;
}

void MessageService::setRecording(bool on)
{
    // Switching either way empties both lists, so answers have to be queued after this call; the
    // two handlers are kept.
    m_recording = on;
    m_answers.clear();
    m_shown.clear();
}

QMessageBox::StandardButton MessageService::show(QWidget* parent, const QString& caption,
                                                 const QString& text, QMessageBox::Icon icon,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    if (m_recording) {
        ShownMessage m{caption, text, icon, buttons};
        m_shown.append(m);
        // Runs before the queue is read, so the handler can still queue the answer to this very
        // box. It gets the local copy, which stays valid if it calls clearShown.
        if (onShown)
            onShown(m);
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        if (defaultButton != QMessageBox::NoButton)
            return defaultButton;
        // The first button the box offers, in the order Ok, Yes, No, Cancel.
        for (auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            if (buttons & b)
                return b;
        return QMessageBox::NoButton;
    }
    QMessageBox box(icon, caption, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

int MessageService::execDialog(QDialog* dialog)
{
    if (m_recording) {
        // A dialog the test did not expect is cancelled rather than left waiting.
        return dialogHandler ? dialogHandler(dialog) : QDialog::Rejected;
    }
    return dialog->exec();
}

QMessageBox::StandardButton MessageService::error(QWidget* parent, const QString& text)
{
    return show(parent, QApplication::applicationDisplayName(), text, QMessageBox::Critical);
}

QMessageBox::StandardButton MessageService::information(QWidget* parent, const QString& text)
{
    return show(parent, QApplication::applicationDisplayName(), text, QMessageBox::Information);
}

bool MessageService::question(QWidget* parent, const QString& caption, const QString& text)
{
    // No is the default, so while recording an empty queue gives false.
    return show(parent, caption, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No) == QMessageBox::Yes;
}

} // namespace ui

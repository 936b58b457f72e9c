#include "FolderEdit.h"

#include <ui/common/NativeText.h>

#include <QFocusEvent>
#include <QKeyEvent>

FolderEdit::FolderEdit(QWidget* parent) : QLineEdit(parent) {}

QByteArray FolderEdit::nativeText() const
{
    // The stored bytes while the field still shows them; once the text was
    // changed in any way (typing, pasting, undo), the text as UTF-8.
    return ui::displayText(m_bytes) == text() ? m_bytes : ui::nativeBytes(text());
}

void FolderEdit::setNativeText(const QByteArray& bytes)
{
    m_bytes = bytes;
    setText(ui::displayText(bytes));
}

void FolderEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Opening a menu or switching to another window is not leaving the field.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        Q_EMIT exited();
}

void FolderEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        Q_EMIT enterPressed();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

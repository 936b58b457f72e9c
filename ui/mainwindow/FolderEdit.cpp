#include "FolderEdit.h"

#include <ui/common/NativeText.h>
#include <ui/common/SelectionKeys.h>

#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

namespace
{

// The first local path of a drop, as bytes: a file manager percent-encodes
// names that are not UTF-8, so the path is decoded to bytes, not to text.
QByteArray droppedPath(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return {};
}

} // namespace

FolderEdit::FolderEdit(QWidget* parent) : QLineEdit(parent)
{
    setAcceptDrops(true);
}

void FolderEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedPath(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void FolderEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (!droppedPath(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dragMoveEvent(event);
}

void FolderEdit::dropEvent(QDropEvent* event)
{
    const QByteArray path = droppedPath(event->mimeData());
    if (path.isEmpty()) {
        QLineEdit::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    Q_EMIT pathDropped(path);
}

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

bool FolderEdit::event(QEvent* event)
{
    // Claimed before the window's Enter shortcut (the default button of a
    // detail view or of the comparison results) can take it.
    if (ui::claimEnter(event))
        return true;
    return QLineEdit::event(event);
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

#pragma once
// A folder field.  It keeps the native bytes of its pattern behind the text
// it shows; a text the user types is taken as UTF-8.  A folder or file
// dragged from a file manager is handed on as its path's bytes.  Enter is
// the field's own, even while a panel of the window has a default button.

#include <QByteArray>
#include <QLineEdit>

class FolderEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit FolderEdit(QWidget* parent = nullptr);

    QByteArray nativeText() const;
    void setNativeText(const QByteArray& bytes);

Q_SIGNALS:
    // The focus moved to another control of the window (not to a menu or
    // another window).
    void exited();
    void enterPressed();
    // A local folder or file was dropped on the field.
    void pathDropped(const QByteArray& path);

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QByteArray m_bytes;
};

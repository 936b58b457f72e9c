/*
 * Shows a running file command in a small dialog of fixed size, with an animation, the names
 * involved, a bar and a Cancel button. The constructor builds the child widgets once; showProgress
 * and hideProgress then bring the same window up and take it down for each command. In between,
 * showFileName, showFromDirectory and setProgress update what is shown. Control goes back through
 * a single flag: Cancel, Esc and Enter set fileops::CancelRequested, and nothing here stops the
 * work itself.
 */
#include "ProgressWindow.h"

#include "StatusAnimation.h"

#include <ui/common/NativeText.h>

#include <fileops/FileCommands.h>
#include <platform/FreeSpace.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

ProgressWindow* theProgressWindow = nullptr;

namespace
{

// The parent owns the new widget and deletes it, so no matching delete is needed.
template <typename T> T* place(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, int x, int y, int w,
              Qt::Alignment vertical)
{
    auto* l = place<QLabel>(parent, name, x, y, w, 16);
    l->setText(caption);
    l->setAlignment(Qt::AlignLeft | vertical);
    // File and folder names can hold characters such as < and &; plain text keeps QLabel from
    // rendering them as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

// CustomizeWindowHint with the title hint alone asks for a title bar that has no close button.
ProgressWindow::ProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("StatusForm"));
    setFixedSize(459, 159);

    animation = place<StatusAnimation>(this, "Animate1", 16, 0, 313, 60);
    animation->setStopFrame(34);
    fileNameLabel =
        label(this, "FileNameLabel", QStringLiteral("filename"), 16, 64, 427, Qt::AlignVCenter);
    fromHeading = label(this, "FromLabel", QStringLiteral("From:"), 16, 88, 32, Qt::AlignVCenter);
    fromFolderLabel =
        label(this, "FromDirLabel", QStringLiteral("fromdir"), 48, 88, 395, Qt::AlignTop);
    toHeading = label(this, "ToLabel", QStringLiteral("To:"), 16, 104, 32, Qt::AlignTop);
    toFolderLabel = label(this, "ToDirLabel", QStringLiteral("todir"), 48, 104, 395, Qt::AlignTop);
    // Where the font makes "From:" wider than the 32 pixels before the
    // directories, their text is indented so the word and the path never touch.
    const int overlap =
        16 + fromHeading->fontMetrics().horizontalAdvance(QStringLiteral("From:")) + 4 - 48;
    // With "From:" 40 pixels wide the overlap is 16 + 40 + 4 - 48 = 12: the heading grows to 44
    // pixels, beneath the path labels in stacking order, and both paths start 12 pixels further
    // right.
    if (overlap > 0) {
        fromHeading->resize(32 + overlap, fromHeading->height());
        fromHeading->lower();
        for (QLabel* dir : {fromFolderLabel, toFolderLabel})
            dir->setIndent(overlap);
    }
    progressBar = place<QProgressBar>(this, "ProgressBar1", 16, 128, 337, 13);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    progressBar->setAccessibleName(QStringLiteral("Progress"));
    cancelButton = place<QPushButton>(this, "CancelButton", 368, 128, 75, 25);
    cancelButton->setText(QStringLiteral("Cancel"));
    cancelButton->setFocus();
    setFocusProxy(cancelButton);

    connect(cancelButton, &QPushButton::clicked, this, &ProgressWindow::cancelCommand);
}

void ProgressWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc and Enter both press Cancel, wherever the focus is in the window.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Handled here because QDialog itself would answer Esc by hiding the dialog while the
        // command is still running.
        cancelCommand();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void ProgressWindow::cancelCommand()
{
    fileops::CancelRequested = true;
}

void ProgressWindow::showProgress(int mode, const std::string& from, const std::string& to)
{
    switch (mode) {
    case fileops::CopyMode:
        setWindowTitle(QStringLiteral("Copying..."));
        animation->setKind(StatusAnimation::Kind::CopyFiles);
        break;
    case fileops::MoveMode:
        setWindowTitle(QStringLiteral("Moving..."));
        animation->setKind(StatusAnimation::Kind::CopyFiles);
        break;
    case fileops::DeleteStatusMode:
        setWindowTitle(QStringLiteral("Deleting..."));
        animation->setKind(StatusAnimation::Kind::DeleteFile);
        break;
    case fileops::RecycleStatusMode:
        setWindowTitle(QStringLiteral("Deleting..."));
        animation->setKind(StatusAnimation::Kind::RecycleFile);
        break;
    // An unknown mode keeps the title and animation kind of the call before.
    default:
        break;
    }
    animation->start();
    fromHeading->setText(QStringLiteral("From:"));
    fromFolderLabel->setText(ui::displayText(platform::fieldDirectory(from)));
    // Without a target both target labels are blanked, since the reused window would otherwise
    // still show the last one.
    if (!to.empty()) {
        toHeading->setText(QStringLiteral("To:"));
        toFolderLabel->setText(ui::displayText(platform::fieldDirectory(to)));
    } else {
        toHeading->clear();
        toFolderLabel->clear();
    }
    progressBar->setValue(0);
    show();
    raise();
    cancelButton->setFocus();
    // Paints at once instead of waiting for the event loop, which may not run while the command
    // works.
    repaint();
}

void ProgressWindow::showFileName(const std::string& name)
{
    fileNameLabel->setText(ui::displayText(name));
    repaint();
}

void ProgressWindow::showFromDirectory(const std::string& directory)
{
    fromHeading->setText(QStringLiteral("From:"));
    fromFolderLabel->setText(ui::displayText(directory));
    repaint();
}

void ProgressWindow::setProgress(int position)
{
    // The position is a percentage; QProgressBar ignores values outside 0 to 100.
    progressBar->setValue(position);
}

void ProgressWindow::hideProgress()
{
    animation->stop();
    hide();
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    // No close box: the window closes only when the command ends.
    event->ignore();
}

#include "ProgressWindow.h"

#include "StatusAnimation.h"

#include <ui/common/NativeText.h>

#include <fileops/FileCommands.h>
#include <platform/FreeSpace.h>

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QKeyEvent>

ProgressWindow* theProgressWindow = nullptr;

namespace {

template <typename T>
T* place(QWidget* parent, const char* name, int x, int y, int w, int h)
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
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

ProgressWindow::ProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("StatusForm"));
    setFixedSize(459, 159);

    Animate1 = place<StatusAnimation>(this, "Animate1", 16, 0, 313, 60);
    Animate1->setStopFrame(34);
    FileNameLabel = label(this, "FileNameLabel", QStringLiteral("filename"), 16, 64, 427, Qt::AlignVCenter);
    FromLabel = label(this, "FromLabel", QStringLiteral("From:"), 16, 88, 32, Qt::AlignVCenter);
    FromDirLabel = label(this, "FromDirLabel", QStringLiteral("fromdir"), 48, 88, 395, Qt::AlignTop);
    ToLabel = label(this, "ToLabel", QStringLiteral("To:"), 16, 104, 32, Qt::AlignTop);
    ToDirLabel = label(this, "ToDirLabel", QStringLiteral("todir"), 48, 104, 395, Qt::AlignTop);
    // Where the font makes "From:" wider than the 32 pixels before the
    // directories, their text is indented so the word and the path never touch.
    const int overlap = 16 + FromLabel->fontMetrics().horizontalAdvance(QStringLiteral("From:")) + 4 - 48;
    if (overlap > 0) {
        FromLabel->resize(32 + overlap, FromLabel->height());
        FromLabel->lower();
        for (QLabel* dir : {FromDirLabel, ToDirLabel})
            dir->setIndent(overlap);
    }
    ProgressBar1 = place<QProgressBar>(this, "ProgressBar1", 16, 128, 337, 13);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(QStringLiteral("Progress"));
    CancelButton = place<QPushButton>(this, "CancelButton", 368, 128, 75, 25);
    CancelButton->setText(QStringLiteral("Cancel"));
    CancelButton->setFocus();
    setFocusProxy(CancelButton);

    connect(CancelButton, &QPushButton::clicked, this, &ProgressWindow::CancelButtonClick);
}

void ProgressWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc and Enter both press Cancel, wherever the focus is in the window.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CancelButtonClick();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void ProgressWindow::CancelButtonClick()
{
    fileops::CancelRequested = true;
}

void ProgressWindow::SetupStatusForm(int mode, const std::string& from, const std::string& to)
{
    switch (mode) {
    case fileops::CopyMode:
        setWindowTitle(QStringLiteral("Copying..."));
        Animate1->setKind(StatusAnimation::Kind::CopyFiles);
        break;
    case fileops::MoveMode:
        setWindowTitle(QStringLiteral("Moving..."));
        Animate1->setKind(StatusAnimation::Kind::CopyFiles);
        break;
    case fileops::DeleteStatusMode:
        setWindowTitle(QStringLiteral("Deleting..."));
        Animate1->setKind(StatusAnimation::Kind::DeleteFile);
        break;
    case fileops::RecycleStatusMode:
        setWindowTitle(QStringLiteral("Deleting..."));
        Animate1->setKind(StatusAnimation::Kind::RecycleFile);
        break;
    default: break;
    }
    Animate1->start();
    FromLabel->setText(QStringLiteral("From:"));
    FromDirLabel->setText(ui::displayText(platform::fieldDirectory(from)));
    if (!to.empty()) {
        ToLabel->setText(QStringLiteral("To:"));
        ToDirLabel->setText(ui::displayText(platform::fieldDirectory(to)));
    } else {
        ToLabel->clear();
        ToDirLabel->clear();
    }
    ProgressBar1->setValue(0);
    show();
    raise();
    CancelButton->setFocus();
    repaint();
}

void ProgressWindow::showFileName(const std::string& name)
{
    FileNameLabel->setText(ui::displayText(name));
    repaint();
}

void ProgressWindow::showFromDirectory(const std::string& directory)
{
    FromLabel->setText(QStringLiteral("From:"));
    FromDirLabel->setText(ui::displayText(directory));
    repaint();
}

void ProgressWindow::setProgress(int position)
{
    ProgressBar1->setValue(position);
}

void ProgressWindow::hideStatusForm()
{
    Animate1->stop();
    hide();
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    // No close box: the window closes only when the command ends.
    event->ignore();
}

#pragma once
// The progress window of the file commands: what is being done, from where
// to where, the file in progress, a progress bar and Cancel.  Created hidden
// at start; the commands show and hide it through fileops::StatusDisplay.
// A dialog (not modal), so that assistive technology presents it as one.

#include <fileops/CommandHost.h>

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class StatusAnimation;

class ProgressWindow : public QDialog, public fileops::StatusDisplay
{
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    // fileops::StatusDisplay
    void showProgress(int mode, const std::string& from, const std::string& to) override;
    void showFileName(const std::string& name) override;
    void showFromDirectory(const std::string& directory) override;
    void setProgress(int position) override;
    void hideProgress() override;

    StatusAnimation* animation = nullptr;
    QLabel* fileNameLabel = nullptr;
    QLabel* fromHeading = nullptr;
    QLabel* fromFolderLabel = nullptr;
    QLabel* toHeading = nullptr;
    QLabel* toFolderLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* cancelButton = nullptr;

private Q_SLOTS:
    // Sets fileops::CancelRequested; the window stays open and the file in
    // progress is finished.
    void cancelCommand();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

extern ProgressWindow* theProgressWindow;

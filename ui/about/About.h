/*
 * Declares a dialog whose child widgets are public pointers, set by the constructor and owned
 * through Qt's parent tree.
 */
#pragma once
// The About box: the program's picture, name, version and purpose.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// Points to a live box only between createProgramWindows and destroyProgramWindows.
extern TAboutBox* AboutBox;

#pragma once
// The About box: the program's picture, name, version (that of --version),
// the day it was built, its purpose, its licence and its web page, laid out
// by the user's font so that nothing is cut at any scale.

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
    QLabel* Version = nullptr;   // "Version 0.1"
    QLabel* Copyright = nullptr; // "Built 2026-12-31"
    QLabel* Comments = nullptr;
    QLabel* License = nullptr;  // "Licence: GPL-3.0-or-later"
    QLabel* Homepage = nullptr; // a link to the web page
    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// Points to a live box only between createProgramWindows and destroyProgramWindows.
extern TAboutBox* AboutBox;

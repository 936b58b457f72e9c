#pragma once
// The About box: the program's picture, name, version (that of --version),
// the day it was built, its purpose, its licence and its web page, laid out
// by the user's font so that nothing is cut at any scale.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    QFrame* infoPanel = nullptr;
    QLabel* programIcon = nullptr;
    QLabel* productNameLabel = nullptr;
    QLabel* versionLabel = nullptr; // "Version 0.1"
    QLabel* builtLabel = nullptr;   // "Built 2026-12-31"
    QLabel* commentsLabel = nullptr;
    QLabel* licenceLabel = nullptr;  // "Licence: GPL-3.0-or-later"
    QLabel* homepageLabel = nullptr; // a link to the web page
    QPushButton* okButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

extern AboutBox* theAboutBox;

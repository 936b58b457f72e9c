/*
 * Lays out a small modal dialog: a sunken panel with an icon and text labels above a single OK
 * button. The constructor creates the labels as children of the panel, arranges them in a grid,
 * then stacks panel and button and fixes the size. Every widget has a parent, so Qt frees them
 * together with the dialog.
 */
#include "About.h"

#include <ui/common/ImageList.h>

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    // Explicit flags replace the default set. The last one asks for a thin frame on Windows only;
    // setFixedSize below is what prevents resizing elsewhere.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(ImageList1::programIcon().pixmap(48, 48));
    ProgramIcon->setAlignment(Qt::AlignCenter);
    ProgramIcon->setAccessibleName(QStringLiteral("Program picture"));

    ProductName = new QLabel(QStringLiteral("Zelvaran for  Windows"), Panel1);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont big = ProductName->font();
    big.setBold(true);
    // Scales the current font rather than naming a size, so 10 points become 13.5 and a larger
    // default grows in proportion.
    big.setPointSizeF(big.pointSizeF() * 1.35);
    ProductName->setFont(big);
    // Stops Qt from guessing from the content whether the text is markup.
    ProductName->setTextFormat(Qt::PlainText);

    Version = new QLabel(QStringLiteral("[ Version 0.99 beta"), Panel1);
    Version->setObjectName(QStringLiteral("Version"));
    Copyright = new QLabel(QStringLiteral("03/09/2001 ]"), Panel1);
    Copyright->setObjectName(QStringLiteral("Copyright"));

    Comments = new QLabel(QStringLiteral("Folder Comparison and Updating Utility"), Panel1);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setAlignment(Qt::AlignCenter);
    Comments->setWordWrap(true);

    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(12);
    // Spans rows 0 to 2, so the icon stands beside all three text lines.
    grid->addWidget(ProgramIcon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(ProductName, 0, 1);
    grid->addWidget(Version, 1, 1);
    grid->addWidget(Copyright, 2, 1);
    // Empty rows 3 and 5 share the spare height equally, which keeps the comment text in row 4
    // midway between them.
    grid->setRowStretch(3, 1);
    grid->addWidget(Comments, 4, 0, 1, 2);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(1, 1);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(Panel1, 1);
    box->addWidget(OKButton, 0, Qt::AlignHCenter);

    setFixedSize(298, 218);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on each showing, so Enter or Space closes the box even if the focus was elsewhere last
    // time.
    OKButton->setFocus(Qt::OtherFocusReason);
}

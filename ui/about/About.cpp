/*
 * Builds a modal dialog of fixed size in its constructor: a sunken panel with a grid of labels,
 * and an OK button below it that closes the dialog. The widgets are owned through their Qt
 * parents, so nothing is deleted by hand. The showEvent override moves the focus each time the
 * dialog appears.
 */
#include "About.h"

#include <ui/common/ImageList.h>

#include <ZelvaranVersion.h>

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TAboutBox* AboutBox = nullptr;

namespace
{

// Plain text format shows characters such as "<" as they are instead of letting QLabel guess at
// rich text. The text can be selected with the mouse, and the parent owns the label.
QLabel* plainLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    // This replaces the whole set of flags, so Qt::Dialog has to be named again for the box to
    // stay a window of its own.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    // As large as three lines of the user's font, sharp on a scaled screen.
    const int side = std::max(48, 3 * fontMetrics().height());
    // A line height of 14 gives 42, so the floor of 48 applies; a height of 20 gives 60.
    ProgramIcon->setPixmap(ImageList1::programIcon().pixmap(side, side));
    ProgramIcon->setAlignment(Qt::AlignCenter);
    ProgramIcon->setAccessibleName(QStringLiteral("Program picture"));

    ProductName = plainLabel("ProductName", QStringLiteral("Zelvaran"), Panel1);
    QFont big = ProductName->font();
    big.setBold(true);
    // Scales the user's own size, so 10 points become 13.5.
    big.setPointSizeF(big.pointSizeF() * 1.35);
    ProductName->setFont(big);

    // The macro must be a string literal, since it is joined to the text at compile time.
    Version = plainLabel("Version", QStringLiteral("Version " ZELVARAN_VERSION), Panel1);
    Copyright = plainLabel("Copyright", QStringLiteral("Built " ZELVARAN_BUILD_DATE), Panel1);

    Comments = plainLabel("Comments", QStringLiteral("Folder Comparison and Updating Utility"), Panel1);
    Comments->setAlignment(Qt::AlignCenter);
    Comments->setWordWrap(true);

    License = plainLabel("License", QStringLiteral("Licence: GPL-3.0-or-later"), Panel1);
    License->setAlignment(Qt::AlignCenter);
    const QString homepage = QStringLiteral(ZELVARAN_HOMEPAGE);
    Homepage = new QLabel(Panel1);
    Homepage->setObjectName(QStringLiteral("Homepage"));
    Homepage->setTextFormat(Qt::RichText);
    // The one argument fills both %1 places, the target and the visible text, and is escaped
    // because both are read as HTML.
    Homepage->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(homepage.toHtmlEscaped()));
    Homepage->setOpenExternalLinks(true);
    Homepage->setTextInteractionFlags(Qt::TextBrowserInteraction);
    Homepage->setAlignment(Qt::AlignCenter);
    Homepage->setToolTip(homepage);
    Homepage->setAccessibleName(homepage);

    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(12);
    grid->addWidget(ProgramIcon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(ProductName, 0, 1);
    grid->addWidget(Version, 1, 1);
    grid->addWidget(Copyright, 2, 1);
    // Row 3 holds no widget; its minimum height leaves a gap of half a line above the comments.
    grid->setRowMinimumHeight(3, fontMetrics().height() / 2);
    grid->addWidget(Comments, 4, 0, 1, 2);
    grid->addWidget(License, 5, 0, 1, 2);
    grid->addWidget(Homepage, 6, 0, 1, 2);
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

    // The designed size where the fonts let it be, larger where they need.
    box->setSizeConstraint(QLayout::SetFixedSize);
    // 298 is the width of the whole dialog and 16 the two side margins of 8 set on the box above,
    // which leaves 282. A change to those margins has to be made here too.
    Panel1->setMinimumWidth(298 - 16);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Done at every show, since the focus may have been left on another widget, such as the link,
    // when the box was last closed.
    OKButton->setFocus(Qt::OtherFocusReason);
}

/*
 * Sets up a modal About dialog whose constructor does nearly all the work: it fills a framed panel
 * with the icon and labels, places them in a grid, and stacks the panel above the OK button.
 * Layout size constraints keep the window at the size its contents ask for, so the user cannot
 * resize it. Showing the dialog puts the focus on OK.
 */
#include "AboutBox.h"

#include <ui/common/ImageList.h>

#include <ZelvaranVersion.h>

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

AboutBox* theAboutBox = nullptr;

namespace
{

// Makes a label that never treats its text as markup and lets the user select it for copying. The
// name becomes the object name, read as Latin-1, and the parent takes ownership.
QLabel* plainLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Input to the program's other windows is blocked while the box is open, even when it is
    // opened with show().
    setModal(true);

    infoPanel = new QFrame(this);
    infoPanel->setObjectName(QStringLiteral("Panel1"));
    infoPanel->setFrameShape(QFrame::Panel);
    infoPanel->setFrameShadow(QFrame::Sunken);

    programIcon = new QLabel(infoPanel);
    programIcon->setObjectName(QStringLiteral("ProgramIcon"));
    // As large as three lines of the user's font, sharp on a scaled screen.
    const int side = std::max(48, 3 * fontMetrics().height());
    programIcon->setPixmap(images::programIcon().pixmap(side, side));
    programIcon->setAlignment(Qt::AlignCenter);
    programIcon->setAccessibleName(QStringLiteral("Program picture"));

    productNameLabel = plainLabel("ProductName", QStringLiteral("Zelvaran"), infoPanel);
    // The font is changed on a copy and set back, as a label's font cannot be edited in place. 12
    // points become 16.2.
    QFont big = productNameLabel->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.35);
    productNameLabel->setFont(big);

    versionLabel = plainLabel("Version", QStringLiteral("Version " ZELVARAN_VERSION), infoPanel);
    builtLabel = plainLabel("Copyright", QStringLiteral("Built " ZELVARAN_BUILD_DATE), infoPanel);

    commentsLabel =
        plainLabel("Comments", QStringLiteral("Folder Comparison and Updating Utility"), infoPanel);
    commentsLabel->setAlignment(Qt::AlignCenter);
    commentsLabel->setWordWrap(true);

    licenceLabel = plainLabel("License", QStringLiteral("Licence: GPL-3.0-or-later"), infoPanel);
    licenceLabel->setAlignment(Qt::AlignCenter);
    const QString homepage = QStringLiteral(ZELVARAN_HOMEPAGE);
    homepageLabel = new QLabel(infoPanel);
    homepageLabel->setObjectName(QStringLiteral("Homepage"));
    homepageLabel->setTextFormat(Qt::RichText);
    homepageLabel->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(homepage.toHtmlEscaped()));
    // With this set, the label opens a clicked link itself instead of emitting linkActivated.
    homepageLabel->setOpenExternalLinks(true);
    homepageLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    homepageLabel->setAlignment(Qt::AlignCenter);
    homepageLabel->setToolTip(homepage);
    homepageLabel->setAccessibleName(homepage);

    auto* grid = new QGridLayout(infoPanel);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(12);
    // The icon spans rows 0 to 2 beside the name, version and build date, aligned to the top.
    grid->addWidget(programIcon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(productNameLabel, 0, 1);
    grid->addWidget(versionLabel, 1, 1);
    grid->addWidget(builtLabel, 2, 1);
    grid->setRowMinimumHeight(3, fontMetrics().height() / 2);
    grid->addWidget(commentsLabel, 4, 0, 1, 2);
    grid->addWidget(licenceLabel, 5, 0, 1, 2);
    grid->addWidget(homepageLabel, 6, 0, 1, 2);
    // Spare width goes to the text column, so the icon's column stays as narrow as the icon
    // allows.
    grid->setColumnStretch(1, 1);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("OKButton"));
    // As the default button, OK is also pressed by Enter from elsewhere in the dialog.
    okButton->setDefault(true);
    okButton->setAutoDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(infoPanel, 1);
    box->addWidget(okButton, 0, Qt::AlignHCenter);

    // The designed size where the fonts let it be, larger where they need.
    box->setSizeConstraint(QLayout::SetFixedSize);
    // The panel's share of a 298 pixel wide dialog: 282 once the box's left and right margins of 8
    // each are taken off.
    infoPanel->setMinimumWidth(298 - 16);
}

void AboutBox::showEvent(QShowEvent* event)
{
    // The base class handles the event first; then OK gets the focus, whatever held it at the last
    // closing.
    QDialog::showEvent(event);
    okButton->setFocus(Qt::OtherFocusReason);
}

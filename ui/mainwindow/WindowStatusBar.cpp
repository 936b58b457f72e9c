#include "WindowStatusBar.h"

#include <ui/common/ElidedLabel.h>

#include <QHBoxLayout>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

WindowStatusBar::WindowStatusBar(QMainWindow* window)
{
    auto* bar = new QStatusBar(window);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // Each panel asks for the room its text needs in the user's font and is
    // shortened in the middle only where the window is too narrow for all
    // three; the whole text is its tooltip.  The panels' text is their
    // accessible name, so that a screen reader reads the hint and the
    // summary themselves.
    m_hint = new ui::ElidedLabel(bar);
    m_hint->setObjectName(QStringLiteral("HintPanel"));
    m_hint->setAccessibleDescription(QStringLiteral("Hint"));
    m_selection = new ui::ElidedLabel(bar);
    m_selection->setObjectName(QStringLiteral("SelectionPanel"));
    m_selection->setAccessibleDescription(QStringLiteral("Selection"));
    m_notices = new ui::ElidedLabel(bar);
    m_notices->setObjectName(QStringLiteral("NoticePanel"));
    m_notices->setAccessibleDescription(QStringLiteral("Notices"));
    bar->addWidget(m_hint);
    bar->addWidget(m_selection);
    // The notices take what is left and grow with the window; they are
    // shortened first.
    m_notices->setYielding(true);
    bar->addWidget(m_notices, 1);
    bar->setMinimumHeight(22);
    window->setStatusBar(bar);

    // Shown while a scan has run for more than half a second.
    m_scanBar = new QWidget(bar);
    m_scanBar->setObjectName(QStringLiteral("ScanPanel"));
    auto* progress = new QProgressBar(m_scanBar);
    progress->setObjectName(QStringLiteral("ScanProgressBar"));
    progress->setRange(0, 0); // no end is known before the scan ends
    progress->setTextVisible(false);
    progress->setFixedSize(100, 12);
    progress->setAccessibleName(QStringLiteral("Scanning"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_scanBar);
    cancel->setObjectName(QStringLiteral("ScanCancelButton"));
    cancel->setAccessibleName(QStringLiteral("Stop the scan"));
    // Clicking it must not take the focus from a folder field: leaving a
    // field is a folder change.
    cancel->setFocusPolicy(Qt::NoFocus);
    cancel->setAutoDefault(false);
    auto* h = new QHBoxLayout(m_scanBar);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    h->addWidget(progress);
    h->addWidget(cancel);
    bar->addPermanentWidget(m_scanBar);
    m_scanBar->hide();
    connect(cancel, &QPushButton::clicked, this, &WindowStatusBar::cancelClicked);
}

void WindowStatusBar::showHint(const QString& hint)
{
    m_hint->setText(hint);
}

QString WindowStatusBar::selectionText() const
{
    return m_selection->text();
}

void WindowStatusBar::setSelectionText(const QString& text)
{
    m_selection->setText(text);
}

void WindowStatusBar::clearSelectionText()
{
    m_selection->clear();
}

void WindowStatusBar::setNotices(const QString& line, const QString& tip)
{
    m_notices->setText(line);
    m_notices->setFullToolTip(tip);
}

void WindowStatusBar::setNotice(const QString& text)
{
    m_notices->setText(text);
}

void WindowStatusBar::clearNotices()
{
    m_notices->clear();
}

void WindowStatusBar::showScanBar()
{
    m_scanBar->show();
}

void WindowStatusBar::hideScanBar()
{
    m_scanBar->hide();
}

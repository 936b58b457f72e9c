/*
 * Paints a caption strip whose background follows its mark and the application's palette. A new
 * mark and an outside palette change both lead to applyMark, which picks the background, fits the
 * text colour to it and sets both on the panel.
 */
#include "CaptionPanel.h"

#include <ui/common/Contrast.h>
#include <ui/common/ElidedLabel.h>

#include <QApplication>
#include <QEvent>
#include <QPalette>

CaptionPanel::CaptionPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    m_label = new ui::ElidedLabel(this);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Stays hidden until the first setText, so a panel without a caption shows a bare strip.
    m_label->hide();
    applyMark();
}

QString CaptionPanel::text() const
{
    return m_label->text();
}

void CaptionPanel::setText(const QString& text)
{
    m_label->setText(text);
    m_label->show();
}

QColor CaptionPanel::color() const
{
    return palette().color(QPalette::Window);
}

void CaptionPanel::setMark(Mark mark)
{
    if (mark == m_mark)
        return;
    m_mark = mark;
    applyMark();
}

void CaptionPanel::applyMark()
{
    // Taken from the application because this panel's own Window colour is already overwritten by
    // the previous mark.
    const QPalette app = QApplication::palette();
    QColor background = buttonFace();
    QColor text = app.color(QPalette::ButtonText);
    if (m_mark == Mark::Active) {
        background = active();
        text = app.color(QPalette::HighlightedText);
    } else if (m_mark == Mark::Reversed) {
        background = red();
    }
    QPalette p = palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, ui::textOn(background, text));
    // setPalette delivers PaletteChange before it returns; without the flag changeEvent would call
    // applyMark again from inside itself.
    m_applying = true;
    setPalette(p);
    m_applying = false;
}

void CaptionPanel::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The application's palette changed (this panel's own change is ours).
    if (event->type() == QEvent::PaletteChange && !m_applying)
        applyMark();
}

QColor CaptionPanel::active()
{
    return QApplication::palette().color(QPalette::Highlight);
}

QColor CaptionPanel::buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

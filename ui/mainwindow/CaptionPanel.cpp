/*
 * Keeps a panel's background and its text colour in step, and remembers whether the background is
 * the palette's button face, so that a palette change can be followed without losing a marking
 * colour.
 */
#include "CaptionPanel.h"

#include <ui/common/Contrast.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPalette>

CaptionPanel::CaptionPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Hidden until setText, so a panel that lays out labels of its own shows no empty caption.
    m_label->hide();
    setColor(buttonFace());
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

void CaptionPanel::setColor(const QColor& color)
{
    m_face = color == buttonFace();
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::WindowText,
               ui::textOn(color, QApplication::palette().color(QPalette::ButtonText)));
    // setPalette sends PaletteChange to changeEvent before it returns; the flag keeps that from
    // calling setColor again without end.
    m_applying = true;
    setPalette(p);
    m_applying = false;
}

void CaptionPanel::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The application's palette changed (this panel's own change is ours).
    if (event->type() == QEvent::PaletteChange && !m_applying)
        setColor(m_face ? buttonFace() : color());
}

QColor CaptionPanel::buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

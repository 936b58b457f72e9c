#include "CaptionPanel.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

CaptionPanel::CaptionPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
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
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    // Dark text on every marking colour keeps the caption readable.
    p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ButtonText));
    setPalette(p);
}

QColor CaptionPanel::buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

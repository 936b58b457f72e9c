/*
 * A label that shortens its text in the middle to fit the width it gets. The whole text stays in
 * QLabel and also serves as the accessible name and, unless another tip is set, the tool tip.
 * Changes of text, font or yielding call updateGeometry so that layouts ask for the size hints
 * again.
 */
#include "ElidedLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace ui
{

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : ElidedLabel(parent)
{
    setText(text);
}

// QLabel::setText is not virtual, so a call through a QLabel pointer skips this and leaves the
// tips out of date.
void ElidedLabel::setText(const QString& text)
{
    if (text == QLabel::text())
        return;
    QLabel::setText(text);
    updateTips();
    updateGeometry();
}

void ElidedLabel::setFullToolTip(const QString& tip)
{
    m_tip = tip;
    updateTips();
}

void ElidedLabel::updateTips()
{
    const QString whole = text();
    setToolTip(m_tip.isEmpty() ? whole : m_tip);
    setAccessibleName(whole);
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

// A yielding label asks for no more than its minimum width, leaving the room to its neighbours.
void ElidedLabel::setYielding(bool yielding)
{
    m_yielding = yielding;
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const
{
    if (m_yielding)
        return minimumSizeHint();
    const QFontMetrics m = fontMetrics();
    const QMargins margins = contentsMargins();
    // A pixel or two beyond the advance: the shortening measures the text
    // with its glyphs' overhang.
    const int w = m.horizontalAdvance(text()) + 2 + margins.left() + margins.right() + 2 * margin();
    const int h = m.height() + margins.top() + margins.bottom() + 2 * margin();
    return QSize(w, h);
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics m = fontMetrics();
    const QMargins margins = contentsMargins();
    // Room for three characters and an ellipsis. For a text like "ab" the minimum below picks the
    // text's own width, which is smaller.
    const int few = text().isEmpty() ? 0 : m.horizontalAdvance(text().left(3) + QChar(0x2026));
    const int w = std::min(few, m.horizontalAdvance(text())) + margins.left() + margins.right() +
                  2 * margin();
    return QSize(w, m.height() + margins.top() + margins.bottom() + 2 * margin());
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // Shortened anew at each paint, so a resize needs no stored state.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

} // namespace ui

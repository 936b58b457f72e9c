/*
 * Draws one frame of a looping picture from two pieces of state, the kind and the frame number.
 * While the timer runs, each tick moves the frame on by one and asks for a repaint; paintEvent
 * then works out every position from the frame alone. Nothing else is carried from one paint to
 * the next, so a repaint at any moment gives the same picture.
 */
#include "StatusAnimation.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

StatusAnimation::StatusAnimation(QWidget* parent) : QWidget(parent)
{
    // 36 frames of 50 ms make one loop of 1.8 seconds.
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &StatusAnimation::nextFrame);
    m_frame = m_stopFrame;
}

void StatusAnimation::setKind(Kind kind)
{
    m_kind = kind;
    update();
}

void StatusAnimation::start()
{
    m_frame = 0;
    m_timer.start();
    update();
}

void StatusAnimation::stop()
{
    m_timer.stop();
    m_frame = m_stopFrame;
    update();
}

void StatusAnimation::setStopFrame(int frame)
{
    // Wraps numbers past the end: 40 gives frame 4.
    m_stopFrame = frame % kFrameCount;
    // A running loop is not disturbed; the new value then shows at the next stop().
    if (!isActive())
        m_frame = m_stopFrame;
}

void StatusAnimation::nextFrame()
{
    m_frame = (m_frame + 1) % kFrameCount;
    update();
}

void StatusAnimation::drawFolder(QPainter& p, QRectF r) const
{
    p.setPen(QPen(QColor(150, 110, 20), 1.2));
    p.setBrush(QColor(240, 200, 80));
    QPainterPath tab;
    tab.addRoundedRect(QRectF(r.left(), r.top(), r.width() * 0.4, r.height() * 0.3), 2, 2);
    p.drawPath(tab);
    p.setBrush(QColor(250, 214, 100));
    p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.15, r.width(), r.height() * 0.85), 3, 3);
}

void StatusAnimation::drawSheet(QPainter& p, QPointF centre, qreal angle, qreal scale) const
{
    p.save();
    // The order matters: the sheet is drawn around the origin, so it turns and shrinks about its
    // own middle and only then lands on centre.
    p.translate(centre);
    p.rotate(angle);
    p.scale(scale, scale);
    const QRectF sheet(-8, -10, 16, 20);
    p.setPen(QPen(QColor(90, 90, 110), 1));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    p.setPen(QPen(QColor(120, 140, 200), 1));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(-5, -6 + i * 4), QPointF(5, -6 + i * 4));
    p.restore();
}

void StatusAnimation::drawBin(QPainter& p, QRectF r) const
{
    p.setPen(QPen(QColor(40, 90, 40), 1.2));
    p.setBrush(QColor(90, 170, 90));
    QPainterPath body;
    body.moveTo(r.left(), r.top());
    body.lineTo(r.right(), r.top());
    body.lineTo(r.right() - r.width() * 0.12, r.bottom());
    body.lineTo(r.left() + r.width() * 0.12, r.bottom());
    body.closeSubpath();
    p.drawPath(body);
    p.setPen(QPen(QColor(230, 250, 230), 1.5));
    const QPointF c = r.center();
    // Three arrows chasing each other round the bin's front.
    for (int i = 0; i < 3; ++i) {
        // Ten degrees a frame make a full turn in 36 frames, so the loop closes without a jump.
        const qreal a = (i * 120.0 + m_frame * 10.0) * M_PI / 180.0;
        // Qt counts arc angles in sixteenths of a degree. Each arc spans 80 of its 120 degrees,
        // leaving gaps of 40.
        p.drawArc(QRectF(c.x() - 7, c.y() - 7, 14, 14), int((a * 180 / M_PI) * 16), 80 * 16);
    }
}

void StatusAnimation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width(), h = height();
    // The last frame gives 35/36, so t never reaches 1.
    const qreal t = qreal(m_frame) / kFrameCount; // 0 .. 1 over one loop

    switch (m_kind) {
    case Kind::CopyFiles: {
        drawFolder(p, QRectF(8, h * 0.35, 48, h * 0.55));
        drawFolder(p, QRectF(w - 56, h * 0.35, 48, h * 0.55));
        // The sheet flies in an arc from the left folder to the right one.
        const qreal x = 32 + (w - 64) * t;
        // The height runs from 0.55 h at the ends up to 0.15 h at half time.
        const qreal y = h * 0.55 - std::sin(t * M_PI) * h * 0.4;
        drawSheet(p, QPointF(x, y), -20 + 40 * t, 1.0);
        break;
    }
    case Kind::DeleteFile: {
        drawFolder(p, QRectF(8, h * 0.35, 48, h * 0.55));
        // A sheet leaves the folder, then falls apart into pieces that fade.
        const qreal x = 32 + (w * 0.5 - 32) * std::min<qreal>(1.0, t * 2);
        if (t < 0.5) {
            drawSheet(p, QPointF(x, h * 0.5 - std::sin(t * 2 * M_PI / 2) * h * 0.3), 0, 1.0);
        } else {
            // The second half of the loop restarts at 0: frame 27 gives t = 0.75 and s = 0.5, so
            // the pieces are half transparent.
            const qreal s = (t - 0.5) * 2;
            p.setPen(Qt::NoPen);
            for (int i = 0; i < 8; ++i) {
                const qreal dx = std::cos(i * M_PI / 4) * s * 40;
                // The squared term makes the pieces fall faster as they spread.
                const qreal dy = std::sin(i * M_PI / 4) * s * 20 + s * s * 20;
                QColor c(200, 60, 50);
                c.setAlphaF(1.0 - s);
                p.setBrush(c);
                p.drawRect(QRectF(x + dx - 3, h * 0.35 + dy - 3, 6, 6));
            }
        }
        break;
    }
    case Kind::RecycleFile: {
        drawFolder(p, QRectF(8, h * 0.35, 48, h * 0.55));
        drawBin(p, QRectF(w - 52, h * 0.4, 40, h * 0.55));
        // The sheet shrinks as it drops into the bin.
        const qreal x = 32 + (w - 64) * t;
        const qreal y = h * 0.55 - std::sin(t * M_PI) * h * 0.45;
        drawSheet(p, QPointF(x, y), 360 * t, 1.0 - 0.5 * t);
        break;
    }
    }
}

#pragma once
// A caption strip over a list.  Its background marks the active list, so the
// colour is kept exactly as set and read back by the reverse toggle; its
// text takes a colour that reads on that background.  Unmarked, it follows
// the palette, also when the palette changes.

#include <QColor>
#include <QFrame>

class QLabel;

class CaptionPanel : public QFrame
{
    Q_OBJECT
public:
    explicit CaptionPanel(QWidget* parent = nullptr);

    // The panel's own one-line caption (left-aligned); empty by default.
    QString text() const;
    void setText(const QString& text);
    QLabel* captionLabel() const { return m_label; }

    QColor color() const;
    void setColor(const QColor& color);

    static QColor aqua() { return QColor(0, 255, 255); }
    static QColor red() { return QColor(255, 0, 0); }
    static QColor buttonFace();

protected:
    void changeEvent(QEvent* event) override;

private:
    QLabel* m_label = nullptr;
    bool m_face = true; // in the palette's face colour, not marked
    bool m_applying = false;
};

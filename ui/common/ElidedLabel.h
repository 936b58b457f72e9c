#pragma once
// A one-line label that never cuts its text off: it asks for the room its
// whole text needs in its own font, and where the layout gives it less it
// shortens the text in the middle (the start and the end of a path or a
// sentence say the most).  The whole text stays its text, its tooltip and
// its accessible name, so a screen reader and a hovering pointer get all of
// it.

#include <QLabel>

namespace ui
{

class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // Sets the whole text (plain text; a QLabel's setText is hidden so that
    // every caller goes through here).
    void setText(const QString& text);
    void clear() { setText(QString()); }
    // A tooltip of its own in place of the text (several notices, one a
    // line, say); empty: the text.
    void setFullToolTip(const QString& tip);
    // A label that asks for no more than its minimum: in a layout it takes
    // the room the others leave (a stretch gives it that), and it is the
    // first to be shortened.
    void setYielding(bool yielding);
    // The text as painted now: the whole text or its shortened form.
    QString shownText() const;
    // The narrowest the label may be made: a few characters and an ellipsis.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateTips();
    QString m_tip;
    bool m_yielding = false;
};

} // namespace ui

#pragma once
// A caption strip over a list.  Its background marks the active list: the
// palette's highlight, or red for a list of files found in both folders while
// the functions are reversed; unmarked, the palette's button face.  Its text
// takes a colour that reads on that background at 4.5:1, and both follow the
// palette when it changes.

#include <ui/common/ElidedLabel.h>

#include <QColor>
#include <QFrame>

class CaptionPanel : public QFrame
{
    Q_OBJECT
public:
    enum class Mark { None, Active, Reversed };

    explicit CaptionPanel(QWidget* parent = nullptr);

    // The panel's own one-line caption (left-aligned, shortened in the
    // middle where the strip is too narrow); empty by default.
    QString text() const;
    void setText(const QString& text);
    ui::ElidedLabel* captionLabel() const { return m_label; }

    Mark mark() const { return m_mark; }
    void setMark(Mark mark);
    // The background as painted now.
    QColor color() const;

    // The backgrounds of the three marks under the application's palette.
    static QColor active();
    static QColor red() { return QColor(255, 0, 0); }
    static QColor buttonFace();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyMark();

    ui::ElidedLabel* m_label = nullptr;
    Mark m_mark = Mark::None;
    bool m_applying = false;
};

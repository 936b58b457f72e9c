#pragma once
// The column headings of a detail view, reachable from the keyboard: Tab
// gives them the focus, Left and Right move between the headings, Space or
// Enter sorts by the one in focus as a click on it does.  Its accessible name
// is the heading in focus.

#include <QHeaderView>

class DetailHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit DetailHeader(QWidget* parent = nullptr);

    // The logical column the keyboard is on.
    int keyboardSection() const { return m_section; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    void moveTo(int visual);
    void nameAfterSection();

    int m_section = 0;
};

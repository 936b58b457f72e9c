#include "DetailHeader.h"

#include <ui/common/FocusFrame.h>
#include <ui/common/SelectionKeys.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>

namespace
{

// The headings read as the column heading in focus, whose name they carry.
QAccessibleInterface* headingFactory(const QString& key, QObject* object)
{
    if (key != QLatin1String("DetailHeader") || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::ColumnHeader);
}

} // namespace

DetailHeader::DetailHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // A click sorts without taking the focus from the rows.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleDescription(QStringLiteral("Column headings"));
}

void DetailHeader::nameAfterSection()
{
    // A screen reader says which heading the keyboard is on, by the name
    // the model gives it ("Folder 2 Modified"), not only its caption.
    QString name;
    if (model() && m_section >= 0 && m_section < count()) {
        name = model()->headerData(m_section, orientation(), Qt::AccessibleTextRole).toString();
        if (name.isEmpty())
            name = model()->headerData(m_section, orientation(), Qt::DisplayRole).toString();
    }
    if (name != accessibleName())
        setAccessibleName(name);
}

void DetailHeader::moveTo(int visual)
{
    // Hidden columns are stepped over.
    const int n = count();
    const int step = visual < visualIndex(m_section) ? -1 : 1;
    for (int v = visual; v >= 0 && v < n; v += step) {
        const int logical = logicalIndex(v);
        if (!isSectionHidden(logical)) {
            m_section = logical;
            nameAfterSection();
            viewport()->update();
            return;
        }
    }
}

bool DetailHeader::event(QEvent* event)
{
    // Enter sorts here, before the window's Enter (the view's Back) can
    // take it.
    if (ui::claimEnter(event))
        return true;
    return QHeaderView::event(event);
}

void DetailHeader::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
        QHeaderView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        moveTo(visualIndex(m_section) - 1);
        break;
    case Qt::Key_Right:
        moveTo(visualIndex(m_section) + 1);
        break;
    case Qt::Key_Home:
        moveTo(0);
        break;
    case Qt::Key_End:
        moveTo(count() - 1);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_section >= 0 && m_section < count())
            Q_EMIT sectionClicked(m_section);
        break;
    default:
        QHeaderView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DetailHeader::focusInEvent(QFocusEvent* event)
{
    QHeaderView::focusInEvent(event);
    if (m_section >= count() || isSectionHidden(m_section))
        m_section = 0;
    nameAfterSection();
    viewport()->update();
}

void DetailHeader::focusOutEvent(QFocusEvent* event)
{
    QHeaderView::focusOutEvent(event);
    viewport()->update();
}

void DetailHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The style leaves the painter clipped to nothing after a section.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (!hasFocus() || logicalIndex != m_section)
        return;
    ui::drawFocusFrame(*painter, rect, palette());
}

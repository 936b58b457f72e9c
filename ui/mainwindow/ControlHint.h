#pragma once
// The hint of a control: its tooltip, and the status tip the window shows
// in the status bar's first panel while the pointer is over it.

#include <QString>
#include <QWidget>

namespace ui
{

inline void setHint(QWidget* w, const QString& hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

} // namespace ui

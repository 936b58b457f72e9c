/*
 * Drops only connections that end at the window, searching its children at every depth; links
 * among the parts stay.
 */
#include "Teardown.h"

#include <QCoreApplication>
#include <QObject>

namespace ui
{

void detachFromParts(QObject* window)
{
    for (QObject* part : window->findChildren<QObject*>())
        QObject::disconnect(part, nullptr, window, nullptr);
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::disconnect(app, nullptr, window, nullptr);
}

} // namespace ui

#pragma once
// Menu entries whose caption may be empty (the file commands before a list
// is chosen) still need a name for a screen reader.

#include <QString>

class QAction;

namespace ui
{

// While the entry's caption is empty, assistive technology reads `name`
// instead; with a caption it reads the caption.  Call before the entry is
// first shown.
void setNameWhileUncaptioned(QAction* entry, const QString& name);

} // namespace ui

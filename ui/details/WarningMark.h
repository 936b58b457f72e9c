#pragma once
// The warning mark beside a name whose verdict asks for a second look: an
// identical pair whose two files differ in size (or, compared, in contents),
// or a name that another file of its folder repeats but for letter case.  The category lists and the
// detail views show the same mark, tooltip and accessible description.

#include <engine/FileEntry.h>

#include <QIcon>
#include <QString>

namespace ui
{

struct EntryWarnings {
    bool sizeDiffers = false;
    bool caseTwin = false;
    bool contentDiffers = false;
    bool any() const { return sizeDiffers || caseTwin || contentDiffers; }
};

// The warnings of a list's or a view's row: its entry's, and for a pair
// also those of the partner in the other folder (null when none).
EntryWarnings warningsOf(const engine::FileEntry& entry, const engine::FileEntry* partner);

// The tooltip and accessible description of the mark ("Same date and time,
// different size", one line a warning); empty without warnings.
QString warningNote(EntryWarnings w);

// The mark itself: the desktop's warning icon, or for a pair whose contents
// differ its own mark, the error icon (looked up on each call; models keep
// them).
QIcon warningIcon(bool contentDiffers = false);

} // namespace ui

#pragma once
// The warning mark beside a name whose verdict asks for a second look: an
// identical pair whose two files differ in size (or, compared, in contents),
// a name that another file of its folder repeats but for letter case, or
// what the memory of matched files says became of the entry since its
// folders last matched.  The category lists and the detail views show the
// same mark, tooltip and accessible description.

#include <engine/FileEntry.h>

#include <QIcon>
#include <QString>

namespace ui
{

struct EntryWarnings {
    bool sizeDiffers = false;
    bool caseTwin = false;
    bool contentDiffers = false;
    engine::SinceLastMatch sinceLastMatch = engine::SinceLastMatch::None;
    bool any() const
    {
        return sizeDiffers || caseTwin || contentDiffers || sinceLastMatch != engine::SinceLastMatch::None;
    }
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

// The mark of a row, told apart at a glance: a conflict since the folders
// last matched, the error sign where the contents of a pair differ, the
// warning sign where the two files of an identical pair differ in size, the
// trash for a file deleted from the other folder since they last matched,
// the information sign for a letter-case twin alone; null without warnings.
// Looked up when first asked for, then kept.
class WarningIcons
{
public:
    QIcon icon(EntryWarnings w) const;

private:
    mutable QIcon m_contentDiffers;
    mutable QIcon m_sizeDiffers;
    mutable QIcon m_caseTwin;
    mutable QIcon m_deleted;
    mutable QIcon m_conflict;
};

} // namespace ui

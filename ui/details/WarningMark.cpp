/*
 * Turns the warnings on a file entry into the tooltip text and the icon shown beside its name.
 * warningsOf merges the flags of a row's entry with those of its partner, and the resulting
 * EntryWarnings feeds both warningNote, which gives each warning a line of its own, and
 * WarningIcons::icon, which picks a single mark by rank. Icons come from the desktop theme with a
 * style picture as fallback, and WarningIcons keeps those it has found in its mutable slots.
 */
#include "WarningMark.h"

#include <engine/Comparison.h>
#include <engine/MatchMemory.h>

#include <QApplication>
#include <QStringList>
#include <QStyle>

namespace ui
{

EntryWarnings warningsOf(const engine::FileEntry& entry, const engine::FileEntry* partner)
{
    EntryWarnings w;
    w.sizeDiffers = entry.sizeDiffers || (partner && partner->sizeDiffers);
    w.caseTwin = entry.caseTwin || (partner && partner->caseTwin);
    w.contentDiffers = entry.contentDiffers || (partner && partner->contentDiffers);
    // The three flags add up, but this state holds one value: the entry's own wins, and the
    // partner's counts only when the entry has None.
    w.sinceLastMatch = entry.sinceLastMatch != engine::SinceLastMatch::None || !partner ? entry.sinceLastMatch
                                                                                         : partner->sinceLastMatch;
    return w;
}

QString warningNote(EntryWarnings w)
{
    QStringList lines;
    if (w.sizeDiffers)
        lines << QString::fromLatin1(engine::kSizeDiffersNote.data(),
                                     static_cast<qsizetype>(engine::kSizeDiffersNote.size()));
    if (w.contentDiffers)
        lines << QString::fromLatin1(engine::kContentDiffersNote.data(),
                                     static_cast<qsizetype>(engine::kContentDiffersNote.size()));
    if (w.caseTwin)
        lines << QString::fromLatin1(engine::kCaseTwinNote.data(),
                                     static_cast<qsizetype>(engine::kCaseTwinNote.size()));
    if (w.sinceLastMatch != engine::SinceLastMatch::None) {
        const std::string_view note = engine::sinceLastMatchNote(w.sinceLastMatch);
        lines << QString::fromLatin1(note.data(), static_cast<qsizetype>(note.size()));
    }
    return lines.join(u'\n');
}

namespace
{

QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback)
{
    // Pictures need the widget application (core-only tests have none).
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    return QIcon::fromTheme(QLatin1String(name), QApplication::style()->standardIcon(fallback));
}

QIcon kept(QIcon& slot, const char* name, QStyle::StandardPixmap fallback)
{
    // A null result is not remembered: without a QApplication the slot stays null, and the next
    // call looks again.
    if (slot.isNull())
        slot = themeIcon(name, fallback);
    return slot;
}

} // namespace

QIcon warningIcon(bool contentDiffers)
{
    if (contentDiffers)
        return themeIcon("dialog-error", QStyle::SP_MessageBoxCritical);
    return themeIcon("dialog-warning", QStyle::SP_MessageBoxWarning);
}

QIcon WarningIcons::icon(EntryWarnings w) const
{
    // A conflict asks before a command settles it, so its mark comes first.
    if (engine::isConflict(w.sinceLastMatch))
        return kept(m_conflict, "emblem-important", QStyle::SP_MessageBoxQuestion);
    if (w.contentDiffers)
        return kept(m_contentDiffers, "dialog-error", QStyle::SP_MessageBoxCritical);
    if (w.sizeDiffers)
        return kept(m_sizeDiffers, "dialog-warning", QStyle::SP_MessageBoxWarning);
    // Conflicts have returned above, so only the other states reach this test. A case twin ranks
    // below them: a row with both shows the trash, while warningNote still names both.
    if (w.sinceLastMatch != engine::SinceLastMatch::None)
        return kept(m_deleted, "edit-delete", QStyle::SP_TrashIcon);
    if (w.caseTwin)
        return kept(m_caseTwin, "dialog-information", QStyle::SP_MessageBoxInformation);
    return {};
}

} // namespace ui

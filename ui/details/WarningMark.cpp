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

MarkKind markKind(EntryWarnings w)
{
    if (engine::isConflict(w.sinceLastMatch))
        return MarkKind::Conflict;
    if (w.contentDiffers)
        return MarkKind::ContentDiffers;
    if (w.sinceLastMatch != engine::SinceLastMatch::None && !w.sizeDiffers && !w.caseTwin)
        return MarkKind::Deleted;
    return MarkKind::Warning;
}

QIcon markIcon(MarkKind kind)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    switch (kind) {
    case MarkKind::Warning:
        break;
    case MarkKind::ContentDiffers:
        return warningIcon(true);
    case MarkKind::Deleted:
        return QIcon::fromTheme(QStringLiteral("edit-delete"),
                                QApplication::style()->standardIcon(QStyle::SP_TrashIcon));
    case MarkKind::Conflict:
        // A conflict asks before a command settles it.
        return QIcon::fromTheme(QStringLiteral("emblem-important"),
                                QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    }
    return warningIcon();
}

QIcon warningIcon(bool contentDiffers)
{
    // Pictures need the widget application (core-only tests have none).
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    if (contentDiffers)
        return QIcon::fromTheme(QStringLiteral("dialog-error"),
                                QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical));
    return QIcon::fromTheme(QStringLiteral("dialog-warning"),
                            QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
}

} // namespace ui

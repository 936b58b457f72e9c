#include "WarningMark.h"

#include <engine/Comparison.h>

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
    return lines.join(u'\n');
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

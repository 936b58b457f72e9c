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

namespace
{

QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback)
{
    // Pictures need the widget application (core-only tests have none).
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    return QIcon::fromTheme(QLatin1String(name), QApplication::style()->standardIcon(fallback));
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
    if (w.contentDiffers) {
        if (m_contentDiffers.isNull())
            m_contentDiffers = warningIcon(true);
        return m_contentDiffers;
    }
    if (w.sizeDiffers) {
        if (m_sizeDiffers.isNull())
            m_sizeDiffers = warningIcon();
        return m_sizeDiffers;
    }
    if (w.caseTwin) {
        if (m_caseTwin.isNull())
            m_caseTwin = themeIcon("dialog-information", QStyle::SP_MessageBoxInformation);
        return m_caseTwin;
    }
    return {};
}

} // namespace ui

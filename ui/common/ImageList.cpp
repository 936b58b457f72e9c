/*
 * Turns a picture index into a QIcon and keeps on an action the index it was given. icon() looks
 * the index up in a fixed table that pairs a theme name with a style icon; setImage() stores the
 * index as a dynamic property, from which imageOf() reads it back. programIcon() uses no table and
 * paints its own fallback. The application's style and the pixmaps need a QApplication to exist
 * first.
 */
#include "ImageList.h"

#include <ZelvaranVersion.h>

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

namespace images
{

namespace
{

struct ImageSource {
    const char* themeName;
    QStyle::StandardPixmap fallback;
};

// The row's position is the index, so rows must keep their order; raising kCount without adding a
// row would leave a null theme name.
constexpr ImageSource kImages[kCount] = {
    {"dialog-warning", QStyle::SP_MessageBoxWarning},   // 0 wipe
    {"folder-open", QStyle::SP_DirOpenIcon},            // 1 select folder 1
    {"folder", QStyle::SP_DirIcon},                     // 2 select folder 2
    {"application-exit", QStyle::SP_DialogCloseButton}, // 3 exit
    {"user-trash", QStyle::SP_TrashIcon},               // 4 recycle
    {"help-about", QStyle::SP_MessageBoxInformation},   // 5 about
    {"go-next", QStyle::SP_ArrowRight},                 // 6 move
    {"edit-delete", QStyle::SP_DialogDiscardButton},    // 7 delete
    {"edit-copy", QStyle::SP_FileIcon},                 // 8 copy
    {"edit-find", QStyle::SP_FileDialogContentsView},   // 9 compare
};

} // namespace

QIcon icon(int index)
{
    // An index outside 0 to 9, such as the -1 from imageOf(), gives a null icon.
    if (index < 0 || index >= kCount)
        return {};
    const ImageSource& s = kImages[index];
    const QIcon fallback = QApplication::style()->standardIcon(s.fallback);
    return QIcon::fromTheme(QLatin1String(s.themeName), fallback);
}

void setImage(QAction* action, int index)
{
    action->setIcon(icon(index));
    action->setProperty("imageIndex", index);
}

int imageOf(const QAction* action)
{
    // Without the validity check an action never given a picture would read as 0, the wipe
    // picture.
    const QVariant v = action->property("imageIndex");
    return v.isValid() ? v.toInt() : -1;
}

QIcon programIcon()
{
    // The installed picture of the icon theme, or the same picture drawn:
    // two overlapping folders, the left one blue and the right one green.
    QIcon result;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Shapes are laid out on a 16-unit grid: at 48 pixels u is 3.
        const qreal u = size / 16.0;
        auto folder = [&](qreal x, qreal y, const QColor& c) {
            QPainterPath path;
            path.moveTo(x, y + 2 * u);
            path.lineTo(x + 3.5 * u, y + 2 * u);
            path.lineTo(x + 4.5 * u, y + 3 * u);
            path.lineTo(x + 9 * u, y + 3 * u);
            path.lineTo(x + 9 * u, y + 9.5 * u);
            path.lineTo(x, y + 9.5 * u);
            path.closeSubpath();
            // The outline is 0.6 units wide but at least one pixel, which matters at size 16.
            p.setPen(QPen(c.darker(160), qMax(1.0, u * 0.6)));
            p.setBrush(c);
            p.drawPath(path);
        };
        folder(0.5 * u, 1 * u, QColor(70, 130, 220));
        // Painted second, so it covers the first folder's lower right corner.
        folder(6.5 * u, 5.5 * u, QColor(80, 180, 90));
        p.end();
        result.addPixmap(pm);
    }
    return QIcon::fromTheme(QStringLiteral(ZELVARAN_APP_ID), result);
}

} // namespace images

#pragma once
// The user's manual is the man page zelvaran(1).  It opens the desktop's
// way: in the help browser the desktop names for man: links (the GNOME and
// KDE help browsers both read man pages).  Where the desktop names none (or
// the window runs without a desktop), man(1) formats the page and a window
// of ours shows it; where that fails too, a box says where the manual is.

#include <QString>

class QDialog;
class QWidget;

namespace ui
{

// Shows the manual, over parent.
void openUserManual(QWidget* parent);

// The page's file beside a program that is not installed where man(1)
// looks: the build's data/man/NAME.1 beside its bin/, or an install
// prefix's share/man/man1/NAME.1.gz; empty when there is none.
QString manualPageBeside(const QString& programFolder, const QString& name);

// The manual formatted as plain text by man(1), or empty when man cannot
// format it (not installed, no page).
QString formattedManual(const QString& name);

} // namespace ui

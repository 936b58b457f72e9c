#pragma once
// Text colours that stay readable on the few colours the window fixes (the
// marked caption panels, the reverse toggle's blue and red): contrast as the
// web's accessibility guidelines reckon it, 4.5:1 at least for text.

#include <QColor>

namespace ui
{

inline constexpr double kMinTextContrast = 4.5;

// Relative luminance of a colour, 0 (black) to 1 (white).
double relativeLuminance(const QColor& color);
// (lighter + 0.05) / (darker + 0.05), from 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// Text for a fixed background: `preferred` (the palette's text colour) when
// it reads at 4.5:1, otherwise black or white, whichever reads better.
QColor textOn(const QColor& background, const QColor& preferred);

// Text of a fixed hue on a background of the palette: the colour itself
// when it reads at 4.5:1, otherwise the same hue made darker (on a light
// background) or lighter (on a dark one) just as far as needed.
QColor readableHue(const QColor& hue, const QColor& background);

} // namespace ui

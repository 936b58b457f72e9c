/*
 * Picks colours that stay legible on a given background. Both pickers measure with contrastRatio
 * and keep the wanted colour if it reaches kMinTextContrast; otherwise textOn falls back to black
 * or white, while readableHue shifts the lightness.
 */
#include "Contrast.h"

#include <cmath>

namespace ui
{

namespace
{

double linear(double channel)
{
    // Undoes the sRGB transfer curve for a channel from 0 to 1.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor& color)
{
    const QColor c = color.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Argument order does not matter: equal colours give 1, black and white give 21. The added
    // 0.05 also prevents division by zero for black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor textOn(const QColor& background, const QColor& preferred)
{
    if (contrastRatio(preferred, background) >= kMinTextContrast)
        return preferred;
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

QColor readableHue(const QColor& hue, const QColor& background)
{
    if (contrastRatio(hue, background) >= kMinTextContrast)
        return hue;
    // Towards black on a light background, towards white on a dark one.
    const bool darken = contrastRatio(QColor(0, 0, 0), background) >=
                        contrastRatio(QColor(255, 255, 255), background);
    const QColor hsl = hue.toHsl();
    // A grey has no hue; Qt reports -1, which fromHslF accepts back.
    const double h = hsl.hslHueF();
    const double s = hsl.hslSaturationF();
    double l = hsl.lightnessF();
    QColor best = hue;
    for (int step = 0; step < 100; ++step) {
        // One percent per step, clamped, so 100 steps can cross the whole range.
        l = darken ? std::max(0.0, l - 0.01) : std::min(1.0, l + 0.01);
        const QColor candidate = QColor::fromHslF(float(h), float(s), float(l)).toRgb();
        // Keeps the strongest contrast seen, for the case where the minimum is never reached.
        if (contrastRatio(candidate, background) > contrastRatio(best, background))
            best = candidate;
        if (contrastRatio(candidate, background) >= kMinTextContrast || l <= 0.0 || l >= 1.0)
            break;
    }
    return best;
}

} // namespace ui

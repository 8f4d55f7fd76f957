#pragma once

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace keydeck {

// Relative luminance of a rendered pixel, as WCAG defines it.
inline double Luminance(QRgb rgb) {
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

inline double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How many pixels of two renderings of one area differ by at least `ratio`:
// what a focus indicator adds where it is drawn.
inline int PixelsChangedBy(const QImage& before, const QImage& after, double ratio) {
    int count = 0;
    const int width = std::min(before.width(), after.width());
    const int height = std::min(before.height(), after.height());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (Contrast(before.pixel(x, y), after.pixel(x, y)) >= ratio) ++count;
        }
    }
    return count;
}

}  // namespace keydeck

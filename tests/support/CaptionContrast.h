#pragma once
// Legibility of a caption as a person would measure it on the screen: the contrast ratio between
// the caption's ink and the pixels under it. Header only; needs QtGui.
#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace CaptionContrast {

inline double luminance(QRgb px)
{
    auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(px)) + 0.7152 * channel(qGreen(px)) + 0.0722 * channel(qBlue(px));
}

inline double ratio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

struct Result
{
    double contrast = 0; // lowest ratio between the ink and any pixel under the caption; 0: no caption found
    QColor ink;
    QRect box; // the caption's bounding box
};

// Lowest contrast of a colour against the surface pixels inside box.
inline double lowestAgainst(const QColor& ink, const QImage& surface, const QRect& box)
{
    const QImage b = surface.convertToFormat(QImage::Format_RGB32);
    const double inkL = luminance(ink.rgb());
    double lowest = 21;
    const QRect r = box.intersected(b.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            lowest = std::min(lowest, ratio(inkL, luminance(b.pixel(x, y))));
    return lowest;
}

// `with` and `without` are the same surface drawn with and without its caption. The ink is the
// caption pixel farthest in luminance from the surface under it (a pixel the glyph covers whole);
// it is compared with every surface pixel inside the caption's bounding box.
inline Result measure(const QImage& withCaption, const QImage& withoutCaption)
{
    const QImage a = withCaption.convertToFormat(QImage::Format_RGB32);
    const QImage b = withoutCaption.convertToFormat(QImage::Format_RGB32);
    Result r;
    if (a.size() != b.size())
        return r;
    QRect box;
    double farthest = -1;
    QRgb ink = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            if (pa == pb)
                continue;
            box = box.united(QRect(x, y, 1, 1));
            const double d = std::abs(luminance(pa) - luminance(pb));
            if (d > farthest) {
                farthest = d;
                ink = pa;
            }
        }
    }
    if (box.isEmpty())
        return r;
    r.ink = QColor::fromRgb(ink);
    r.box = box;
    r.contrast = lowestAgainst(r.ink, b, box);
    return r;
}

} // namespace CaptionContrast

#pragma once
#include <QColor>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <cstdlib>

// Reads what a widget draws, in device-independent coordinates.
inline QImage rendered(QWidget* w)
{
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    img.setDevicePixelRatio(1);
    return img;
}

inline QColor pixelAt(const QImage& img, int x, int y, qreal dpr = 1)
{
    return img.pixelColor(static_cast<int>(x * dpr), static_cast<int>(y * dpr));
}

inline bool near(const QColor& a, const QColor& b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

inline QString describe(const QColor& c)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

inline int countColour(const QImage& img, const QColor& c, const QRect& area, int tolerance = 0)
{
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (near(img.pixelColor(x, y), c, tolerance))
                ++n;
    return n;
}

inline QPixmap solid(const QSize& size, const QColor& c)
{
    QPixmap pm(size);
    pm.fill(c);
    return pm;
}

// The ways a control's enabled state changes from outside: through a QWidget pointer (which
// bypasses any setEnabled of the control's own), as the "enabled" property, or by its parent.
inline void addEnablingWays()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("QWidget pointer") << QStringLiteral("widget");
    QTest::newRow("property") << QStringLiteral("property");
    QTest::newRow("parent") << QStringLiteral("parent");
}

inline void setEnabledBy(const QString& how, QWidget* control, bool on)
{
    if (how == QLatin1String("widget"))
        control->setEnabled(on);
    else if (how == QLatin1String("property"))
        control->setProperty("enabled", on);
    else
        control->parentWidget()->setEnabled(on);
}

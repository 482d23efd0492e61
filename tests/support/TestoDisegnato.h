#pragma once
// What a widget really draws as text: every text run with its font, where it starts and how wide
// it is, caught by painting the widget onto a device that records instead of drawing. A text the
// painter had to elide shows up here already cut, so "shows whole" is measured, not guessed.
// Header only; needs QtGui and QtWidgets.
#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QVector>
#include <QWidget>
#include <QtMath>

#include <memory>

namespace TestoDisegnato {

struct Pezzo
{
    QString testo;
    QFont font;
    QRectF riquadro; // in the coordinates of the widget painted: baseline left at (x, baseline)
};

class Registratore : public QPaintEngine
{
public:
    explicit Registratore(qreal dpr = 1) : QPaintEngine(QPaintEngine::AllFeatures), m_dpr(dpr) {}
    QVector<Pezzo> pezzi;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& s) override
    {
        if (s.state() & QPaintEngine::DirtyTransform)
            m_trasformazione = s.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& ti) override
    {
        const QFontMetricsF fm(ti.font());
        // Back from device pixels to the widget's own units.
        const QPointF a = m_trasformazione.map(p) / m_dpr;
        pezzi.append({ti.text(), ti.font(), QRectF(a.x(), a.y() - fm.ascent(), ti.width(), fm.height())});
    }
    Type type() const override { return QPaintEngine::User; }

private:
    QTransform m_trasformazione;
    qreal m_dpr;
};

class Dispositivo : public QPaintDevice
{
public:
    // The widget's own resolution, so that fonts measure here as they do on its screen.
    explicit Dispositivo(const QSize& size, qreal dpr, int dpiX = 96, int dpiY = 96)
        : m_size(size), m_dpr(dpr), m_dpiX(dpiX), m_dpiY(dpiY), m_motore(dpr)
    {
    }
    QPaintEngine* paintEngine() const override { return &m_motore; }
    const QVector<Pezzo>& pezzi() const { return m_motore.pezzi; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return qRound(m_size.width() * m_dpr);
        case PdmHeight: return qRound(m_size.height() * m_dpr);
        case PdmWidthMM: return m_size.width() * 254 / (10 * m_dpiX);
        case PdmHeightMM: return m_size.height() * 254 / (10 * m_dpiY);
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmPhysicalDpiX: return m_dpiX;
        case PdmDpiY: case PdmPhysicalDpiY: return m_dpiY;
        case PdmDevicePixelRatio: return qCeil(m_dpr);
        case PdmDevicePixelRatioScaled: return qRound(m_dpr * QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize m_size;
    qreal m_dpr;
    int m_dpiX, m_dpiY;
    mutable Registratore m_motore;
};

// Every text run `w` draws, in `w`'s own coordinates.
inline QVector<Pezzo> di(QWidget* w)
{
    Dispositivo d(w->size(), w->devicePixelRatioF(), w->logicalDpiX(), w->logicalDpiY());
    w->render(&d, QPoint(), QRegion(), QWidget::DrawChildren);
    return d.pezzi();
}

} // namespace TestoDisegnato

/*
 * Gives the program's windows their look: a palette and style sheet for whole windows, a gradient
 * picture and colours for flat command buttons, a font that gives way until a text fits, and SVG
 * resources rendered for the screen. Both picture functions size the pixmap in physical pixels and
 * tag it with the pixel ratio, so painting code and layouts keep working in logical units.
 */
#include "ui/Aspetto.h"

#include "FlatButton.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QWidget>

#include <algorithm>

namespace Aspetto {

void applica(QWidget* finestra)
{
    QPalette pal = finestra->palette();
    pal.setColor(QPalette::Window, sfondo);
    pal.setColor(QPalette::WindowText, testo);
    pal.setColor(QPalette::Text, testo);
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Highlight, QColor(214, 214, 188));
    pal.setColor(QPalette::HighlightedText, testo);
    finestra->setPalette(pal);
    // Auto fill makes the window paint its palette's Window colour itself; without it the
    // background colour set above would not show on a plain widget.
    finestra->setAutoFillBackground(true);
    // Several selectors pick out labels by object name, so renaming one of those labels in a form
    // silently drops its style.
    finestra->setStyleSheet(QStringLiteral(
        "QGroupBox { background: white; border: 1px solid rgb(200,200,180); border-radius: 4px;"
        "  margin-top: 14px; padding: 16px 8px 8px 8px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 10px;"
        "  padding: 0 4px; color: rgb(125,125,79); font-weight: 600; }"
        "QLineEdit { border: 1px solid rgb(200,200,180); border-radius: 3px; padding: 3px 5px;"
        "  background: white; color: rgb(40,40,35); }"
        "QLineEdit:read-only { background: rgb(247,246,240); }"
        "QLineEdit:focus { border: 1px solid rgb(125,125,79); }"
        "QPushButton { border: 1px solid rgb(175,175,128); border-radius: 3px; padding: 3px 10px;"
        "  background: rgb(247,246,240); color: rgb(40,40,35); min-height: 20px; }"
        "QPushButton:hover { background: rgb(234,234,214); }"
        "QPushButton:focus { border: 1px solid rgb(78,92,108); }"
        "QPushButton:disabled { color: rgb(160,160,150); border-color: rgb(215,215,200); background: rgb(244,244,238); }"
        "QCheckBox:disabled, QRadioButton:disabled { color: rgb(150,150,140); }"
        "QLabel#lblModuli { font-size: 15pt; font-weight: 600; color: white; }"
        "QLabel#Label27 { color: white; font-size: 11pt; }"
        "QLabel#lblDescAgente, QLabel#lblStagione { color: rgb(236,236,220); }"
        "QLabel#Label2 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 rgb(125,125,79),"
        "  stop:1 rgb(78,92,108)); }"
        "QLabel#Label42 { color: rgb(255,255,192); font-style: italic; }"));
}

QPixmap immagineBottone(const QSize& size, qreal dpr)
{
    // The physical size is the logical size times the ratio, and at least 1x1 so the pixmap is
    // never null; for example 100x30 at a ratio of 1.5 gives 150x45.
    const QSize fisica = (QSizeF(size) * dpr).toSize().expandedTo(QSize(1, 1));
    QPixmap pm(fisica);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Once the ratio is set on the pixmap the painter works in logical units, so the gradient runs
    // corner to corner over the logical size.
    QLinearGradient grad(0, 0, size.width(), size.height());
    grad.setColorAt(0, oliva);
    grad.setColorAt(1, ardesia);
    QPainterPath path;
    // Inset by half a pixel so the antialiased rounded edge falls inside the pixmap instead of
    // being clipped.
    path.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
    p.fillPath(path, grad);
    return pm;
}

void preparaBottone(FlatButton* b, const QColor& sfondoContenitore)
{
    // A widget ratio of 0 or less falls back to the application's.
    const qreal dpr = b->devicePixelRatioF() > 0 ? b->devicePixelRatioF() : qApp->devicePixelRatio();
    QSize size = b->size();
    // Under 8 px in either direction the button has not been laid out yet, so the picture is drawn
    // for its minimum size when one is set, otherwise for its size hint.
    if (size.width() < 8 || size.height() < 8)
        size = b->minimumSize().isValid() && !b->minimumSize().isEmpty() ? b->minimumSize() : b->sizeHint();
    b->setBackColor(sfondoContenitore);
    b->setPicture(immagineBottone(size, dpr));
    b->setForeColorNormal(Qt::white);
    b->setForeColor(Qt::white);
    QFont f = b->font();
    f.setWeight(QFont::DemiBold);
    b->setFont(f);
    b->setEnabled(true);
}

QFont fontCheCi(const QFont& base, const QString& testo, int larghezza)
{
    // Whole means what the painter's elision keeps whole, not a rounded advance.
    auto ci = [&](const QFont& f) {
        const QFontMetricsF fm(f);
        return fm.horizontalAdvance(testo) <= larghezza && fm.elidedText(testo, Qt::ElideRight, larghezza) == testo;
    };
    // An empty text, or one that already fits, keeps the base font unchanged.
    if (testo.isEmpty() || ci(base))
        return base;
    QFont f = base;
    // Dropping the weight is tried first, at the unchanged size.
    if (f.bold() || f.weight() > QFont::Normal) {
        f.setWeight(QFont::Normal);
        if (ci(f))
            return f;
    }
    constexpr qreal minimo = 7.0;
    // A font set in pixels has no point size. Its pixel size is turned into points at 96 per inch,
    // so 16 px becomes 12 pt, and from then on the font is sized in points.
    const bool inPixel = f.pointSizeF() <= 0;
    qreal dimensione = inPixel ? f.pixelSize() * 72.0 / 96.0 : f.pointSizeF();
    while (dimensione > minimo) {
        // Steps of half a point, clamped at 7 pt. For example, 9 pt tries 8.5, 8, 7.5 and 7. If
        // even 7 pt does not fit, the 7 pt font is returned anyway.
        dimensione = std::max(minimo, dimensione - 0.5);
        f.setPointSizeF(dimensione);
        if (ci(f))
            break;
    }
    return f;
}

QPixmap immagine(const QString& nome, const QSize& size, qreal dpr)
{
    QSvgRenderer r(QStringLiteral(":/ordivo/") + nome);
    const QSize fisica = (QSizeF(size) * dpr).toSize().expandedTo(QSize(1, 1));
    QPixmap pm(fisica);
    // Filled transparent first, so whatever the SVG leaves uncovered stays see-through.
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The renderer draws over the painter's whole device, which here is the full physical
        // pixmap.
        r.render(&p);
    }
    // The ratio is set only after painting, unlike in immagineBottone, so the SVG is drawn across
    // every physical pixel.
    pm.setDevicePixelRatio(dpr);
    return pm;
}

}

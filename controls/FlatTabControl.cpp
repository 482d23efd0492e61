/*
 * Draws a strip of overlapping tab pictures across the top of the control, above a coloured body,
 * onto a kept surface that paintEvent copies to the screen. Refresh2 does the drawing: unselected
 * tabs at half opacity, then the border picture, then the selected tab keyed to the background
 * colour, and it notes which tab lies under the pointer. A press with button code 1 on that tab
 * selects it: its flag is set, the widgets named in its dot-separated control list are shown and
 * ShowTab is emitted. Tabs are numbered from 1, and m_tabId chooses the tab that the caption,
 * selection and control-list members work on.
 */
#include "FlatTabControl.h"

#include "Veneer.h"
#include "WordWrap.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

FlatTabControl::FlatTabControl(QWidget* parent) : VeneerInputControl(parent)
{
    initProperties();
    setObjectName(QStringLiteral("FlatTabControl"));
    // Move events must arrive with no button held, so that Refresh2 can follow the hover
    // highlight.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent always covers the whole widget, with the surface or a fill, so Qt need not erase
    // it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FlatTabControl::setBackColor(const QColor& c)
{
    m_backColor = c;
    // The keyed copy of the tab picture uses this colour as its transparent colour, so it has to
    // be rebuilt.
    m_keyedValid = false;
    changed("BackColor");
    Refresh();
}

void FlatTabControl::setBackStyle(short style) { m_backStyle = style; changed("BackStyle"); }
void FlatTabControl::setBorderStyle(short style) { m_borderStyle = style; changed("BorderStyle"); update(); }
void FlatTabControl::setBackColorTab(const QColor& c) { m_backColorTab = c; changed("BackColorTab"); }
void FlatTabControl::setBorderColorTab(const QColor& c) { m_borderColorTab = c; changed("BorderColorTab"); }
void FlatTabControl::setForeColorSelected(const QColor& c) { m_foreColorSelected = c; changed("ForeColorSelected"); }
void FlatTabControl::setForeColor(const QColor& c) { m_foreColor = c; changed("ForeColor"); }

void FlatTabControl::setPicture(const QPixmap& picture)
{
    m_picTab = picture;
    m_keyedValid = false;
    changed("Picture");
}

void FlatTabControl::setPictureBorder(const QPixmap& picture)
{
    m_picBordo = picture;
    changed("PictureBorder");
}

void FlatTabControl::setTabs(int n)
{
    m_tabs = n;
    // At least one entry is kept, even for a count of 0, so m_table[0] always exists for the
    // fallback in setTabSelected. Entries that survive the resize keep their flags.
    m_table.resize(qMax(n, 1));
    if (n > 0)
        m_table[0].selected = true;
}

QString FlatTabControl::tabCaption() const
{
    return validTabId() ? m_table.at(m_tabId - 1).caption : QString();
}

void FlatTabControl::setTabCaption(const QString& caption)
{
    if (validTabId())
        m_table[m_tabId - 1].caption = caption;
}

bool FlatTabControl::tabSelected() const
{
    return validTabId() && m_table.at(m_tabId - 1).selected;
}

void FlatTabControl::setTabSelected(bool on)
{
    if (!validTabId())
        return;
    if (on) {
        // Every other flag is cleared, so one tab is left flagged.
        for (Tab& t : m_table)
            t.selected = false;
        m_table[m_tabId - 1].selected = true;
    } else if (m_table.at(m_tabId - 1).selected) {
        // The selection falls back to tab 1. When tab 1 itself is deselected, the next line sets
        // its flag straight back.
        m_table[m_tabId - 1].selected = false;
        m_table[0].selected = true;
    }
}

void FlatTabControl::AddControl(const QString& New_control)
{
    if (m_tabId >= 1 && m_tabId <= m_tabs && validTabId())
        m_table[m_tabId - 1].controls += QLatin1Char('.') + New_control;
}

void FlatTabControl::RemoveControls()
{
    if (m_tabId >= 1 && m_tabId <= m_tabs && validTabId())
        m_table[m_tabId - 1].controls.clear();
}

int FlatTabControl::IndexSelectedTab() const
{
    // Bounded by both the count and the table, because a count of 0 still has one entry. Gives 0
    // when no tab is flagged.
    for (int a = 1; a <= m_tabs && a <= m_table.size(); ++a) {
        if (m_table.at(a - 1).selected)
            return a;
    }
    return 0;
}

QString FlatTabControl::tabControls(int tab) const
{
    return (tab >= 1 && tab <= m_table.size()) ? m_table.at(tab - 1).controls : QString();
}

QSizeF FlatTabControl::tabSize() const
{
    // A null picture gives tabs of zero size, so over() hits nothing and no tab can be hovered.
    if (m_picTab.isNull())
        return {};
    return QSizeF(m_picTab.size()) / m_picTab.devicePixelRatio();
}

double FlatTabControl::tabLeft(int a) const
{
    const double tw = tabSize().width();
    const int k = m_tabs - a + 1;
    // Tabs step left from the right edge by 85% of the picture width, so neighbours overlap by 15%
    // and the last tab ends on the edge. Width 400, tw 100, 3 tabs: tab 3 starts at 300, tab 1 at
    // 130.
    return width() - 0.15 * tw - 0.85 * tw * k;
}

bool FlatTabControl::over(int a, int x, int y) const
{
    const QSizeF ts = tabSize();
    const int k = m_tabs - a + 1;
    // The hit area is the right 85% of the drawn picture, from tabLeft + 0.15·tw to tabLeft + tw.
    // Neighbours' areas meet without overlapping. With the numbers above, tab 3 is hit for 315 < x
    // < 400.
    const double left = width() - 0.85 * ts.width() * k;
    return left < x && x < left + 0.85 * ts.width() && 0 < y && y < ts.height();
}

const QPixmap& FlatTabControl::keyedTab()
{
    // The selected tab is copied with the background colour as its transparent colour.
    if (!m_keyedValid) {
        // ARGB32 lets each scanline be read as QRgb words.
        QImage img = m_picTab.toImage().convertToFormat(QImage::Format_ARGB32);
        const QRgb key = m_backColor.rgb() & 0xFFFFFF;
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                // Only fully opaque pixels that match the key in RGB become transparent.
                if ((line[x] & 0xFFFFFF) == key && qAlpha(line[x]) == 255)
                    line[x] = 0;
            }
        }
        m_keyedTab = QPixmap::fromImage(img);
        // Keeping the ratio makes the copy draw at the same logical size as the original.
        m_keyedTab.setDevicePixelRatio(m_picTab.devicePixelRatio());
        m_keyedValid = true;
    }
    return m_keyedTab;
}

namespace {

// Linearises each sRGB channel and weights it, giving 0 for black and 1 for white.
double luminanza(const QColor& c)
{
    auto canale = [](int v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * canale(c.red()) + 0.7152 * canale(c.green()) + 0.0722 * canale(c.blue());
}

double contrasto(const QColor& a, const QColor& b)
{
    const double la = luminanza(a), lb = luminanza(b);
    // The ratio runs from 1 for equal colours to 21 for black against white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor mescola(const QColor& da, const QColor& verso, double t)
{
    // A straight blend, rounded per channel: t = 0 gives da, t = 1 gives verso.
    auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(m(da.red(), verso.red()), m(da.green(), verso.green()), m(da.blue(), verso.blue()));
}

} // namespace

QColor FlatTabControl::leggibile(const QColor& caption, int alpha) const
{
    if (m_picTab.isNull())
        return caption;
    // The picture's average colour comes from a smooth scale to one pixel. It is cached by
    // cacheKey and recomputed only for a new picture.
    if (m_mediaTab.first != m_picTab.cacheKey()) {
        const QImage uno = m_picTab.toImage().convertToFormat(QImage::Format_ARGB32).scaled(1, 1, Qt::IgnoreAspectRatio,
                                                                                            Qt::SmoothTransformation);
        m_mediaTab = {m_picTab.cacheKey(), QColor::fromRgb(uno.pixel(0, 0))};
    }
    // What lies under an unselected caption: the picture at its opacity over the background, or
    // over a neighbouring tab it overlaps.
    const double t = alpha / 255.0;
    const QColor unaVolta = mescola(m_backColor, m_mediaTab.second, t);
    // Where two translucent tabs overlap, the picture lies over itself once more.
    const QColor dueVolte = mescola(unaVolta, m_mediaTab.second, t);
    auto basta = [&](const QColor& c) { return std::min(contrasto(c, unaVolta), contrasto(c, dueVolte)) >= 4.5; };
    if (basta(caption))
        return caption;
    // Towards black or white, whichever reads first, keeping as much of the colour as it can.
    for (int passo = 1; passo <= 20; ++passo) {
        const double q = passo / 20.0;
        const QColor scuro = mescola(caption, Qt::black, q), chiaro = mescola(caption, Qt::white, q);
        const bool okScuro = basta(scuro), okChiaro = basta(chiaro);
        if (okScuro || okChiaro) {
            if (okScuro && okChiaro)
                return contrasto(scuro, unaVolta) >= contrasto(chiaro, unaVolta) ? scuro : chiaro;
            return okScuro ? scuro : chiaro;
        }
    }
    // Reached only if even pure black and pure white fail both checks.
    return luminanza(unaVolta) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
}

void FlatTabControl::drawTab(QPainter& p, int a, int alpha, int x, int y, bool& hovered)
{
    const QSizeF ts = tabSize();
    const double left = tabLeft(a);
    QColor caption = m_foreColor;
    if (over(a, x, y)) {
        caption = m_foreColorSelected;
        hovered = true;
    }
    const QRectF place(left, 0, ts.width(), ts.height());
    if (alpha >= 255) {
        // An opaque tab uses the keyed copy. A translucent one uses the original under painter
        // opacity, reset afterwards so the caption is not faded twice.
        p.drawPixmap(place, keyedTab(), QRectF(keyedTab().rect()));
    } else {
        p.setOpacity(alpha / 255.0);
        p.drawPixmap(place, m_picTab, QRectF(m_picTab.rect()));
        p.setOpacity(1.0);
        auto fade = [&](int c, int bg) {
            // Moves the channel toward the background by alpha. A caption channel of 255 over 240
            // at alpha 128 gives 247.53, which rounds to 248.
            return static_cast<int>(std::lround((c - bg) * alpha / 255.0 + bg));
        };
        caption = QColor(fade(caption.red(), m_backColor.red()), fade(caption.green(), m_backColor.green()),
                         fade(caption.blue(), m_backColor.blue()));
        // The faded colour alone can vanish into the faded picture: a caption still has to be read.
        caption = leggibile(caption, alpha);
    }
    // SpezzaStringa picks this colour up while m_painter is set.
    m_printColor = caption;
    // Wraps the caption to two lines, starting 50 px in and ending at the tab's hit width less 50.
    SpezzaStringa(m_table.at(a - 1).caption, 2, static_cast<int>(left + 50), 0,
                  static_cast<int>(0.85 * ts.width() - 50), static_cast<int>(ts.height()));
}

void FlatTabControl::Refresh2(int Button, int X, int Y)
{
    const qreal dpr = devicePixelRatioF();
    // The surface is reallocated only when the size in device pixels changes. It is painted in
    // logical coordinates.
    if (m_surface.size() != size() * dpr) {
        m_surface = QPixmap(size() * dpr);
        m_surface.setDevicePixelRatio(dpr);
    }
    m_surface.fill(m_backColor);
    QPainter p(&m_surface);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setFont(font());
    // Lets SpezzaStringa draw into this redraw. The pointer is cleared before the painter ends.
    m_painter = &p;

    const int W = width();
    const int H = height();
    const QSizeF ts = tabSize();
    const int th = static_cast<int>(ts.height());
    int selected = 0;
    int hovered = 0;
    const int count = qMin(m_tabs, static_cast<int>(m_table.size()));
    // Going from last to first puts lower-numbered tabs over their right-hand neighbours' overlap.
    // The selected tab waits so that it can go over the border picture.
    for (int a = count; a >= 1; --a) {
        if (m_table.at(a - 1).selected) {
            selected = a; // the lowest flagged number wins
            continue;
        }
        if (m_picTab.isNull())
            continue;
        bool h = false;
        drawTab(p, a, 128, X, Y, h);
        if (h)
            hovered = a;
    }
    if (!m_picBordo.isNull()) {
        const double bh = m_picBordo.height() / m_picBordo.devicePixelRatio();
        // Stretched to full width, with its bottom on the tab height, so it covers the bottoms of
        // the unselected tabs.
        p.drawPixmap(QRectF(0, th - bh, W, bh), m_picBordo, QRectF(m_picBordo.rect()));
    }
    if (selected && !m_picTab.isNull()) {
        bool h = false;
        drawTab(p, selected, 255, X, Y, h);
        if (h)
            hovered = selected;
    }
    m_hovered = hovered;
    setCursor(hovered ? Veneer::pointerCursor() : QCursor(Qt::ArrowCursor));

    p.fillRect(QRect(QPoint(0, th + 1), QPoint(W, H)), m_backColorTab);
    // The 4 px pen is centred on the edges, so about half of each line falls outside the surface.
    p.setPen(QPen(m_borderColorTab, 4));
    p.drawLine(0, th, 0, H);
    p.drawLine(W, th, W, H);
    p.drawLine(0, H, W, H);
    if (m_borderStyle == 1) {
        p.setPen(QPen(palette().color(QPalette::Dark), 1));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    m_painter = nullptr;
    p.end();

    // Selecting waits until this painter has ended, because selectTab calls Refresh.
    if (hovered && Button == 1)
        selectTab(hovered);
    update();
}

void FlatTabControl::selectTab(int a)
{
    m_tabId = a;
    setTabSelected(true);
    Refresh();
    // Names are looked up below the window and only shown; no widget is hidden here. When the
    // control is its own window, nothing is looked up.
    const QStringList names = m_table.at(a - 1).controls.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    QWidget* container = window();
    for (const QString& name : names) {
        if (container == this)
            break;
        if (QWidget* w = container->findChild<QWidget*>(name))
            w->setVisible(true);
    }
    short index = static_cast<short>(a);
    short button = 0;
    short shift = 0;
    float x = 0;
    float y = 0;
    // The index is the 1-based tab; the button, shift and position are 0.
    emit ShowTab(index, button, shift, x, y);
}

void FlatTabControl::SpezzaStringa(const QString& s, short nrighe, int X, int Y, int Picwidth, int Picheight)
{
    const auto lines = Veneer::spezzaStringa(QFontMetrics(font()), s, nrighe, X, Y, Picwidth, Picheight);
    if (m_painter) {
        // Inside a redraw the caption colour from drawTab applies, and ForeColor applies when that
        // colour is invalid.
        m_painter->setPen(m_printColor.isValid() ? m_printColor : m_foreColor);
        Veneer::printWrapped(*m_painter, lines);
        return;
    }
    // Called by the container outside a redraw: print onto the kept surface.
    if (m_surface.isNull())
        return;
    QPainter p(&m_surface);
    p.setFont(font());
    p.setPen(m_foreColor);
    Veneer::printWrapped(p, lines);
    update();
}

void FlatTabControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Before the first redraw the background colour stands in for the surface.
    if (m_surface.isNull())
        p.fillRect(rect(), m_backColor);
    else
        p.drawPixmap(0, 0, m_surface);
    const int selected = IndexSelectedTab();
    if (hasFocus() && selected > 0 && !m_picTab.isNull()) {
        const QSizeF ts = tabSize();
        p.setPen(QPen(m_foreColor, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // The dotted focus frame is drawn on the screen only, never on the surface. It sits over
        // the middle 60% of the selected tab.
        p.drawRect(QRectF(tabLeft(selected) + 0.2 * ts.width(), 3, 0.6 * ts.width(), ts.height() - 7));
    }
}

void FlatTabControl::resizeEvent(QResizeEvent*)
{
    // A resize delivered late for an unchanged size keeps the current drawing.
    if (m_surface.isNull() || m_surface.size() != size() * devicePixelRatioF())
        Refresh();
}

void FlatTabControl::mousePressEvent(QMouseEvent* event)
{
    // MouseDown is raised before the redraw that may select a tab. MouseMove, below, is raised
    // after its redraw.
    raiseMouse(&FlatTabControl::MouseDown, event);
    Refresh2(Veneer::mouseButtonCode(event->button()), event->position().toPoint().x(),
             event->position().toPoint().y());
}

void FlatTabControl::mouseMoveEvent(QMouseEvent* event)
{
    Refresh2(0, event->position().toPoint().x(), event->position().toPoint().y());
    raiseMouse(&FlatTabControl::MouseMove, event);
}

void FlatTabControl::mouseReleaseEvent(QMouseEvent* event)
{
    raiseMouse(&FlatTabControl::MouseUp, event);
    // Click needs a left release that lands inside the control.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit Click();
        Refresh();
    }
}

void FlatTabControl::mouseDoubleClickEvent(QMouseEvent*)
{
    // With this override, the second press of a double-click reaches only this handler, so it
    // raises no MouseDown and selects nothing.
    emit DblClick();
}

void FlatTabControl::keyPressEvent(QKeyEvent* event)
{
    const short code = raiseKeyDown(event);
    const int count = qMin(m_tabs, static_cast<int>(m_table.size()));
    // A KeyDown handler that sets the code to 0 keeps the key from changing the tab.
    if (code == 0 || count < 1)
        return; // the container took the key, or there is nothing to choose
    const int current = IndexSelectedTab();
    int target = 0;
    switch (event->key()) {
    case Qt::Key_Left:
    // Movement stops at the ends and never wraps. With no tab flagged, both directions give tab 1.
    case Qt::Key_Up: target = qMax(1, current - 1); break;
    case Qt::Key_Right:
    case Qt::Key_Down: target = qMin(count, current + 1); break;
    case Qt::Key_Home: target = 1; break;
    case Qt::Key_End: target = count; break;
    // Other keys are ignored, so they pass on to the parent.
    default: event->ignore(); return;
    }
    // Choosing the tab already selected emits no ShowTab.
    if (target != current)
        selectTab(target);
    event->accept();
}

void FlatTabControl::keyReleaseEvent(QKeyEvent* event)
{
    raiseKeyUp(event);
}

void FlatTabControl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        changed("Font");
    if (event->type() == QEvent::EnabledChange) {
        changed("Enabled");
        Refresh(); // a strip disabled under the pointer drops its highlight
    }
    QWidget::changeEvent(event);
}

void FlatTabControl::leaveEvent(QEvent* event)
{
    // The hover highlight and the pointer go with the pointer.
    Refresh();
    QWidget::leaveEvent(event);
}

const VeneerControl::PropertyTable& FlatTabControl::properties() const
{
    using T = FlatTabControl;
    // Built once and shared by every instance; these defaults fill the stored fields.
    static const PropertyTable table{
        stored("BackColor", Ambient::ButtonFace, &T::m_backColor),
        enabledProperty(true),
        fontProperty(),
        stored("BackStyle", short(0), &T::m_backStyle),
        stored("BorderStyle", short(0), &T::m_borderStyle),
        stored("Picture", QPixmap(), &T::m_picTab),
        stored("PictureBorder", QPixmap(), &T::m_picBordo),
        stored("BackColorTab", QColor(Qt::blue), &T::m_backColorTab),
        stored("BorderColorTab", QColor(Qt::blue), &T::m_borderColorTab),
        stored("ForeColorSelected", QColor(Qt::blue), &T::m_foreColorSelected),
        stored("ForeColor", QColor(Qt::white), &T::m_foreColor),
    };
    return table;
}

void FlatTabControl::propertiesRead()
{
    // Loaded properties may bring a new picture or background colour, so the keyed copy is rebuilt
    // before the redraw.
    m_keyedValid = false;
    Refresh();
}

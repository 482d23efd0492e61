/*
 * Draws a drop-down button face into an offscreen pixmap and, on demand, a list widget placed in
 * the top-level window under the button. TurnOn grabs the window's pixels under the list area into
 * m_hidden. It then redraws the list again and again with that grab blended at falling opacity
 * while pumping events, so the fade runs without a timer. Moves and presses on the list come back
 * through listMoved and listPressed, which turn a y position into a 1-based row for highlight or
 * choose. While drawList runs, m_listPainter is set so that SpezzaStringa prints into the list
 * being drawn instead of opening its own painter.
 */
#include "MenuButtonControl.h"

#include "ImageList.h"
#include "Veneer.h"
#include "WordWrap.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include <cmath>

// The open list (picMenu): shows the list surface and hands the mouse back to the control.
class MenuListWidget : public QWidget {
public:
    // Created without a parent; TurnOn reparents it into the window each time it opens. Mouse
    // tracking lets plain moves over it highlight rows.
    explicit MenuListWidget(MenuButtonControl* owner) : QWidget(nullptr), m_owner(owner)
    {
        setObjectName(QStringLiteral("picMenu"));
        setMouseTracking(true);
        // paintEvent covers the whole widget with m_listSurface, which drawList sizes to the list,
        // so Qt need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawPixmap(0, 0, m_owner->m_listSurface);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // The highlight moves before MouseMove is raised, so the handler receives the row now
        // under the pointer.
        m_owner->listMoved(e->position().toPoint().y());
        if (m_owner->m_eventEnabled) {
            Veneer::MouseArgs args = Veneer::mouseArgs(e);
            emit m_owner->MouseMove(m_owner->m_highlighted, args.button, args.shift, args.x, args.y);
        }
    }
    void mousePressEvent(QMouseEvent* e) override { m_owner->listPressed(e->position().toPoint().y()); }

private:
    MenuButtonControl* m_owner;
};

namespace {
// Runs pending events synchronously, so connected handlers and repaints happen before TurnOn and
// TurnOff go on.
void letEventsRun()
{
    QCoreApplication::processEvents();
}
// Rounds Veneer::twipsToPixels to the nearest whole pixel; every stored twips length goes through
// it before drawing.
int px(double twips)
{
    return static_cast<int>(std::lround(Veneer::twipsToPixels(twips)));
}
} // namespace

// resize reads m_imageWidth and m_imageHeight, so it must come after initProperties has set them;
// the face is 10 pixels larger than the image each way.
MenuButtonControl::MenuButtonControl(QWidget* parent) : VeneerControl(parent)
{
    initProperties();
    setObjectName(QStringLiteral("MenuButtonControl"));
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus); // until EventEnabled
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(m_imageWidth + 10, m_imageHeight + 10);
}

// m_list is a QPointer, so data() is null if the container already deleted the list, and deleting
// null does nothing.
MenuButtonControl::~MenuButtonControl()
{
    // The list may live in the container while open; it goes with the control.
    delete m_list.data();
}

// Makes the list lazily, and again whenever the QPointer has gone null; a fresh list starts
// hidden.
MenuListWidget* MenuButtonControl::list()
{
    if (!m_list) {
        m_list = new MenuListWidget(this);
        m_list->hide();
    }
    return m_list;
}

bool MenuButtonControl::listVisible() const
{
    return m_list && m_list->isVisible();
}

QWidget* MenuButtonControl::menuList()
{
    return list();
}

void MenuButtonControl::setBackColor(const QColor& c)
{
    m_backColor = c;
    notifyChanged("BackColor");
}

// Keeps the face 10 pixels wider than the image; a change of size redraws the face through
// resizeEvent.
void MenuButtonControl::setImageWidth(int w)
{
    m_imageWidth = w;
    resize(w + 10, height());
    notifyChanged("ImageWidth");
}

void MenuButtonControl::setImageHeight(int h)
{
    m_imageHeight = h;
    resize(width(), h + 10);
    notifyChanged("ImageHeight");
}

// The item table never shrinks below one entry, so item 1 stays valid even for a count of 0;
// entries past the new count are dropped and those kept keep their fields.
void MenuButtonControl::setMenuItemsCount(int n)
{
    m_menuItemsCount = n;
    m_items.resize(qMax(n, 1));
    notifyChanged("MenuItemsCount");
}

// Redraws at once, so that the state's image (styleMenu) and caption colours show.
void MenuButtonControl::setStateButton(int state)
{
    m_stateButton = state;
    drawFace(m_faceItem, listVisible());
}

// drawFace ignores an item outside the table; the face then stays as it was while m_menuSelected
// still takes the value.
void MenuButtonControl::setMenuSelected(int item)
{
    m_menuSelected = item;
    drawFace(item, false);
}

QString MenuButtonControl::MenuLabels(int i) const { return validItem(i) ? m_items.at(i - 1).label : QString(); }
void MenuButtonControl::setMenuLabels(int i, const QString& label) { if (validItem(i)) m_items[i - 1].label = label; }
int MenuButtonControl::MenuIcons(int i) const { return validItem(i) ? m_items.at(i - 1).icon : 0; }
void MenuButtonControl::setMenuIcons(int i, int icon) { if (validItem(i)) m_items[i - 1].icon = icon; }
QString MenuButtonControl::MenuTag(int i) const { return validItem(i) ? m_items.at(i - 1).tag : QString(); }
void MenuButtonControl::setMenuTag(int i, const QString& tag) { if (validItem(i)) m_items[i - 1].tag = tag; }

// Example: if the face is 42 pixels high and 105 twips round to 7 pixels, rows are 49 pixels and
// row 3 starts at 49*2+7 = 105.
int MenuButtonControl::rowHeight() const { return height() + px(105); }
int MenuButtonControl::rowTop(int i) const { return rowHeight() * (i - 1) + px(105); }
int MenuButtonControl::listWidth() const { return px(m_subMenuWidth); }
// Every row plus a second 105-twips margin at the bottom.
int MenuButtonControl::listHeight() const { return rowHeight() * static_cast<int>(m_items.size()) + px(105); }

// Sizes are compared in device pixels, so the pixmap is reallocated only when the logical size or
// the screen's ratio changes. Contents are lost on reallocation, and each caller fills the surface
// afterwards.
void MenuButtonControl::ensureSurface(QPixmap& surface, const QSize& size) const
{
    const qreal dpr = devicePixelRatioF();
    if (surface.size() != size * dpr) {
        surface = QPixmap(size * dpr);
        surface.setDevicePixelRatio(dpr);
    }
}

// ---- face -----------------------------------------------------------------------------------

void MenuButtonControl::Intialize()
{
    // Resets highlight and selection to the first item and draws it on a closed face.
    m_highlighted = 1;
    m_menuSelected = 1;
    drawFace(1, false);
}

void MenuButtonControl::Refresh()
{
    drawFace(m_faceItem, listVisible());
}

void MenuButtonControl::drawFace(int a, bool expanded)
{
    // Returns without touching m_faceItem when a lies outside the item table or beyond
    // 3*startImage + MenuItemsCount.
    if (a > 3 * m_startImage + m_menuItemsCount || !validItem(a))
        return;
    m_faceItem = a;
    ensureSurface(m_surface, size());
    QColor back = m_backColor;
    // While open, the face takes the list surface's pixel at (2, 0), read in device pixels, as its
    // background.
    if (expanded && !m_listSurface.isNull())
        back = m_listSurface.toImage().pixelColor(QPoint(2, 0) * m_listSurface.devicePixelRatio());
    m_surface.fill(back);
    QPainter p(&m_surface);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setFont(font());

    QPixmap image;
    // styleMenu picks the image by state: item startImageMenu + stateButton, so start 1 with
    // statoSelezionato gives item 2. Other styles show face image 3n of the item's icon n, falling
    // back to startImage when the item has no icon or the list is too short.
    if (m_style == styleMenu) {
        if (m_imageListMenu)
            image = m_imageListMenu->picture(m_startImageMenu + m_stateButton);
    } else if (m_imageList) {
        int n = MenuIcons(a);
        if (n == 0 || m_imageList->count() < 3 * n)
            n = m_startImage;
        image = m_imageList->picture(3 * n);
    }
    if (!image.isNull())
        p.drawPixmap(2, 2, image);

    const int W = width();
    const int H = height();
    // The left, top and right edges are drawn in the selection colour; the bottom stays open where
    // the list joins.
    if (expanded && m_style == styleCombo && m_borderMenu) {
        p.setPen(m_backColorSel);
        p.drawLine(0, H - 1, 0, 0);
        p.drawLine(0, 0, W - 1, 0);
        p.drawLine(W - 1, 0, W - 1, H - 1);
    }
    // Both captions are drawn only when the first is non-empty. Their colours follow stateButton,
    // and both share the disabled colour.
    if (!m_caption.isEmpty()) {
        const QFontMetrics fm(font());
        const QColor c1 = m_stateButton == statoSelezionato ? m_foreColorSel
                        : m_stateButton == statoDisabilitato ? m_foreColorDisabled : m_foreColorMenu;
        const QColor c2 = m_stateButton == statoSelezionato ? m_foreColorSel2
                        : m_stateButton == statoDisabilitato ? m_foreColorDisabled : m_foreColorMenu2;
        p.setPen(c1);
        // Caption positions are twips from the face's top-left; adding the ascent turns that top
        // into a text baseline.
        p.drawText(QPoint(px(m_captionLeft), px(m_captionTop) + fm.ascent()), m_caption);
        p.setPen(c2);
        p.drawText(QPoint(px(m_caption2Left), px(m_caption2Top) + fm.ascent()), m_caption2);
    }
    // The triangle's corners lie 105 and 15 twips in from the right edge and 90 twips up from the
    // bottom. The apex is 60 in and 15 up, and each coordinate is divided by 15.
    if (m_style == styleCombo) {
        const double w = Veneer::pixelsToTwips(W);
        const double h = Veneer::pixelsToTwips(H);
        const QPointF tri[3] = {{(w - 105) / 15, (h - 90) / 15}, {(w - 15) / 15, (h - 90) / 15},
                                {(w - 60) / 15, (h - 15) / 15}};
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(m_backColorSel);
        p.setBrush(Qt::black);
        p.drawPolygon(tri, 3);
    }
    p.end();
    update();
}

void MenuButtonControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A missing surface, or one left at the old size after a resize, gets a BackColor fill; a
    // stale surface is still drawn over it.
    if (m_surface.isNull() || m_surface.size() != size() * devicePixelRatioF())
        p.fillRect(rect(), m_backColor);
    if (!m_surface.isNull())
        p.drawPixmap(0, 0, m_surface);
    if (hasFocus()) {
        p.setPen(QPen(Veneer::focusFrameColor(m_backColor), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void MenuButtonControl::resizeEvent(QResizeEvent*)
{
    drawFace(m_faceItem, listVisible());
}

// ---- list -----------------------------------------------------------------------------------

void MenuButtonControl::TurnOn()
{
    // letEventsRun here and in the fade loop can deliver another press, and m_menuOnDrawing stops
    // a second TurnOn from starting while one is running.
    if (listVisible() || m_menuOnDrawing)
        return;
    QWidget* container = window();
    if (container == this)
        return; // a control on no window has nowhere to open its list
    m_menuOnDrawing = true;
    m_menuExpanded = true;
    // ExpandMenu goes out and events run before the list is measured and drawn, so handlers can
    // change items or sizes that drawList then reads.
    if (m_eventEnabled)
        emit ExpandMenu();
    for (int i = 0; i < 3; ++i)
        letEventsRun();

    const QSize listSize(listWidth(), listHeight());
    ensureSurface(m_listSurface, listSize);
    m_listSurface.fill(m_backColor);

    // Left-aligned with the button unless that runs past the container's right edge.
    const QPoint at = mapTo(container, QPoint(0, 0));
    int left = at.x();
    if (left + listSize.width() > container->width())
        left = at.x() + width() - listSize.width();
    // The list starts one pixel above the button's bottom edge, overlapping the face's last row.
    const QRect area(QPoint(left, at.y() + height() - 1), listSize);

    ensureSurface(m_hidden, listSize);
    // The grab is taken before the list is shown over the area; BackColorMenu remains only where
    // the grab covers less than the list, such as past the window's edge.
    m_hidden.fill(m_backColorMenu);
    {
        const QPixmap under = container->grab(area);
        QPainter hp(&m_hidden);
        hp.drawPixmap(0, 0, under);
    }
    // Reparenting into the window lets the list reach beyond the button's bounds; the geometry is
    // in the window's coordinates, as mapTo gave.
    list()->setParent(container);
    list()->setGeometry(area);

    drawFace(m_faceItem, true);
    m_highlighted = 1;
    // The first frame draws the grabbed background fully opaque, so the list first looks like what
    // lay there before.
    drawList(m_highlighted, 255);
    list()->show();
    list()->raise();

    QElapsedTimer clock;
    clock.start();
    // Fades the background from 255 to 32 over m_fadeMs, pumping events so the list repaints and
    // takes input. With 300 ms, at 150 ms alpha = 255 - 150*223/300 = 144. The loop stops early if
    // the list is hidden meanwhile, e.g. by a choice in it.
    while (listVisible() && clock.elapsed() < m_fadeMs) {
        const int alpha = 255 - static_cast<int>(clock.elapsed() * 223 / qMax(m_fadeMs, 1));
        drawList(m_highlighted, qMax(alpha, 32));
        letEventsRun();
        QThread::msleep(10);
    }
    // Settles on 32, which highlight later reuses through m_lastAlpha.
    if (listVisible())
        drawList(m_highlighted, 32);
    m_menuOnDrawing = false;
}

void MenuButtonControl::TurnOff()
{
    // Works whether or not the list was ever made. The closed face is drawn and painted before
    // CollapseMenu, and handlers' repaints run after it.
    if (m_list)
        m_list->hide();
    m_menuExpanded = false;
    drawFace(m_faceItem, false);
    letEventsRun();
    emit CollapseMenu();
    letEventsRun();
}

void MenuButtonControl::drawList(int highlighted, int alpha)
{
    // Remembered so that highlight redraws at the same stage of the fade.
    m_lastAlpha = alpha;
    const int W = listWidth();
    const int Hl = listHeight();
    ensureSurface(m_listSurface, QSize(W, Hl));
    m_listSurface.fill(m_backColor);
    QPainter p(&m_listSurface);
    p.setFont(font());
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    if (m_style == styleCombo && m_borderMenu) {
        p.setPen(m_backColorSel);
        p.drawRect(QRect(0, 0, W - 1, Hl - 1));
    }
    // The icon column and the text start are twips from SubMenuPictureWidth times 15, plus 100 and
    // 150, so text begins 50 twips right of the column.
    const int iconRight = px(15.0 * m_subMenuPictureWidth + 100);
    p.fillRect(QRect(QPoint(1, 1), QPoint(iconRight, Hl - 2)), m_backColorMenu);
    if (validItem(highlighted)) {
        const int top = rowTop(highlighted);
        p.fillRect(QRect(QPoint(1, top), QPoint(W - 2, top + height())), m_backColorSel);
    }
    // The grab is blended over the fill and the highlight band; icons and labels after it stay
    // fully opaque.
    p.setOpacity(alpha / 255.0);
    p.drawPixmap(0, 0, m_hidden);
    p.setOpacity(1.0);

    const int textX = px(15.0 * m_subMenuPictureWidth + 150);
    // While set, SpezzaStringa prints through this painter with the pen chosen per row below; it
    // is cleared before p ends.
    m_listPainter = &p;
    for (int i = 1; i <= m_items.size(); ++i) {
        if (m_imageList) {
            int n = MenuIcons(i);
            if (n == 0 || m_imageList->count() < 3 * n)
                n = m_startImage;
            const QPixmap icon = m_imageList->picture(3 * n - 2);
            if (!icon.isNull())
                p.drawPixmap(5, rowTop(i) + 9, icon);
        }
        p.setPen(i == highlighted ? m_foreColorSel : m_foreColorMenu);
        SpezzaStringa(MenuLabels(i), 2, textX, rowTop(i), W - textX - 4, height());
    }
    m_listPainter = nullptr;
    p.end();
    if (m_list)
        m_list->update();
}

void MenuButtonControl::SpezzaStringa(const QString& s, short nrighe, int X, int Y, int Picwidth, int Picheight)
{
    // Outside drawList, text goes onto the current list surface in the menu colour; before any
    // list surface exists nothing is drawn.
    const auto lines = Veneer::spezzaStringa(QFontMetrics(font()), s, nrighe, X, Y, Picwidth, Picheight);
    if (m_listPainter) {
        Veneer::printWrapped(*m_listPainter, lines);
        return;
    }
    if (m_listSurface.isNull())
        return;
    QPainter p(&m_listSurface);
    p.setFont(font());
    p.setPen(m_foreColorMenu);
    Veneer::printWrapped(p, lines);
    if (m_list)
        m_list->update();
}

void MenuButtonControl::listMoved(int y)
{
    // Integer division maps y to a row without subtracting the top margin: with 49-pixel rows, y 0
    // to 48 gives row 1 and y 49 gives row 2.
    highlight(y / rowHeight() + 1);
}

void MenuButtonControl::highlight(int row)
{
    // Rows outside the table and the row already highlighted cause no redraw.
    if (validItem(row) && row != m_highlighted) {
        m_highlighted = row;
        drawList(row, m_lastAlpha);
    }
}

void MenuButtonControl::listPressed(int y)
{
    choose(y / rowHeight() + 1);
}

void MenuButtonControl::choose(int row)
{
    // A row past the table, as in the bottom margin, does nothing. Otherwise the highlighted item
    // goes onto the face and the list closes.
    if (m_style == styleCombo) {
        if (row > m_items.size())
            return;
        if (validItem(row))
            m_highlighted = row;
        drawFace(m_highlighted, false);
        TurnOff();
    } else if (validItem(row)) {
        m_highlighted = row;
    }
    // With EventEnabled off, a combo choice still changes the face, but MenuSelected keeps its
    // value and no Click goes out.
    if (m_eventEnabled) {
        m_menuSelected = m_highlighted;
        emit Click(m_menuSelected);
    }
}

// ---- image lists of the container -------------------------------------------------------------

QString MenuButtonControl::getImageLists() const
{
    // Joins, with '|', the objectName of every ImageList found anywhere under the window; an
    // unnamed list adds an empty entry.
    QWidget* container = window();
    if (container == this)
        return {};
    QStringList names;
    for (const ImageList* list : container->findChildren<ImageList*>())
        names << list->objectName();
    return names.join(QLatin1Char('|'));
}

void MenuButtonControl::setImageListbyName(const QString& s, const QString& collezione)
{
    QWidget* container = window();
    // collezione picks the slot: "main" or "menu". Any other value changes nothing, and a name not
    // found clears the chosen slot.
    ImageList* found = container == this ? nullptr : container->findChild<ImageList*>(s);
    if (collezione == QLatin1String("main"))
        m_imageList = found;
    else if (collezione == QLatin1String("menu"))
        m_imageListMenu = found;
}

// ---- input on the face ------------------------------------------------------------------------

void MenuButtonControl::mousePressEvent(QMouseEvent* event)
{
    if (!m_eventEnabled)
        return;
    Veneer::MouseArgs args = Veneer::mouseArgs(event);
    // MouseDown is raised before the list opens; TurnOn returns only after the fade.
    emit MouseDown(m_faceItem, args.button, args.shift, args.x, args.y);
    TurnOn();
}

void MenuButtonControl::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_eventEnabled)
        return;
    Veneer::MouseArgs args = Veneer::mouseArgs(event);
    emit MouseMove(m_faceItem, args.button, args.shift, args.x, args.y);
}

void MenuButtonControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_eventEnabled)
        return;
    Veneer::MouseArgs args = Veneer::mouseArgs(event);
    emit MouseUp(m_faceItem, args.button, args.shift, args.x, args.y);
}

void MenuButtonControl::mouseDoubleClickEvent(QMouseEvent*)
{
    if (m_eventEnabled)
        emit DblClick(m_faceItem);
}

void MenuButtonControl::keyPressEvent(QKeyEvent* event)
{
    if (!m_eventEnabled)
        return;
    Veneer::KeyArgs args = Veneer::keyArgs(event);
    emit KeyDown(m_faceItem, args.code, args.shift);
    if (args.hasChar)
        emit KeyPress(m_faceItem, args.ascii);
    // A KeyDown handler can set the code to 0 through its reference argument, which stops the
    // key's own action below.
    if (args.code == 0)
        return; // the container took the key
    const bool alt = event->modifiers() & Qt::AltModifier;
    const int key = event->key();
    const bool confirm = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    // With the list closed, only the opening keys act; others are ignored so they reach the
    // parent.
    if (!listVisible()) {
        if (key == Qt::Key_F4 || (alt && key == Qt::Key_Down) || confirm)
            TurnOn();
        else
            event->ignore();
        return;
    }
    // Alt+Up is tested before plain Up, so it closes the list rather than moving the highlight.
    if (key == Qt::Key_Escape || key == Qt::Key_F4 || (alt && key == Qt::Key_Up))
        TurnOff();
    else if (key == Qt::Key_Up)
        highlight(m_highlighted - 1);
    else if (key == Qt::Key_Down)
        highlight(m_highlighted + 1);
    else if (key == Qt::Key_Home)
        highlight(1);
    else if (key == Qt::Key_End)
        highlight(static_cast<int>(m_items.size()));
    else if (confirm)
        choose(m_highlighted);
    else
        event->ignore();
}


void MenuButtonControl::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_eventEnabled)
        return;
    Veneer::KeyArgs args = Veneer::keyArgs(event);
    emit KeyUp(m_faceItem, args.code, args.shift);
}

// ---- property bag -----------------------------------------------------------------------------

const VeneerControl::PropertyTable& MenuButtonControl::properties() const
{
    using M = MenuButtonControl;
    const QColor black(Qt::black);
    // Built once, on first call, and shared by every instance; entries reach members through
    // pointers to members or a cast of the passed control.
    static const PropertyTable table{
        stored("BackColor", Ambient::ButtonFace, &M::m_backColor),
        fontProperty(),
        stored("BackColorMenu", Ambient::ButtonFace, &M::m_backColorMenu),
        stored("BackColorSel", Ambient::ButtonFace, &M::m_backColorSel),
        stored("ForeColorMenu", black, &M::m_foreColorMenu),
        stored("ForeColorSel", black, &M::m_foreColorSel),
        stored("ForeColorMenu2", black, &M::m_foreColorMenu2),
        stored("ForeColorSel2", black, &M::m_foreColorSel2),
        stored("ForeColorDisabled", black, &M::m_foreColorDisabled),
        stored("ImageWidth", 32, &M::m_imageWidth),
        stored("ImageHeight", 32, &M::m_imageHeight),
        stored("startImage", 1, &M::m_startImage),
        stored("startImageMenu", 1, &M::m_startImageMenu),
        // The item table follows the count; items kept keep their labels.
        {"MenuItemsCount", 1, [](const VeneerControl& c) { return QVariant(static_cast<const M&>(c).m_menuItemsCount); },
         [](VeneerControl& c, const QVariant& v) {
             // Writes the members directly rather than through setMenuItemsCount, so no change
             // notification is raised; the table still keeps at least one item.
             auto& m = static_cast<M&>(c);
             m.m_menuItemsCount = v.toInt();
             m.m_items.resize(qMax(m.m_menuItemsCount, 1));
         }},
        stored("SubMenuPictureWidth", 0, &M::m_subMenuPictureWidth),
        stored("SubMenuWidth", 2700, &M::m_subMenuWidth),
        stored("caption", QString(), &M::m_caption),
        stored("caption2", QString(), &M::m_caption2),
        stored("style", int(styleCombo), &M::m_style),
        stored("CaptionLeft", 0, &M::m_captionLeft),
        stored("CaptionTop", 0, &M::m_captionTop),
        stored("Caption2Left", 0, &M::m_caption2Left),
        stored("Caption2Top", 0, &M::m_caption2Top),
        stored("BorderMenu", true, &M::m_borderMenu),
    };
    return table;
}

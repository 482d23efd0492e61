#pragma once
#include "VeneerGlobal.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QVector>

#include "ImageList.h"
#include "VeneerControl.h"
class MenuListWidget;

// Drop-down button: a face with an image and up to two captions; pressing it opens a list of
// items (icon and label) under the button that fades in over the container's background.
// styleCombo: choosing an item closes the list and puts its icon on the face. styleMenu: the
// face shows a fixed image and the list stays open until the container calls TurnOff().
// Items are numbered from 1; icon n uses images 3n-2 (list) and 3n (face) of the image list.
// Lengths kept in twips (SubMenuWidth, caption positions) are converted to pixels for drawing.
//
// Keyboard (while EventEnabled): F4, Alt+Down, Enter or Space open the list; on the open list
// Up/Down/Home/End move the highlight, Enter or Space choose the highlighted item as a press on
// it would, Esc, F4 and Alt+Up close it without a choice. A dotted frame shows the focus.
class VENEER_EXPORT MenuButtonControl : public VeneerControl {
    Q_OBJECT
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(QColor BackColorMenu MEMBER m_backColorMenu)
    Q_PROPERTY(QColor BackColorSel MEMBER m_backColorSel)
    Q_PROPERTY(QColor ForeColorMenu MEMBER m_foreColorMenu)
    Q_PROPERTY(QColor ForeColorSel MEMBER m_foreColorSel)
    Q_PROPERTY(QColor ForeColorMenu2 MEMBER m_foreColorMenu2)
    Q_PROPERTY(QColor ForeColorSel2 MEMBER m_foreColorSel2)
    Q_PROPERTY(QColor ForeColorDisabled MEMBER m_foreColorDisabled)
    Q_PROPERTY(int ImageWidth READ imageWidth WRITE setImageWidth)
    Q_PROPERTY(int ImageHeight READ imageHeight WRITE setImageHeight)
    Q_PROPERTY(int startImage MEMBER m_startImage)
    Q_PROPERTY(int startImageMenu MEMBER m_startImageMenu)
    Q_PROPERTY(int menuItemsCount READ menuItemsCount WRITE setMenuItemsCount)
    Q_PROPERTY(int SubMenuPictureWidth MEMBER m_subMenuPictureWidth)
    Q_PROPERTY(int SubMenuWidth MEMBER m_subMenuWidth)
    Q_PROPERTY(QString caption MEMBER m_caption)
    Q_PROPERTY(QString caption2 MEMBER m_caption2)
    Q_PROPERTY(int style READ menuStyle WRITE setMenuStyle)
    Q_PROPERTY(int CaptionLeft MEMBER m_captionLeft)
    Q_PROPERTY(int CaptionTop MEMBER m_captionTop)
    Q_PROPERTY(int Caption2Left MEMBER m_caption2Left)
    Q_PROPERTY(int Caption2Top MEMBER m_caption2Top)
    Q_PROPERTY(bool BorderMenu MEMBER m_borderMenu)
    Q_PROPERTY(int stateButton READ stateButton WRITE setStateButton)
    Q_PROPERTY(int MenuSelected READ menuSelected WRITE setMenuSelected)
    Q_PROPERTY(bool MenuExpanded READ menuExpanded)
    Q_PROPERTY(bool MenuonDrawing READ menuOnDrawing)
    Q_PROPERTY(bool EventEnabled READ eventEnabled WRITE setEventEnabled)

public:
    enum styleEnum { styleCombo = 0, styleMenu = 1 };
    Q_ENUM(styleEnum)
    enum stateEnum { statoNormale = 0, statoSelezionato = 1, statoDisabilitato = 2 };
    Q_ENUM(stateEnum)

    explicit MenuButtonControl(QWidget* parent = nullptr);
    ~MenuButtonControl() override;

    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& c);
    int imageWidth() const { return m_imageWidth; }
    void setImageWidth(int w);
    int imageHeight() const { return m_imageHeight; }
    void setImageHeight(int h);
    int menuItemsCount() const { return m_menuItemsCount; }
    void setMenuItemsCount(int n);
    int menuStyle() const { return m_style; }
    void setMenuStyle(int s) { m_style = s; }
    int stateButton() const { return m_stateButton; }
    void setStateButton(int state);
    int menuSelected() const { return m_menuSelected; }
    void setMenuSelected(int item);
    bool menuExpanded() const { return m_menuExpanded; }
    bool menuOnDrawing() const { return m_menuOnDrawing; }
    bool eventEnabled() const { return m_eventEnabled; }
    // A control that ignores input is left out of the focus chain.
    void setEventEnabled(bool on)
    {
        m_eventEnabled = on;
        setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    }

    // The item table (1-based; out-of-range indexes read empty and are not written).
    Q_INVOKABLE QString MenuLabels(int i) const;
    Q_INVOKABLE void setMenuLabels(int i, const QString& label);
    Q_INVOKABLE int MenuIcons(int i) const;
    Q_INVOKABLE void setMenuIcons(int i, int icon);
    Q_INVOKABLE QString MenuTag(int i) const;
    Q_INVOKABLE void setMenuTag(int i, const QString& tag);

    ImageList* imageList() const { return m_imageList; }
    void setImageList(ImageList* list) { m_imageList = list; }
    ImageList* imageListMenu() const { return m_imageListMenu; }
    void setImageListMenu(ImageList* list) { m_imageListMenu = list; }

    Q_INVOKABLE void Intialize();
    Q_INVOKABLE void TurnOn();
    Q_INVOKABLE void TurnOff();
    Q_INVOKABLE void SpezzaStringa(const QString& s, short nrighe, int X, int Y, int Picwidth, int Picheight);
    Q_INVOKABLE void Refresh();
    Q_INVOKABLE QString getImageLists() const;
    Q_INVOKABLE void setImageListbyName(const QString& s, const QString& collezione);

    // The open list (hidden while closed; made again if its container deleted it), its
    // highlighted item and the face item.
    QWidget* menuList();
    int highlightedItem() const { return m_highlighted; }
    int faceItem() const { return m_faceItem; }
    // Height of one list row in pixels (the control's height + 105 twips) and the top of row i.
    int rowHeight() const;
    int rowTop(int i) const;
    // Duration of the list's fade-in in milliseconds (300).
    void setFadeDuration(int ms) { m_fadeMs = ms; }

    QSize sizeHint() const override { return {m_imageWidth + 10, m_imageHeight + 10}; }

signals:
    void KeyDown(int MenuIndex, short& KeyCode, short& Shift);
    void KeyPress(int MenuIndex, short& KeyAscii);
    void KeyUp(int MenuIndex, short& KeyCode, short& Shift);
    void MouseDown(int MenuIndex, short& Button, short& Shift, float& X, float& Y);
    void MouseMove(int MenuIndex, short& Button, short& Shift, float& X, float& Y);
    void MouseUp(int MenuIndex, short& Button, short& Shift, float& X, float& Y);
    void DblClick(int MenuIndex);
    void Click(int MenuIndex);
    void ExpandMenu();
    void CollapseMenu();

protected:
    const PropertyTable& properties() const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class MenuListWidget;
    struct Item {
        QString label;
        int icon = 0;
        QString tag;
    };
    bool validItem(int i) const { return i >= 1 && i <= m_items.size(); }
    int listWidth() const;
    int listHeight() const;
    void drawFace(int a, bool expanded);
    void drawList(int highlighted, int alpha);
    void listMoved(int y);
    void listPressed(int y);
    void choose(int row);
    void highlight(int row);
    MenuListWidget* list();
    bool listVisible() const;
    void ensureSurface(QPixmap& surface, const QSize& size) const;

    // Stored properties; their defaults are in the property table.
    QColor m_backColor;
    QColor m_backColorMenu;
    QColor m_backColorSel;
    QColor m_foreColorMenu;
    QColor m_foreColorSel;
    QColor m_foreColorMenu2;
    QColor m_foreColorSel2;
    QColor m_foreColorDisabled;
    int m_imageWidth{};
    int m_imageHeight{};
    int m_startImage{};
    int m_startImageMenu{};
    int m_menuItemsCount{};
    int m_subMenuPictureWidth{};
    int m_subMenuWidth{};
    QString m_caption;
    QString m_caption2;
    int m_style{};
    int m_captionLeft{};
    int m_captionTop{};
    int m_caption2Left{};
    int m_caption2Top{};
    bool m_borderMenu{};

    int m_stateButton = statoNormale;
    int m_menuSelected = 0;
    bool m_menuExpanded = false;
    bool m_menuOnDrawing = false;
    bool m_eventEnabled = false;
    QPointer<ImageList> m_imageList;
    QPointer<ImageList> m_imageListMenu;

    QVector<Item> m_items{Item{}};
    int m_highlighted = 1;
    int m_faceItem = 1;
    int m_lastAlpha = 32;
    int m_fadeMs = 300;
    QPixmap m_surface;      // the face
    QPixmap m_listSurface;  // picMenu
    QPixmap m_hidden;       // picMenuHidden: the container's background under the list
    QPointer<MenuListWidget> m_list; // lives in the container while open, which may delete it
    QPainter* m_listPainter = nullptr;
};

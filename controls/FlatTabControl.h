#pragma once
#include "VeneerGlobal.h"

#include <QColor>
#include <QPixmap>
#include <QVector>

#include <utility>

#include "VeneerControl.h"

// Picture tab strip: overlapping tabs right-aligned along the top over a framed page area.
// Unselected tabs are half transparent; the selected one is opaque in front of a border strip.
// Clicking a tab selects it, makes the container controls listed for it visible and raises
// ShowTab so that the container can hide the controls of the other tabs.
// Geometry is in pixels; the tab picture's size gives the tab size.
//
// The strip takes the focus (a dotted frame on the selected tab shows it); Left/Up and
// Right/Down select the previous and next tab, Home and End the first and last, each as a click
// on that tab would. `enabled` is QWidget's: a disabled strip takes no input.
class VENEER_EXPORT FlatTabControl : public VeneerInputControl {
    Q_OBJECT
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(short BackStyle READ backStyle WRITE setBackStyle)
    Q_PROPERTY(short BorderStyle READ borderStyle WRITE setBorderStyle)
    Q_PROPERTY(int Tabs READ tabs WRITE setTabs)
    Q_PROPERTY(int TabId READ tabId WRITE setTabId)
    Q_PROPERTY(QString TabCaption READ tabCaption WRITE setTabCaption)
    Q_PROPERTY(bool Tabselected READ tabSelected WRITE setTabSelected)
    Q_PROPERTY(QPixmap Picture READ picture WRITE setPicture)
    Q_PROPERTY(QPixmap PictureBorder READ pictureBorder WRITE setPictureBorder)
    Q_PROPERTY(QColor BackColorTab READ backColorTab WRITE setBackColorTab)
    Q_PROPERTY(QColor BorderColorTab READ borderColorTab WRITE setBorderColorTab)
    Q_PROPERTY(QColor ForeColorSelected READ foreColorSelected WRITE setForeColorSelected)
    Q_PROPERTY(QColor ForeColor READ foreColor WRITE setForeColor)

public:
    explicit FlatTabControl(QWidget* parent = nullptr);

    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& c);
    short backStyle() const { return m_backStyle; }
    void setBackStyle(short style);
    short borderStyle() const { return m_borderStyle; }
    void setBorderStyle(short style);

    int tabs() const { return m_tabs; }
    void setTabs(int n);
    int tabId() const { return m_tabId; }
    void setTabId(int id) { m_tabId = id; }
    QString tabCaption() const;
    void setTabCaption(const QString& caption);
    bool tabSelected() const;
    void setTabSelected(bool on);

    QPixmap picture() const { return m_picTab; }
    void setPicture(const QPixmap& picture);
    QPixmap pictureBorder() const { return m_picBordo; }
    void setPictureBorder(const QPixmap& picture);
    QColor backColorTab() const { return m_backColorTab; }
    void setBackColorTab(const QColor& c);
    QColor borderColorTab() const { return m_borderColorTab; }
    void setBorderColorTab(const QColor& c);
    QColor foreColorSelected() const { return m_foreColorSelected; }
    void setForeColorSelected(const QColor& c);
    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor& c);

    Q_INVOKABLE void Refresh() { Refresh2(0, 0, 0); }
    // Redraws with the pointer at (X, Y); Button 1 over a tab selects it.
    Q_INVOKABLE void Refresh2(int Button = 0, int X = 0, int Y = 0);
    // Prints s wrapped into at most nrighe lines, centred vertically in the box, in the caption colour.
    Q_INVOKABLE void SpezzaStringa(const QString& s, short nrighe, int X, int Y, int Picwidth, int Picheight);
    Q_INVOKABLE void AddControl(const QString& New_control);
    Q_INVOKABLE void RemoveControls();
    Q_INVOKABLE int IndexSelectedTab() const;

    // The controls text of a tab (names each preceded by "."), for the container and tests.
    QString tabControls(int tab) const;
    // The tab under the pointer at the last redraw, 0 when none.
    int hoveredTab() const { return m_hovered; }
    // Left edge of tab a in pixels.
    double tabLeft(int a) const;

    QSize sizeHint() const override { return {360, 200}; }

signals:
    void Click();
    void ShowTab(short& Index, short& Button, short& Shift, float& X, float& Y);

protected:
    const PropertyTable& properties() const override;
    void propertiesRead() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Tab {
        QString caption;
        bool selected = false;
        QString controls;
    };
    bool validTabId() const { return m_tabId >= 1 && m_tabId <= m_table.size(); }
    bool over(int a, int x, int y) const;
    QSizeF tabSize() const;
    void drawTab(QPainter& p, int a, int alpha, int x, int y, bool& hovered);
    // The caption colour of a half-transparent tab, moved towards black or white until it reads at
    // 4.5:1 over what lies under it.
    QColor leggibile(const QColor& caption, int alpha) const;
    const QPixmap& keyedTab();
    // Selects tab a, shows its controls and raises ShowTab.
    void selectTab(int a);
    void changed(const char* name) { notifyChanged(name); }

    // Stored properties; their defaults are in the property table.
    QColor m_backColor;
    short m_backStyle{};
    short m_borderStyle{};
    QPixmap m_picTab;
    QPixmap m_picBordo;
    QColor m_backColorTab;
    QColor m_borderColorTab;
    QColor m_foreColorSelected;
    QColor m_foreColor;

    int m_tabs = 0;
    int m_tabId = 0;
    QVector<Tab> m_table{Tab{}};
    QPixmap m_keyedTab;
    bool m_keyedValid = false;

    QPixmap m_surface;
    QPainter* m_painter = nullptr; // set while Refresh2 draws, for SpezzaStringa
    QColor m_printColor;
    // The tab picture's mean colour, by the picture's cache key.
    mutable std::pair<qint64, QColor> m_mediaTab{0, QColor()};
    int m_hovered = 0;
};

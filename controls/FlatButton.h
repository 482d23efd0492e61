#pragma once
#include "VeneerGlobal.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>

#include "ImageList.h"
#include "VeneerControl.h"

class QPainter;

// Owner-drawn push button: a picture blended over the background with an opacity that follows
// the state (normal 180, hover and pressed 255, disabled 50) and the caption centred on top.
// The hover and pressed looks end when the pointer leaves the button or the button is hidden.
//
// `enabled` is QWidget's own enabled state: a disabled parent or setEnabled() through a QWidget
// pointer disables the button too. A disabled button still raises Click and DblClick (containers
// test isEnabled() in their handlers) but takes no focus and no keys. Its caption is drawn in a
// colour taken from ForeColor and the pixels under it, dimmed yet legible.
class VENEER_EXPORT FlatButton : public VeneerInputControl {
    Q_OBJECT
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(short BorderStyle READ borderStyle WRITE setBorderStyle)
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(QPixmap Picture READ picture WRITE setPicture)
    Q_PROPERTY(int imageindex READ imageIndex WRITE setImageIndex)
    Q_PROPERTY(QColor ForeColorNormal READ foreColorNormal WRITE setForeColorNormal)
    Q_PROPERTY(QColor ForeColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(bool Fading READ fading WRITE setFading)
    Q_PROPERTY(int state READ state)

public:
    enum State { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };
    Q_ENUM(State)

    explicit FlatButton(QWidget* parent = nullptr);

    ImageList* myImageList() const { return m_imageList; }
    void setMyImageList(ImageList* list) { m_imageList = list; }

    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& c);

    // Setting true also ends a hover or pressed look.
    void setEnabled(bool on);

    short borderStyle() const { return m_borderStyle; }
    void setBorderStyle(short style);

    QString text() const { return m_text; }
    void setText(const QString& text);

    QPixmap picture() const { return m_picHidden; }
    void setPicture(const QPixmap& picture);

    int imageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);

    QColor foreColorNormal() const { return m_foreColorNormal; }
    void setForeColorNormal(const QColor& c);

    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor& c);

    bool fading() const { return m_fading; }
    void setFading(bool on);

    int state() const { return m_state; }
    // Opacity of the picture in the current state.
    int pictureOpacity() const;

    // Back to the normal look after hover or pressed; a disabled or normal button stays as it is.
    Q_INVOKABLE void Refresh();

    QSize sizeHint() const override { return {120, 32}; }

signals:
    void Click();

protected:
    const PropertyTable& properties() const override;
    // A loaded button starts in the normal state whatever was stored, so it is enabled.
    void propertiesRead() override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The button picture at the state's opacity, stretched over the whole surface.
    void drawPicture(QPainter& painter) const;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setState(int state);
    void followEnabled();

    QPointer<ImageList> m_imageList;
    bool m_enabledNotified = false;
    int m_state = Normal;
    // Stored properties; their defaults are in the property table.
    QColor m_backColor;
    short m_borderStyle{};
    QString m_text;
    QPixmap m_picHidden;
    int m_imageIndex{};
    QColor m_foreColorNormal;
    QColor m_foreColor;
    bool m_fading{};
    bool m_afterDoubleClick = false;
};

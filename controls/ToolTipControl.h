#pragma once
#include "VeneerGlobal.h"

#include <QColor>
#include <QPixmap>
#include <QStringList>
#include <QTimer>

#include "VeneerControl.h"

#include <functional>

// Hover tip inside its container: comes up when the pointer has rested for `Interval` ms, shows
// its text over a see-through background (a picture of the container blended at a constant
// opacity) in a rounded or balloon shape, and goes as soon as the pointer moves. With
// `withAlarm` it is a plain alarm clock instead: each tick raises Alarm.
// `srcHdc` is the picture to blend; `srcX`, `srcY` the point of it under the tip's top-left
// corner; `tooltipLeft`, `tooltipTop` the wanted place in the container, all in pixels.
class VENEER_EXPORT ToolTipControl : public VeneerControl {
    Q_OBJECT
    Q_PROPERTY(int srcX READ srcX WRITE setSrcX)
    Q_PROPERTY(int srcY READ srcY WRITE setSrcY)
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(QPixmap srcHdc READ srcHdc WRITE setSrcHdc)
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(int Interval READ interval WRITE setInterval)
    Q_PROPERTY(bool TimerEnabled READ timerEnabled WRITE setTimerEnabled)
    Q_PROPERTY(int Appearance READ appearance WRITE setAppearance)
    Q_PROPERTY(int opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(int tooltipLeft READ tooltipLeft WRITE setTooltipLeft)
    Q_PROPERTY(int tooltipTop READ tooltipTop WRITE setTooltipTop)
    Q_PROPERTY(bool withAlarm READ withAlarm WRITE setWithAlarm)
    Q_PROPERTY(bool wordwrap READ wordwrap WRITE setWordwrap)
    Q_PROPERTY(bool designMode READ designMode WRITE setDesignMode)

public:
    enum typeApparance { baloon = 0, roundedbox = 1 };
    Q_ENUM(typeApparance)

    explicit ToolTipControl(QWidget* parent = nullptr);

    Q_INVOKABLE void Hide();
    // Shows the tip as last laid out by go(); draws nothing itself.
    Q_INVOKABLE void show();
    Q_INVOKABLE void go();

    int srcX() const { return m_srcX; }
    void setSrcX(int x);
    int srcY() const { return m_srcY; }
    void setSrcY(int y);
    QString text() const { return m_text; }
    void setText(const QString& text);
    QPixmap srcHdc() const { return m_src; }
    void setSrcHdc(const QPixmap& picture);
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& c);
    int interval() const { return m_interval; }
    void setInterval(int ms);
    bool timerEnabled() const { return m_timerEnabled; }
    void setTimerEnabled(bool on);
    int appearance() const { return m_appearance; }
    void setAppearance(int a);
    int opacity() const { return m_opacity; }
    void setOpacity(int o);
    int tooltipLeft() const { return m_tooltipLeft; }
    void setTooltipLeft(int x);
    int tooltipTop() const { return m_tooltipTop; }
    void setTooltipTop(int y);
    bool withAlarm() const { return m_withAlarm; }
    void setWithAlarm(bool on);
    bool wordwrap() const { return m_wordwrap; }
    void setWordwrap(bool on);

    // A form being designed refuses the run-time-only properties srcX, srcY, Text and srcHdc.
    bool designMode() const { return m_designMode; }
    void setDesignMode(bool on) { m_designMode = on; }

    bool isShown() const { return m_shown; }
    // Layout of the last go(): box size in twips, the lines, whether it opened to the left.
    QSize boxTwips() const { return m_boxTwips; }
    QStringList lines() const { return m_lines; }
    bool openedLeft() const { return m_openedLeft; }
    int lastError() const { return m_lastError; }

    // Where the pointer is (screen coordinates); replaceable so that a test can move it.
    void setPointerSource(std::function<QPoint()> source) { m_pointer = std::move(source); }
    // One tick of the timer.
    void onTimer();

signals:
    void Alarm();
    void errorRaised(int number, const QString& description);

protected:
    const PropertyTable& properties() const override;
    // Reading the properties hides the tip.
    void propertiesRead() override { Hide(); }
    void paintEvent(QPaintEvent* event) override;

private:
    bool refuseAtDesign();
    void applyTimer();
    void changed(const char* name) { notifyChanged(name); }

    // Stored properties; their defaults are in the property table.
    int m_srcX{};
    int m_srcY{};
    QString m_text;
    QPixmap m_src;
    QColor m_backColor;
    int m_appearance{};
    int m_opacity{};
    int m_tooltipLeft{};
    int m_tooltipTop{};
    bool m_withAlarm{};
    bool m_wordwrap{};

    int m_interval = 0;
    bool m_timerEnabled = false;
    bool m_designMode = false;
    bool m_shown = false;
    int m_lastError = 0;

    QTimer m_timer;
    QPoint m_restPosition;
    std::function<QPoint()> m_pointer;
    QPixmap m_surface;
    QSize m_boxTwips;
    QStringList m_lines;
    bool m_openedLeft = false;
};

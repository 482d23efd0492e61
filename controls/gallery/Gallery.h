#pragma once
#include <QWidget>

class FlatButton;
class FlatGridControl;
class FlatTabControl;
class MenuButtonControl;
class QLabel;
class SplashControl;
class ToolTipControl;

// Every Veneer control in each of its states, to look at and to try.
class Gallery : public QWidget {
    Q_OBJECT
public:
    explicit Gallery(QWidget* parent = nullptr);

    // Writes PNGs of every control into dir; false when a file could not be written.
    bool writeScreenshots(const QString& dir);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buttonsSection();
    QWidget* gridSection();
    QWidget* tabsSection();
    QWidget* menuSection();
    QWidget* tipSection();
    QWidget* splashSection();
    void showTip(const QPoint& at, int appearance, bool wrap);
    void playSplash();

    QList<FlatButton*> m_buttons;
    FlatButton* m_toggle = nullptr;
    FlatGridControl* m_grid = nullptr;
    FlatTabControl* m_tabs = nullptr;
    MenuButtonControl* m_combo = nullptr;
    MenuButtonControl* m_menu = nullptr;
    QWidget* m_tipArea = nullptr;
    ToolTipControl* m_tip = nullptr;
    QLabel* m_log = nullptr;
};

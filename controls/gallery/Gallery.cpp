/*
 * Builds a demonstration window with one panel per control: buttons, command and combo menus,
 * grid, tabs, tooltip and splash. It reports events in a log label. The section builders run from
 * the constructor and fill the members that showTip and writeScreenshots use later.
 * writeScreenshots drives those controls with synthetic mouse and key events and direct calls,
 * then saves a PNG picture of each state.
 */
#include "Gallery.h"

#include "FlatButton.h"
#include "FlatGridControl.h"
#include "FlatTabControl.h"
#include "ImageList.h"
#include "MenuButtonControl.h"
#include "SplashControl.h"
#include "ToolTipControl.h"
#include "Veneer.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Palette shared by the sections: window background, grid heading cells, tab border and secondary
// menu text, selected rows, and text.
const QColor kWindow(247, 246, 240);
const QColor kHeading(175, 175, 128);
const QColor kAccent(125, 125, 79);
const QColor kSelection(214, 214, 188);
const QColor kText(40, 40, 35);

// The box has no parent; the layout that adds it takes ownership.
QGroupBox* panel(const QString& title)
{
    auto* box = new QGroupBox(title);
    box->setStyleSheet(QStringLiteral(
        "QGroupBox { background: white; border: 1px solid rgb(200,200,180); border-radius: 4px;"
        " margin-top: 14px; padding: 8px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; color: rgb(125,125,79); font-weight: 600; }"));
    return box;
}

void sendMove(QWidget* w, const QPoint& at, Qt::MouseButtons buttons = Qt::NoButton)
{
    // A move reports the held buttons as the button state and NoButton as the changed button; the
    // global position is mapped from the widget-local one.
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Presses the Down key n times, as the keyboard would.
void pressDown(QWidget* w, int n)
{
    // Each step sends both a press and a release, so every Down counts as a separate keystroke.
    for (int i = 0; i < n; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(w, &up);
    }
}

void sendPress(QWidget* w, const QPoint& at)
{
    // The left button is both the button that changed and the only one held.
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// A stand-in for the splash artwork and for a busy container background.
QPixmap artwork(const QSize& size, const QString& title)
{
    // The pixmap is allocated in device pixels and tagged with the ratio, so painting below uses
    // logical coordinates: 440 x 150 at ratio 2 is 880 x 300 device pixels.
    const qreal dpr = qApp->devicePixelRatio();
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(138, 138, 92));
    g.setColorAt(1, QColor(78, 90, 102));
    p.fillRect(QRect(QPoint(0, 0), size), g);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    // Diagonals 14 px apart start at minus the height, so lines entering from the left edge also
    // cover the top-left corner.
    for (int x = -size.height(); x < size.width(); x += 14)
        p.drawLine(x, size.height(), x + size.height(), 0);
    QFont f = p.font();
    f.setPointSize(26);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, title);
    return pm;
}

QPixmap desktopStandIn(const QSize& size)
{
    // No device pixel ratio is set here, so logical and device size are the same.
    QPixmap pm(size);
    QPainter p(&pm);
    p.fillRect(pm.rect(), QColor(58, 76, 94));
    p.setPen(QColor(255, 255, 255, 60));
    for (int y = 0; y < size.height(); y += 24)
        p.drawLine(0, y, size.width(), y);
    return pm;
}

} // namespace

Gallery::Gallery(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("gallery"));
    setWindowTitle(QStringLiteral("Veneer"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindow);
    pal.setColor(QPalette::WindowText, kText);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(16);
    grid->setContentsMargins(16, 16, 16, 16);
    // Two columns of sections in three rows; the log spans both columns in the fourth row.
    grid->addWidget(buttonsSection(), 0, 0);
    grid->addWidget(menuSection(), 0, 1);
    grid->addWidget(gridSection(), 1, 0);
    grid->addWidget(tabsSection(), 1, 1);
    grid->addWidget(tipSection(), 2, 0);
    grid->addWidget(splashSection(), 2, 1);
    // The section lambdas capture this and read m_log only when a signal fires, after this line
    // has set it.
    m_log = new QLabel(QStringLiteral("Move over the controls and press them."));
    m_log->setObjectName(QStringLiteral("log"));
    grid->addWidget(m_log, 3, 0, 1, 2);
}

QWidget* Gallery::buttonsSection()
{
    auto* box = panel(QStringLiteral("FlatButton"));
    auto* row = new QGridLayout(box);
    const QPixmap picture = Veneer::assetPixmap(QStringLiteral("button"), QSize(120, 32));
    const QStringList captions = {QStringLiteral("Nuovo Ordine"), QStringLiteral("Archivio"),
                                  QStringLiteral("Aggiorna"), QStringLiteral("Esci"), QStringLiteral("Fading")};
    const QStringList notes = {QStringLiteral("normal"), QStringLiteral("hover"), QStringLiteral("pressed"),
                               QStringLiteral("disabled"), QStringLiteral("Fading")};
    // captions and notes are indexed together and must have the same length.
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new FlatButton(box);
        b->setObjectName(QStringLiteral("flb%1").arg(i));
        b->setBackColor(Qt::white);
        b->setPicture(picture);
        b->setText(captions.at(i));
        b->setEnabled(true);
        b->setFixedSize(120, 32);
        row->addWidget(b, 0, i);
        auto* note = new QLabel(notes.at(i), box);
        note->setAlignment(Qt::AlignHCenter);
        row->addWidget(note, 1, i);
        // The order in m_buttons gives each index its role: 1 hover, 2 pressed, 3 disabled and 4
        // fading in writeScreenshots, with 3 also flipped by the toggle button.
        m_buttons << b;
        // The container returns the other buttons of the group to normal as the pointer moves.
        connect(b, &FlatButton::MouseMove, this, [this, b](short&, short&, float&, float&) {
            for (FlatButton* other : std::as_const(m_buttons))
                if (other != b)
                    other->Refresh();
        });
        connect(b, &FlatButton::Click, this, [this, b] {
            // The handler tests isEnabled itself, so a click on the disabled button is logged as
            // ignored.
            m_log->setText(b->isEnabled() ? QStringLiteral("Click: %1").arg(b->text())
                                          : QStringLiteral("Click on the disabled \"%1\" (ignored)").arg(b->text()));
        });
    }
    m_buttons.at(3)->setEnabled(false);
    m_buttons.at(4)->setFading(true);

    m_toggle = new FlatButton(box);
    m_toggle->setObjectName(QStringLiteral("flbToggle"));
    m_toggle->setBackColor(Qt::white);
    m_toggle->setPicture(picture);
    m_toggle->setEnabled(true);
    m_toggle->setText(QStringLiteral("Abilita / disabilita"));
    m_toggle->setFixedSize(180, 32);
    row->addWidget(m_toggle, 2, 0, 1, 3);
    connect(m_toggle, &FlatButton::Click, this, [this] {
        // Flips only the disabled-role button, index 3.
        FlatButton* b = m_buttons.at(3);
        b->setEnabled(!b->isEnabled());
    });
    return box;
}

QWidget* Gallery::gridSection()
{
    auto* box = panel(QStringLiteral("FlatGridControl"));
    auto* lay = new QVBoxLayout(box);
    m_grid = new FlatGridControl(box);
    m_grid->setObjectName(QStringLiteral("flxGallery"));
    m_grid->setMinimumSize(440, 170);
    // Column numbers below run 1 to 5: a narrow number column, then article, delivery, price and
    // shipped.
    m_grid->setCols(5);
    m_grid->setBackColorFixed(kHeading);
    m_grid->setBorderColorFixed(Qt::white);
    m_grid->setBackColorSelected(kSelection);
    m_grid->setForeColorSelected(kText);
    m_grid->setForeColor(kText);
    m_grid->setOutsideColor(Qt::white);
    m_grid->setSelectionRow(true);
    m_grid->setAllowEdit(true);
    m_grid->setColWidth(1, 36);
    m_grid->setColWidth(2, 100);
    m_grid->setColWidth(3, 180);
    m_grid->setColWidth(4, 90);
    m_grid->setColWidth(5, 60);
    m_grid->SetValue(QStringLiteral("Articolo"), 1, 2);
    m_grid->SetValue(QStringLiteral("Consegna"), 1, 3);
    m_grid->SetValue(QStringLiteral("Prezzo"), 1, 4);
    m_grid->SetValue(QStringLiteral("Spedito"), 1, 5);
    const QStringList articles = {QStringLiteral("Camicia"), QStringLiteral("Pantalone"), QStringLiteral("Giacca"),
                                  QStringLiteral("Abito"), QStringLiteral("Gonna"), QStringLiteral("Maglia"),
                                  QStringLiteral("Cappotto"), QStringLiteral("Gilet")};
    m_grid->setRows(1);
    for (int i = 0; i < articles.size(); ++i) {
        // Delivery dates are 9 days apart, one step per row.
        const QDate d = QDate(2024, 3, 1).addDays(i * 9);
        // Five tab-separated fields per row. The price is a value and a mask joined by a bar; for
        // i = 1 the value is 19.9 + 1234.5 = 1254.4. Shipped is "true" for i = 0, 3 and 6 and
        // empty otherwise.
        m_grid->addrow(QStringLiteral("%1\t%2\t%3\t%4\t%5")
                           .arg(i + 1)
                           .arg(articles.at(i), d.toString(QStringLiteral("dd/MM/yyyy")),
                                QStringLiteral("%1|###,##0.#0").arg(19.9 + i * 1234.5),
                                i % 3 == 0 ? QStringLiteral("true") : QString()));
    }
    // Formats for the delivery, price and shipped columns, matching the field shapes added above;
    // the heading cells of row 1 are then set to general.
    m_grid->SetFormat(FlatGridControl::flbLongDate, 0, 3);
    m_grid->SetFormat(FlatGridControl::flbCustom, 0, 4);
    m_grid->SetFormat(FlatGridControl::flbBoolean, 0, 5);
    for (int c = 2; c <= 5; ++c)
        m_grid->SetFormat(FlatGridControl::flbGeneral, 1, c);
    // Every click on the grid is logged with its row and column, then the grid is repainted.
    connect(m_grid, &FlatGridControl::Click, this, [this](short&, short&, int r, int c) {
        m_log->setText(QStringLiteral("Grid click: row %1, column %2").arg(r).arg(c));
        m_grid->Refresh();
    });
    lay->addWidget(m_grid);
    return box;
}

QWidget* Gallery::tabsSection()
{
    auto* box = panel(QStringLiteral("FlatTabControl"));
    auto* lay = new QVBoxLayout(box);
    // The pages are siblings of the tab control inside host, placed below the tab strip at 16, 56.
    auto* host = new QWidget(box);
    host->setMinimumSize(420, 170);
    m_tabs = new FlatTabControl(host);
    m_tabs->setObjectName(QStringLiteral("tabGallery"));
    m_tabs->setGeometry(0, 0, 420, 170);
    m_tabs->setBackColor(Qt::white);
    m_tabs->setBackColorTab(QColor(247, 246, 240));
    m_tabs->setBorderColorTab(kAccent);
    m_tabs->setForeColor(Qt::white);
    m_tabs->setForeColorSelected(QColor(255, 236, 170));
    m_tabs->setPicture(Veneer::assetPixmap(QStringLiteral("tab"), QSize(150, 36)));
    m_tabs->setPictureBorder(Veneer::assetPixmap(QStringLiteral("tabborder"), QSize(64, 6)));
    m_tabs->setTabs(3);
    const QStringList captions = {QStringLiteral("Testata"), QStringLiteral("Righe ordine"), QStringLiteral("Note")};
    QList<QWidget*> pages;
    for (int t = 1; t <= 3; ++t) {
        // Each step selects the tab first, and the caption and AddControl calls that follow name
        // that tab.
        m_tabs->setTabId(t);
        m_tabs->setTabCaption(captions.at(t - 1));
        QWidget* page;
        if (t == 3) {
            auto* edit = new QTextEdit(host);
            edit->setPlainText(QStringLiteral("Consegna al mattino."));
            page = edit;
        } else {
            auto* label = new QLabel(t == 1 ? QStringLiteral("Cliente: Boutique Rossi, Verona")
                                            : QStringLiteral("3 righe, 42 capi"), host);
            page = label;
        }
        page->setObjectName(QStringLiteral("page%1").arg(t));
        page->setGeometry(16, 56, 388, 96);
        // Only the first page starts visible, matching the tab selected after the loop.
        page->setVisible(t == 1);
        pages << page;
        // Pages are registered by object name, so the name must be set before this call.
        m_tabs->AddControl(page->objectName());
    }
    m_tabs->setTabId(1);
    // The handler only hides the other pages; it never shows the chosen one itself.
    connect(m_tabs, &FlatTabControl::ShowTab, this, [this, pages](short& index, short&, short&, float&, float&) {
        for (int i = 0; i < pages.size(); ++i)
            if (i + 1 != index)
                pages.at(i)->setVisible(false);
        m_log->setText(QStringLiteral("ShowTab %1").arg(index));
    });
    m_tabs->Refresh();
    lay->addWidget(host);
    return box;
}

QWidget* Gallery::menuSection()
{
    auto* box = panel(QStringLiteral("MenuButtonControl"));
    auto* lay = new QHBoxLayout(box);
    // Both image lists are owned by the Gallery and shared by the two menu controls.
    auto* icons = ImageList::clothingIcons(this);
    icons->setObjectName(QStringLiteral("imgCapi"));
    auto* faces = ImageList::menuFaces(this);
    faces->setObjectName(QStringLiteral("imgMenu"));

    const QStringList labels = {QStringLiteral("Camicie"), QStringLiteral("Pantaloni"),
                                QStringLiteral("Giacche e cappotti della collezione"), QStringLiteral("Abiti")};
    // setUp captures icons, faces and labels by reference and is called only within this function,
    // while they still exist.
    auto setUp = [&](MenuButtonControl* m, int style) {
        m->setMenuStyle(style);
        m->setImageList(icons);
        m->setImageListMenu(faces);
        m->setProperty("BackColor", QColor(Qt::white));
        m->setProperty("BackColorMenu", QColor(236, 236, 226));
        m->setProperty("BackColorSel", kSelection);
        m->setProperty("ForeColorMenu", kText);
        m->setProperty("ForeColorSel", kText);
        m->setProperty("ForeColorMenu2", kAccent);
        m->setProperty("SubMenuPictureWidth", 24);
        m->setMenuItemsCount(labels.size());
        for (int i = 1; i <= labels.size(); ++i) {
            m->setMenuLabels(i, labels.at(i - 1));
            // Item i uses icon i; items and icons are numbered from 1.
            m->setMenuIcons(i, i);
        }
        m->setEventEnabled(true);
    };
    m_combo = new MenuButtonControl(box);
    m_combo->setObjectName(QStringLiteral("mnbCombo"));
    setUp(m_combo, MenuButtonControl::styleCombo);
    m_combo->setProperty("caption", QStringLiteral("Categoria"));
    m_combo->setProperty("caption2", QStringLiteral("scegli"));
    // Caption offsets are given in twips: 44 * 15 = 660 twips is 44 pixels at 15 twips per pixel.
    m_combo->setProperty("CaptionLeft", 44 * 15);
    m_combo->setProperty("CaptionTop", 6 * 15);
    m_combo->setProperty("Caption2Left", 44 * 15);
    m_combo->setProperty("Caption2Top", 22 * 15);
    m_combo->setFixedSize(150, 42);
    // Called after every property above has been set.
    m_combo->Intialize();

    m_menu = new MenuButtonControl(box);
    m_menu->setObjectName(QStringLiteral("mnbMenu"));
    setUp(m_menu, MenuButtonControl::styleMenu);
    m_menu->setProperty("caption", QStringLiteral("Azioni"));
    m_menu->setProperty("CaptionLeft", 44 * 15);
    m_menu->setProperty("CaptionTop", 12 * 15);
    m_menu->setFixedSize(150, 42);
    m_menu->Intialize();

    connect(m_combo, &MenuButtonControl::Click, this, [this](int i) {
        m_log->setText(QStringLiteral("Combo: %1").arg(m_combo->MenuLabels(i)));
    });
    // A command menu is closed by its container once a command is chosen.
    connect(m_menu, &MenuButtonControl::Click, this, [this](int i) {
        m_log->setText(QStringLiteral("Menu: %1").arg(m_menu->MenuLabels(i)));
        // The close runs 150 ms later; with m_menu as context it is dropped if m_menu is destroyed
        // first.
        QTimer::singleShot(150, m_menu, &MenuButtonControl::TurnOff);
    });
    lay->addWidget(m_combo, 0, Qt::AlignTop);
    lay->addWidget(m_menu, 0, Qt::AlignTop);
    lay->addStretch();
    box->setMinimumHeight(210);
    return box;
}

QWidget* Gallery::tipSection()
{
    auto* box = panel(QStringLiteral("ToolTipControl"));
    auto* lay = new QVBoxLayout(box);
    m_tipArea = new QLabel(box);
    m_tipArea->setObjectName(QStringLiteral("tipArea"));
    m_tipArea->setFixedSize(440, 150);
    // m_tipArea was created as a QLabel just above, so the cast holds.
    static_cast<QLabel*>(m_tipArea)->setPixmap(artwork(QSize(440, 150), QStringLiteral("rest the pointer here")));
    // Tracking lets moves without a pressed button reach the event filter.
    m_tipArea->setMouseTracking(true);
    m_tip = new ToolTipControl(m_tipArea);
    m_tip->setObjectName(QStringLiteral("tipGallery"));
    m_tip->setBackColor(QColor(255, 255, 240));
    m_tip->setOpacity(70);
    m_tip->setWordwrap(true);
    m_tipArea->installEventFilter(this);
    lay->addWidget(m_tipArea);

    auto* buttons = new QHBoxLayout;
    const QPixmap picture = Veneer::assetPixmap(QStringLiteral("button"), QSize(140, 28));
    // add captures picture, box and buttons by reference, and is used only while they exist; each
    // action is moved into its connection.
    auto add = [&](const QString& caption, std::function<void()> action) {
        auto* b = new FlatButton(box);
        b->setBackColor(Qt::white);
        b->setPicture(picture);
        b->setEnabled(true);
        b->setText(caption);
        b->setFixedSize(140, 28);
        connect(b, &FlatButton::Click, this, std::move(action));
        buttons->addWidget(b);
    };
    // Points near the right edge (410 of 440) and near the bottom (130 of 150) of the tip area.
    add(QStringLiteral("Balloon, right edge"), [this] { showTip(QPoint(410, 20), ToolTipControl::baloon, false); });
    add(QStringLiteral("Box, bottom edge"), [this] { showTip(QPoint(40, 130), ToolTipControl::roundedbox, false); });
    add(QStringLiteral("Word wrap"), [this] { showTip(QPoint(60, 10), ToolTipControl::baloon, true); });
    lay->addLayout(buttons);
    return box;
}

bool Gallery::eventFilter(QObject* watched, QEvent* event)
{
    // Resting the pointer over the picture brings up a tip at the pointer.
    if (watched == m_tipArea && event->type() == QEvent::MouseMove && !m_tip->isShown()) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        m_tip->setText(QStringLiteral("Punto %1, %2").arg(at.x()).arg(at.y()));
        m_tip->setWordwrap(true);
        m_tip->setAppearance(ToolTipControl::baloon);
        m_tip->setSrcHdc(m_tipArea->grab());
        m_tip->setSrcX(at.x() + 8);
        m_tip->setSrcY(at.y() + 8);
        m_tip->setTooltipLeft(at.x() + 8);
        m_tip->setTooltipTop(at.y() + 8);
        m_tip->setInterval(700);
        m_tip->setTimerEnabled(true);
    }
    // The base result is returned, so the label still receives every move.
    return QWidget::eventFilter(watched, event);
}

void Gallery::showTip(const QPoint& at, int appearance, bool wrap)
{
    // A tip already up is hidden before the new one is set and shown.
    m_tip->Hide();
    m_tip->setText(wrap ? QStringLiteral("Il listino si applica a tutte le righe dell'ordine; le consegne "
                                         "fuori periodo vanno concordate con la sede prima dell'invio.")
                        : QStringLiteral("Consegna: 15/03/2024\r\nListino: Primavera"));
    m_tip->setWordwrap(wrap);
    m_tip->setAppearance(appearance);
    m_tip->setSrcHdc(m_tipArea->grab());
    m_tip->setSrcX(at.x());
    m_tip->setSrcY(at.y());
    m_tip->setTooltipLeft(at.x());
    m_tip->setTooltipTop(at.y());
    m_tip->go();
    m_tip->show();
}

QWidget* Gallery::splashSection()
{
    auto* box = panel(QStringLiteral("SplashControl"));
    auto* lay = new QVBoxLayout(box);
    auto* preview = new QLabel(box);
    preview->setPixmap(artwork(QSize(240, 100), QStringLiteral("Ordivo")));
    lay->addWidget(preview);
    auto* play = new FlatButton(box);
    play->setObjectName(QStringLiteral("flbSplash"));
    play->setBackColor(Qt::white);
    play->setPicture(Veneer::assetPixmap(QStringLiteral("button"), QSize(160, 30)));
    play->setEnabled(true);
    play->setText(QStringLiteral("Play the fade-in"));
    play->setFixedSize(160, 30);
    connect(play, &FlatButton::Click, this, [this, play] {
        // The button stays disabled while playSplash runs, and this test drops clicks that arrive
        // in that time.
        if (!play->isEnabled())
            return;
        play->setEnabled(false);
        playSplash();
        play->setEnabled(true);
    });
    lay->addWidget(play);
    lay->addStretch();
    return box;
}

void Gallery::playSplash()
{
    // A top-level, frameless window on top of the others; WA_DeleteOnClose frees it when the timer
    // below closes it.
    auto* splash = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->resize(420, 240);
    const QPixmap picture = artwork(splash->size(), QStringLiteral("Ordivo"));
    auto* label = new QLabel(splash);
    label->setPixmap(picture);
    label->setGeometry(splash->rect());
    auto* fader = new SplashControl(splash);
    fader->go2(picture, 1500);
    QTimer::singleShot(1200, splash, &QWidget::close);
}

bool Gallery::writeScreenshots(const QString& dir)
{
    if (!QDir().mkpath(dir))
        return false;
    const QString suffix = devicePixelRatioF() > 1 ? QStringLiteral("@%1x").arg(devicePixelRatioF()) : QString();
    bool ok = true;
    auto save = [&](const QPixmap& pm, const QString& name) {
        // save runs before &&, so every picture is attempted even after one has failed, and ok
        // keeps the failure.
        ok = pm.save(QDir(dir).filePath(name + suffix + QStringLiteral(".png"))) && ok;
    };

    // Buttons in every state; the focus frame has pictures of its own below, so none before.
    if (QWidget* f = focusWidget())
        f->clearFocus();
    FlatButton* hover = m_buttons.at(1);
    // Button 1 gets a move and button 2 a press with no release, so each stays in that state for
    // its picture.
    sendMove(hover, QPoint(10, 10));
    FlatButton* pressed = m_buttons.at(2);
    sendPress(pressed, QPoint(10, 10));
    save(m_buttons.at(0)->grab(), QStringLiteral("flatbutton-normal"));
    save(hover->grab(), QStringLiteral("flatbutton-hover"));
    save(pressed->grab(), QStringLiteral("flatbutton-pressed"));
    save(m_buttons.at(3)->grab(), QStringLiteral("flatbutton-disabled"));
    save(m_buttons.at(4)->grab(), QStringLiteral("flatbutton-fading"));
    // The parent is the group box, so the picture shows the whole row with its notes.
    save(m_buttons.at(0)->parentWidget()->grab(), QStringLiteral("flatbutton-all"));

    // Grid with the hover row.
    m_grid->Refresh(FlatGridControl::refreshMouseMove, 120, 2 + 20 + 20 + 10);
    save(m_grid->grab(), QStringLiteral("flatgrid"));

    // Tabs: pointer over an unselected tab, then the third selected.
    m_tabs->Refresh2(0, static_cast<int>(m_tabs->tabLeft(2) + 60), 18);
    save(m_tabs->parentWidget()->grab(), QStringLiteral("flattab-hover"));
    m_tabs->Refresh2(1, static_cast<int>(m_tabs->tabLeft(3) + 60), 18);
    save(m_tabs->parentWidget()->grab(), QStringLiteral("flattab-selected"));

    // Both menu styles, open.
    m_combo->setFadeDuration(0);
    m_menu->setFadeDuration(0);
    m_combo->TurnOn();
    if (QWidget* list = m_combo->menuList()) {
        // Sent to the list widget itself, at a point 5 px inside its second row, so that row is
        // highlighted in the picture.
        QMouseEvent move(QEvent::MouseMove, QPointF(20, m_combo->rowTop(2) + 5), list->mapToGlobal(QPointF(20, 5)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list, &move);
    }
    const QRect comboArea = m_combo->menuList()->geometry().united(
        QRect(m_combo->mapTo(this, QPoint(0, 0)), m_combo->size()));
    // Region covering the button and its open list, with an 8 px margin.
    save(grab(comboArea.adjusted(-8, -8, 8, 8)), QStringLiteral("menubutton-combo-open"));
    m_combo->TurnOff();
    save(m_combo->grab(), QStringLiteral("menubutton-combo"));
    m_menu->TurnOn();
    save(grab(m_menu->menuList()->geometry().united(QRect(m_menu->mapTo(this, QPoint(0, 0)), m_menu->size()))
                  .adjusted(-8, -8, 8, 8)),
         QStringLiteral("menubutton-menu-open"));
    m_menu->TurnOff();

    // Keyboard focus: the frame of each control that takes the focus.
    activateWindow();
    m_buttons.at(0)->setFocus(Qt::TabFocusReason);
    save(m_buttons.at(0)->grab(), QStringLiteral("flatbutton-focus"));
    m_grid->setFocus(Qt::TabFocusReason);
    // Two Down keys move the grid's current row before the focus picture.
    pressDown(m_grid, 2);
    save(m_grid->grab(), QStringLiteral("flatgrid-focus"));
    m_tabs->setFocus(Qt::TabFocusReason);
    save(m_tabs->parentWidget()->grab(), QStringLiteral("flattab-focus"));
    m_combo->setFocus(Qt::TabFocusReason);
    save(m_combo->grab(), QStringLiteral("menubutton-focus"));
    // Cleared so no control shows a focus frame in the later pictures.
    m_combo->clearFocus();

    // Tooltips: balloon near the right edge, box near the bottom, word wrap.
    showTip(QPoint(410, 20), ToolTipControl::baloon, false);
    save(m_tipArea->grab(), QStringLiteral("tooltip-balloon-right"));
    showTip(QPoint(40, 130), ToolTipControl::roundedbox, false);
    save(m_tipArea->grab(), QStringLiteral("tooltip-box-bottom"));
    showTip(QPoint(60, 10), ToolTipControl::baloon, true);
    save(m_tipArea->grab(), QStringLiteral("tooltip-wordwrap"));
    m_tip->Hide();

    // A splash frame half way through the fade, over a stand-in desktop.
    {
        // A window on the stack that is never shown; the fader is its child and is freed with it.
        QWidget splash;
        splash.resize(420, 240);
        const QPixmap picture = artwork(splash.size(), QStringLiteral("Ordivo"));
        auto* fader = new SplashControl(&splash);
        // Screen grab, clock and sleep are all replaced, so the fade runs on the virtual time in
        // now with no real waiting. Each sleep adds its length and each frame adds 20 ms.
        fader->setScreenGrabber([](const QRect& r) { return desktopStandIn(r.size()); });
        qint64 now = 0;
        fader->setClock([&now] { return now; });
        fader->setSleeper([&now](int ms) { now += ms; });
        QPixmap half;
        fader->setFrameObserver([&](int level, bool) {
            now += 20;
            // The first frame at level 120 or more is kept; if none reaches it, half stays null
            // and saving it fails, which sets ok to false.
            if (half.isNull() && level >= 120)
                half = fader->grab();
        });
        fader->go2(picture, 1500);
        save(half, QStringLiteral("splash-halfway"));
    }

    // The hover and pressed buttons are refreshed before the picture of the whole window.
    m_buttons.at(1)->Refresh();
    m_buttons.at(2)->Refresh();
    save(grab(), QStringLiteral("gallery"));
    return ok;
}

#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <memory>

struct Globali;
class IstanzaUnica;
class Finestre;
class SplashControl;
namespace Ui { class frmSplash; }

// The start-up window: refuses a second running copy, fades the splash picture in, then opens
// the main window (or the first-run window) and closes.
class frmSplash : public QWidget
{
    Q_OBJECT
public:
    frmSplash(Globali& g, Finestre* finestre, IstanzaUnica& istanza, QWidget* parent = nullptr);
    ~frmSplash() override;

    // The load: false when another copy is running (the message has been shown and the program
    // is ending); otherwise the start timer runs and the splash may be shown.
    bool avvia();

    // Pacing, so that tests need not wait: the start timer, the pause after the fade, and whether
    // the fade runs at all.
    void setTempi(int timerMs, int attesaMs, bool dissolvenza);

    SplashControl* splashControl() const { return m_splash; }
    // The main window has been opened and the splash is done.
    bool finito() const { return m_finito; }

private:
    void scatto();
    void continua();

    Globali& m_g;
    Finestre* m_finestre;
    IstanzaUnica& m_istanza;
    std::unique_ptr<Ui::frmSplash> ui;
    SplashControl* m_splash = nullptr;
    QTimer m_timer1;
    QPixmap m_immagine;
    int m_attesaMs = 1000;
    bool m_dissolvenza = true;
    bool m_finito = false;
};

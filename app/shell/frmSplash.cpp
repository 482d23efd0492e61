/*
 * Start-up window that fixes its own size, centres itself on the primary screen, shows the splash
 * picture and drives the start sequence. avvia first claims the single running instance and then
 * checks the data folder; on a refusal of either it ends the program through Finestre and returns
 * false. Only when both pass does it start the one-shot timer. The timer's timeout runs scatto,
 * which may fade the picture and then schedules continua after the set pause; continua opens the
 * main window, marks the splash finished and closes. setTempi only changes the values this
 * sequence reads.
 */
#include "shell/frmSplash.h"
#include "ui_frmSplash.h"

#include "SplashControl.h"
#include "Veneer.h"
#include "data/Globali.h"
#include "data/VerificaDati.h"
#include "ui/Aspetto.h"
#include "shell/Finestre.h"
#include "shell/IstanzaUnica.h"
#include "ui/Lingua.h"
#include "ui/MessageBox.h"
#include "shell/frmMenu.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

frmSplash::frmSplash(Globali& g, Finestre* finestre, IstanzaUnica& istanza, QWidget* parent)
    : QWidget(parent), m_g(g), m_finestre(finestre), m_istanza(istanza), ui(new Ui::frmSplash)
{
    ui->setupUi(this);
    setWindowFlag(Qt::FramelessWindowHint, true);
    setWindowFlag(Qt::SplashScreen, true);
    const QSize dimensione(qRound(Veneer::twipsToPixels(5100)), qRound(Veneer::twipsToPixels(3420)));
    setFixedSize(dimensione);
    // The picture label must cover the whole window, so it is sized only after setFixedSize has
    // fixed that window.
    ui->picsplash->setGeometry(rect());
    // The picture is rendered at the window's size and pixel ratio and kept, because scatto hands
    // the same pixmap to the fade.
    m_immagine = Aspetto::immagine(QStringLiteral("splash.svg"), dimensione, devicePixelRatioF());
    ui->picsplash->setPixmap(m_immagine);
    // The control is made by name and may not exist or may not be a SplashControl; m_splash then
    // stays null and scatto skips the fade.
    m_splash = qobject_cast<SplashControl*>(Veneer::create(QStringLiteral("Veneer.SplashControl"), this));
    if (m_splash)
        m_splash->setObjectName(QStringLiteral("SplashControl1"));
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());

    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer1.setSingleShot(true);
    m_timer1.setInterval(1000);
    connect(&m_timer1, &QTimer::timeout, this, &frmSplash::scatto);
}

frmSplash::~frmSplash() = default;

void frmSplash::setTempi(int timerMs, int attesaMs, bool dissolvenza)
{
    m_timer1.setInterval(timerMs);
    m_attesaMs = attesaMs;
    m_dissolvenza = dissolvenza;
}

bool frmSplash::avvia()
{
    // Each refusal path ends the program through Finestre, when one was given, and makes avvia
    // return false.
    auto fine = [this] {
        if (m_finestre)
            m_finestre->termina();
        return false;
    };
    switch (m_istanza.prova()) {
    case IstanzaUnica::Esito::Acquisita:
        break;
    case IstanzaUnica::Esito::InUso:
        // No settings are read yet, so this one speaks Italian only.
        MessageBox::inform(this, MessageBox::Information, QStringLiteral("Attenzione."),
                           QStringLiteral("Un'altra copia dell'applicazione e' atttualmente in esecuzione.\n\nCartella dati: %1")
                               .arg(m_istanza.cartella()));
        return fine();
    case IstanzaUnica::Esito::Impossibile:
        MessageBox::inform(this, MessageBox::Critical, titoloProgramma(), m_istanza.messaggioImpossibile());
        return fine();
    }
    // The menu never opens on data it cannot read; a read-only order file is said now, not at
    // the first save.
    const VerificaDati::Esito dati = VerificaDati::verifica(m_g.dataDir, true);
    // An error stops start-up; a warning is only shown and start-up goes on.
    if (!dati.errore.isEmpty()) {
        MessageBox::inform(this, MessageBox::Critical, titoloProgramma(), dati.errore);
        return fine();
    }
    if (!dati.avviso.isEmpty())
        MessageBox::inform(this, MessageBox::Warning, titoloProgramma(), dati.avviso);
    m_timer1.start();
    return true;
}

void frmSplash::scatto()
{
    m_timer1.stop();
    if (m_dissolvenza && m_splash)
        m_splash->go(m_immagine);
    // Lets pending paints and the fade's first frames run before the pause is scheduled.
    QCoreApplication::processEvents();
    QTimer::singleShot(m_attesaMs, this, &frmSplash::continua);
}

void frmSplash::continua()
{
    if (m_finestre) {
        frmMenu* menu = m_finestre->menu();
        menu->show();
        // First run: the install window asks for the agent while the main window waits hidden.
        if (m_finestre->visibile(QStringLiteral("frmInstall")))
            menu->hide();
    }
    // Set before close, so finito() already reads true in any handler the close runs.
    m_finito = true;
    close();
}

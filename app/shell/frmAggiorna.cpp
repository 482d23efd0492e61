/*
 * Builds the update and backup window. It registers itself with the window registry and shows one
 * of its two frames in apri(). Leaving the window hides it and shows the main window again. A
 * close that the program did not start runs that same exit.
 */
#include "shell/frmAggiorna.h"
#include "ui_frmAggiorna.h"

#include "data/Globali.h"
#include "shell/Aspetto.h"
#include "shell/Finestre.h"
#include "shell/frmMenu.h"

#include <QCloseEvent>

frmAggiorna::frmAggiorna(Globali& g, QWidget* parent) : QWidget(parent), m_g(g), ui(new Ui::frmAggiorna)
{
    // The window is known under its name as soon as it is built, even before its form is set up.
    if (m_g.finestre)
        m_g.finestre->registra(QStringLiteral("frmAggiorna"), this);
    ui->setupUi(this);
    // The window is deleted when it closes, so the next reference to it through the registry
    // builds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    Aspetto::applica(this);
    for (FlatButton* b : findChildren<FlatButton*>())
        Aspetto::preparaBottone(b);
    connect(ui->cmdEsci, &FlatButton::Click, this, [this] { if (ui->cmdEsci->isEnabled()) esci(); });
    connect(ui->cmdEsciBackup, &FlatButton::Click, this, [this] { if (ui->cmdEsciBackup->isEnabled()) esci(); });
}

frmAggiorna::~frmAggiorna() = default;

void frmAggiorna::apri(Modo modo)
{
    m_modo = modo;
    ui->frmTrasmetti->setVisible(modo == Aggiornamento);
    ui->frmBackup->setVisible(modo == Backup);
    show();
    raise();
}

void frmAggiorna::esci()
{
    hide();
    if (m_g.finestre)
        m_g.finestre->menu()->show();
}

void frmAggiorna::closeEvent(QCloseEvent* event)
{
    if (m_g.finestre && !m_g.finestre->chiusuraDaAccettare(this, event, [this] { esci(); }))
        return;
    event->accept();
    if (m_g.finestre)
        m_g.finestre->chiusa(this);
}

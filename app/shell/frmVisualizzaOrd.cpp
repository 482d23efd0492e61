/*
 * Window that shows either the order archive or the statistics panel, hiding the other, and sends
 * the agent back to the main menu on exit. It registers with Finestre at construction and is
 * deleted once closed. Closing goes through Finestre, which is handed esci as the way to leave
 * instead of closing.
 */
#include "shell/frmVisualizzaOrd.h"
#include "ui_frmVisualizzaOrd.h"

#include "data/Globali.h"
#include "shell/Aspetto.h"
#include "shell/Finestre.h"
#include "shell/frmMenu.h"

#include <QCloseEvent>

frmVisualizzaOrd::frmVisualizzaOrd(Globali& g, QWidget* parent) : QWidget(parent), m_g(g), ui(new Ui::frmVisualizzaOrd)
{
    if (m_g.finestre)
        m_g.finestre->registra(QStringLiteral("frmVisualizzaOrd"), this);
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    Aspetto::applica(this);
    for (FlatButton* b : findChildren<FlatButton*>())
        Aspetto::preparaBottone(b);
    // Both buttons lead to the same exit, and only while the button is enabled.
    connect(ui->cmdEsci, &FlatButton::Click, this, [this] { if (ui->cmdEsci->isEnabled()) esci(); });
    connect(ui->FlatButton1, &FlatButton::Click, this, [this] { if (ui->FlatButton1->isEnabled()) esci(); });
}

frmVisualizzaOrd::~frmVisualizzaOrd() = default;

void frmVisualizzaOrd::mostraArchivio()
{
    ui->frmStatistiche->hide();
    ui->frmOrdini->show();
    show();
    raise();
}

void frmVisualizzaOrd::mostraStatistiche()
{
    ui->frmOrdini->hide();
    ui->frmStatistiche->show();
    ui->frmStatistiche->raise();
    show();
    raise();
}

void frmVisualizzaOrd::esci()
{
    hide();
    if (m_g.finestre)
        m_g.finestre->menu()->show();
}

void frmVisualizzaOrd::closeEvent(QCloseEvent* event)
{
    // When Finestre does not accept the close, the handler returns without accepting the event or
    // reporting the window closed.
    if (m_g.finestre && !m_g.finestre->chiusuraDaAccettare(this, event, [this] { esci(); }))
        return;
    event->accept();
    if (m_g.finestre)
        m_g.finestre->chiusa(this);
}

/*
 * Builds the consultation panel. The article, customer and price-list buttons open the lookup
 * dialog in browsing mode on their table. The colour button, or Enter in the article field, opens
 * the lookup on the typed article with a caption giving its price in the typed list and its sizes.
 * The exit button hides the panel and signals the main window.
 */
#include "shell/frmConsulta.h"

#include "data/Formati.h"

#include "ui_frmConsulta.h"

#include "FlatButton.h"
#include "data/Anagrafica.h"
#include "data/Globali.h"
#include "ui/Aspetto.h"
#include "ui/Lingua.h"
#include "ui/MessageBox.h"
#include "ui/frmZoom.h"

#include <QLocale>

namespace {
// This width and height pair is passed to each of the four lookup dialogs opened from this panel.
constexpr int kLarghezza = 9025; // twips
constexpr int kAltezza = 6000;
}

frmConsulta::frmConsulta(Globali& glob, QWidget* parent)
    : QWidget(parent), g(glob), ui(std::make_unique<Ui::frmConsulta>())
{
    ui->setupUi(this);
    setStyleSheet(QStringLiteral(
        "QGroupBox#fraConsulta { background: white; border: 1px solid rgb(200,200,180); margin-top: 14px;"
        " font-weight: 600; }"
        "QGroupBox#fraConsulta::title { subcontrol-origin: margin; left: 10px; color: rgb(125,125,79); }"
        "QLabel { color: rgb(40,40,35); font-weight: normal; }"));

    const QList<FlatButton*> pulsanti{ui->fltConsulta_Art, ui->fltConsulta_Cli, ui->fltConsulta_Lis,
                                      ui->fltConsulta_Col, ui->fltConsulta_Esci};
    for (FlatButton* b : pulsanti) {
        Aspetto::preparaBottone(b, Qt::white);
        // Moving over one button clears the hover look left on the others.
        connect(b, &FlatButton::MouseMove, this, [b, pulsanti](short&, short&, float&, float&) {
            for (FlatButton* altro : pulsanti)
                if (altro != b)
                    altro->Refresh();
        });
    }

    connect(ui->fltConsulta_Art, &FlatButton::Click, this,
            [this] { sfoglia(QStringLiteral("articolo"), QStringLiteral("   Articoli"), QStringLiteral("Product")); });
    connect(ui->fltConsulta_Cli, &FlatButton::Click, this,
            [this] { sfoglia(QStringLiteral("clienti"), QStringLiteral("   Clienti"), QStringLiteral("Customer")); });
    connect(ui->fltConsulta_Lis, &FlatButton::Click, this,
            [this] { sfoglia(QStringLiteral("listino"), QStringLiteral("   Listino"), QStringLiteral("Price List")); });
    connect(ui->fltConsulta_Col, &FlatButton::Click, this, &frmConsulta::consultaColori);
    connect(ui->txtConsulta_ArtxCol, &QLineEdit::returnPressed, this, &frmConsulta::consultaColori);
    // The panel hides itself before emitting, so the main window brings its menu back over a panel
    // that is already gone.
    connect(ui->fltConsulta_Esci, &FlatButton::Click, this, [this] {
        hide();
        emit esciConsultazione();
    });

    // Inside the main window the window's load puts every panel into the language of the settings,
    // once they are read; the panel turns itself to English only when it stands alone.
    if (!parent && g.inglese())
        applicaTesti(this);
}

frmConsulta::~frmConsulta() = default;

// The lookup is only browsed: this method reads nothing back from it.
void frmConsulta::sfoglia(const QString& kind, const QString& titoloIt, const QString& titoloEn)
{
    frmZoom::scegli(g, this, kind, titoloIt, titoloEn, kLarghezza, kAltezza, frmZoom::Modo::Consultazione);
}

QString frmConsulta::didascaliaColori(const QString& articolo, const QString& listino)
{
    // Both codes are trimmed and upper-cased, so " ab1 " and "AB1" read the same price.
    const QString a = articolo.trimmed().toUpper();
    const QString l = listino.trimmed().toUpper();
    QString messaggio;
    // When LeggiPrezzo has something to report it fills messaggio, which is shown here. The
    // returned price is formatted below in either case.
    const double prezzo = LeggiPrezzo(g, g.gDitta, a, l, g.gStagione, 1, &messaggio);
    if (!messaggio.isEmpty())
        MessageBox::inform(this, MessageBox::Critical, titoloProgramma(), messaggio);
    // The unit price as the rows grid, the summary and the print show it.
    const QString p = formattaPrezzo(prezzo);
    // g.testo picks the Italian or the English caption. The size text from MostraTaglie is
    // appended straight after the price.
    return g.testo(QStringLiteral("Art. ") + a + QStringLiteral("   Prezzo € ") + p,
                   QStringLiteral("Prod. ") + a + QStringLiteral("   Price € ") + p)
        + MostraTaglie(g, a);
}

void frmConsulta::consultaColori()
{
    const QString articolo = ui->txtConsulta_ArtxCol->text().trimmed();
    // A blank article stops here: the agent is warned and the cursor goes back to the article
    // field.
    if (articolo.isEmpty()) {
        avvisa(g, this, QStringLiteral("Inserire un articolo o modificare selezione."),
               QStringLiteral("Insert product or modify the selection."));
        ui->txtConsulta_ArtxCol->setFocus();
        return;
    }
    // The dialog is a local object, destroyed when this method returns.
    frmZoom dlg(g, this);
    dlg.prepara(QStringLiteral("colore"), QStringLiteral("   Colori"), QStringLiteral("Color"), kLarghezza, kAltezza,
                frmZoom::Modo::Consultazione, articolo);
    // The caption is built before the dialog runs, so any price message box appears before the
    // colour list.
    dlg.mostraDidascalia(didascaliaColori(articolo, ui->txtConsulta_ListinoxColore->text()));
    dlg.esegui();
}

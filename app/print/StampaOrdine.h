#pragma once

#include "print/DocumentoStampa.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct Globali;

// What the printed order shows of the order header, as the main window's boxes hold it.
struct TestataStampa
{
    QString stagione;       // txtStaDescrizione
    QString dataOrdine;     // txtDataOrdine, "dd/mm/yyyy"
    QString numero;         // txtNordine
    QString agente;         // txtAgente
    QString consegna;       // txtDescConsegna
    QString listino;        // txtListino
    QString cliente;        // txtCliente
    QString codiceCliente;  // gCliente
    QString indirizzo;      // txtCli_indirizzo
    QString localita;       // txtCli_Localita
    QString cap;            // txtCli_Cap
    QString telefono;       // txtCli_Tel
    QString piva;           // txtCli_PIVA
    QString codiceFiscale;  // txtCli_CF
    QString pagamento;      // txtCli_Pagamento
    QString note;           // txtNote
};

// A stored order's header read the way the archive shows an opened order: header row, customer
// master data, season, price-list and agent descriptions, notes. `numero` may be given without its
// leading zeros. Nothing when there is no such order (or the database cannot be read), with the
// reason in `messaggio` in the language in force.
std::optional<TestataStampa> caricaTestataStampa(const Globali& g, const QString& numero, QString* messaggio = nullptr);

// The footer printed on every page but the conditions page (the same in both languages).
QString testoPiedeOrdine();

// The printed order: letterhead ("ditta.rtf"), order data, customer block, the saved rows of the
// order in size groups, totals, notes, the footer, the conditions page ("condizioni.rtf") and
// "Page p of n" on every page.
// `avvisi` gets what the agent should be told, each text once, in the language in force where the
// message has one (a missing, unreadable or oversized rich-text file is told in both languages).
// No document when the rows cannot be read or hold a value no order can (an order printed without
// them would look complete): null, with the reason in `errore`.
std::unique_ptr<DocumentoStampa> costruisciStampaOrdine(Globali& g, const TestataStampa& testata,
                                                        QStringList* avvisi = nullptr,
                                                        const QPageSize& carta = DocumentoStampa::cartaPredefinita(),
                                                        QString* errore = nullptr);

// "Page p of n" on every page, under whatever the footer takes.
void numeraPagineOrdine(DocumentoStampa& vsp);

// The twips of the order's layout that the tests and the statistics report share.
namespace LayoutOrdine {
constexpr double kMargineSinistro = 900;
constexpr double kMargineSuperiore = 800;
constexpr double kMargineInferiore = 2000;
constexpr double kFineSeparatore = 11482;
}

// What an order row can hold: three digits a size (the grid takes no more), twenty sizes, and a unit
// price no garment comes near. Beyond them the row is damaged and the order is not printed.
namespace LimitiRiga {
constexpr double kQuantitaTaglia = 999;
constexpr double kQuantitaRiga = 20 * kQuantitaTaglia;
constexpr double kPrezzo = 1000000;
}

// The letterhead and the conditions are read up to this size; a larger file is left out, with a
// message.
constexpr qint64 kMaxByteRtf = 4 * 1024 * 1024;

// `ordivo --data-dir DIR --pdf ORDER_NUMBER OUT.pdf`: the stored order's document written to a PDF,
// with no window. Messages go to `errori`; returns the exit status (0 done, 1 failure).
int esportaPdfOrdine(const QString& dataDir, const QStringList& argomenti, QString* errori);

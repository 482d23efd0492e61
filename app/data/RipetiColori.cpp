/*
 * Adds the repeated row to the working copy once per ticked colour. It builds one INSERT with 27
 * numbered placeholders, opens the order file for writing and runs the INSERT for each colour
 * inside a single transaction, committing only after the last row. A DbError anywhere leaves the
 * transaction uncommitted, and the result then reports no row added.
 */
#include "data/RipetiColori.h"

#include "data/Database.h"
#include "data/Formati.h"
#include "data/Ordini.h"

#include <QDate>
#include <QVariantList>

EsitoRipetiColori RipetiColori(const Globali& g, const RichiestaColori& r, bool copiaQuantita)
{
    EsitoRipetiColori esito;
    // With no colour ticked the result is success with zero rows, and the file is never opened.
    if (r.gColoriScelti.isEmpty())
        return esito;

    // An empty or unreadable date gives no day number rather than the day zero of the calendar.
    const QDate data = QDate::fromString(r.gDataConsegnaSorgente.trimmed(), QStringLiteral("dd/MM/yyyy"));
    const QString consegna = data.isValid() ? DataANumero(data) : QString();
    const double prezzo = leggiNumero(r.gPrezzoSorgente);

    QString sql = QStringLiteral("INSERT INTO Temp_ordnetc (NETC_ARTICOLO, DESC_ART, NETC_COLORE, DESC_Col");
    for (int k = 1; k <= 20; ++k)
        sql += QStringLiteral(", NETC_QTATAGLIE%1").arg(k);
    sql += QStringLiteral(", TOTALEQTA, Prezzo_Uni, NETC_DATACONSEGNA) VALUES (");
    // 4 text columns, 20 quantities and 3 more make 27; ?1..?27 follow the column list, which v
    // fills in the same order.
    for (int i = 1; i <= 27; ++i)
        sql += (i > 1 ? QStringLiteral(", ?") : QStringLiteral("?")) + QString::number(i);
    sql += QLatin1Char(')');

    try {
        Database db(g.fileOrdini(), Database::Mode::ReadWrite);
        Database::Transaction tx(db);
        Statement ins = db.prepare(sql);
        for (const auto& [codice, descrizione] : r.gColoriScelti) {
            QVariantList v;
            v.reserve(27);
            v << r.gArticoloSorgente << r.gDescArticoloSorgente << codice << descrizione;
            for (int k = 0; k < 20; ++k)
                v << (copiaQuantita ? r.gQuantitaSorgente[k] : QString(QLatin1String("")));
            v << (copiaQuantita ? r.gTotaleSorgente : QStringLiteral("0"));
            v << prezzo << consegna;
            ins.execute(v);
            ++esito.righe;
        }
        tx.commit();
    } catch (const DbError& e) {
        esito.ok = false;
        // Rows counted before the failure were never committed, so none is reported.
        esito.righe = 0;
        esito.messaggio = g.testo(QStringLiteral("Errore nella ripetizione dei colori: nessuna riga aggiunta.\n"),
                                  QStringLiteral("Error while repeating the colours: no row added.\n"))
            + e.message();
    }
    return esito;
}

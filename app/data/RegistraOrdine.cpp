/*
 * Checks the rows of the order's working copy (Temp_ordnetc) against the master data, and stores a
 * finished order in ORDNETT, ORDNETC and ORDNETN. ControllaOrdine walks the rows in grid order and
 * stops at the first failing check. It writes back corrected totals, prices and blanked sizes
 * inside one transaction, opened only when a correction is needed. RegistraOrdine validates the
 * number and date, reads the working rows, then deletes and rewrites header, rows and note pieces
 * in one transaction, calling the optional step hook by name as it goes. After the commit it asks
 * the sales summary to refresh the orders its triggers marked; whatever happens there, the save
 * has already succeeded.
 */
#include "data/RegistraOrdine.h"

#include "data/Anagrafica.h"
#include "data/Database.h"
#include "data/Ordini.h"
#include "data/RiepilogoStatistiche.h"
#include "data/RigheOrdine.h"

#include <sqlite3.h>

#include <QHash>

#include <array>
#include <cmath>
#include <optional>

namespace {

// Builds the twenty size columns as ", NETC_QTATAGLIE1" through ", NETC_QTATAGLIE20", each after
// `prefisso`. The leading comma lets the list follow another column in a SELECT or INSERT. Both
// functions below count on the twenty sizes coming right after the columns they name first.
QString colonneQuantita(const QString& prefisso = QString())
{
    QString s;
    for (int k = 1; k <= 20; ++k)
        s += QStringLiteral(", ") + prefisso + QStringLiteral("NETC_QTATAGLIE%1").arg(k);
    return s;
}

// The reason a write failed, as the agent can act on it.
QString causa(const Globali& g, const DbError& e)
{
    // Extended SQLite result codes keep the primary code in their low byte. Masking with 0xff
    // therefore files any extended I/O error under SQLITE_IOERR (10). Any code not listed falls
    // back to the error's own message.
    switch (e.code() & 0xff) {
    case SQLITE_FULL:
        return g.testo(QStringLiteral("Spazio su disco esaurito."), QStringLiteral("The disk is full."));
    case SQLITE_IOERR:
        return g.testo(QStringLiteral("Errore di scrittura sul disco: il disco può essere pieno o guasto."),
                       QStringLiteral("Error writing to the disk: it may be full or failing."));
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return g.testo(QStringLiteral("Il database degli ordini non si può scrivere (sola lettura)."),
                       QStringLiteral("The order database cannot be written (read-only)."));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return g.testo(QStringLiteral("Il database degli ordini è occupato."), QStringLiteral("The order database is busy."));
    default:
        return e.message();
    }
}

bool uguale(double a, double b)
{
    // Absolute tolerance: totals and prices read back from text or REAL columns count as equal
    // when they differ by less than 1e-9. So 12.5 read back as 12.499999999999998 still passes.
    return std::fabs(a - b) < 1e-9;
}

} // namespace

EsitoControllo ControllaOrdine(Globali& g)
{
    EsitoControllo esito;
    // Cleared before anything else, so it stays cleared also when the check fails or the database
    // cannot be opened.
    g.gTestataConfermata = false;

    try {
        Database db(g.fileOrdini());
        ConsultaAnagrafica anagrafica(g);
        // An order repeats its articles and colours: each question goes to the master data once.
        QHash<QString, QString> descrizioni;
        auto descrizione = [&](const QString& codice, const QString& tipo) {
            // The unit separator keeps type and code apart in the cache key, so an article code
            // and a variant code with the same text never share an entry.
            const QString chiave = tipo + QLatin1Char('\x1f') + codice;
            auto it = descrizioni.constFind(chiave);
            if (it == descrizioni.constEnd())
                it = descrizioni.insert(chiave, anagrafica.descrizione(codice, tipo));
            return *it;
        };
        // The sizes each article has; an article without sizes (or unknown) bars none.
        QHash<QString, std::array<bool, 20>> taglie;
        auto disponibili = [&](const QString& articolo) {
            auto it = taglie.constFind(articolo);
            if (it == taglie.constEnd())
                it = taglie.insert(articolo, taglieOrdinabili(g, articolo));
            return *it;
        };
        QHash<QString, double> prezzi;
        auto prezzoListino = [&](const QString& articolo) {
            auto it = prezzi.constFind(articolo);
            if (it == prezzi.constEnd())
                it = prezzi.insert(articolo, anagrafica.prezzo(g.gDitta, articolo, g.gListino, g.gStagione, 1));
            return *it;
        };

        // Columns 0–6 are rowid, article, colour, the two descriptions, total and unit price; the
        // twenty sizes follow at 7–26. Sorting by ordineRigheLavoro() makes `r` the row's position
        // in the grid, which is what EsitoControllo::riga reports.
        const Recordset rs = db.query(QStringLiteral("SELECT rowid, NETC_ARTICOLO, NETC_COLORE, DESC_ART, DESC_Col, "
                                                     "TOTALEQTA, Prezzo_Uni")
                                      + colonneQuantita() + QStringLiteral(" FROM Temp_ordnetc ORDER BY ")
                                      + QLatin1String(ordineRigheLavoro()));
        // The corrections of the rows already checked stay even when a later row fails.
        std::optional<Database::Transaction> tx;
        // Both are created only when the first row needs a correction, so a check that finds every
        // row right never opens a transaction.
        std::optional<Statement> correggi;

        for (int r = 0; r < rs.recordCount(); ++r) {
            const QVector<QVariant>& v = rs.row(r);
            const QVariant articoloV = v[1], coloreV = v[2], descArtV = v[3], descColV = v[4];
            const QString articolo = articoloV.toString().trimmed();
            const QString colore = coloreV.toString().trimmed();
            // Records where the check stopped: the grid position, the rowid to find the row again
            // and the text to show. Every call is followed by a break out of the loop.
            auto fallisce = [&](const QString& testo) {
                esito.ok = false;
                esito.riga = r;
                esito.rowid = v[0].toLongLong();
                esito.messaggio = testo;
            };

            // A null field never fails an equality test; the look-ups after them catch it.
            if (!articoloV.isNull() && articoloV.toString().isEmpty()) {
                fallisce(QStringLiteral("Articolo non corretto"));
                break;
            }
            const QString descArticolo = descrizione(articolo, QStringLiteral("articolo"));
            if (descArticolo.isEmpty()) {
                fallisce(g.testo(QStringLiteral("Articolo ") + articolo + QStringLiteral(" non corretto"),
                                 QStringLiteral("Product ") + articolo + QStringLiteral(" is incorrect")));
                break;
            }
            // The stored description is compared as stored, without trimming, so any difference in
            // its text from the master data's counts as a mismatch.
            if (!descArtV.isNull() && descArtV.toString() != descArticolo) {
                fallisce(QStringLiteral("Descrizione Articolo ") + articolo + QStringLiteral(" non corretta ( ")
                         + descArtV.toString() + QStringLiteral(" ) "));
                break;
            }
            if (!coloreV.isNull() && coloreV.toString().isEmpty()) {
                fallisce(g.testo(QStringLiteral("Colore non corretto"), QStringLiteral("Invalid Color")));
                break;
            }
            // Variants are looked up by "article,colour", e.g. "A100,05". The same key, with type
            // "colore", gives the colour's description below.
            const QString variante = articolo + QLatin1Char(',') + colore;
            if (descrizione(variante, QStringLiteral("varianti")).isEmpty()) {
                fallisce(g.testo(QStringLiteral("Colore ") + colore + QStringLiteral(" non corretto per questo articolo ")
                                     + articolo + QStringLiteral(" !"),
                                 QStringLiteral("Color ") + colore + QStringLiteral(" incorrect for this product ")
                                     + articolo + QStringLiteral(" !")));
                break;
            }
            if (!descColV.isNull() && descColV.toString() != descrizione(variante, QStringLiteral("colore"))) {
                const QString scritta = descColV.toString().trimmed();
                fallisce(g.testo(QStringLiteral("Descrizione Colore ") + colore + QStringLiteral(" non corretta ( ")
                                     + scritta + QStringLiteral(" )"),
                                 QStringLiteral("Color description") + colore + QStringLiteral(" is incorrect ( ")
                                     + scritta + QStringLiteral(" )")));
                break;
            }
            // A quantity under a size the article lacks is no quantity: it goes, and counts nothing.
            const std::array<bool, 20> esistenti = disponibili(articolo);
            bool fuoriTaglia = false;
            double somma = 0;
            for (int k = 0; k < 20; ++k) {
                if (!esistenti[k]) {
                    // Any text under a size the article does not have marks the row for
                    // correction, even text that would sum to zero.
                    fuoriTaglia = fuoriTaglia || !v[7 + k].toString().trimmed().isEmpty();
                    continue;
                }
                somma += totaleDaTesto(v[7 + k].toString());
            }
            // Whole pieces, rounded as the conversion to a whole number does (half to even).
            somma = std::nearbyint(somma);
            if (somma <= 0) {
                fallisce(g.testo(QStringLiteral("Riga non valida! Inserire almeno una quantità nel dettaglio taglie."),
                                 QStringLiteral("Invalid row! Please insert one quantity for size detail at least.")));
                break;
            }

            const QVariant totaleV = v[5], prezzoV = v[6];
            // A total counts as right only when it is present, non-blank and equal to the rounded
            // sum. A price counts as right only when present and equal to the master data's list
            // price for quantity 1.
            const bool totaleGiusto = !totaleV.isNull() && !totaleV.toString().trimmed().isEmpty()
                && uguale(valOf(totaleV.toString()), somma);
            const double listino = prezzoListino(articolo);
            const bool prezzoGiusto = !prezzoV.isNull() && !prezzoV.toString().trimmed().isEmpty()
                && uguale(prezzoV.toDouble(), listino);
            if (!totaleGiusto || !prezzoGiusto || fuoriTaglia) {
                if (!tx) {
                    tx.emplace(db);
                    // The parameters are ?1 total, ?2 price, ?3 rowid and ?4–?23 the twenty sizes
                    // (size k at ?k+3). This matches the order in which `valori` is built below.
                    QString sql = QStringLiteral("UPDATE Temp_ordnetc SET TOTALEQTA = ?1, Prezzo_Uni = ?2");
                    for (int k = 1; k <= 20; ++k)
                        sql += QStringLiteral(", NETC_QTATAGLIE%1 = ?%2").arg(k).arg(k + 3);
                    correggi.emplace(db.prepare(sql + QStringLiteral(" WHERE rowid = ?3")));
                }
                // Values found right are written back unchanged. A wrong total becomes the sum as
                // text (e.g. "12") and a wrong price becomes the list price. Sizes the article
                // lacks are set to an empty string, not null.
                QVariantList valori{totaleGiusto ? totaleV : QVariant(QString::number(somma)),
                                    prezzoGiusto ? prezzoV : QVariant(listino), v[0]};
                for (int k = 0; k < 20; ++k)
                    valori << (esistenti[k] ? v[7 + k] : QVariant(QString(QLatin1String(""))));
                correggi->execute(valori);
                ++esito.corrette;
            }
        }
        if (tx) {
            // The update statement is released before the transaction is committed.
            correggi.reset();
            tx->commit();
        }
    } catch (const DbError& e) {
        // A database error discards any partial outcome, including the failing row and the count
        // of corrections. Only the message and erroreDatabase reach the caller.
        esito = EsitoControllo();
        esito.ok = false;
        esito.erroreDatabase = true;
        esito.messaggio = g.testo(QStringLiteral("Errore del database durante il controllo dell'ordine.\n"),
                                  QStringLiteral("Database error while checking the order.\n"))
            + e.message();
    }
    return esito;
}

EsitoRegistrazione RegistraOrdine(const Globali& g, const DatiOrdine& dati, const PuntoScrittura& punto)
{
    // The hook is optional: with an empty std::function nothing is called.
    auto passo = [&punto](const char* nome) {
        if (punto)
            punto(nome);
    };
    EsitoRegistrazione esito;
    // The typed number is parsed with valOf, truncated to a whole number and padded to six digits:
    // "42" gives "000042". Zero, negatives and anything that pads to more than six digits, such as
    // 1234567, are refused before the database is opened.
    const auto valore = static_cast<qlonglong>(valOf(dati.numero.trimmed()));
    esito.numero = formatoZeri(valore, 6);
    if (valore <= 0 || esito.numero.size() != 6) {
        esito.messaggio = g.testo(QStringLiteral("Numero ordine non valido: ") + dati.numero,
                                  QStringLiteral("Invalid order number: ") + dati.numero);
        return esito;
    }
    const QString numero = esito.numero;
    // An order without its date (or one before the first day number) would be lost to the archive's
    // dates and the statistics' periods.
    if (!haNumeroGiorno(dati.dataOrdine)) {
        esito.dataNonValida = true;
        esito.messaggio = g.testo(QStringLiteral("Inserire  Data Inserimento ordine correttamente"),
                                  QStringLiteral("Please insert order date in the correct format "));
        return esito;
    }
    // Normalised the same way as the number, so "42" and "000042" compare equal in the checks
    // below. An empty value means the order was never stored.
    const QString sostituito = dati.numeroSostituito.trimmed().isEmpty()
        ? QString()
        : formatoZeri(static_cast<qlonglong>(valOf(dati.numeroSostituito.trimmed())), 6);
    const QString dataOrdine = DataANumero(dati.dataOrdine);
    // The delivery date is optional: an invalid date stores an empty string in every row.
    const QString dataConsegna = dati.dataConsegna.isValid() ? DataANumero(dati.dataConsegna) : QString();
    // The customer's name from the master data wins; the header's text is used only when the
    // look-up returns nothing.
    QString descCliente = LeggiDescrizione(g, g.gCliente, QStringLiteral("cliente"));
    if (descCliente.isEmpty())
        descCliente = dati.cliente;
    const QStringList pezzi = DividiNote(dati.note);

    try {
        Database db(g.fileOrdini());
        // The order is on disk when the save returns, as the agent is told.
        db.execute(QStringLiteral("PRAGMA synchronous = FULL"));
        // The working rows are read before the transaction, in grid order so the progressive
        // numbers follow the grid. Columns 0–1 are article and colour, 2–21 the sizes, 22 unit
        // price, 23 total, and 24–25 the descriptions.
        const Recordset righe = db.query(QStringLiteral("SELECT NETC_ARTICOLO, NETC_COLORE") + colonneQuantita()
                                         + QStringLiteral(", Prezzo_Uni, TOTALEQTA, DESC_ART, DESC_Col FROM Temp_ordnetc ORDER BY ")
                                         + QLatin1String(ordineRigheLavoro()));
        Database::Transaction tx(db);
        passo("inizio");

        const bool esiste = !db.scalar(QStringLiteral("SELECT 1 FROM ORDNETT WHERE NETT_RIFORDINE = ?1"), {numero}).isNull();
        // Only the order's own stored copy may be replaced, never another order of that number.
        if (esiste && numero != sostituito) {
            // Returning here happens before any write, so the stored orders stay as they were.
            esito.numeroInUso = true;
            esito.messaggio = g.testo(QStringLiteral("Il numero d'ordine ") + numero
                                          + QStringLiteral(" è già usato da un altro ordine. L'ordine non è stato registrato."),
                                      QStringLiteral("Order number ") + numero
                                          + QStringLiteral(" is already used by another order. The order has not been saved."));
            return esito;
        }
        // By number alone: whatever enterprise, customer or season the stored copy has. A new
        // number may still have rows or notes left without their header: they go too.
        db.execute(QStringLiteral("DELETE FROM ORDNETT WHERE NETT_RIFORDINE = ?1"), {numero});
        passo("testata cancellata");
        db.execute(QStringLiteral("DELETE FROM ORDNETC WHERE NETT_RIFORDINE = ?1"), {numero});
        passo("righe cancellate");
        db.execute(QStringLiteral("DELETE FROM ORDNETN WHERE NETT_RIFORDINE = ?1"), {numero});
        passo("note cancellate");
        // An order given a new number moves there: its copy under the old number goes.
        if (!sostituito.isEmpty() && sostituito != numero) {
            // Runs only when the order was stored under a different number. For example, an order
            // stored as 000041 and now saved as 000042 loses its 000041 copy from all three tables
            // in the same transaction.
            for (const char* tabella : {"ORDNETT", "ORDNETC", "ORDNETN"})
                db.execute(QStringLiteral("DELETE FROM %1 WHERE NETT_RIFORDINE = ?1").arg(QLatin1String(tabella)),
                           {sostituito});
        }

        // ?2, ?3 and ?5 are each bound twice: customer and season fill both the NETT_ and ORDNETT_
        // columns, and the order date is also the insertion date.
        db.execute(QStringLiteral("INSERT INTO ORDNETT (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                                  "ORDNETT_CLIENTE, ORDNETT_STAGIONE, ORDNETT_INVIOMERCE, ORDNETT_AGENTE, ORDNETT_PAGAMENTO, "
                                  "ORDNETT_LISTINO, ORDNETT_DATAINS, InviaAVelmar, FlagParziale, Desc_Cliente, Consegna) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5, ?2, ?3, '000000', ?6, ?7, ?8, ?5, 1, 0, ?9, ?10)"),
                   {g.gDitta, g.gCliente, g.gStagione, numero, dataOrdine, g.gAgente, g.gCodPagamento, g.gListino,
                    descCliente, dati.consegna.trimmed()});
        passo("testata");

        QString sql = QStringLiteral("INSERT INTO ORDNETC (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, "
                                     "NETT_DATARIFORDINE, NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE, NETC_DATACONSEGNA")
            + colonneQuantita() + QStringLiteral(", Prezzo_Uni, TOTALEQTA, DESC_ART, DESC_Col, NETC_PREZZO) VALUES (?1");
        // Parameters ?1–?33 cover the 33 values bound for each row. NETC_PREZZO reuses ?30, so it
        // receives the same value as Prezzo_Uni.
        for (int i = 2; i <= 33; ++i)
            sql += QStringLiteral(", ?") + QString::number(i);
        sql += QStringLiteral(", ?30)");
        {
            Statement riga = db.prepare(sql);
            QVariantList v;
            for (int r = 0; r < righe.recordCount(); ++r) {
                const QVector<QVariant>& c = righe.row(r);
                // Nine header values, then the twenty sizes, then price, total and the two
                // descriptions: 33 in all. Progressive numbers count from "0001" in the order the
                // rows were read.
                v = {g.gDitta, g.gCliente, g.gStagione, numero, dataOrdine, formatoZeri(r + 1, 4), c[0], c[1],
                     dataConsegna};
                for (int k = 0; k < 20; ++k)
                    v << (c[2 + k].isNull() ? QString(QLatin1String("")) : c[2 + k].toString());
                v << c[22] << c[23] << c[24] << c[25];
                riga.execute(v);
                ++esito.righe;
                passo("riga");
            }
        }

        {
            Statement nota = db.prepare(QStringLiteral(
                "INSERT INTO ORDNETN (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                "NETN_PROGRESSIVO, NETN_NOTE) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
            for (int k = 0; k < pezzi.size(); ++k) {
                // Note pieces are numbered "001", "002", and so on, in the order DividiNote
                // returned them.
                nota.execute({g.gDitta, g.gCliente, g.gStagione, numero, dataOrdine, formatoZeri(k + 1, 3), pezzi[k]});
                ++esito.pezziNote;
            }
        }
        passo("note");
        passo("prima del commit");
        tx.commit();
        passo("dopo il commit");
        // Runs after the commit, when the summary's triggers on ORDNETC have marked this number.
        // aggiornaSeSiPuo rebuilds only when the summary is present and swallows every error, so
        // the save has already succeeded whatever happens here.
        RiepilogoStatistiche::aggiornaSeSiPuo(db);
        esito.ok = true;
    } catch (const DbError& e) {
        esito.ok = false;
        // Any DbError arises before or in the commit, since the summary refresh after it throws
        // nothing. The counts are zeroed to match an order that was not stored, and the message
        // adds the cause the agent can act on.
        esito.righe = 0;
        esito.pezziNote = 0;
        esito.messaggio = g.testo(QStringLiteral("Errore nel salvataggio dell'ordine ") + numero
                                      + QStringLiteral(": l'ordine non è stato registrato, i dati inseriti restano.\n"),
                                  QStringLiteral("Error while saving order ") + numero
                                      + QStringLiteral(": the order has not been saved, the data entered are kept.\n"))
            + causa(g, e);
    }
    return esito;
}

/*
 * Reads one customer's order history from the order file in a single joined pass, grouping rows by
 * order number as they arrive. The orders are then sorted newest first and their rows renumbered
 * to match. The season before is the season of the newest order outside the current one. Only rows
 * of those two seasons are totalled per article, which is then sorted by value. righeOrdineStorico
 * reads a single order's rows with their twenty size quantities.
 */
#include "data/StoricoCliente.h"

#include "data/Database.h"
#include "data/Lettura.h"
#include "data/Ordini.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numeric>

QString testoStato(const Globali& g, StatoStorico stato)
{
    switch (stato) {
    case StatoStorico::DaInviare:
        return g.testo(QStringLiteral("Da Inviare"), QStringLiteral("To be sent"));
    case StatoStorico::Sospeso:
        return g.testo(QStringLiteral("Sospeso"), QStringLiteral("Suspended"));
    case StatoStorico::Inviato:
        return g.testo(QStringLiteral("Inviato"), QStringLiteral("Sent"));
    }
    // Reached only for a value outside the enum's three.
    return QString();
}

namespace {

// Sending wins over partial: invia true with parziale true still gives DaInviare.
StatoStorico stato(bool invia, bool parziale)
{
    if (invia)
        return StatoStorico::DaInviare;
    return parziale ? StatoStorico::Sospeso : StatoStorico::Inviato;
}

struct RigaLetta
{
    int ordine;       // index into StoricoCliente::ordini
    QString articolo;
    QString descrizione;
    qlonglong pezzi;
    double valore;
};

} // namespace

StoricoCliente leggiStoricoCliente(const Globali& g, const QString& cliente)
{
    StoricoCliente s;
    // A blank customer returns an empty history without opening the file.
    s.cliente = cliente.trimmed();
    s.stagioneCorrente = g.gStagione;
    if (s.cliente.isEmpty())
        return s;

    Database db(g.fileOrdini(), Database::Mode::ReadOnly);
    // One pass over the customer's orders and their rows; an order without rows still has its line.
    // No ORDER BY: sorting thousands of wide rows costs more than sorting the few hundred orders here.
    Lettura l(db,
              QStringLiteral("SELECT t.NETT_RIFORDINE, t.NETT_DATARIFORDINE,"
                             " coalesce(nullif(t.NETT_STAGIONE, ''), t.ORDNETT_STAGIONE), t.InviaAVelmar, t.FlagParziale,"
                             " c.rowid, c.NETC_ARTICOLO, c.DESC_ART, Val(c.TOTALEQTA), c.NETC_PREZZO"
                             " FROM ORDNETT t LEFT JOIN ORDNETC c ON c.NETT_RIFORDINE = t.NETT_RIFORDINE"
                             " WHERE t.NETT_CLIENTE = ?1 AND t.Ditta = ?2"),
              {s.cliente, g.gDitta});
    QVector<QString> giorni;                // each order's day number, for the sort
    QVector<QVector<RigaLetta>> righeOrdine; // each order's rows
    // Order number -> position in s.ordini, which always matches its position in giorni and
    // righeOrdine, since all three are appended together.
    QHash<QString, int> indice;
    while (l.passo()) {
        const QString numero = l.qtesto(0);
        auto it = indice.constFind(numero);
        if (it == indice.constEnd()) {
            OrdineStorico o;
            o.numero = numero;
            o.data = NumeroAData(l.qtesto(1));
            o.stagione = l.qtesto(2).trimmed();
            o.stato = stato(l.intero(3) != 0, l.intero(4) != 0);
            it = indice.insert(numero, static_cast<int>(s.ordini.size()));
            s.ordini.append(o);
            giorni.append(l.qtesto(1));
            righeOrdine.append(QVector<RigaLetta>());
        }
        // Column 5 is the row's rowid, null when the LEFT JOIN found no row; the order stays with
        // zero pieces and zero rows.
        if (l.nullo(5))
            continue;
        OrdineStorico& o = s.ordini[*it];
        // Whole pieces, as the statistics count a row's total.
        const auto pezzi = static_cast<qlonglong>(std::llround(l.numero(8)));
        const double valore = static_cast<double>(pezzi) * l.numero(9);
        o.pezzi += pezzi;
        o.valore += valore;
        ++o.righe;
        righeOrdine[*it].append({*it, l.qtesto(6).trimmed().toUpper(), l.qtesto(7), pezzi, valore});
    }
    // Newest first: by day number, then by number.
    QVector<int> ordine(s.ordini.size());
    // Positions are sorted rather than orders, so giorni and righeOrdine can still be read by each
    // order's original position.
    std::iota(ordine.begin(), ordine.end(), 0);
    std::sort(ordine.begin(), ordine.end(), [&](int a, int b) {
        // Day numbers are compared as text, descending; on a tie "000125" comes before "000124".
        if (giorni[a] != giorni[b])
            return giorni[a] > giorni[b];
        return s.ordini[a].numero > s.ordini[b].numero;
    });
    QVector<OrdineStorico> ordinati;
    QVector<RigaLetta> righe;
    ordinati.reserve(s.ordini.size());
    for (int i : ordine) {
        for (RigaLetta r : righeOrdine[i]) {
            // Each row now points at its order's sorted position, so righe runs from the newest
            // order to the oldest.
            r.ordine = static_cast<int>(ordinati.size());
            righe.append(r);
        }
        ordinati.append(s.ordini[i]);
    }
    s.ordini = std::move(ordinati);

    // The season before: the one of the most recent order not of this season.
    for (const OrdineStorico& o : s.ordini)
        if (!o.stagione.isEmpty() && o.stagione.compare(s.stagioneCorrente, Qt::CaseInsensitive) != 0) {
            s.stagionePrecedente = o.stagione;
            break;
        }

    // Article code -> position in s.articoli.
    QHash<QString, int> posto;
    for (const RigaLetta& r : righe) {
        const QString& stagione = s.ordini.at(r.ordine).stagione;
        int quale = -1;
        // Slot 0 is the current season, 1 the season before; rows of any other season, or with no
        // article code, are left out.
        if (stagione.compare(s.stagioneCorrente, Qt::CaseInsensitive) == 0)
            quale = 0;
        else if (!s.stagionePrecedente.isEmpty() && stagione.compare(s.stagionePrecedente, Qt::CaseInsensitive) == 0)
            quale = 1;
        if (quale < 0 || r.articolo.isEmpty())
            continue;
        auto it = posto.constFind(r.articolo);
        if (it == posto.constEnd()) {
            it = posto.insert(r.articolo, static_cast<int>(s.articoli.size()));
            s.articoli.append({r.articolo, r.descrizione, {}, {}});
        }
        ArticoloStorico& a = s.articoli[*it];
        // Rows come newest first: the most recent description stands.
        if (a.descrizione.isEmpty())
            a.descrizione = r.descrizione;
        a.pezzi[quale] += r.pezzi;
        a.valore[quale] += r.valore;
    }
    // With values {100, 0} and {100, 50}, the second article comes first; full ties fall back to
    // ascending code.
    std::sort(s.articoli.begin(), s.articoli.end(), [](const ArticoloStorico& a, const ArticoloStorico& b) {
        if (a.valore[0] != b.valore[0])
            return a.valore[0] > b.valore[0];
        if (a.valore[1] != b.valore[1])
            return a.valore[1] > b.valore[1];
        return a.articolo < b.articolo;
    });
    return s;
}

QVector<RigaStorica> righeOrdineStorico(const Globali& g, const QString& numero)
{
    Database db(g.fileOrdini(), Database::Mode::ReadOnly);
    QString sql = QStringLiteral("SELECT rowid, NETT_RIFORDINE, NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE, DESC_ART, DESC_Col,"
                                 " TOTALEQTA, coalesce(NETC_PREZZO, Prezzo_Uni)");
    // Columns 9 to 28 hold sizes 1 to 20.
    for (int k = 1; k <= 20; ++k)
        sql += QStringLiteral(", NETC_QTATAGLIE%1").arg(k);
    sql += QStringLiteral(" FROM ORDNETC WHERE NETT_RIFORDINE = ?1 ORDER BY NETC_PROGRESSIVO, rowid");
    // The number goes through valOf and formatoZeri(…, 6), so typed text such as " 42" is matched
    // against the six-digit stored form.
    Lettura l(db, sql, {formatoZeri(static_cast<qlonglong>(valOf(numero.trimmed())), 6)});
    QVector<RigaStorica> out;
    while (l.passo()) {
        RigaStorica r;
        r.rowid = l.intero(0);
        r.numero = l.qtesto(1);
        r.progressivo = l.qtesto(2);
        r.articolo = l.qtesto(3).trimmed();
        r.colore = l.qtesto(4).trimmed();
        r.descArticolo = l.qtesto(5);
        r.descColore = l.qtesto(6);
        r.totale = l.qtesto(7);
        // The coalesce in the query takes NETC_PREZZO and falls back to Prezzo_Uni when it is
        // null.
        r.prezzo = l.numero(8);
        for (int k = 0; k < 20; ++k)
            r.quantita[k] = l.qtesto(9 + k).trimmed();
        out.append(r);
    }
    return out;
}

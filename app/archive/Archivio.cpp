/*
 * Holds the order archive's database logic: it maps the pair of stored flags to a state, a label
 * and a colour, builds and runs the list query, changes an order's state, and duplicates an order.
 * Reading opens the database read-only. Each write opens its own connection, does all its
 * statements inside one Database::Transaction, and commits only after the last one succeeds. After
 * a successful commit it calls RiepilogoStatistiche::aggiornaSeSiPuo. DuplicaOrdine checks the
 * date and the new number inside that same transaction before copying the header, the rows and one
 * note line.
 */
#include "archive/Archivio.h"

#include "data/Database.h"
#include "data/Formati.h"
#include "data/Ordini.h"
#include "data/RiepilogoStatistiche.h"

// Maps the flags (InviaAVelmar, FlagParziale): (true,false) gives DaInviare, (false,true) gives
// Sospeso, (false,false) gives Inviato, and the remaining (true,true) gives Anomalo.
StatoOrdine statoDa(bool inviaAVelmar, bool flagParziale)
{
    if (inviaAVelmar && !flagParziale)
        return StatoOrdine::DaInviare;
    if (!inviaAVelmar && flagParziale)
        return StatoOrdine::Sospeso;
    if (!inviaAVelmar && !flagParziale)
        return StatoOrdine::Inviato;
    return StatoOrdine::Anomalo;
}

QString testoStato(StatoOrdine stato)
{
    switch (stato) {
    case StatoOrdine::DaInviare: return QStringLiteral("Da Inviare");
    case StatoOrdine::Sospeso: return QStringLiteral("Sospeso");
    case StatoOrdine::Inviato: return QStringLiteral("Inviato");
    // Anomalo falls out of the switch to the "?" below. Every listed enumerator has its own case.
    case StatoOrdine::Anomalo: break;
    }
    return QStringLiteral("?");
}

QColor coloreStato(StatoOrdine stato)
{
    switch (stato) {
    case StatoOrdine::DaInviare: return {255, 187, 187};
    case StatoOrdine::Sospeso: return {255, 255, 192};
    case StatoOrdine::Inviato: return {192, 255, 192};
    case StatoOrdine::Anomalo: break;
    }
    // An anomalous order gets a white row.
    return Qt::white;
}

QString queryArchivio(const StatiMostrati& stati)
{
    // With no state checked there is no query, and the caller warns instead of running one.
    if (stati.nessuno())
        return {};
    QString q = QStringLiteral("select NETT_DATARIFORDINE,NETT_RIFORDINE,ORDNETT_CLIENTE,Desc_Cliente,InviaAVelmar,"
                               "FlagParziale from ORDNETT");
    q += QStringLiteral(" where ");
    // `prima` records whether a clause is already written, so " or " only ever joins two clauses.
    // For example, sospesi plus daInviare gives "where ( …flagparziale=true) or (
    // InviaAVelmar=true … ) order by NETT_RIFORDINE".
    bool prima = true;
    if (stati.sospesi) {
        q += QStringLiteral(" ( InviaAVelmar=false and flagparziale=true) ");
        prima = false;
    }
    if (stati.inviati) {
        q += prima ? QStringLiteral("  ( InviaAVelmar=false and flagparziale=false )")
                   : QStringLiteral(" or ( InviaAVelmar=false and flagparziale=false )");
        prima = false;
    }
    // Every clause fixes both flags and none is (true,true), so anomalous orders never reach the
    // list.
    if (stati.daInviare)
        q += prima ? QStringLiteral("  ( InviaAVelmar=true and flagparziale=false )")
                   : QStringLiteral(" or ( InviaAVelmar=true and flagparziale=false ) ");
    q += QStringLiteral(" order by NETT_RIFORDINE");
    return q;
}

QVector<RigaArchivio> CaricaOrdini(const QString& ordiniPath, const QString& query)
{
    Database db(ordiniPath, Database::Mode::ReadOnly);
    Statement st = db.prepare(query);
    QVector<RigaArchivio> righe;
    while (st.step()) {
        RigaArchivio r;
        // The date is stored as a day-number string; NumeroAData turns it into a date and
        // formatoData writes it for display.
        r.data = formatoData(NumeroAData(st.column(0).toString()));
        r.numero = st.column(1).toString();
        r.cliente = st.column(2).toString();
        r.ragioneSociale = st.column(3).toString();
        // Any nonzero flag value counts as true.
        r.stato = statoDa(st.column(4).toLongLong() != 0, st.column(5).toLongLong() != 0);
        righe.push_back(std::move(r));
    }
    return righe;
}

void EseguiOperazioneOrdine(const QString& ordiniPath, const QString& operazione, const QString& numero)
{
    const bool nota = operazione == QLatin1String("cancella") || operazione == QLatin1String("sospendi")
                      || operazione == QLatin1String("invia") || operazione == QLatin1String("libera");
    // An unknown code returns before the database is even opened.
    if (!nota)
        return;
    Database db(ordiniPath);
    // The header, row and note deletions share this transaction; commit is reached only if all
    // three statements succeed.
    Database::Transaction tx(db);
    if (operazione == QLatin1String("cancella")) {
        db.execute(QStringLiteral("delete  from ORDNETT where NETT_RIFORDINE=?1"), {numero});
        db.execute(QStringLiteral("delete  from ORDNETC where NETT_RIFORDINE=?1"), {numero});
        db.execute(QStringLiteral("delete  from ORDNETN where NETT_RIFORDINE=?1"), {numero});
    } else if (operazione == QLatin1String("sospendi")) {
        db.execute(QStringLiteral("update ORDNETT set InviaAVelmar=0, FlagParziale=1 where NETT_RIFORDINE=?1"), {numero});
    } else if (operazione == QLatin1String("invia") || operazione == QLatin1String("libera")) {
        db.execute(QStringLiteral("update ORDNETT set InviaAVelmar=1, FlagParziale=0 where NETT_RIFORDINE=?1"), {numero});
    }
    tx.commit();
    // The summary refresh runs only after a successful commit.
    RiepilogoStatistiche::aggiornaSeSiPuo(db);
}

namespace {

// The row columns in table order; `copia` gives the select list of a copy instead: the number and
// date as ?1 and ?2, a null quantity as "".
QString colonneRighe(bool copia)
{
    // Both lists have the same 34 columns in the same order, so insert…select pairs them by
    // position. In the copy, ?1 and ?2 take the place of the number and the date.
    QString c = copia ? QStringLiteral("Ditta, NETT_CLIENTE, NETT_STAGIONE, ?1, ?2, ")
                      : QStringLiteral("Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, ");
    c += QStringLiteral("NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE, NETC_DATACONSEGNA");
    for (int k = 1; k <= 20; ++k)
        c += (copia ? QStringLiteral(", coalesce(NETC_QTATAGLIE%1, '')") : QStringLiteral(", NETC_QTATAGLIE%1")).arg(k);
    return c + QStringLiteral(", Prezzo_Uni, TOTALEQTA, DESC_ART, DESC_Col, NETC_PREZZO");
}

} // namespace

EsitoDuplica DuplicaOrdine(const QString& ordiniPath, const RichiestaDuplica& r)
{
    EsitoDuplica esito;
    // The copy's date is written as a day number: a date without one would be stored corrupt.
    if (!haNumeroGiorno(r.data)) {
        esito.tipo = EsitoDuplica::DataNonValida;
        return esito;
    }
    // The date is converted only after haNumeroGiorno has accepted it.
    const QString data = DataANumero(r.data);
    Database db(ordiniPath);
    // The occupancy check and all three inserts run in one transaction, so no other write can slip
    // in between the check and the copy.
    Database::Transaction tx(db);

    // A number already used by any order table would mix two orders.
    const QVariant occupato = db.scalar(
        QStringLiteral("select 1 from ORDNETT where NETT_RIFORDINE=?1 union all select 1 from ORDNETC where NETT_RIFORDINE=?1 "
                       "union all select 1 from ORDNETN where NETT_RIFORDINE=?1 limit 1"),
        {r.nuovo});
    // The suggested number is the highest numeric order number across the three tables plus one,
    // padded to six digits. For example, a highest value of 123 gives "000124".
    if (!occupato.isNull()) {
        const QVariant massimo = db.scalar(QStringLiteral(
            "select max(n) from (select max(cast(NETT_RIFORDINE as integer)) n from ORDNETT union all "
            "select max(cast(NETT_RIFORDINE as integer)) from ORDNETC union all select max(cast(NETT_RIFORDINE as integer)) from ORDNETN)"));
        esito.tipo = EsitoDuplica::NumeroOccupato;
        esito.numeroLibero = formatoZeri(massimo.toLongLong() + 1, 6);
        return esito;
    }

    // The header is copied from the source with the new number, and the new date serves as both
    // order date and insertion date. The flags (1,0) make the copy DaInviare, and
    // ORDNETT_INVIOMERCE is reset to '000000'.
    const int header = db.execute(
        QStringLiteral("insert into ORDNETT (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                       "ORDNETT_CLIENTE, ORDNETT_STAGIONE, ORDNETT_INVIOMERCE, ORDNETT_AGENTE, ORDNETT_PAGAMENTO, "
                       "ORDNETT_LISTINO, ORDNETT_DATAINS, InviaAVelmar, FlagParziale, Desc_Cliente, Consegna) "
                       "select Ditta, NETT_CLIENTE, NETT_STAGIONE, ?1, ?2, ORDNETT_CLIENTE, ORDNETT_STAGIONE, '000000', "
                       "ORDNETT_AGENTE, ORDNETT_PAGAMENTO, ORDNETT_LISTINO, ?2, 1, 0, Desc_Cliente, Consegna "
                       "from ORDNETT where NETT_RIFORDINE=?3"),
        {r.nuovo, data, r.origine});
    // No header was inserted, so the source number does not exist. The function returns without
    // committing.
    if (header == 0) {
        esito.tipo = EsitoDuplica::OrigineMancante;
        return esito;
    }
    // The copy keeps the source rows' rowid order, and the count of inserted rows becomes
    // esito.righe.
    esito.righe = db.execute(QStringLiteral("insert into ORDNETC (") + colonneRighe(false) + QStringLiteral(") select ")
                                 + colonneRighe(true)
                                 + QStringLiteral(" from ORDNETC where NETT_RIFORDINE=?3 order by rowid"),
                             {r.nuovo, data, r.origine});

    // The note line takes enterprise, customer and season from the source's first note line, or
    // from its header when it has none.
    QString note = r.note;
    // CRLF is first folded to LF so that the next step does not turn an existing CRLF into CR CR
    // LF. For example, "a\r\nb\nc" becomes "a\r\nb\r\nc".
    note.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    note.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The subquery ranks source note lines (k=0, lowest progressive first) ahead of the header
    // (k=1) and keeps one row. That row supplies Ditta, customer and season for the single note
    // '001', whose text is ?4 with a closing CRLF.
    db.execute(QStringLiteral(
                   "insert into ORDNETN (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                   "NETN_PROGRESSIVO, NETN_NOTE) select Ditta, NETT_CLIENTE, NETT_STAGIONE, ?1, ?2, '001', ?4 from ("
                   "select Ditta, NETT_CLIENTE, NETT_STAGIONE, 0 k, NETN_PROGRESSIVO p from ORDNETN where NETT_RIFORDINE=?3 "
                   "union all select Ditta, NETT_CLIENTE, NETT_STAGIONE, 1, '' from ORDNETT where NETT_RIFORDINE=?3 "
                   "order by k, p limit 1)"),
               {r.nuovo, data, r.origine, note + QStringLiteral("\r\n")});
    tx.commit();
    // The summary refresh runs only once the copy is committed.
    RiepilogoStatistiche::aggiornaSeSiPuo(db);
    return esito;
}

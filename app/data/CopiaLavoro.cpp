/*
 * Fills and reads the order working copy (Temp_ordnetc) from the archived order tables, and
 * supplies the helpers the order screens use with it. CaricaOrdine replaces the whole working copy
 * with one archived order's rows in a single transaction. Order numbers pass through seiCifre, so
 * typed and stored numbers compare as the same six-digit text. calcolaRiepilogo totals the records
 * a ControlloDati holds, and leggiTestataOrdine reads an archived header with its notes.
 */
#include "data/CopiaLavoro.h"

#include "data/ControlloDati.h"
#include "data/Database.h"
#include "data/Formati.h"
#include "data/Ordini.h"

#include <QDate>

#include <cmath>

const QStringList& campiGriglia()
{
    // Built once on first use: article, colour, the 20 size quantities and four more fields, 26
    // names in all.
    static const QStringList campi = [] {
        QStringList c{QStringLiteral("NETC_ARTICOLO"), QStringLiteral("NETC_COLORE")};
        for (int k = 1; k <= 20; ++k)
            c << QStringLiteral("NETC_QTATAGLIE%1").arg(k);
        c << QStringLiteral("TOTALEQTA") << QStringLiteral("DESC_ART") << QStringLiteral("DESC_Col")
          << QStringLiteral("Prezzo_Uni");
        return c;
    }();
    return campi;
}

void svuotaCopiaLavoro(const Globali& g)
{
    Database db(g.fileOrdini(), Database::Mode::ReadWrite);
    db.execute(QStringLiteral("DELETE FROM Temp_ordnetc"));
}

namespace {

QString numeroDaData(const QString& testo)
{
    // The text is trimmed first; anything that does not parse as dd/MM/yyyy gives an empty string
    // rather than a number.
    const QDate d = QDate::fromString(testo.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? DataANumero(d) : QString();
}

QString seiCifre(const QString& numero)
{
    // The number goes through valOf first, so "42" and " 042 " give the same six-character text.
    return formatoZeri(static_cast<qlonglong>(valOf(numero.trimmed())), 6);
}

}

EsitoCopia CaricaOrdine(const Globali& g, const QString& numero, const QString& dataOrdine,
                        const QString& dataConsegna)
{
    EsitoCopia esito;
    // One statement copies the rows in their stored order, numbering them 0001, 0002, …
    QString campi = QStringLiteral("Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, NETC_PROGRESSIVO,"
                                   " NETC_ARTICOLO, NETC_COLORE, NETC_DATACONSEGNA");
    // ?4 is the order number, bound once and used both here and in the WHERE. row_number follows
    // the same order as the SELECT, so rows stored with progressives 5, 9 and 12 are copied as
    // 0001, 0002 and 0003.
    QString valori = QStringLiteral("?1, ?2, ?3, ?4, ?5, printf('%04d', row_number() OVER (ORDER BY NETC_PROGRESSIVO, rowid)),"
                                    " NETC_ARTICOLO, NETC_COLORE, ?6");
    for (int k = 1; k <= 20; ++k) {
        campi += QStringLiteral(", NETC_QTATAGLIE%1").arg(k);
        // A NULL quantity is copied as an empty text.
        valori += QStringLiteral(", ifnull(NETC_QTATAGLIE%1, '')").arg(k);
    }
    campi += QStringLiteral(", Prezzo_Uni, TOTALEQTA, DESC_ART, DESC_Col, NETC_PREZZO");
    // NETC_PREZZO is filled with the same Prezzo_Uni value as the price field.
    valori += QStringLiteral(", Prezzo_Uni, TOTALEQTA, DESC_ART, DESC_Col, Prezzo_Uni");
    const QString sql = QStringLiteral("INSERT INTO Temp_ordnetc (%1) SELECT %2 FROM ORDNETC WHERE NETT_RIFORDINE = ?4"
                                       " ORDER BY NETC_PROGRESSIVO, rowid").arg(campi, valori);
    try {
        Database db(g.fileOrdini(), Database::Mode::ReadWrite);
        // The delete and the insert are committed together; a DbError skips the commit, and the
        // message says the working copy was left as it was.
        Database::Transaction tx(db);
        db.execute(QStringLiteral("DELETE FROM Temp_ordnetc"));
        // righe is the number of rows inserted; an order with no rows leaves the working copy
        // empty with righe 0.
        esito.righe = db.execute(sql, {g.gDitta, g.gCliente, g.gStagione, seiCifre(numero), numeroDaData(dataOrdine),
                                       numeroDaData(dataConsegna)});
        tx.commit();
    } catch (const DbError& e) {
        esito.ok = false;
        esito.righe = 0;
        esito.messaggio = g.testo(QStringLiteral("Errore nel caricamento delle righe dell'ordine: la copia di lavoro"
                                                 " non è stata modificata.\n"),
                                  QStringLiteral("Error while loading the order rows: the working copy has not been"
                                                 " changed.\n"))
                          + e.message();
    }
    return esito;
}

bool numeroOrdineInUso(const Globali& g, const QString& numero)
{
    Database db(g.fileOrdini(), Database::Mode::ReadOnly);
    // A null scalar means no header row has the padded number.
    return !db.scalar(QStringLiteral("SELECT 1 FROM ORDNETT WHERE NETT_RIFORDINE = ?"), {seiCifre(numero)}).isNull();
}

std::optional<QString> descrizioneColore(const Globali& g, const QString& articolo, const QString& colore)
{
    Database db(g.fileAnagrafica(), Database::Mode::ReadOnly);
    // The article is trimmed and upper-cased here, but the colour is bound exactly as given, so
    // callers pass it already normalised.
    const Recordset rs = db.query(
        QStringLiteral("SELECT Colori.colore, Colori.\"desc\" FROM VariantiTessuti INNER JOIN Colori"
                       " ON (VariantiTessuti.IdVariante = Colori.Colore) AND (VariantiTessuti.IdDitta = Colori.Ditta)"
                       " AND VariantiTessuti.IdArticolo = Colori.articolo"
                       " WHERE (Colori.colore = ? AND VariantiTessuti.IdArticolo = ?) AND VariantiTessuti.idstagione = ?"),
        {colore, articolo.trimmed().toUpper(), g.gStagione});
    if (rs.isEmpty())
        return std::nullopt;
    // The second column is the description; an empty description still comes back as a value,
    // unlike a variant that is not there at all.
    return rs.at(0, 1).toString();
}

QString normalizzaColore(const QString& colore)
{
    const QString c = colore.toUpper().trimmed();
    // An empty text counts as not numeric, so it comes back empty instead of "000000".
    bool numerico = !c.isEmpty();
    for (const QChar ch : c)
        if (!ch.isDigit())
            numerico = false;
    // " 12 " becomes "000012". Codes with letters, such as "ab1" → "AB1", and numeric codes of six
    // digits or more are only upper-cased.
    if (numerico && c.size() < 6)
        return QString(6 - c.size(), QLatin1Char('0')) + c;
    return c;
}

qlonglong totaleTaglie(const QStringList& quantita)
{
    qlonglong t = 0;
    for (const QString& q : quantita)
        if (!q.trimmed().isEmpty())
            t += static_cast<qlonglong>(valOf(q));
    return t;
}

Riepilogo calcolaRiepilogo(const ControlloDati& dati)
{
    Riepilogo r;
    // Field lookup ignores case. A missing field gives -1, for which textAt returns an empty text
    // and valueAt an invalid QVariant.
    const int cArt = dati.fieldIndex(QStringLiteral("netc_Articolo"));
    const int cDescArt = dati.fieldIndex(QStringLiteral("DESC_ART"));
    const int cCol = dati.fieldIndex(QStringLiteral("netc_Colore"));
    const int cDescCol = dati.fieldIndex(QStringLiteral("DESC_Col"));
    const int cTot = dati.fieldIndex(QStringLiteral("TOTALEQTA"));
    const int cPrezzo = dati.fieldIndex(QStringLiteral("Prezzo_Uni"));
    r.righe.reserve(dati.recordCount());
    for (int i = 0; i < dati.recordCount(); ++i) {
        RigaRiepilogo riga;
        riga.articolo = dati.textAt(i, cArt);
        riga.descArticolo = dati.textAt(i, cDescArt);
        riga.colore = dati.textAt(i, cCol);
        riga.descColore = dati.textAt(i, cDescCol);
        riga.quantita = dati.textAt(i, cTot);
        const QVariant prezzo = dati.valueAt(i, cPrezzo);
        riga.prezzo = prezzo.isNull() || prezzo.toString().isEmpty() ? QString() : formattaPrezzo(prezzo.toDouble());
        const auto pezzi = static_cast<qlonglong>(valOf(riga.quantita));
        // Pieces are whole numbers and each amount is rounded to cents. For example, 7 pieces at
        // 2.25 give 15.75. An empty price reads as 0, so its amount is 0.
        const double importo = std::round(static_cast<double>(pezzi) * prezzo.toDouble() * 100.0) / 100.0;
        riga.importo = formattaNumero(importo, QStringLiteral("###,##0.#0"));
        r.totaleQuantita += pezzi;
        r.totaleImporto += importo;
        r.righe << std::move(riga);
    }
    // The total is a sum of already rounded amounts and is rounded again.
    r.totaleImporto = std::round(r.totaleImporto * 100.0) / 100.0;
    return r;
}

std::optional<TestataArchiviata> leggiTestataOrdine(const Globali& g, const QString& numero)
{
    Database db(g.fileOrdini(), Database::Mode::ReadOnly);
    const QString n = seiCifre(numero);
    const Recordset t = db.query(QStringLiteral("SELECT * FROM ORDNETT WHERE NETT_RIFORDINE = ?"), {n});
    if (t.isEmpty())
        return std::nullopt;
    TestataArchiviata a;
    a.numero = seiCifre(t.text(QStringLiteral("NETT_RIFORDINE")));
    const QDate d = NumeroAData(t.text(QStringLiteral("NETT_DATARIFORDINE")));
    a.dataOrdine = formatoData(d);
    a.cliente = t.text(QStringLiteral("ORDNETT_CLIENTE"));
    a.stagione = t.text(QStringLiteral("ORDNETT_STAGIONE"));
    a.listino = t.text(QStringLiteral("ORDNETT_LISTINO"));
    a.descCliente = t.text(QStringLiteral("Desc_Cliente"));
    a.consegna = t.text(QStringLiteral("Consegna"));
    // The order counts as sent only when both InviaAVelmar and FlagParziale are false.
    a.inviato = !t.value(QStringLiteral("InviaAVelmar")).toBool() && !t.value(QStringLiteral("FlagParziale")).toBool();
    const Recordset note = db.query(
        QStringLiteral("SELECT NETN_NOTE FROM ORDNETN WHERE NETT_RIFORDINE = ? ORDER BY NETN_PROGRESSIVO"), {n});
    QStringList pezzi;
    for (int i = 0; i < note.recordCount(); ++i)
        pezzi << note.at(i, 0).toString();
    a.note = UnisciNote(pezzi);
    // A single CRLF left after joining is dropped, so the last note line has no trailing line
    // break.
    if (a.note.endsWith(QStringLiteral("\r\n")))
        a.note.chop(2);
    // The note box ends its lines with LF; a CR left in would count as a second line break.
    a.note.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return a;
}

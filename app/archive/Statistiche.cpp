#include "archive/Statistiche.h"

#include "data/Database.h"
#include "data/FileUtil.h"
#include "data/Globali.h"
#include "data/Ordini.h"

#include <QHash>

#include <cmath>

namespace {

const QString kJoin = QStringLiteral(
    " INNER JOIN ORDNETT ON (ORDNETC.NETT_RIFORDINE = ORDNETT.NETT_RIFORDINE) AND (ORDNETC.DITTA = ORDNETT.DITTA) AND "
    "(ORDNETC.NETT_STAGIONE = ORDNETT.NETT_STAGIONE) AND (ORDNETC.NETT_CLIENTE = ORDNETT.NETT_CLIENTE) ");

QString parteStati(const FiltriStatistica& f)
{
    QStringList stati;
    if (f.sospesi)
        stati << QStringLiteral("( ORDNETT.InviaAVelmar=false and ORDNETT.flagparziale=true)");
    if (f.inviati)
        stati << QStringLiteral("( ORDNETT.InviaAVelmar=false and ORDNETT.flagparziale=false )");
    if (f.daInviare)
        stati << QStringLiteral("( ORDNETT.InviaAVelmar=true and ORDNETT.flagparziale=false )");
    if (stati.isEmpty())
        return QStringLiteral(" and 0 ");
    return QStringLiteral(" and ( ") + stati.join(QStringLiteral(" or ")) + QStringLiteral(" ) ");
}

// Season, period and the filters on product, customer and colour; each value bound to its own
// parameter, appended to `par` in order.
QString condizioni(const FiltriStatistica& f, QVariantList& par)
{
    par = {f.stagione, DataANumero(f.inizio), DataANumero(f.fine)};
    QString s = QStringLiteral(" WHERE ORDNETC.NETT_STAGIONE = ?1 and ORDNETC.NETT_DATARIFORDINE>= ?2 and "
                               "ORDNETC.NETT_DATARIFORDINE<= ?3 ");
    auto filtro = [&](const std::optional<QString>& v, const char* colonna) {
        if (!v)
            return;
        par << *v;
        s += QStringLiteral(" and ORDNETC.%1=?%2 ").arg(QString::fromLatin1(colonna)).arg(par.size());
    };
    filtro(f.articolo, "NETC_ARTICOLO");
    filtro(f.cliente, "NETT_CLIENTE");
    filtro(f.colore, "NETC_COLORE");
    return s + parteStati(f);
}

QString ordine(ModoStatistica modo, const FiltriStatistica& f, const QString& colonna, bool discendente)
{
    const bool articoli = modo == ModoStatistica::Articolo;
    QString chiave;
    if (colonna == QLatin1String("1"))
        chiave = QStringLiteral("1");
    else if (colonna == QLatin1String("2"))
        chiave = QStringLiteral("2");
    else if (colonna == QLatin1String("4"))
        chiave = QStringLiteral("QTA");
    else if (colonna == QLatin1String("5"))
        chiave = QStringLiteral("PZ");
    else if (colonna.isEmpty()) {
        chiave = f.perPrezzo ? QStringLiteral("PZ") : QStringLiteral("QTA");
        discendente = true;
    }
    // Equal values keep a fixed order (by code, then price) so that a ranking reads the same twice.
    const QString pari = articoli ? QStringLiteral("ORDNETC.NETC_ARTICOLO, ORDNETC.NETC_PREZZO")
                                  : QStringLiteral("ORDNETC.NETT_CLIENTE");
    if (chiave.isEmpty())
        return QStringLiteral(" order by ") + pari;
    return QStringLiteral(" order by ") + chiave + (discendente ? QStringLiteral(" desc, ") : QStringLiteral(", ")) + pari;
}

} // namespace

RisultatoStatistica CaricaStatistiche(const Globali& g, ModoStatistica modo, const FiltriStatistica& f,
                                      const QString& colonna, bool discendente)
{
    RisultatoStatistica r;
    QVariantList par;
    const QString dove = condizioni(f, par);
    {
        Database db(g.fileOrdini(), Database::Mode::ReadOnly);
        r.ordini = db.scalar(QStringLiteral("SELECT count(distinct ORDNETC.NETT_RIFORDINE) From ORDNETC") + kJoin + dove, par)
                       .toInt();
        if (r.ordini == 0)
            return r;

        QString sql;
        if (modo == ModoStatistica::Articolo) {
            // An article is listed once per price it was sold at.
            sql = QStringLiteral("SELECT ORDNETC.NETC_ARTICOLO, min(ORDNETC.DESC_ART), Sum(Val(ORDNETC.TOTALEQTA)) as QTA, "
                                 "Sum(Val(ORDNETC.TOTALEQTA)) * ORDNETC.NETC_PREZZO as PZ From ORDNETC")
                  + kJoin + dove
                  + QStringLiteral(" group by ORDNETC.NETC_ARTICOLO, ORDNETC.NETC_PREZZO");
        } else {
            sql = QStringLiteral("SELECT ORDNETC.NETT_CLIENTE, min(ORDNETT.Desc_CLIENTE), Sum(Val(ORDNETC.TOTALEQTA)) as QTA, "
                                 "Sum(Val(ORDNETC.TOTALEQTA) * ORDNETC.NETC_PREZZO) as PZ From ORDNETC")
                  + kJoin + dove + QStringLiteral(" group by ORDNETC.NETT_CLIENTE");
        }
        sql += ordine(modo, f, colonna, discendente);
        Statement st = db.prepare(sql);
        st.bindAll(par);
        while (st.step()) {
            RigaStatistica riga;
            riga.codice = st.column(0).toString();
            if (modo == ModoStatistica::Articolo)
                riga.codice = riga.codice.toUpper();
            riga.descrizione = st.column(1).toString();
            riga.quantita = st.column(2).toDouble();
            riga.valore = st.column(3).toDouble();
            r.totaleQuantita += std::llround(riga.quantita);
            r.totaleValore += riga.valore;
            r.righe.push_back(std::move(riga));
        }
    }

    // Descriptions from the master data, one prepared look-up for all the rows.
    try {
        Database an(g.fileAnagrafica(), Database::Mode::ReadOnly);
        Statement st = modo == ModoStatistica::Articolo
                           ? an.prepare(QStringLiteral("SELECT descrizione FROM articoli WHERE ditta = ?1 AND stagione = ?2 "
                                                       "AND articolo = ?3"))
                           : an.prepare(QStringLiteral("SELECT ragionesociale FROM clienti WHERE ditta = ?1 AND agente = ?2 "
                                                       "AND conto = ?3"));
        QHash<QString, QString> viste;
        for (RigaStatistica& riga : r.righe) {
            auto it = viste.constFind(riga.codice);
            if (it == viste.constEnd()) {
                st.reset();
                st.bind(1, g.gDitta);
                st.bind(2, modo == ModoStatistica::Articolo ? f.stagione : g.gAgente);
                st.bind(3, riga.codice);
                it = viste.insert(riga.codice, st.step() ? st.column(0).toString() : QString());
            }
            if (!it->isEmpty())
                riga.descrizione = *it;
        }
    } catch (const DbError&) {
        // Without the master data the orders' own descriptions stand.
    }
    return r;
}

namespace {

QString campoCsv(QString s)
{
    if (s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n'))
        || s.contains(QLatin1Char('\r'))) {
        s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    }
    return s;
}

QString numeroCsv(double v, int decimali)
{
    return QString::number(v, 'f', decimali).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

bool EsportaCsv(const QString& path, const QStringList& intestazioni, const RisultatoStatistica& r, int righe,
                QString* errore)
{
    QStringList linee;
    QStringList h;
    for (const QString& t : intestazioni)
        h << campoCsv(t);
    linee << h.join(QLatin1Char(';'));
    const int n = std::min<int>(righe, static_cast<int>(r.righe.size()));
    for (int i = 0; i < n; ++i) {
        const RigaStatistica& x = r.righe[i];
        const double media = r.ordini > 0 ? x.quantita / r.ordini : 0;
        linee << QStringList{QString::number(i + 1), campoCsv(x.codice), campoCsv(x.descrizione), numeroCsv(media, 2),
                             numeroCsv(x.quantita, 0), numeroCsv(x.valore, 2)}
                     .join(QLatin1Char(';'));
    }
    // The byte-order mark lets the spreadsheet recognise UTF-8.
    QByteArray dati("\xEF\xBB\xBF");
    dati += linee.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    return FileUtil::writeReplacing(path, dati, errore);
}

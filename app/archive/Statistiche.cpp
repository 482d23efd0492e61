#include "archive/Statistiche.h"

#include "data/Database.h"
#include "data/FileUtil.h"
#include "data/Globali.h"
#include "data/Ordini.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include <cmath>

namespace {

// The states asked for, as a condition on ORDNETT.
QString condizioneStati(const FiltriStatistica& f)
{
    QStringList stati;
    if (f.sospesi)
        stati << QStringLiteral("( InviaAVelmar=false and flagparziale=true)");
    if (f.inviati)
        stati << QStringLiteral("( InviaAVelmar=false and flagparziale=false )");
    if (f.daInviare)
        stati << QStringLiteral("( InviaAVelmar=true and flagparziale=false )");
    return stati.isEmpty() ? QStringLiteral("0") : stati.join(QStringLiteral(" or "));
}

// An order header the rows are joined to: number, enterprise, season and customer must all match.
struct Testata
{
    QString ditta;
    QString stagione;
    QString cliente;
    QString descCliente;
};

struct Gruppo
{
    RigaStatistica riga;
    double prezzo = 0;
};

} // namespace

RisultatoStatistica CaricaStatistiche(const Globali& g, ModoStatistica modo, const FiltriStatistica& f,
                                      const QString& colonna, bool discendente)
{
    // The rows are read once and summed here: a join and a grouping in SQL cost several times more
    // on a season of hundreds of thousands of rows.
    RisultatoStatistica r;
    const bool articoli = modo == ModoStatistica::Articolo;
    QVector<Gruppo> gruppi;
    {
        Database db(g.fileOrdini(), Database::Mode::ReadOnly);
        QHash<QString, Testata> testate;
        {
            Statement st = db.prepare(QStringLiteral("SELECT NETT_RIFORDINE, Ditta, NETT_STAGIONE, NETT_CLIENTE, Desc_Cliente "
                                                     "FROM ORDNETT WHERE NETT_STAGIONE = ?1 AND (")
                                      + condizioneStati(f) + QLatin1Char(')'));
            st.bind(1, f.stagione);
            while (st.step())
                testate.insert(st.column(0).toString(), {st.column(1).toString(), st.column(2).toString(),
                                                         st.column(3).toString(), st.column(4).toString()});
        }
        if (testate.isEmpty())
            return r;

        QVariantList par{f.stagione, DataANumero(f.inizio), DataANumero(f.fine)};
        QString sql = QStringLiteral("SELECT NETT_RIFORDINE, Ditta, NETT_CLIENTE, NETC_ARTICOLO, NETC_PREZZO, TOTALEQTA, DESC_ART "
                                     "FROM ORDNETC NOT INDEXED WHERE NETT_STAGIONE = ?1 AND NETT_DATARIFORDINE >= ?2 "
                                     "AND NETT_DATARIFORDINE <= ?3");
        auto filtro = [&](const std::optional<QString>& v, const char* colonnaFiltro) {
            if (!v)
                return;
            par << *v;
            sql += QStringLiteral(" AND %1 = ?%2").arg(QString::fromLatin1(colonnaFiltro)).arg(par.size());
        };
        filtro(f.articolo, "NETC_ARTICOLO");
        filtro(f.cliente, "NETT_CLIENTE");
        filtro(f.colore, "NETC_COLORE");
        Statement st = db.prepare(sql);
        st.bindAll(par);

        QSet<QString> ordini;
        QHash<QString, int> indice; // group key -> position in gruppi
        while (st.step()) {
            const QString numero = st.column(0).toString();
            const auto t = testate.constFind(numero);
            if (t == testate.constEnd())
                continue;
            const QString cliente = st.column(2).toString();
            if (t->ditta != st.column(1).toString() || t->cliente != cliente)
                continue;
            ordini.insert(numero);
            const QVariant prezzoV = st.column(4);
            const double prezzo = prezzoV.toDouble();
            const double q = valOf(st.column(5).toString());
            QString chiave = articoli ? st.column(3).toString() : cliente;
            if (articoli) // one entry per price an article was sold at
                chiave += QChar(0) + (prezzoV.isNull() ? QString() : QString::number(prezzo, 'g', 17));
            auto it = indice.constFind(chiave);
            if (it == indice.constEnd()) {
                Gruppo nuovo;
                nuovo.riga.codice = articoli ? st.column(3).toString() : cliente;
                nuovo.riga.descrizione = articoli ? st.column(6).toString() : t->descCliente;
                nuovo.prezzo = prezzo;
                it = indice.insert(chiave, static_cast<int>(gruppi.size()));
                gruppi.push_back(std::move(nuovo));
            }
            Gruppo& gr = gruppi[*it];
            gr.riga.quantita += q;
            if (!articoli)
                gr.riga.valore += q * prezzo;
            if (articoli) {
                const QString desc = st.column(6).toString();
                if (desc < gr.riga.descrizione)
                    gr.riga.descrizione = desc;
            } else if (t->descCliente < gr.riga.descrizione) {
                gr.riga.descrizione = t->descCliente;
            }
        }
        r.ordini = static_cast<int>(ordini.size());
    }
    if (articoli)
        for (Gruppo& gr : gruppi)
            gr.riga.valore = gr.riga.quantita * gr.prezzo;

    // The order asked for: a heading's column (ascending or descending), else the biggest first.
    // Equal values keep a fixed order (code, then price) so that a ranking reads the same twice.
    enum class Chiave { Nessuna, Codice, Descrizione, Quantita, Valore } chiave = Chiave::Nessuna;
    if (colonna == QLatin1String("1"))
        chiave = Chiave::Codice;
    else if (colonna == QLatin1String("2"))
        chiave = Chiave::Descrizione;
    else if (colonna == QLatin1String("4"))
        chiave = Chiave::Quantita;
    else if (colonna == QLatin1String("5"))
        chiave = Chiave::Valore;
    else if (colonna.isEmpty()) {
        chiave = f.perPrezzo ? Chiave::Valore : Chiave::Quantita;
        discendente = true;
    }
    auto pari = [](const Gruppo& a, const Gruppo& b) {
        if (a.riga.codice != b.riga.codice)
            return a.riga.codice < b.riga.codice;
        return a.prezzo < b.prezzo;
    };
    std::sort(gruppi.begin(), gruppi.end(), [&](const Gruppo& a, const Gruppo& b) {
        int c = 0;
        switch (chiave) {
        case Chiave::Nessuna: break;
        case Chiave::Codice: c = QString::compare(a.riga.codice, b.riga.codice); break;
        case Chiave::Descrizione: c = QString::compare(a.riga.descrizione, b.riga.descrizione); break;
        case Chiave::Quantita: c = a.riga.quantita < b.riga.quantita ? -1 : (a.riga.quantita > b.riga.quantita ? 1 : 0); break;
        case Chiave::Valore: c = a.riga.valore < b.riga.valore ? -1 : (a.riga.valore > b.riga.valore ? 1 : 0); break;
        }
        if (c != 0)
            return discendente ? c > 0 : c < 0;
        return pari(a, b);
    });
    r.righe.reserve(gruppi.size());
    for (Gruppo& gr : gruppi) {
        if (articoli)
            gr.riga.codice = gr.riga.codice.toUpper();
        r.totaleQuantita += std::llround(gr.riga.quantita);
        r.totaleValore += gr.riga.valore;
        r.righe.push_back(std::move(gr.riga));
    }

    // Descriptions from the master data, one prepared look-up for all the rows.
    try {
        Database an(g.fileAnagrafica(), Database::Mode::ReadOnly);
        Statement st = articoli ? an.prepare(QStringLiteral("SELECT descrizione FROM articoli WHERE ditta = ?1 AND stagione = ?2 "
                                                            "AND articolo = ?3"))
                                : an.prepare(QStringLiteral("SELECT ragionesociale FROM clienti WHERE ditta = ?1 AND agente = ?2 "
                                                            "AND conto = ?3"));
        QHash<QString, QString> viste;
        for (RigaStatistica& riga : r.righe) {
            auto it = viste.constFind(riga.codice);
            if (it == viste.constEnd()) {
                st.reset();
                st.bind(1, g.gDitta);
                st.bind(2, articoli ? f.stagione : g.gAgente);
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

#pragma once

#include "data/Database.h"
#include "data/Globali.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <initializer_list>

namespace banco {

// The named delivered files copied from the asset folder into g's data folder, writable. False,
// with the missing one on stderr, when one cannot be copied.
inline bool copiaDati(const QString& asset, const Globali& g, std::initializer_list<const char*> nomi)
{
    for (const char* nome : nomi) {
        const QString da = asset + QLatin1Char('/') + QLatin1String(nome);
        if (!QFile::copy(da, g.file(QLatin1String(nome)))) {
            std::fprintf(stderr, "missing %s\n", qPrintable(da));
            return false;
        }
        QFile::setPermissions(g.file(QLatin1String(nome)), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return true;
}

// Order 000020 of the first season's articles, 20 rows, into g's order file (enterprise 01): what
// the print benchmarks print. False when the master data has no article with sizes.
inline bool ordineDiProva(Globali& g)
{
    Database ana(g.fileAnagrafica(), Database::Mode::ReadOnly);
    const Recordset articoli = ana.query(QStringLiteral(
        "SELECT articolo, descrizione, stagione FROM articoli WHERE ditta = '01' AND TipoTaglia IS NOT NULL ORDER BY articolo"));
    if (articoli.recordCount() < 1)
        return false;
    g.gDitta = QStringLiteral("01");
    g.gStagione = articoli.at(0, 2).toString();
    Database db(g.fileOrdini());
    Database::Transaction tr(db);
    db.execute(QStringLiteral("INSERT INTO ORDNETT (Ditta, NETT_RIFORDINE, NETT_DATARIFORDINE, ORDNETT_CLIENTE, ORDNETT_STAGIONE,"
                              " Desc_Cliente) VALUES ('01', '000020', '00083000', 'C1', ?1, 'Cliente di prova')"),
               {g.gStagione});
    for (int r = 0; r < 20; ++r) {
        const int a = r % articoli.recordCount();
        db.execute(QStringLiteral("INSERT INTO ORDNETC (Ditta, NETT_RIFORDINE, NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE,"
                                  " DESC_ART, DESC_Col, NETC_QTATAGLIE1, NETC_QTATAGLIE2, TOTALEQTA, NETC_PREZZO)"
                                  " VALUES ('01', '000020', ?1, ?2, '001', ?3, 'NERO', '2', '3', '5', 89.9)"),
                   {QStringLiteral("%1").arg(r + 1, 3, 10, QLatin1Char('0')), articoli.at(a, 0), articoli.at(a, 1)});
    }
    tr.commit();
    return true;
}

} // namespace banco

// bench_storico DATADIR: on the demo's 30,000 orders in DATADIR, one customer is given about 300
// of them and the older half of the archive becomes the season before. Times the history panel
// filled and painted for that customer, and 300 rows of the customer's past orders copied into
// the working copy (checked, written, read back by the rows grid's data control). Medians of
// several runs; `history-customer-30k: N ms` and `copy-rows-300: N ms` carry the targets (exit
// status 1 when one is missed).
#include "Misura.h"

#include "data/ControlloDati.h"
#include "data/CopiaRighe.h"
#include "data/Database.h"
#include "data/Globali.h"
#include "data/StoricoCliente.h"
#include "orders/PannelloStorico.h"

#include <QApplication>
#include <QPixmap>
#include <QTableWidget>

#include <cstdio>

namespace {

constexpr double kObiettivoStorico = 50;
constexpr double kObiettivoCopia = 200;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_storico DATADIR\n");
        return 2;
    }
    Globali g;
    g.dataDir = QString::fromLocal8Bit(argv[1]);
    g.gDitta = QStringLiteral("01");
    g.gAgente = QStringLiteral("001");
    g.gStagione = QStringLiteral("PE27");
    g.gListino = QStringLiteral("0001");

    QString cliente;
    int ordini = 0;
    {
        Database db(g.fileOrdini());
        cliente = db.scalar(QStringLiteral("SELECT NETT_CLIENTE FROM ORDNETT ORDER BY NETT_RIFORDINE LIMIT 1")).toString();
        Database::Transaction tx(db);
        // Every hundredth order is this customer's; the older half of the archive is last season's.
        db.execute(QStringLiteral("UPDATE ORDNETT SET NETT_CLIENTE = ?1, ORDNETT_CLIENTE = ?1 WHERE rowid % 100 = 0"), {cliente});
        db.execute(QStringLiteral("UPDATE ORDNETC SET NETT_CLIENTE = ?1 WHERE NETT_RIFORDINE IN"
                                  " (SELECT NETT_RIFORDINE FROM ORDNETT WHERE NETT_CLIENTE = ?1)"), {cliente});
        db.execute(QStringLiteral("UPDATE ORDNETT SET NETT_STAGIONE = 'AI26', ORDNETT_STAGIONE = 'AI26' WHERE NETT_RIFORDINE <= '015000'"));
        db.execute(QStringLiteral("UPDATE ORDNETC SET NETT_STAGIONE = 'AI26' WHERE NETT_RIFORDINE <= '015000'"));
        tx.commit();
        ordini = db.scalar(QStringLiteral("SELECT count(*) FROM ORDNETT WHERE NETT_CLIENTE = ?1"), {cliente}).toInt();
        const int tutti = db.scalar(QStringLiteral("SELECT count(*) FROM ORDNETT")).toInt();
        std::printf("archive: %d orders, customer %s with %d\n", tutti, qPrintable(cliente), ordini);
        if (tutti < 30000 || ordini < 250) {
            std::fprintf(stderr, "the archive is not the 30,000-order set this benchmark expects\n");
            return 1;
        }
    }

    banco::misura("history data alone: leggiStoricoCliente", 9, 300, [&] {
        return static_cast<int>(leggiStoricoCliente(g, cliente).ordini.size());
    }, "orders", 48, 1);
    double storico = 0;
    PannelloStorico pannello(g, false);
    pannello.resize(1060, 360);
    pannello.show();
    const bool okStorico = banco::misura("history panel: filled and painted", 9, kObiettivoStorico, [&] {
        pannello.mostra(cliente, QStringLiteral("Cliente"));
        const QPixmap shot = pannello.grab();
        return pannello.tblOrdini->rowCount();
    }, "orders", 48, 1, false, &storico);

    // 300 rows from the customer's past orders, as the agent would pick them.
    QVector<RigaStorica> righe;
    for (const OrdineStorico& o : leggiStoricoCliente(g, cliente).ordini) {
        for (const RigaStorica& r : righeOrdineStorico(g, o.numero))
            if (righe.size() < 300)
                righe.append(r);
        if (righe.size() >= 300)
            break;
    }
    ControlloDati dati(g.fileOrdini());
    dati.setRecordSource({QStringLiteral("Temp_ordnetc"), QString(), QString(), {}});
    double copia = 0;
    int copiate = 0;
    const bool okCopia = banco::misura("copy of 300 past rows into the working copy", 9, kObiettivoCopia, [&] {
        Database(g.fileOrdini()).execute(QStringLiteral("DELETE FROM Temp_ordnetc"));
        const EsitoCopiaRighe e = CopiaRighe(g, righe, QStringLiteral("15/01/2027"));
        dati.refresh();
        copiate = static_cast<int>(e.aggiunte.size());
        return dati.recordCount();
    }, "rows", 48, 1, false, &copia);

    std::printf("history-customer-30k: %.1f ms\n", storico);
    std::printf("copy-rows-300: %.1f ms\n", copia);
    if (righe.size() < 300 || copiate < 250) {
        std::fprintf(stderr, "copied %d of %d rows, expected about 300\n", copiate, static_cast<int>(righe.size()));
        return 1;
    }
    return okStorico && okCopia ? 0 : 1;
}

// bench_archive DATADIR: on the Ordini.mdb and Anagrafica.mdb in DATADIR (ordivo-demo --orders 30000,
// about 600,000 rows) times the making of the rankings' summary, the archive list filled into the real window, the product and the
// customer ranking of the whole season shown with their chart (the first one included), a heading
// click that re-sorts the loaded ranking, and the copy of a 300-row order. Exits 1 when a figure
// misses its target.
#include "archive/Archivio.h"
#include "data/Database.h"
#include "data/Globali.h"
#include "data/Ordini.h"
#include "data/RiepilogoStatistiche.h"
#include "ui/FlexGrid.h"
#include "ui/MessageBox.h"
#include "archive/frmVisualizzaOrd.h"

#include "Misura.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_archive DATADIR\n");
        return 2;
    }
    MessageBox::autoAnswer(true);
    Globali g;
    g.dataDir = QString::fromLocal8Bit(argv[1]);
    g.gDitta = QStringLiteral("01");
    g.gAgente = QStringLiteral("001");
    g.gStagione = QStringLiteral("PE27");

    {
        // As at the program's start, which adds the rankings' summary to a file that lacks it.
        QElapsedTimer t;
        t.start();
        Database db(g.fileOrdini());
        aggiungiIndiceStatistiche(db);
        RiepilogoStatistiche::prepara(db);
        std::printf("%-24s %9.1f ms  (once per file, rows %lld)\n", "stats-summary-build-30k:",
                    static_cast<double>(t.nsecsElapsed()) / 1e6,
                    db.scalar(QStringLiteral("SELECT count(*) FROM STAT_RIEPILOGO")).toLongLong());
    }

    frmVisualizzaOrd w(g);
    w.resize(1180, 760);
    w.show();
    QCoreApplication::processEvents();
    auto* lista = w.findChild<FlexGrid*>(QStringLiteral("flxOrdini"));
    bool ok = true;
    ok &= banco::misura("archive-list-30k:", 9, 300, [&] {
        w.cmdMostra_Click();
        return lista->rows() - 1;
    }, "rows", 24, 1);

    w.mostraStatistiche();
    for (const char* c : {"Check7", "Check8", "Check9"})
        w.findChild<QCheckBox*>(QString::fromLatin1(c))->setChecked(true);
    w.findChild<QLineEdit*>(QStringLiteral("txtDataInizio"))->setText(QStringLiteral("01/07/2026"));
    w.findChild<QLineEdit*>(QStringLiteral("txtDataFine"))->setText(QStringLiteral("31/12/2026"));
    auto* griglia = w.findChild<FlexGrid*>(QStringLiteral("flxStatistiche"));
    // The first ranking after start is what the agent feels: printed on a line of its own too.
    double primaProdotti = 0;
    ok &= banco::misura("stats-products-30k:", 9, 150, [&] {
        w.cmdStat_Click(ModoStatistica::Articolo);
        return griglia->rows() - 1;
    }, "rows", 24, 1, true, nullptr, &primaProdotti);
    std::printf("%-24s %9.1f ms\n", "stats-products-30k-first:", primaProdotti);
    ok &= banco::misura("stats-customers-30k:", 9, 150, [&] {
        w.cmdStat_Click(ModoStatistica::Clienti);
        return griglia->rows() - 1;
    }, "rows", 24, 1, true);
    // Heading clicks on the product ranking: quantity, code, description, value in turn, each
    // alternating its direction, all on the rows already read.
    w.cmdStat_Click(ModoStatistica::Articolo);
    int colonna = 0;
    ok &= banco::misura("stats-sort-30k:", 15, 20, [&] {
        static const int colonne[] = {4, 1, 2, 5};
        emit griglia->mouseDown(Qt::LeftButton, QPoint(), 0, colonne[colonna++ % 4]);
        return griglia->rows() - 1;
    }, "rows", 24, 2);

    // A 300-row order to copy, each run under a new number.
    const QString ordini = g.fileOrdini();
    {
        Database db(ordini);
        Database::Transaction tx(db);
        for (const char* t : {"ORDNETT", "ORDNETC", "ORDNETN"})
            db.execute(QStringLiteral("delete from %1 where NETT_RIFORDINE >= '900000'").arg(QString::fromLatin1(t)));
        db.execute(QStringLiteral("insert into ORDNETT select Ditta, NETT_CLIENTE, NETT_STAGIONE, '900000', NETT_DATARIFORDINE, "
                                  "ORDNETT_CLIENTE, ORDNETT_STAGIONE, ORDNETT_INVIOMERCE, ORDNETT_AGENTE, ORDNETT_PAGAMENTO, "
                                  "ORDNETT_LISTINO, ORDNETT_DATAINS, InviaAVelmar, FlagParziale, Desc_Cliente, Consegna "
                                  "from ORDNETT where NETT_RIFORDINE='000001'"));
        db.execute(QStringLiteral("insert into ORDNETC select Ditta, NETT_CLIENTE, NETT_STAGIONE, '900000', NETT_DATARIFORDINE, "
                                  "printf('%03d', rowid % 1000), NETC_ARTICOLO, NETC_COLORE, NETC_DATACONSEGNA, NETC_QTATAGLIE1, "
                                  "NETC_QTATAGLIE2, NETC_QTATAGLIE3, NETC_QTATAGLIE4, NETC_QTATAGLIE5, NETC_QTATAGLIE6, "
                                  "NETC_QTATAGLIE7, NETC_QTATAGLIE8, NETC_QTATAGLIE9, NETC_QTATAGLIE10, NETC_QTATAGLIE11, "
                                  "NETC_QTATAGLIE12, NETC_QTATAGLIE13, NETC_QTATAGLIE14, NETC_QTATAGLIE15, NETC_QTATAGLIE16, "
                                  "NETC_QTATAGLIE17, NETC_QTATAGLIE18, NETC_QTATAGLIE19, NETC_QTATAGLIE20, TOTALEQTA, DESC_ART, "
                                  "DESC_Col, Prezzo_Uni, NETC_PREZZO from ORDNETC where rowid <= 300"));
        tx.commit();
    }
    int prossimo = 900001;
    ok &= banco::misura("duplicate-300:", 15, 50, [&] {
        const EsitoDuplica e = DuplicaOrdine(ordini, {QStringLiteral("900000"), formatoZeri(prossimo++, 6),
                                                      QDate(2027, 1, 10), QStringLiteral("COPIA")});
        return e.righe;
    }, "rows", 24, 1);
    return ok ? 0 : 1;
}

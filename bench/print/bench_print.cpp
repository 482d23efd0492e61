// bench_print ASSETDIR: a data folder filled from the installed assets (demo master data, delivered
// rich-text files) gets a stored order of 500 rows over several size types; then times building its
// printed document and writing the PDF. Medians of several runs, one line per figure.
#include "data/Anagrafica.h"
#include "data/Database.h"
#include "data/Globali.h"
#include "print/StampaOrdine.h"

#include "Misura.h"
#include "OrdineProva.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Runs op once untimed to warm up, then times it volte times in nanoseconds converted to
// milliseconds. banco::mediana takes the middle of the sorted times, so with 9 runs it is the 5th
// fastest.
double mediana(int volte, const std::function<void()>& op)
{
    op(); // warm-up: fonts, page cache
    std::vector<double> tempi;
    for (int i = 0; i < volte; ++i) {
        QElapsedTimer t;
        t.start();
        op();
        tempi.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    return banco::mediana(tempi);
}

bool prepara(const QString& asset, Globali& g)
{
    if (!banco::copiaDati(asset, g, {"Ordini.mdb", "Anagrafica.mdb", "ditta.rtf", "condizioni.rtf"}))
        return false;
    Database ana(g.fileAnagrafica(), Database::Mode::ReadOnly);
    // Sorting by TipoTaglia keeps articles of the same size group next to each other, so nearby
    // indexes share sizes.
    const Recordset articoli = ana.query(QStringLiteral(
        "SELECT articolo, descrizione FROM articoli WHERE ditta = '01' AND TipoTaglia IS NOT NULL ORDER BY TipoTaglia, articolo"));
    const Recordset stagione = ana.query(QStringLiteral("SELECT stagione FROM articoli WHERE ditta = '01' LIMIT 1"));
    // With fewer than 10 sized articles nothing is written to the order file.
    if (articoli.recordCount() < 10)
        return false;
    g.gDitta = QStringLiteral("01");
    g.gStagione = stagione.at(0, 0).toString();
    Database db(g.fileOrdini());
    // The rows become visible to other connections only at tr.commit() below.
    Database::Transaction tr(db);
    db.execute(QStringLiteral("INSERT INTO ORDNETT (Ditta, NETT_RIFORDINE, NETT_DATARIFORDINE, ORDNETT_CLIENTE, ORDNETT_STAGIONE,"
                              " Desc_Cliente) VALUES ('01', '000500', '00083000', 'C1', ?1, 'Cliente di prova')"),
               {g.gStagione});
    for (int r = 0; r < 500; ++r) {
        // Size groups change every 20 rows or so, as a real order goes through its lines.
        const int a = (r / 20 * 7 + r) % articoli.recordCount();
        // Progressives run from "001" to "500"; colours cycle from "000" to "039" through r % 40.
        QVariantList v = {QStringLiteral("%1").arg(r + 1, 3, 10, QLatin1Char('0')), articoli.at(a, 0),
                          QStringLiteral("%1").arg(r % 40, 3, 10, QLatin1Char('0')), articoli.at(a, 1)};
        db.execute(QStringLiteral("INSERT INTO ORDNETC (Ditta, NETT_RIFORDINE, NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE,"
                                  " DESC_ART, DESC_Col, NETC_QTATAGLIE1, NETC_QTATAGLIE2, NETC_QTATAGLIE3, NETC_QTATAGLIE5,"
                                  " TOTALEQTA, NETC_PREZZO) VALUES ('01', '000500', ?1, ?2, ?3, ?4, 'NERO', '2', '0', '3', '1',"
                                  " '6', 89.9)"),
                   v);
    }
    tr.commit();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication exists so that no display is needed; any value already in the
    // environment is replaced.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_print ASSETDIR\n");
        return 2;
    }
    // The copied data and the PDF live here and are removed when tmp goes out of scope.
    QTemporaryDir tmp;
    Globali g;
    g.dataDir = tmp.path();
    if (!prepara(QString::fromLocal8Bit(argv[1]), g))
        return 1;
    // Reads the header of order 000500, the one prepara just inserted.
    const std::optional<TestataStampa> testata = caricaTestataStampa(g, QStringLiteral("000500"));
    if (!testata)
        return 1;

    std::unique_ptr<DocumentoStampa> doc;
    // doc is rebuilt on each of the ten calls; the last document built is the one written to PDF
    // below.
    const double costruzione = mediana(9, [&] { doc = costruisciStampaOrdine(g, *testata, nullptr, QPageSize(QPageSize::A4)); });
    std::printf("print-build-500: %.1f ms\n", costruzione);
    const QString pdf = tmp.filePath(QStringLiteral("ordine.pdf"));
    // Every run overwrites the same file, so the size printed afterwards is that of the last
    // write.
    const double scrittura = mediana(5, [&] { doc->scriviPdf(pdf); });
    std::printf("print-pdf-500: %.1f ms\n", scrittura);
    // Page count and size go to stderr so that stdout carries only the timing lines.
    std::fprintf(stderr, "(%d pages, %lld bytes)\n", doc->numeroPagine(), static_cast<long long>(QFileInfo(pdf).size()));
    return 0;
}

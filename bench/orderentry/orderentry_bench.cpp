// Order entry on an order of 300 rows: loading the stored order into the working copy and binding
// the grid, a quantity typed into the grid and the repaint that follows, and the summary.
#include "Misura.h"

#include "data/CopiaLavoro.h"
#include "data/Database.h"
#include "data/Globali.h"
#include "orders/CorpoOrdine.h"
#include "orders/GrigliaRighe.h"
#include "orders/RiepilogoOrdine.h"
#include "ui/Aspetto.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

namespace {

// Number of rows given to stored order 000001; order-load prints the working copy's record count
// against it.
constexpr int righe = 300;

// Builds the working data folder: copies both databases from the installed assets, adds one
// article BENCH01 with its size type, price, colour and variant, and fills order 000001 with the
// rows.
void prepara(Globali& g, const QString& assets, const QString& dir)
{
    g.dataDir = dir;
    g.gDitta = QStringLiteral("01");
    g.gStagione = QStringLiteral("PE27");
    g.gListino = QStringLiteral("0006");
    g.gCliente = QStringLiteral("C001");
    QFile::copy(assets + QStringLiteral("/Ordini.mdb"), g.fileOrdini());
    // QFile::copy carries over the source's permissions, and installed assets may be read-only, so
    // the copy is made writable for its owner.
    QFile::setPermissions(g.fileOrdini(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        QFile::copy(assets + QStringLiteral("/Anagrafica.mdb"), g.fileAnagrafica());
        QFile::setPermissions(g.fileAnagrafica(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Database db(g.fileAnagrafica());
        // INSERT OR REPLACE replaces rows that clash on a unique key instead of failing. The price
        // list 0006 and the colour match g.gListino and the rows below, and size type T1 has all
        // 20 sizes.
        db.executeScript(QStringLiteral(
            "INSERT OR REPLACE INTO articoli (articolo, descrizione, ditta, stagione, TipoTaglia) VALUES ('BENCH01', 'Giacca', '01', 'PE27', 'T1');"
            "INSERT OR REPLACE INTO Taglie (DITTA, TIPOTAG, TAGLIA1, TAGLIA2, TAGLIA3, TAGLIA4, TAGLIA5, TAGLIA6, TAGLIA7, TAGLIA8, TAGLIA9,"
            " TAGLIA10, TAGLIA11, TAGLIA12, TAGLIA13, TAGLIA14, TAGLIA15, TAGLIA16, TAGLIA17, TAGLIA18, TAGLIA19, TAGLIA20)"
            " VALUES ('01', 'T1', '1','2','3','4','5','6','7','8','9','10','11','12','13','14','15','16','17','18','19','20');"
            "INSERT OR REPLACE INTO Listini (Listino, Descrizione, stagione, ditta, articolo, PrezzoEuro) VALUES ('0006', 'Base', 'PE27', '01', 'BENCH01', 120.5);"
            "INSERT OR REPLACE INTO Colori (colore, \"desc\", Articolo, Ditta) VALUES ('000001', 'Nero', 'BENCH01', '01');"
            "INSERT OR REPLACE INTO VariantiTessuti (IdVariante, IdArticolo, IdDitta, IdStagione) VALUES ('000001', 'BENCH01', '01', 'PE27');"));
    }
    Database db(g.fileOrdini());
    // All 300 inserts go into one transaction, committed only after the loop.
    Database::Transaction tx(db);
    db.execute(QStringLiteral("INSERT INTO ORDNETT (NETT_RIFORDINE) VALUES ('000001')"));
    Statement st = db.prepare(QStringLiteral(
        "INSERT INTO ORDNETC (NETT_RIFORDINE, NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE, NETC_QTATAGLIE1,"
        " NETC_QTATAGLIE2, TOTALEQTA, Prezzo_Uni, DESC_ART, DESC_Col) VALUES ('000001', ?, 'BENCH01', '000001', '2', '3', '5', 120.5,"
        " 'Giacca', 'Nero')"));
    // Each row gets a four-digit progressive, for example 7 becomes "0007" and 300 becomes "0300",
    // with quantities 2 and 3 in the first two sizes and a total of 5.
    for (int r = 1; r <= righe; ++r)
        st.execute({QStringLiteral("%1").arg(r, 4, 10, QLatin1Char('0'))});
    tx.commit();
}

// Sends a press and a release through sendEvent, which delivers them at once, so both are fully
// handled before premi returns and the timer covers them.
void premi(QWidget* w, int key, const QString& testo = QString())
{
    QKeyEvent giu(QEvent::KeyPress, key, Qt::NoModifier, testo);
    QApplication::sendEvent(w, &giu);
    QKeyEvent su(QEvent::KeyRelease, key, Qt::NoModifier, testo);
    QApplication::sendEvent(w, &su);
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen only when the caller set no platform, so the benchmark can still run on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString assets = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QCoreApplication::applicationDirPath() + QStringLiteral("/../share/ordivo");
    QTemporaryDir dir;
    Globali g;
    prepara(g, assets, dir.path());

    CorpoOrdine corpo(g);
    Aspetto::applica(&corpo); // the main window's look, style sheet included
    corpo.resize(1000, 600);
    corpo.show();
    // The window is activated and pending events handled so it is shown and can take focus before
    // any timing.
    QApplication::setActiveWindow(&corpo);
    QCoreApplication::processEvents();

    bool ok = true;
    // Each run reloads order 000001 into the working copy and rebinds the grid, and returns the
    // row count (300 expected) or -1 when the load fails.
    ok &= banco::misura("order-load-300:", 9, 50, [&] {
        QElapsedTimer t;
        t.start();
        const EsitoCopia e = CaricaOrdine(g, QStringLiteral("000001"), QStringLiteral("01/02/2027"), QStringLiteral("31/03/2027"));
        const qint64 t1 = t.nsecsElapsed();
        corpo.lega(CorpoOrdine::Legame::Modifica);
        if (qEnvironmentVariableIsSet("ORDIVO_BENCH_DEBUG"))
            std::fprintf(stderr, "copy %.2f bind %.2f\n", t1 / 1e6, (t.nsecsElapsed() - t1) / 1e6);
        return e.ok ? corpo.Data1().recordCount() : -1;
    }, "rows", 20, 2);

    // Typing in the middle of the order: a digit, then Tab to the next size, then the repaint.
    GrigliaRighe* grid = corpo.grdDati;
    grid->setFocus();
    QCoreApplication::processEvents();
    // Moves the cursor to row 150, the middle of the 300 rows, before the typing is timed.
    grid->vaiA(150, 1);
    grid->vaiA(150, 2);
    QCoreApplication::processEvents();
    ok &= banco::misura("order-key-300:", 15, 16, [&] {
        QElapsedTimer t;
        t.start();
        premi(grid, Qt::Key_1, QStringLiteral("1"));
        const qint64 t1 = t.nsecsElapsed();
        // The digit may have moved focus to an editor opened by the grid, so Tab goes to whatever
        // widget now has focus, falling back to the grid.
        QWidget* editor = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        premi(editor, Qt::Key_Tab);
        const qint64 t2 = t.nsecsElapsed();
        grid->viewport()->repaint();
        if (qEnvironmentVariableIsSet("ORDIVO_BENCH_DEBUG"))
            std::fprintf(stderr, "col %d key %.2f tab %.2f paint %.2f\n", grid->colonnaCorrente(), t1 / 1e6,
                         (t2 - t1) / 1e6, (t.nsecsElapsed() - t2) / 1e6);
        // The current column is the result, so the output shows where Tab left the cursor.
        return grid->colonnaCorrente();
    }, "column", 20, 2);

    RiepilogoOrdine riepilogo(g);
    riepilogo.resize(1000, 600);
    riepilogo.show();
    QCoreApplication::processEvents();
    ok &= banco::misura("order-summary-300:", 9, 50, [&] {
        // The summary is built from corpo.Data1(), the working copy left by the last order-load
        // run.
        riepilogo.MostraRiepilogo(corpo.Data1());
        riepilogo.repaint();
        return corpo.Data1().recordCount();
    }, "rows", 20, 2);
    return ok ? 0 : 1;
}

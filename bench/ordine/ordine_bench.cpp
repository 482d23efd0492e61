// Times the order check and the order save on an order of 300 rows (30 articles in 10 colours),
// with the master data of a season and the save synchronous to disk, as the program runs them.
// usage: bench_ordine [assets folder]
#include "data/Database.h"
#include "data/Globali.h"
#include "data/RegistraOrdine.h"
#include "data/RiepilogoStatistiche.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Creates a new master-data database from the schema script in the source tree, stopping the
// program when it is missing. It then adds one size type with five sizes and 2000 articles, A00000
// to A01999, each with a price of 10 plus a % 50 and 10 colours with their variants.
void anagrafica(const QString& path)
{
    QFile schema(QStringLiteral(ORDIVO_SOURCE_DIR "/assets/anagrafica.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        qFatal("assets/anagrafica.sql missing");
    Database db(path, Database::Mode::Create);
    db.executeScript(QString::fromUtf8(schema.readAll()));
    // The transaction starts after the schema, so only the data inserts share it.
    Database::Transaction tx(db);
    db.execute(QStringLiteral("INSERT INTO Taglie (DITTA, TIPOTAG, DESCRIZIONE, TAGLIA1, TAGLIA2, TAGLIA3, TAGLIA4, TAGLIA5) "
                              "VALUES ('01', 'T1', 'Uomo', '44', '46', '48', '50', '52')"));
    // A season's worth of articles, of which the order uses some.
    for (int a = 0; a < 2000; ++a) {
        const QString art = QStringLiteral("A%1").arg(a, 5, 10, QLatin1Char('0'));
        db.execute(QStringLiteral("INSERT INTO articoli (articolo, descrizione, famiglia, ditta, stagione, TipoTaglia) "
                                  "VALUES (?1, ?2, 'F', '01', 'PE27', 'T1')"),
                   {art, QStringLiteral("Articolo %1").arg(a)});
        db.execute(QStringLiteral("INSERT INTO Listini (Listino, Descrizione, stagione, ditta, articolo, PrezzoEuro) "
                                  "VALUES ('0006', 'Base', 'PE27', '01', ?1, ?2)"),
                   {art, 10.0 + a % 50});
        for (int c = 0; c < 10; ++c) {
            // Colour codes are c + 1 padded to three digits: c = 0 gives "001", c = 9 gives "010".
            const QString col = QStringLiteral("%1").arg(c + 1, 3, 10, QLatin1Char('0'));
            db.execute(QStringLiteral("INSERT INTO Colori (colore, \"desc\", Articolo, Ditta) VALUES (?1, ?2, ?3, '01')"),
                       {col, QStringLiteral("Colore %1").arg(c), art});
            db.execute(QStringLiteral("INSERT INTO VariantiTessuti (IdVariante, IdArticolo, IdDitta, IdStagione) "
                                      "VALUES (?1, ?2, '01', 'PE27')"),
                       {col, art});
        }
    }
    tx.commit();
}

// Empties Temp_ordnetc and writes the 300 rows to check or save. Each run of 10 rows shares one
// article, a = (r / 10) * 37, so r = 299 gives A01073, still within the 2000 articles.
void righe(const QString& path)
{
    Database db(path);
    Database::Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM Temp_ordnetc"));
    for (int r = 0; r < 300; ++r) {
        const int a = (r / 10) * 37;
        // The size quantities 2 + 3 + 1 add up to 6, so rows with r % 10 == 0, storing 5, carry a
        // wrong total.
        const int c = r % 10;
        // Every tenth row has a stale total, so the check also writes its corrections.
        db.execute(QStringLiteral("INSERT INTO Temp_ordnetc (NETC_ARTICOLO, NETC_COLORE, DESC_ART, DESC_Col, "
                                  "NETC_QTATAGLIE1, NETC_QTATAGLIE2, NETC_QTATAGLIE3, TOTALEQTA, Prezzo_Uni) "
                                  "VALUES (?1, ?2, ?3, ?4, '2', '3', '1', ?5, ?6)"),
                   {QStringLiteral("A%1").arg(a, 5, 10, QLatin1Char('0')), QStringLiteral("%1").arg(c + 1, 3, 10, QLatin1Char('0')),
                    QStringLiteral("Articolo %1").arg(a), QStringLiteral("Colore %1").arg(c),
                    r % 10 == 0 ? QStringLiteral("5") : QStringLiteral("6"), 10.0 + a % 50});
    }
    tx.commit();
}

// Sorts a copy and takes the middle element; with the 15 timings used here that is the 8th
// smallest.
double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs op volte + 1 times and keeps all but the first timing. prima runs before the timer starts,
// so its work is never timed, and any failing op ends the program.
double misura(int volte, const std::function<void()>& prima, const std::function<bool()>& op)
{
    std::vector<double> tempi;
    for (int i = 0; i <= volte; ++i) {
        prima();
        QElapsedTimer t;
        t.start();
        if (!op())
            qFatal("the measured operation failed");
        if (i > 0) // the first run warms the caches
            tempi.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    return mediana(tempi);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString assets = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QCoreApplication::applicationDirPath() + QStringLiteral("/../share/ordivo");
    QTemporaryDir dir;
    Globali g;
    g.dataDir = dir.path();
    g.gDitta = QStringLiteral("01");
    g.gAgente = QStringLiteral("A1");
    g.gStagione = QStringLiteral("PE27");
    g.gCliente = QStringLiteral("C001");
    g.gListino = QStringLiteral("0006");
    if (!QFile::copy(assets + QStringLiteral("/Ordini.mdb"), g.fileOrdini()))
        qFatal("Ordini.mdb missing in %s", qPrintable(assets));
    QFile::setPermissions(g.fileOrdini(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    anagrafica(g.fileAnagrafica());
    {
        // As at the program's start: saves also keep the rankings' summary.
        Database db(g.fileOrdini());
        RiepilogoStatistiche::prepara(db);
    }

    // righe rewrites the rows before every check, so each run finds the stale totals again, even
    // though the check before it corrected them.
    const double controllo = misura(15, [&] { righe(g.fileOrdini()); }, [&] { return ControllaOrdine(g).ok; });
    std::printf("order-validate-300: %.1f ms\n", controllo);

    DatiOrdine dati;
    dati.numero = QStringLiteral("1");
    dati.dataOrdine = QDate(2026, 12, 12);
    dati.dataConsegna = QDate(2027, 1, 15);
    dati.consegna = QStringLiteral("Gennaio");
    dati.note = QString(300, QLatin1Char('n'));
    // The rows are written once here; the saves below reuse them.
    righe(g.fileOrdini());
    // Every save after the first replaces the stored order, as "Salva" does.
    g.gModificaInCorso = true;
    // After the first save numeroSostituito holds the order's number, so each later save, with
    // gModificaInCorso set, replaces order "1" and does not add another one; only that first save
    // is untimed.
    const double salva = misura(15, [] {}, [&] {
        const bool ok = RegistraOrdine(g, dati).ok;
        dati.numeroSostituito = dati.numero;
        return ok;
    });
    std::printf("order-save-300: %.1f ms\n", salva);
    return 0;
}

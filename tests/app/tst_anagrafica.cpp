// The master data: lookups, descriptions, prices, sizes, customer data, the first-run reduction of
// the agents, and the demo data delivered with the program.
#include "data/Anagrafica.h"
#include "data/CopiaLavoro.h"
#include "data/Database.h"
#include "data/Ordini.h"
#include "data/RegistraOrdine.h"

#include "TestFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A small enterprise with what each case needs; every row is here so a failure can be read
// against it.
const char* const kFixture = R"SQL(
INSERT INTO ditte (Ditta, ragSociale) VALUES ('01', 'CONFEZIONI PROVA S.P.A.'), ('02', 'ALTRA DITTA S.R.L.');
INSERT INTO agenti (agente, ditta, ragionesociale) VALUES
  ('A1', '01', 'AGENTE UNO'), ('A2', '01', 'AGENTE DUE'), ('A3', '01', 'AGENTE TRE'), ('B1', '02', 'AGENTE B');
INSERT INTO Stagione (CodStag, CodDitta, Descrizione) VALUES
  ('PE27', '01', 'PRIMAVERA/ESTATE 2027'), ('AI27', '01', 'AUTUNNO/INVERNO 2027'), ('PE27', '02', 'ESTATE DITTA DUE');
INSERT INTO AgentiStagioni (Agente, Ditta, CodStag) VALUES ('A1', '01', 'PE27'), ('A1', '01', 'AI27'), ('A2', '01', 'PE27');
INSERT INTO clienti (conto, ditta, agente, ragionesociale, indirizzo, località, cap, zona, provincia, nazione,
                     CodPagamento, DescPagamento, piva, DescPorto, DescSpedizioniere, banca, telefono, fax, abi, cab, CodiceFiscale)
VALUES
  ('C001', '01', 'A1', 'ROSSI MODA S.R.L.', 'VIA ROMA 1', 'MILANO', '20121', 'NORD', 'MI', 'IT',
   'RB60', 'RI.BA. 60 GG', '01234567890', 'FRANCO', 'BRT', 'INTESA', '02 123', NULL, '03069', '01600', 'RSSMRA'),
  ('C002', '01', 'A1', 'D''AMICO BOUTIQUE', 'VIA DANTE 2', 'FORLÌ', '47121', 'CENTRO', 'FC', 'IT',
   'RD', 'RIMESSA DIRETTA', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('C003', '01', 'A1', 'DAMIANI ABBIGLIAMENTO', 'CORSO ITALIA 3', 'ROMA', '00184', 'CENTRO', 'RM', 'IT',
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('C004', '01', 'A1', '100% COTONE', 'VIA VERDI 4', 'PRATO', '59100', 'CENTRO', 'PO', 'IT',
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('C005', '01', 'A1', '1000 IDEE MODA', 'VIA VERDI 5', 'PRATO', '59100', 'CENTRO', 'PO', 'IT',
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('C006', '01', 'A1', 'ÈLITE MODA', 'VIA MANZONI 6', 'CANTÙ', '22063', 'NORD', 'CO', 'IT',
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('C007', '01', 'A1', 'ЖУРАВЛЬ ТЕКСТИЛЬ', 'UL. LENINA 7', 'MOSKVA', '101000', 'ESTERO', NULL, 'RU',
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('C008', '01', 'A1', 'A_B STORE', 'VIA ROMA 8', 'MILANO', '20121', 'NORD', 'MI', 'IT',
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('C009', '01', 'A1', 'AXB STORE', 'VIA ROMA 9', 'MILANO', '20121', 'NORD', 'MI', 'IT',
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('C010', '01', 'A2', 'CLIENTE DI UN ALTRO', 'VIA ROMA 10', 'MILANO', '20121', 'NORD', 'MI', 'IT',
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
-- A1 may use L1 and L3 (slots 2 and 5); A2 has a row with every slot empty; A3 has no row.
INSERT INTO utenti (ditta, agente, Listino2, Listino5) VALUES ('01', 'A1', 'L1', ' L3 ');
INSERT INTO utenti (ditta, agente) VALUES ('01', 'A2');
INSERT INTO Listini (Listino, Descrizione, stagione, ditta, articolo, PrezzoEuro) VALUES
  ('L1', 'LISTINO UNO', 'PE27', '01', 'ART1', 10.0),
  ('L1', 'LISTINO UNO', 'PE27', '01', 'ART2', 20.5),
  ('L2', 'LISTINO DUE', 'PE27', '01', 'ART1', 9.0),
  ('L3', 'LISTINO TRE', 'PE27', '01', 'ART1', 8.0),
  ('L4', 'LISTINO QUATTRO', 'AI27', '01', 'ART1', 7.0),
  ('L1', 'LISTINO ALTRA DITTA', 'PE27', '02', 'ART1', 6.0),
  ('L1', 'LISTINO UNO', 'PE27', '01', 'O''NEIL', 33.0),
  ('L1', 'LISTINO UNO', 'PE27', '01', 'NOPRICE', NULL);
INSERT INTO Taglie (DITTA, TIPOTAG, DESCRIZIONE, TAGLIA1, TAGLIA2, TAGLIA3, TAGLIA4, TAGLIA5, TAGLIA6) VALUES
  ('01', 'LET', 'LETTERE', 'XS', 'S', 'M', 'L', 'XL', 'XXL'),
  ('01', 'NUM', 'NUMERI', '38', '40', '42', '44', NULL, NULL),
  ('01', 'BUC', 'CON UN BUCO', NULL, ' S ', NULL, 'L', NULL, NULL);
UPDATE Taglie SET TAGLIA14 = '99' WHERE TIPOTAG = 'NUM';
INSERT INTO articoli (articolo, descrizione, famiglia, ditta, stagione, TipoTaglia) VALUES
  ('ART1', 'CAMICIA POPELINE', 'CAMICERIA', '01', 'PE27', 'LET'),
  ('ART2', 'PANTALONE CHINO', 'PANTALONI', '01', 'PE27', 'NUM'),
  ('ART3', 'GIACCA ESAURITA', 'GIACCHE', '01', 'PE27', 'LET'),
  ('ART4', 'MAGLIA LIMITATA', 'MAGLIERIA', '01', 'PE27', 'LET'),
  ('ART5', 'GONNA NUMERICA', 'GONNE', '01', 'PE27', 'NUM'),
  ('ART6', 'ABITO COL BUCO', 'ABITI', '01', 'PE27', 'BUC'),
  ('ART7', 'SENZA TIPO', 'ABITI', '01', 'PE27', 'ZZZ'),
  ('O''NEIL', 'FELPA O''NEIL', 'FELPE', '01', 'PE27', 'LET'),
  ('ART1', 'CAMICIA INVERNALE', 'CAMICERIA', '01', 'AI27', 'LET');
INSERT INTO ArticoliTaglie (DITTA, ARTICOLO, TIPOTAG) VALUES ('01', 'ART3', 'LET');
INSERT INTO ArticoliTaglie (DITTA, ARTICOLO, TIPOTAG, TG3, TG4, TG5) VALUES ('01', 'ART4', 'LET', 1, 1, 1);
INSERT INTO Colori (colore, "desc", Articolo, Ditta) VALUES
  ('001', 'BIANCO', 'ART1', '01'), ('003', 'NERO', 'ART1', '01'), ('004', 'BLU', 'ART1', '01'),
  ('009', 'VECCHIO', 'ART1', '01'), ('001', 'BIANCO', 'O''NEIL', '01');
INSERT INTO VariantiTessuti (IdVariante, IdArticolo, IdDitta, IdStagione) VALUES
  ('001', 'ART1', '01', 'PE27'), ('003', 'ART1', '01', 'PE27'), ('004', 'ART1', '01', 'PE27'),
  ('009', 'ART1', '01', 'PE26'), ('001', 'O''NEIL', '01', 'PE27');
INSERT INTO consegna (codConsegna, Descrizione, dataRif) VALUES
  ('01', 'GENNAIO 2027', '2027-01-15'), ('02', 'FEBBRAIO 2027', '2027-02-15 00:00:00'), ('03', 'SENZA DATA', NULL),
  ('04', 'MARZO 2027', '00083000');
)SQL";

// Collects column c of every record as text, in record order, so a test can compare it with a
// QStringList; a null value becomes an empty string through QVariant::toString, and a recordset
// without rows gives an empty list.
QStringList colonna(const Recordset& rs, int c)
{
    QStringList out;
    for (int r = 0; r < rs.recordCount(); ++r)
        out << rs.at(r, c).toString();
    return out;
}

// Hashes the whole file with SHA-256; a file that cannot be opened gives an empty array, which is
// why demoDeterministico checks for a non-empty hash and not only for two equal ones.
QByteArray sha(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// Qt Test calls init before every private slot, and before every data row of a data-driven slot,
// so each case starts on a freshly built fixture database.
class TestAnagrafica : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Reset and set up again by nuovaAnagrafica before every case, so changes a test makes here
    // (language, agent, data folder, sort direction) never reach the next case.
    Globali g;

    // A fresh fixture database in its own data folder, and the run state of agent A1.
    void nuovaAnagrafica()
    {
        // Starts from the default-constructed state before setting the four fields below. Cases
        // rely on these defaults: treClicAlternanoLOrdine expects gOrdineAsc to start false, and
        // cases that never set gLingua expect Italian messages.
        g = Globali();
        // fileAnagrafica() is taken from this folder, so the cases that point dataDir at the
        // missing subfolder "manca" make every later open fail without touching the fixture file.
        g.dataDir = m_tmp.path();
        g.gDitta = QStringLiteral("01");
        g.gAgente = QStringLiteral("A1");
        g.gStagione = QStringLiteral("PE27");
        // Removes the file left by the previous case so that Create builds it from nothing and
        // every case sees exactly the rows of kFixture.
        QFile::remove(g.fileAnagrafica());
        QFile schema(testsupport::sourceDir() + QStringLiteral("/assets/anagrafica.sql"));
        // If the schema cannot be read, QVERIFY2 records the failure and returns from this helper
        // before any database is built.
        QVERIFY2(schema.open(QIODevice::ReadOnly), "assets/anagrafica.sql missing");
        Database db(g.fileAnagrafica(), Database::Mode::Create);
        db.executeScript(QStringLiteral("PRAGMA synchronous = OFF"));
        db.executeScript(QString::fromUtf8(schema.readAll()));
        db.executeScript(QString::fromUtf8(kFixture));
    }

    // The demo generator in the build tree; the demo cases fail and print this path if it was not
    // built.
    QString demo() const { return testsupport::buildDir() + QStringLiteral("/bin/ordivo-demo"); }

private slots:
    void init() { nuovaAnagrafica(); }

    // Layouts are looked up by type name whatever its case ("CLIENTI" here, "articoli" below); the
    // second argument picks English headings when true, while campi keeps the field names. An
    // unknown type gives a layout with no headings.
    void layoutPerLingua()
    {
        const ZoomLayout it = layoutZoom(QStringLiteral("CLIENTI"), false);
        QCOMPARE(it.titoli, (QStringList{"Codice", "Ragione Sociale", "Indirizzo", "Località", "Prov", "Stato"}));
        QCOMPARE(it.larghezze, (QVector<int>{8, 35, 30, 15, 5, 5}));
        QVERIFY(it.filtro && it.ordinamento);
        const ZoomLayout en = layoutZoom(QStringLiteral("articoli"), true);
        QCOMPARE(en.titoli, (QStringList{"Code", "Description", "Family"}));
        QCOMPARE(en.campi, (QStringList{"Articolo", "Descrizione", "Famiglia"}));
        // The delivery lookup has neither a search filter nor ordering, and the enterprise lookup
        // orders but does not filter; tipiSenzaFiltroIgnoranoIlTesto and treClicAlternanoLOrdine
        // rely on these two flags.
        const ZoomLayout cons = layoutZoom(QStringLiteral("consegna"), false);
        QVERIFY(!cons.filtro && !cons.ordinamento);
        const ZoomLayout ditta = layoutZoom(QStringLiteral("ditta"), false);
        QVERIFY(!ditta.filtro && ditta.ordinamento);
        QVERIFY(layoutZoom(QStringLiteral("nessuno"), false).titoli.isEmpty());
    }

    // Which price lists the agent is offered, by the slots of `utenti`.
    void zoomListino_data()
    {
        QTest::addColumn<QString>("agente");
        QTest::addColumn<QStringList>("listini");
        // A1's slots hold "L1" and " L3 " with spaces, and L3 is still expected, so slot values
        // are matched after trimming. A2 (all slots empty) and A3 (no row) both get every list of
        // enterprise 01 and season PE27: L1, L2, L3, but not L4 (season AI27) nor enterprise 02's
        // L1.
        QTest::newRow("slots 2 and 5") << "A1" << QStringList{"L1", "L3"};
        QTest::newRow("row with every slot empty") << "A2" << QStringList{"L1", "L2", "L3"};
        QTest::newRow("no row") << "A3" << QStringList{"L1", "L2", "L3"};
    }
    void zoomListino()
    {
        QFETCH(QString, agente);
        QFETCH(QStringList, listini);
        g.gAgente = agente;
        // The filter is empty, so only the agent's slots decide which lists come back; the codes
        // are sorted below because this case is about the set, not the order.
        QVERIFY(CaricaZoom(g, QStringLiteral("listino"), 0, QString()));
        QStringList codici = colonna(g.gRsZoom, 0);
        codici.sort();
        QCOMPARE(codici, listini);
        // One row per list, never one per article.
        QCOMPARE(g.gRsZoom.recordCount(), listini.size());
    }

    // A list code containing a quote, put in slot 20, must come back intact; this also shows that
    // slots beyond the first few are read.
    void zoomListinoCodiceConApice()
    {
        // 'L''5' is SQL quoting and stores the code L'5. Each temporary Database opens the file,
        // runs one statement and closes it before the lookup opens it again.
        Database(g.fileAnagrafica()).execute(QStringLiteral(
            "INSERT INTO Listini VALUES ('L''5', 'LISTINO APICE', 'PE27', '01', 'ART1', 1.0);"));
        Database(g.fileAnagrafica()).execute(QStringLiteral("UPDATE utenti SET Listino20 = 'L''5' WHERE agente = 'A1'"));
        QVERIFY(CaricaZoom(g, QStringLiteral("listino"), 0, QString()));
        QStringList codici = colonna(g.gRsZoom, 0);
        codici.sort();
        QCOMPARE(codici, (QStringList{"L'5", "L1", "L3"}));
    }

    // The search box: a prefix of the current column, whatever the agent types.
    void zoomClientiRicerca_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("conti");
        // Column 1 is the company name, 3 the town and 0 the code. Matching is by prefix, ignoring
        // case: "dam" finds DAMIANI but not D'AMICO, whose apostrophe breaks the prefix; "a_b"
        // finds A_B STORE but not AXB STORE, so the underscore is no wildcard; a lone "%" finds
        // nothing, since no name starts with it.
        QTest::newRow("quote") << 1 << "d'amico" << QStringList{"C002"};
        QTest::newRow("prefix, any case") << 1 << "dam" << QStringList{"C003"};
        QTest::newRow("percent is literal") << 1 << "100%" << QStringList{"C004"};
        QTest::newRow("percent alone") << 1 << "%" << QStringList{};
        QTest::newRow("underscore is literal") << 1 << "a_b" << QStringList{"C008"};
        QTest::newRow("backslash") << 1 << "\\" << QStringList{};
        QTest::newRow("accented capital") << 1 << "èlite" << QStringList{"C006"};
        QTest::newRow("cyrillic") << 1 << "журавль" << QStringList{"C007"};
        QTest::newRow("accented town") << 3 << "forlì" << QStringList{"C002"};
        // Every code starts with "c00" in any case, yet C010 is missing because it belongs to A2
        // and the lookup only returns the current agent's customers.
        QTest::newRow("code column") << 0 << "c00" << QStringList{"C001", "C002", "C003", "C004", "C005", "C006", "C007", "C008", "C009"};
        // Text shaped like a condition is searched for as an ordinary prefix, so it matches no
        // name and returns no rows.
        QTest::newRow("statement text") << 1 << "x' OR '1'='1" << QStringList{};
    }
    void zoomClientiRicerca()
    {
        QFETCH(int, column);
        QFETCH(QString, filter);
        QFETCH(QStringList, conti);
        QVERIFY(CaricaZoom(g, QStringLiteral("clienti"), column, filter));
        QStringList trovati = colonna(g.gRsZoom, 0);
        trovati.sort();
        QCOMPARE(trovati, conti);
        // Six fields, as many as the headings of the customer layout checked in layoutPerLingua,
        // whatever the column searched.
        QCOMPARE(g.gRsZoom.fieldCount(), 6);
    }

    // A head-office file may keep customer codes as numbers: the search still reads them as text.
    void ricercaSuCodiciNumerici()
    {
        QFile::remove(g.fileAnagrafica());
        {
            Database db(g.fileAnagrafica(), Database::Mode::Create);
            db.executeScript(QStringLiteral(
                "CREATE TABLE clienti (conto INTEGER, ditta TEXT, agente TEXT, ragionesociale TEXT, indirizzo TEXT,"
                " \"località\" TEXT, provincia TEXT, nazione TEXT);"
                "INSERT INTO clienti VALUES (100, '01', 'A1', 'UNO', '', '', '', ''), (1000, '01', 'A1', 'DUE', '', '', '', ''),"
                " (200, '01', 'A1', 'TRE', '', '', '', '');"));
        }
        QVERIFY(CaricaZoom(g, QStringLiteral("clienti"), 0, QStringLiteral("10")));
        QStringList conti = colonna(g.gRsZoom, 0);
        conti.sort();
        QCOMPARE(conti, (QStringList{"100", "1000"}));
    }

    // Without filter or column the lookup returns nine rows, C001 to C009 of agent A1; gZoomCampi
    // keeps the accented field name exactly as the layout lists it.
    void zoomSoloClientiDellAgente()
    {
        QVERIFY(ApriZoom(g, QStringLiteral("clienti")));
        QCOMPARE(g.gRsZoom.recordCount(), 9);
        QVERIFY(!colonna(g.gRsZoom, 0).contains(QStringLiteral("C010")));
        QCOMPARE(g.gZoomCampi.at(3), QStringLiteral("Località"));
    }

    // These types have no filter, so "zz" is ignored: both enterprises are listed, and the agents
    // of enterprise 01 only, leaving out B1 of enterprise 02.
    void tipiSenzaFiltroIgnoranoIlTesto()
    {
        QVERIFY(CaricaZoom(g, QStringLiteral("ditta"), 0, QStringLiteral("zz")));
        QCOMPARE(g.gRsZoom.recordCount(), 2);
        QVERIFY(CaricaZoom(g, QStringLiteral("agente"), 0, QStringLiteral("zz")));
        // The sort direction flips after every ordered query: the enterprise query ran descending
        // from the default false, so this second one is ascending.
        QCOMPARE(colonna(g.gRsZoom, 0), (QStringList{"A1", "A2", "A3"})); // second ordered query: ascending
        // The third ordered query runs descending again: PE27 before AI27 by code, and only
        // enterprise 01's seasons, leaving out enterprise 02's PE27.
        QVERIFY(CaricaZoom(g, QStringLiteral("stagione"), 0, QStringLiteral("zz")));
        QCOMPARE(colonna(g.gRsZoom, 0), (QStringList{"PE27", "AI27"}));
        QCOMPARE(colonna(g.gRsZoom, 1), (QStringList{"PRIMAVERA/ESTATE 2027", "AUTUNNO/INVERNO 2027"}));
    }

    // Trace of the direction flag: it starts false, the first query runs descending and sets it
    // true, the second runs ascending and sets it false, the third runs descending and leaves it
    // true. So each query uses the flag as found (false descending, true ascending) and then flips
    // it.
    void treClicAlternanoLOrdine()
    {
        QVERIFY(!g.gOrdineAsc);
        const QStringList asc{"C001", "C002", "C003", "C004", "C005", "C006", "C007", "C008", "C009"};
        QStringList desc = asc;
        std::reverse(desc.begin(), desc.end());
        const QList<QStringList> attesi{desc, asc, desc};
        for (const QStringList& atteso : attesi) {
            QVERIFY(CaricaZoom(g, QStringLiteral("clienti"), 0, QString()));
            QCOMPARE(colonna(g.gRsZoom, 0), atteso);
        }
        QVERIFY(g.gOrdineAsc);
        // Without a column nothing is ordered and the direction stays.
        QVERIFY(ApriZoom(g, QStringLiteral("clienti")));
        QVERIFY(g.gOrdineAsc);
        // The delivery periods are never ordered.
        QVERIFY(CaricaZoom(g, QStringLiteral("consegna"), 1, QStringLiteral("xx")));
        QVERIFY(g.gOrdineAsc);
        QCOMPARE(g.gRsZoom.recordCount(), 4);
        QCOMPARE(g.gRsZoom.fieldName(0), QStringLiteral("codConsegna"));
    }

    // A lowercase name sorts before "D'AMICO BOUTIQUE" only when case is ignored; in plain byte
    // order 'b' (0x62) comes after 'D' (0x44), so a case-sensitive sort would put it later.
    void ordinamentoSenzaMaiuscole()
    {
        Database(g.fileAnagrafica()).execute(QStringLiteral(
            "INSERT INTO clienti (conto, ditta, agente, ragionesociale) VALUES ('C011', '01', 'A1', 'bianchi sport')"));
        // True before the call means ascending, as traced in treClicAlternanoLOrdine.
        g.gOrdineAsc = true;
        QVERIFY(CaricaZoom(g, QStringLiteral("clienti"), 1, QString()));
        const QStringList nomi = colonna(g.gRsZoom, 1);
        QVERIFY2(nomi.indexOf(QStringLiteral("bianchi sport")) < nomi.indexOf(QStringLiteral("D'AMICO BOUTIQUE")),
                 qPrintable(nomi.join(QLatin1Char('|'))));
    }

    void zoomColori()
    {
        g.gOrdineAsc = true;
        // The article is passed with spaces and stored trimmed in gValoreZoom. ART1 has colours
        // 001, 003, 004 and 009, but variant 009 belongs to season PE26, so three colours remain,
        // sorted ascending by description.
        QVERIFY(CaricaZoom(g, QStringLiteral("colori"), 1, QString(), QStringLiteral(" ART1 ")));
        QCOMPARE(g.gValoreZoom, QStringLiteral("ART1"));
        // Only this season's variants, ordered by description.
        QCOMPARE(colonna(g.gRsZoom, 1), (QStringList{"BIANCO", "BLU", "NERO"}));
        // Both type spellings are accepted. The filter "n" on the description column keeps NERO
        // only, and a quote in the article code (O'NEIL) is matched literally.
        QVERIFY(CaricaZoom(g, QStringLiteral("colore"), 1, QStringLiteral("n"), QStringLiteral("ART1")));
        QCOMPARE(colonna(g.gRsZoom, 0), (QStringList{"003"}));
        QVERIFY(ApriZoom(g, QStringLiteral("colore"), QStringLiteral("O'NEIL")));
        QCOMPARE(colonna(g.gRsZoom, 0), (QStringList{"001"}));
    }

    void zoomArticoliDellaStagione()
    {
        // ART1 exists in both seasons; only the PE27 row of the current season matches the prefix
        // "camicia", so the winter shirt is left out.
        QVERIFY(CaricaZoom(g, QStringLiteral("articoli"), 1, QStringLiteral("camicia")));
        QCOMPARE(colonna(g.gRsZoom, 1), (QStringList{"CAMICIA POPELINE"}));
    }

    // A lookup that fails leaves the previous result in gRsZoom untouched. The message follows
    // gLingua ("IN" English, "IT" Italian) and names the type in lowercase even when it is passed
    // as "Clienti".
    void zoomSenzaDatabase()
    {
        QVERIFY(ApriZoom(g, QStringLiteral("clienti")));
        const int prima = g.gRsZoom.recordCount();
        g.dataDir = m_tmp.path() + QStringLiteral("/manca");
        g.gLingua = QStringLiteral("IN");
        QString msg;
        QVERIFY(!CaricaZoom(g, QStringLiteral("Clienti"), 0, QString(), QString(), &msg));
        QCOMPARE(msg, QStringLiteral("Error in connecting database to retrieve data clienti !"));
        QCOMPARE(g.gRsZoom.recordCount(), prima);
        g.gLingua = QStringLiteral("IT");
        QVERIFY(!ApriZoom(g, QStringLiteral("ditta"), QString(), &msg));
        QCOMPARE(msg, QStringLiteral("Errore connessione database nel recupero informazioni ditta !"));
    }

    // A zero-byte file still opens: the lookup succeeds with six headings, no rows and no message,
    // while reading a price or sizes from the same file reports a connection error and returns 0
    // or a failed result.
    void zoomSuFileVuotoOSenzaTabella()
    {
        // An empty file is a database with no tables: the headings come, the rows do not.
        QFile::remove(g.fileAnagrafica());
        QFile f(g.fileAnagrafica());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QString msg;
        QVERIFY(CaricaZoom(g, QStringLiteral("clienti"), 1, QStringLiteral("a"), QString(), &msg));
        QVERIFY(msg.isEmpty());
        QCOMPARE(g.gRsZoom.recordCount(), 0);
        QCOMPARE(g.gZoomTitoli.size(), 6);
        // Price, sizes and descriptions report the unusable master data instead of inventing values.
        QCOMPARE(LeggiPrezzo(g, g.gDitta, QStringLiteral("ART1"), QStringLiteral("L1"), g.gStagione, 1, &msg), 0.0);
        QCOMPARE(msg, QStringLiteral("Errore connessione database Anagrafica (Operazione: lettura dati prezzo articolo)"));
        const TaglieArticolo t = CaricaTaglie(g, QStringLiteral("ART1"));
        QVERIFY(!t.esito);
        QCOMPARE(t.messaggio, QStringLiteral("Errore connessione database "));
    }

    // 8192 bytes of 'x' are not a database: opening the lookup fails with a message, and a
    // description read returns an empty string and sets a message of its own.
    void zoomNonDatabase()
    {
        QFile::remove(g.fileAnagrafica());
        QFile f(g.fileAnagrafica());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
        f.close();
        QString msg;
        QVERIFY(!ApriZoom(g, QStringLiteral("clienti"), QString(), &msg));
        QVERIFY(!msg.isEmpty());
        QCOMPARE(LeggiDescrizione(g, QStringLiteral("ART1"), QStringLiteral("articolo"), &msg), QString());
        QCOMPARE(msg, QStringLiteral("Errore connessione database nel recupero informazioni articolo !"));
    }

    void prezzi_data()
    {
        QTest::addColumn<QString>("articolo");
        QTest::addColumn<QString>("listino");
        QTest::addColumn<QString>("stagione");
        QTest::addColumn<double>("quantita");
        QTest::addColumn<double>("atteso");
        // Result is unit price times quantity: ART2 in L1 costs 20.5, so 2 pieces give 41.0; an
        // article missing from the list, or listed with a NULL price (NOPRICE, 5 pieces), gives
        // 0.0; lowercase codes still match; L4 belongs to season AI27 and is found only with that
        // season.
        QTest::newRow("unit price") << "ART1" << "L1" << "PE27" << 1.0 << 10.0;
        QTest::newRow("price times quantity") << "ART1" << "L1" << "PE27" << 3.0 << 30.0;
        QTest::newRow("decimals") << "ART2" << "L1" << "PE27" << 2.0 << 41.0;
        QTest::newRow("article not in the list") << "ART2" << "L2" << "PE27" << 1.0 << 0.0;
        QTest::newRow("other season") << "ART1" << "L4" << "AI27" << 1.0 << 7.0;
        QTest::newRow("code in any case") << "art1" << "l1" << "pe27" << 1.0 << 10.0;
        QTest::newRow("quote in the code") << "O'NEIL" << "L1" << "PE27" << 1.0 << 33.0;
        QTest::newRow("listed without a price") << "NOPRICE" << "L1" << "PE27" << 5.0 << 0.0;
    }
    void prezzi()
    {
        QFETCH(QString, articolo);
        QFETCH(QString, listino);
        QFETCH(QString, stagione);
        QFETCH(double, quantita);
        QFETCH(double, atteso);
        QString msg;
        QCOMPARE(LeggiPrezzo(g, QStringLiteral("01"), articolo, listino, stagione, quantita, &msg), atteso);
        // Checked in every row, including the zero results, so a missing price is not reported as
        // an error.
        QVERIFY(msg.isEmpty());
    }

    // Only the language and the data folder change, so the English message comes from the failed
    // open alone.
    void prezzoSenzaDatabase()
    {
        g.dataDir = m_tmp.path() + QStringLiteral("/manca");
        g.gLingua = QStringLiteral("IN");
        QString msg;
        QCOMPARE(LeggiPrezzo(g, g.gDitta, QStringLiteral("ART1"), QStringLiteral("L1"), g.gStagione, 1, &msg), 0.0);
        QCOMPARE(msg, QStringLiteral("Database connection error (Operation: product price reading from database Anagrafica)"));
    }

    void descrizioni_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("attesa");
        // The kind is matched in any case and in singular or plural ("cliente"/"clienti",
        // "colore"/"colori"). No article ART9 exists in the fixture, so it reads as empty, and
        // customer C010 is empty because it belongs to A2, not A1.
        QTest::newRow("article") << "ARTICOLO" << "ART1" << "CAMICIA POPELINE";
        QTest::newRow("article of another season") << "articolo" << "ART9" << "";
        QTest::newRow("article with quote") << "articolo" << "O'NEIL" << "FELPA O'NEIL";
        QTest::newRow("customer") << "cliente" << "C002" << "D'AMICO BOUTIQUE";
        QTest::newRow("customer of another agent") << "clienti" << "C010" << "";
        QTest::newRow("season") << "stagione" << "AI27" << "AUTUNNO/INVERNO 2027";
        // PE27 exists in enterprises 01 and 02; the description of the current enterprise 01 is
        // the one expected.
        QTest::newRow("season of the current enterprise first") << "stagione" << "PE27" << "PRIMAVERA/ESTATE 2027";
        QTest::newRow("price list") << "listino" << "L3" << "LISTINO TRE";
        // For deliveries the code given is the description, and the result is the reference date
        // as dd/MM/yyyy: a date and a date with time both give only the day, and a NULL date gives
        // an empty string.
        QTest::newRow("delivery date") << "consegna" << "GENNAIO 2027" << "15/01/2027";
        QTest::newRow("delivery date and time") << "consegna" << "FEBBRAIO 2027" << "15/02/2027";
        QTest::newRow("delivery date as day number") << "consegna" << "MARZO 2027" << "31/03/2027";
        QTest::newRow("delivery without date") << "consegna" << "SENZA DATA" << "";
        // Colour codes are given as "article,colour"; without the comma, or with a colour whose
        // variant is of another season (009 is PE26), the result is empty. "varianti" instead
        // returns the season of the variant itself, here PE26.
        QTest::newRow("colour") << "colore" << "ART1,003" << "NERO";
        QTest::newRow("colour of another season") << "colori" << "ART1,009" << "";
        QTest::newRow("colour with quote") << "colore" << "O'NEIL,001" << "BIANCO";
        QTest::newRow("colour without comma") << "colore" << "ART1" << "";
        QTest::newRow("variant season") << "varianti" << "ART1,009" << "PE26";
        // An unknown kind and text shaped like a condition both give an empty string; the test
        // below also requires no message for them.
        QTest::newRow("unknown kind") << "boh" << "ART1" << "";
        QTest::newRow("statement text") << "articolo" << "' OR 1=1 --" << "";
    }
    void descrizioni()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(QString, attesa);
        QString msg;
        QCOMPARE(LeggiDescrizione(g, code, kind, &msg), attesa);
        // No row sets a message, so a code or kind that is not found reads as empty text, not as
        // an error.
        QVERIFY(msg.isEmpty());
    }

    void datiCliente()
    {
        auto d = CaricaDatiCliente(g, QStringLiteral("C001"));
        QVERIFY(d.has_value());
        QCOMPARE(d->localita, QStringLiteral("MILANO"));
        QCOMPARE(d->codPagamento, QStringLiteral("RB60"));
        QCOMPARE(d->descPagamento, QStringLiteral("RI.BA. 60 GG"));
        QCOMPARE(d->banca, QStringLiteral("INTESA"));
        QCOMPARE(d->abi, QStringLiteral("03069"));
        QCOMPARE(d->cab, QStringLiteral("01600"));
        QCOMPARE(d->codiceFiscale, QStringLiteral("RSSMRA"));
        // C002..C010 have NULL in most of these columns; a NULL is returned as an empty string,
        // not as a null marker that callers would have to check.
        QCOMPARE(d->fax, QString()); // null reads as empty
        QCOMPARE(d->ragioneSociale, QStringLiteral("ROSSI MODA S.R.L."));
        // An unknown code gives no value at all instead of an empty record.
        QVERIFY(!CaricaDatiCliente(g, QStringLiteral("C999")).has_value());
        // Without a code the name is any customer of the agent; A2 has one.
        g.gAgente = QStringLiteral("A2");
        QCOMPARE(LeggiDescrizione(g, QString(), QStringLiteral("clienti")), QStringLiteral("CLIENTE DI UN ALTRO"));
        // The lookup is limited to the current enterprise: C001 exists only in enterprise 01.
        g.gDitta = QStringLiteral("02");
        QVERIFY(!CaricaDatiCliente(g, QStringLiteral("C001")).has_value());

        g.dataDir = m_tmp.path() + QStringLiteral("/manca");
        QString msg;
        QVERIFY(!CaricaDatiCliente(g, QStringLiteral("C001"), &msg).has_value());
        // The message text is compared exactly as the function builds it.
        QCOMPARE(msg, QStringLiteral("Errore connessione database Settaggi (Operazione: lettura dati anagrafica cliente)"));
    }

    void taglieSenzaLimiti()
    {
        // Set to 7 beforehand to show it is overwritten. In size type NUM, sizes 1-4 are 38..44, 5
        // and 6 are NULL and size 14 is 99. The first size present is size 1, and gPrimaTaglia
        // becomes 2: it is the size number plus one, and 1 when nothing is available.
        g.gPrimaTaglia = 7;
        const TaglieArticolo t = CaricaTaglie(g, QStringLiteral("ART2"));
        QVERIFY(t.esito);
        QVERIFY(t.messaggio.isEmpty());
        QVERIFY(!t.conArticoliTaglie);
        // No ArticoliTaglie row exists for ART2, so availability comes from the size type alone:
        // every named size is available, including size 14 after the gap.
        QCOMPARE(g.gPrimaTaglia, 2);
        QCOMPARE(t.nomi[0], QStringLiteral("38"));
        QCOMPARE(t.nomi[3], QStringLiteral("44"));
        QVERIFY(t.nomi[4].isEmpty() && !t.disponibile[4]);
        QCOMPARE(t.nomi[13], QStringLiteral("99")); // size 14: beyond a gap
        QVERIFY(t.disponibile[13]);
    }

    void taglieConLimiti()
    {
        // ART4 has an ArticoliTaglie row with TG3, TG4 and TG5 set to 1, so only indexes 2-4 are
        // available; the lowercase code still finds the article.
        const TaglieArticolo t = CaricaTaglie(g, QStringLiteral("art4"));
        QVERIFY(t.esito);
        QVERIFY(t.conArticoliTaglie);
        QCOMPARE(g.gPrimaTaglia, 4); // size 3 (M) is the first made, grid column 4
        // Elements not listed are zero-initialised, so indexes 6-19 expect false.
        const std::array<bool, 20> attese{false, false, true, true, true, false};
        for (int k = 0; k < 20; ++k)
            QCOMPARE(t.disponibile[k], attese[k]);
        QCOMPARE(t.nomi[0], QStringLiteral("XS")); // exists in the size type, not made
    }

    void taglieTutteEsaurite()
    {
        // ART3 has an ArticoliTaglie row with no TG column set: nothing is made, the result fails
        // with the English message and gPrimaTaglia falls back from 9 to 1.
        g.gPrimaTaglia = 9;
        g.gLingua = QStringLiteral("IN");
        const TaglieArticolo t = CaricaTaglie(g, QStringLiteral("ART3"));
        QVERIFY(!t.esito);
        QCOMPARE(t.messaggio, QStringLiteral("No size for the selected product!"));
        for (bool d : t.disponibile)
            QVERIFY(!d);
        QCOMPARE(g.gPrimaTaglia, 1);
    }

    void taglieArticoloSconosciuto_data()
    {
        QTest::addColumn<QString>("articolo");
        // An absent article, a size type missing from Taglie (ZZZ) and a code with a quote all
        // give the same Italian message, which repeats the code as passed.
        QTest::newRow("unknown") << "NONCE";
        QTest::newRow("size type missing") << "ART7";
        QTest::newRow("quote") << "X'Y";
    }
    void taglieArticoloSconosciuto()
    {
        QFETCH(QString, articolo);
        const TaglieArticolo t = CaricaTaglie(g, articolo);
        QVERIFY(!t.esito);
        QCOMPARE(t.messaggio, QStringLiteral("Nessuna taglia per l'articolo o articolo non valido (Cod. ") + articolo
                                  + QStringLiteral(") !"));
        QCOMPARE(g.gPrimaTaglia, 1);
    }

    void taglieConBuco()
    {
        // In size type BUC size 1 is NULL and size 2 is " S ", so the first size present is size 2
        // and gPrimaTaglia is 3; the name keeps its spaces here.
        const TaglieArticolo t = CaricaTaglie(g, QStringLiteral("ART6"));
        QVERIFY(t.esito);
        QCOMPARE(g.gPrimaTaglia, 3);
        QCOMPARE(t.nomi[1], QStringLiteral(" S "));
    }

    // TaglieStampa keeps the last size type loaded. A reload returns true; an article of the same
    // type returns false with no message and leaves the names as they were, which the sentinel
    // shows.
    void taglieStampaInCache()
    {
        QString msg;
        TaglieStampa taglie(g);
        QVERIFY(taglie.CaricaTaglieStampa(g, QStringLiteral("ART1"), &msg));
        QCOMPARE(taglie.gTipoTaglia, QStringLiteral("LET"));
        // Sixteen names are held, but only the first 13 sizes are filled: with type NUM index 12
        // (TAGLIA13, NULL) and index 13 (TAGLIA14, "99") are both empty.
        QCOMPARE(taglie.gTaglieStampa.size(), 16);
        QCOMPARE(taglie.gTaglieStampa.mid(0, 7), (QStringList{"XS", "S", "M", "L", "XL", "XXL", ""}));
        // Same size type: the names stay as they are.
        taglie.gTaglieStampa[0] = QStringLiteral("sentinel");
        QVERIFY(!taglie.CaricaTaglieStampa(g, QStringLiteral("ART4"), &msg));
        QCOMPARE(taglie.gTaglieStampa[0], QStringLiteral("sentinel"));
        QVERIFY(msg.isEmpty());
        // Another size type reloads; only 13 sizes are printed.
        QVERIFY(taglie.CaricaTaglieStampa(g, QStringLiteral("ART2"), &msg));
        QCOMPARE(taglie.gTaglieStampa[0], QStringLiteral("38"));
        QCOMPARE(taglie.gTaglieStampa[12], QString());
        QCOMPARE(taglie.gTaglieStampa[13], QString()); // size 14 exists but is not printed
        QVERIFY(taglie.CaricaTaglieStampa(g, QStringLiteral("ART6"), &msg));
        // Unlike CaricaTaglie, the printed names are trimmed: " S " becomes "S".
        QCOMPARE(taglie.gTaglieStampa[1], QStringLiteral("S"));
        // A failed load sets the message and keeps the size type of the previous successful load,
        // BUC from ART6.
        QVERIFY(!taglie.CaricaTaglieStampa(g, QStringLiteral("NONCE"), &msg));
        QCOMPARE(msg, QStringLiteral("Nessuna taglia per l'articolo selezionato!"));
        QCOMPARE(taglie.gTipoTaglia, QStringLiteral("BUC"));
    }

    void mostraTaglie_data()
    {
        QTest::addColumn<QString>("lingua");
        QTest::addColumn<QString>("articolo");
        QTest::addColumn<QString>("testo");
        // Texts are compared exactly, spaces included: the label and the names are joined with
        // spaces, ART4 lists only its made sizes M L XL, ART6 keeps " S " untrimmed (hence three
        // spaces before S), and an article without a size type gets a shorter text with a single
        // leading space.
        QTest::newRow("all sizes") << "IT" << "ART1" << "  Taglie:  XS S M L XL XXL";
        QTest::newRow("limited") << "IN" << "ART4" << "  Sizes:  M L XL";
        QTest::newRow("names untrimmed without limits") << "IT" << "ART6" << "  Taglie:   S  L";
        QTest::newRow("none available") << "IT" << "ART3" << "  Taglie:  Nessuna taglia";
        QTest::newRow("no size type") << "IN" << "NONCE" << " No size";
    }
    void mostraTaglie()
    {
        QFETCH(QString, lingua);
        QFETCH(QString, articolo);
        QFETCH(QString, testo);
        g.gLingua = lingua;
        QCOMPARE(MostraTaglie(g, articolo), testo);
    }

    void descrizioniSettaggi()
    {
        // Descriptions of the current enterprise, agent and season from the fixture rows of 01, A1
        // and PE27.
        DescrizioneSettaggio d = CaricaDescrizioneSettaggio(g, QStringLiteral("ditta"));
        QVERIFY(d.trovata);
        QCOMPARE(d.testo, QStringLiteral("CONFEZIONI PROVA S.P.A."));
        QCOMPARE(CaricaDescrizioneSettaggio(g, QStringLiteral("agente")).testo, QStringLiteral("AGENTE UNO"));
        QCOMPARE(CaricaDescrizioneSettaggio(g, QStringLiteral("stagione")).testo, QStringLiteral("PRIMAVERA/ESTATE 2027"));

        // An unknown season is not found and yields an Italian message.
        g.gStagione = QStringLiteral("XX99");
        d = CaricaDescrizioneSettaggio(g, QStringLiteral("stagione"));
        QVERIFY(!d.trovata);
        QCOMPARE(d.messaggio, QStringLiteral("Errore caricamento stagione !"));
        g.gLingua = QStringLiteral("IN");
        // B1 exists but belongs to enterprise 02 while gDitta is 01, so the agent is not found;
        // the message names the kind as the raw word "agente".
        g.gAgente = QStringLiteral("B1"); // an agent of the other enterprise
        QCOMPARE(CaricaDescrizioneSettaggio(g, QStringLiteral("agente")).messaggio, QStringLiteral("Loading Error agente!"));

        // With no database both languages give a connection message, compared with its spacing
        // exactly as built.
        g.dataDir = m_tmp.path() + QStringLiteral("/manca");
        QCOMPARE(CaricaDescrizioneSettaggio(g, QStringLiteral("ditta")).messaggio,
                 QStringLiteral("Database Connection Error  (Operation: settings read) "));
        g.gLingua = QStringLiteral("IT");
        QCOMPARE(CaricaDescrizioneSettaggio(g, QStringLiteral("ditta")).messaggio,
                 QStringLiteral("Errore connessione database (Operazione: lettura settaggi) "));
    }

    void riduciAgenti()
    {
        QString msg;
        // The agent code is trimmed and matched in any case; afterwards the agenti table keeps A2
        // alone, so the other agents of enterprise 01 and B1 of enterprise 02 are all removed.
        QVERIFY(RiduciAgenti(g, QStringLiteral(" a2 "), &msg));
        Database db(g.fileAnagrafica(), Database::Mode::ReadOnly);
        const Recordset rs = db.query(QStringLiteral("SELECT agente FROM agenti"));
        QCOMPARE(colonna(rs, 0), (QStringList{"A2"}));
    }

    void riduciAgenteSconosciutoNonCancella()
    {
        QString msg;
        g.gLingua = QStringLiteral("IN");
        // An agent that is not in the table fails with a message and deletes nothing: all four
        // fixture agents remain.
        QVERIFY(!RiduciAgenti(g, QStringLiteral("ZZ"), &msg));
        QCOMPARE(msg, QStringLiteral("Error in looking for the agent data (Install fase)!"));
        Database db(g.fileAnagrafica(), Database::Mode::ReadOnly);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM agenti")).toInt(), 4);
    }

    void massimo()
    {
        // The larger argument is returned whichever order they come in; equal values return that
        // value, for doubles as well as ints.
        QCOMPARE(Massimo(3, 5), 5);
        QCOMPARE(Massimo(5, 3), 5);
        QCOMPARE(Massimo(2.5, 2.5), 2.5);
    }

    // ---- The demo data delivered with the program ----

    void demoDeterministico()
    {
        // The generator must have been built; its path is printed on failure.
        QVERIFY2(QFile::exists(demo()), qPrintable(demo()));
        const QString a = m_tmp.filePath(QStringLiteral("demo-a.mdb"));
        const QString b = m_tmp.filePath(QStringLiteral("demo-b.mdb"));
        // QProcess::execute returns the exit code, so both runs must end with 0; -1 or -2 would
        // mean a crash or a failed start.
        for (const QString& out : {a, b})
            QCOMPARE(QProcess::execute(demo(), {QStringLiteral("--out"), out}), 0);
        // Two runs with the same arguments must write byte-identical files, and no ".tmp" file may
        // be left beside the output.
        QCOMPARE(sha(a), sha(b));
        QVERIFY(!sha(a).isEmpty());
        QVERIFY(!QFile::exists(a + QStringLiteral(".tmp")));
        // A scale of 0 is rejected with exit code 2.
        QCOMPARE(QProcess::execute(demo(), {QStringLiteral("--scale"), QStringLiteral("0"), QStringLiteral("--out"), a}), 2);
    }

    void demoConsegnato()
    {
        // The master data a new data folder receives answer the operations as a fresh installation
        // needs: enterprise 01, season PE27 and agents who work in it.
        const QString delivered = testsupport::assetDir() + QStringLiteral("/Anagrafica.mdb");
        QVERIFY2(QFile::exists(delivered), qPrintable(delivered));
        QFile::remove(g.fileAnagrafica());
        // The delivered file is copied over the fixture, and the permissions below let the tests
        // open the copy for writing whatever permissions it carried.
        QVERIFY(QFile::copy(delivered, g.fileAnagrafica()));
        QFile::setPermissions(g.fileAnagrafica(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Reset without an agent: the agent is taken from the first row of the agent lookup, so
        // the case depends only on what the delivered data contain.
        g = Globali();
        g.dataDir = m_tmp.path();
        g.gDitta = QStringLiteral("01");
        g.gStagione = QStringLiteral("PE27");
        QVERIFY(ApriZoom(g, QStringLiteral("agente")));
        QVERIFY(g.gRsZoom.recordCount() >= 3);
        g.gAgente = g.gRsZoom.at(0, 0).toString();
        QVERIFY(ApriZoom(g, QStringLiteral("stagione")));
        QVERIFY(colonna(g.gRsZoom, 0).contains(QStringLiteral("PE27")));
        QCOMPARE(CaricaDescrizioneSettaggio(g, QStringLiteral("ditta")).trovata, true);

        Database db(g.fileAnagrafica(), Database::Mode::ReadOnly);
        // The demo must hold at least three agents in PE27, at least 200 customers of agent 001,
        // list 0006 and a second enterprise 02.
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM AgentiStagioni WHERE Ditta = '01' AND CodStag = 'PE27'")).toInt() >= 3);
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM clienti WHERE ditta = '01' AND agente = '001'")).toInt() >= 200);
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM Listini WHERE Listino = '0006'")).toInt() > 0);
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM ditte WHERE Ditta = '02'")).toInt() == 1);

        // An article of the demo has sizes and a price in the agent's list.
        g.gAgente = QStringLiteral("001");
        // Picks an article of list 0001 that has no ArticoliTaglie row, so its sizes come from the
        // size type alone and CaricaTaglie must succeed with every named size.
        const QString art = db.scalar(QStringLiteral(
            "SELECT a.articolo FROM articoli a JOIN Listini l ON l.articolo = a.articolo AND l.ditta = a.ditta"
            " AND l.stagione = a.stagione WHERE a.ditta = '01' AND a.stagione = 'PE27' AND l.Listino = '0001'"
            " AND NOT EXISTS (SELECT 1 FROM ArticoliTaglie t WHERE t.ARTICOLO = a.articolo) LIMIT 1")).toString();
        QVERIFY(!art.isEmpty());
        QVERIFY(CaricaTaglie(g, art).esito);
        QVERIFY(LeggiPrezzo(g, g.gDitta, art, QStringLiteral("0001"), g.gStagione, 1) > 0);
        QVERIFY(CaricaZoom(g, QStringLiteral("listino"), 0, QString()));
        QStringList listini = colonna(g.gRsZoom, 0);
        listini.sort();
        // Agent 001 is expected to be offered exactly lists 0001, 0002 and 0006.
        QCOMPARE(listini, (QStringList{"0001", "0002", "0006"}));
    }

    // The demo is data the program accepts: its codes are in the forms the program writes (a colour
    // typed as "14" is the demo's "000014"), and every demo order passes the order check unchanged.
    void demoOrdiniAccettati()
    {
        QFile::remove(g.fileAnagrafica());
        QFile::remove(g.fileOrdini());
        QProcess p;
        // One run writes both the master data and the orders; waitForFinished allows 120 seconds
        // before the case fails.
        p.start(demo(), {QStringLiteral("--out"), g.fileAnagrafica(), QStringLiteral("--ordini"), g.fileOrdini()});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);

        {
            // The braces close this read-only connection before the order loop below opens the
            // files again.
            Database anag(g.fileAnagrafica(), Database::Mode::ReadOnly);
            const Recordset colori = anag.query(QStringLiteral("SELECT DISTINCT colore FROM Colori"));
            QVERIFY(colori.recordCount() > 10);
            for (int r = 0; r < colori.recordCount(); ++r)
                QCOMPARE(normalizzaColore(colori.at(r, 0).toString()), colori.at(r, 0).toString());
            const QString articolo = anag.scalar(QStringLiteral(
                "SELECT IdArticolo FROM VariantiTessuti WHERE IdDitta = '01' AND IdStagione = 'PE27'"
                " AND IdVariante = '000014' LIMIT 1")).toString();
            QVERIFY(!articolo.isEmpty());
            g.gAgente = QStringLiteral("001");
            // A colour typed as "14" is normalised and must find the demo's 000014 variant of this
            // article, described as ROSSO.
            QCOMPARE(descrizioneColore(g, articolo, normalizzaColore(QStringLiteral("14"))), std::optional<QString>(QStringLiteral("ROSSO")));
        }

        Database ord(g.fileOrdini(), Database::Mode::ReadOnly);
        const Recordset righe = ord.query(QStringLiteral("SELECT NETC_COLORE, NETC_PROGRESSIVO FROM ORDNETC"));
        QVERIFY(righe.recordCount() > 1000);
        for (int r = 0; r < righe.recordCount(); ++r) {
            QCOMPARE(normalizzaColore(righe.at(r, 0).toString()), righe.at(r, 0).toString());
            // Every order row keeps its colour in normalised form and a four-character
            // progressive.
            QCOMPARE(righe.at(r, 1).toString().size(), 4);
        }
        const Recordset ordini = ord.query(QStringLiteral(
            "SELECT NETT_RIFORDINE, NETT_DATARIFORDINE, Ditta, NETT_STAGIONE, ORDNETT_AGENTE, ORDNETT_LISTINO, NETT_CLIENTE"
            " FROM ORDNETT ORDER BY NETT_RIFORDINE"));
        QCOMPARE(ordini.recordCount(), 300);
        for (int r = 0; r < ordini.recordCount(); ++r) {
            // Each order is checked under its own enterprise, season, agent, list and customer,
            // copied from its header row.
            g.gDitta = ordini.at(r, 2).toString();
            g.gStagione = ordini.at(r, 3).toString();
            g.gAgente = ordini.at(r, 4).toString();
            g.gListino = ordini.at(r, 5).toString();
            g.gCliente = ordini.at(r, 6).toString();
            // The stored order date is turned into a date by NumeroAData and passed as dd/MM/yyyy
            // as both bounds of CaricaOrdine.
            const QString data = NumeroAData(ordini.at(r, 1).toString()).toString(QStringLiteral("dd/MM/yyyy"));
            const EsitoCopia copia = CaricaOrdine(g, ordini.at(r, 0).toString(), data, data);
            QVERIFY2(copia.ok && copia.righe > 0, qPrintable(ordini.at(r, 0).toString()));
            const EsitoControllo e = ControllaOrdine(g);
            QVERIFY2(e.ok, qPrintable(ordini.at(r, 0).toString() + QLatin1Char(' ') + e.messaggio));
            // The check must pass without correcting any line: zero corrections means the demo
            // orders are accepted as generated.
            QCOMPARE(e.corrette, 0);
        }
    }
};

// Creates a QCoreApplication, without a GUI, and runs every private slot of TestAnagrafica.
QTEST_GUILESS_MAIN(TestAnagrafica)
#include "tst_anagrafica.moc"

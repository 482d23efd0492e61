// Checking and storing an order, the row commands on the working copy, and the save surviving a
// process killed in the middle of it.
#include "data/Anagrafica.h"
#include "data/ControlloDati.h"
#include "data/CopiaLavoro.h"
#include "data/Database.h"
#include "data/Ordini.h"
#include "data/RegistraOrdine.h"
#include "data/RigheOrdine.h"
#include "data/RipetiColori.h"

#include "RegistraFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

using namespace registratest;
// Checks the order check (ControllaOrdine), the save of the working copy into the header, rows and
// notes tables (RegistraOrdine), and the guards and steps of the F2, F4 and F9 row commands. Each
// test builds a Cartella fixture that holds a folder, its Globali g and helpers to add rows and
// read tables. A test snapshots the stored order and the working copy, runs the check or save, and
// compares the snapshots afterwards, so a refused or failed save can be shown to change neither.
// The kill tests rerun this same binary through main's --figlio switch. They kill the child at
// counted steps of the save or at random moments, then require an intact file holding exactly one
// whole version. Q_DECLARE_METATYPE lets Riga travel in QTest data columns.
Q_DECLARE_METATYPE(registratest::Riga)

namespace {

// The form gives "42"; the save stores and reports it padded to six digits as this value.
const QString kNumero = QStringLiteral("000042");
// Steps of the save of the new version: start, three deletes, header, five rows, notes, before and
// after the commit.
constexpr int kDopoCommit = 13;

// A row the check accepts as given: article AB120, colour 001, descriptions that match the master
// data, and quantities filling sizes from the first, so by default 2 + 1 = 3 pieces.
Riga rigaBuona(const QStringList& quantita = {QStringLiteral("2"), QStringLiteral("1")})
{
    return riga(QStringLiteral("AB120"), QStringLiteral("001"), QStringLiteral("Giacca lana"), QStringLiteral("Nero"),
                quantita, 10.5);
}

const QString kNota = QStringLiteral("Consegna al mattino");

// `sostituito`: the number under which the order is stored already (a change, a repeated save).
DatiOrdine datiOrdine(const QString& note = kNota, const QString& sostituito = QString())
{
    // The client text is stored only when the client is not in the master data. The delivery text
    // keeps its blanks here; the save stores it trimmed.
    DatiOrdine d;
    d.numeroSostituito = sostituito;
    d.numero = QStringLiteral("42");
    d.dataOrdine = QDate(2026, 12, 12);
    d.dataConsegna = QDate(2027, 1, 15);
    d.cliente = QStringLiteral("Rossi (testata)");
    d.consegna = QStringLiteral("  Gennaio 2027 ");
    d.note = note;
    return d;
}

// Two versions of one order, told apart by every table.
void versioneVecchia(Cartella& c)
{
    c.aggiungi(rigaBuona());
    c.aggiungi(riga(QStringLiteral("AB130"), QStringLiteral("001"), QStringLiteral("Pantalone"), QStringLiteral("Nero"),
                    {QStringLiteral("4")}, 4.25));
}
// The old version stored, as a failed or interrupted save must leave it.
QStringList vecchioRegistrato(Cartella& c)
{
    // Stores with no replaced number, so 000042 must still be free. qFatal ends the run because
    // every test that relies on this snapshot would be meaningless without it.
    versioneVecchia(c);
    const EsitoRegistrazione e = RegistraOrdine(c.g, datiOrdine(QStringLiteral("vecchia")));
    if (!e.ok)
        qFatal("old version not stored: %s", qPrintable(e.messaggio));
    return c.ordine(kNumero);
}
void versioneNuova(Cartella& c)
{
    // Five rows whose quantities differ from both old rows (i, blank, i + 1), so the two versions
    // differ in every table.
    for (int i = 1; i <= 5; ++i)
        c.aggiungi(rigaBuona({QString::number(i), QString(), QString::number(i + 1)}));
}

// The child side of the crash test: stores the working copy over the order and kills itself at the
// n-th step of the write (0: never), or, with n < 0, saves again and again until killed.
int figlio(const QString& dir, int killAt)
{
    // The child runs in a fresh process, so its state is built here from the folder path.
    // gModificaInCorso, together with the replaced number kNumero, makes each save replace the
    // stored 000042 instead of refusing it as in use.
    Globali g;
    g.dataDir = dir;
    g.gDitta = QStringLiteral("01");
    g.gAgente = QStringLiteral("A1");
    g.gStagione = QStringLiteral("PE27");
    g.gCliente = QStringLiteral("C001");
    g.gListino = QStringLiteral("0006");
    g.gCodPagamento = QStringLiteral("P30");
    g.gModificaInCorso = true;
    if (killAt < 0) {
        // Saves alternate between two texts of the note, so a kill can land anywhere in either.
        for (int i = 0;; ++i) {
            // The two note texts let the parent tell which complete save the file holds after a
            // kill.
            const EsitoRegistrazione e = RegistraOrdine(g, datiOrdine(i % 2 ? QStringLiteral("nuova B") : QStringLiteral("nuova A"), kNumero));
            if (!e.ok)
                return 3;
            // Written and flushed after each complete save, so the parent's waitForReadyRead
            // returns only once at least one save has finished, and the lines can be counted.
            std::fputs("salvato\n", stdout);
            std::fflush(stdout);
        }
    }
    int passi = 0;
    // The hook runs at each named step of the save. SIGKILL cannot be caught, so no rollback or
    // cleanup runs in the child after the chosen step. With killAt 0 the count never matches and
    // the save completes.
    const EsitoRegistrazione e = RegistraOrdine(g, datiOrdine(QStringLiteral("nuova"), kNumero), [&](const char*) {
        if (++passi == killAt)
            ::raise(SIGKILL);
    });
    std::printf("passi %d\n", passi);
    // Exit 0 after a complete save and 2 after a refused one; the parent requires 0 whenever the
    // child was not killed.
    return e.ok ? 0 : 2;
}

// Moments to kill the saving child at, in microseconds: ORDIVO_KILL_US (a comma-separated list)
// replays given moments, ORDIVO_KILL_SEED replays a whole run; otherwise a new seed each run.
QList<int> momentiUccisione(int quanti)
{
    QList<int> momenti;
    const QByteArray dati = qgetenv("ORDIVO_KILL_US");
    if (!dati.isEmpty()) {
        // Each comma-separated item is trimmed and read as an int; an item that is not a number
        // reads as 0, which means a kill right after the first save.
        for (const QByteArray& m : dati.split(','))
            momenti << m.trimmed().toInt();
        qInfo("kill moments from ORDIVO_KILL_US: %s", dati.constData());
        return momenti;
    }
    bool dato = false;
    // A seed that parses as unsigned wins; otherwise a random one is drawn. Either way it is
    // printed, so the same moments can be drawn again.
    quint32 seme = qEnvironmentVariable("ORDIVO_KILL_SEED").toUInt(&dato);
    if (!dato)
        seme = QRandomGenerator::global()->generate();
    qInfo("kill seed %u (replay: ORDIVO_KILL_SEED=%u ctest -R app_tst_ordini_registra --output-on-failure)", seme, seme);
    QRandomGenerator caso(seme);
    QStringList testo;
    for (int i = 0; i < quanti; ++i) {
        // Each moment lies in 0 to 19999 microseconds.
        momenti << caso.bounded(20000);
        testo << QString::number(momenti.constLast());
    }
    qInfo("kill moments (us): %s", qPrintable(testo.join(QLatin1Char(','))));
    return momenti;
}

// A complete row as the grid holds it, sizes 1 and 3 filled.
RigaOrdine rigaRiferimento()
{
    // A row that completa() accepts, with quantita[0] and quantita[2] filled and a total padded
    // with blanks, which shows trimming in CopiaSotto.
    RigaOrdine r;
    r.articolo = QStringLiteral("AB120");
    r.colore = QStringLiteral("002");
    r.descArticolo = QStringLiteral("Giacca lana");
    r.descColore = QStringLiteral("Blu");
    r.prezzo = QStringLiteral("10.5");
    r.totale = QStringLiteral(" 7 ");
    r.quantita[0] = QStringLiteral("3");
    r.quantita[2] = QStringLiteral("4");
    return r;
}

// F4 as the rows panel runs it: a record added to the data control and written.
qint64 duplica(const Cartella& c, const RigaOrdine& r)
{
    // Each call opens a new control on the working copy. It adds a record, sets every field that
    // campiDuplicato gives for the row, writes it, and returns the new record's bookmark.
    ControlloDati d(c.ordini());
    d.setRecordSource({QStringLiteral("Temp_ordnetc"), QString(), QString(), {}});
    d.refresh();
    d.addNew();
    for (const auto& [campo, valore] : campiDuplicato(r))
        d.setValue(campo, valore);
    d.update();
    return d.bookmark();
}

} // namespace

// Each test builds its own Cartella, so folders and databases are never shared between tests.
class TestRegistraOrdine : public QObject
{
    Q_OBJECT

private slots:
    // ---- The row check ----------------------------------------------------------------------

    void controlloRifiuta_data()
    {
        QTest::addColumn<Riga>("sbagliata");
        QTest::addColumn<QString>("italiano");
        QTest::addColumn<QString>("inglese");
        // An empty and a null article or colour take different paths in the check, as their
        // different messages show.
        const QString vuota = QStringLiteral("");
        Riga r = rigaBuona();
        r.articolo = vuota;
        QTest::newRow("empty article") << r << "Articolo non corretto" << "Articolo non corretto";
        r = rigaBuona();
        r.articolo = QString();
        QTest::newRow("null article") << r << "Articolo  non corretto" << "Product  is incorrect";
        r = rigaBuona();
        r.articolo = QStringLiteral("XX9");
        QTest::newRow("unknown article") << r << "Articolo XX9 non corretto" << "Product XX9 is incorrect";
        r = rigaBuona();
        r.descArt = QStringLiteral("Giacca cotone");
        QTest::newRow("article description")
            << r << "Descrizione Articolo AB120 non corretta ( Giacca cotone ) "
            << "Descrizione Articolo AB120 non corretta ( Giacca cotone ) ";
        r = rigaBuona();
        r.colore = vuota;
        QTest::newRow("empty colour") << r << "Colore non corretto" << "Invalid Color";
        r = rigaBuona();
        r.colore = QStringLiteral("005"); // a colour of another article
        QTest::newRow("colour not of the article")
            << r << "Colore 005 non corretto per questo articolo AB120 !" << "Color 005 incorrect for this product AB120 !";
        r = rigaBuona();
        r.colore = QString();
        QTest::newRow("null colour")
            << r << "Colore  non corretto per questo articolo AB120 !" << "Color  incorrect for this product AB120 !";
        r = rigaBuona();
        r.descCol = QStringLiteral("Rosa ");
        QTest::newRow("colour description")
            << r << "Descrizione Colore 001 non corretta ( Rosa )" << "Color description001 is incorrect ( Rosa )";
        // The same three texts below all mean "no quantity counted".
        const QString nessuna = QStringLiteral("Riga non valida! Inserire almeno una quantità nel dettaglio taglie.");
        const QString none = QStringLiteral("Invalid row! Please insert one quantity for size detail at least.");
        QTest::newRow("no quantity") << rigaBuona({}) << nessuna << none;
        QTest::newRow("zero and blank") << rigaBuona({QStringLiteral("0"), QStringLiteral("")}) << nessuna << none;
        // A negative quantity counts as nothing, just like a zero or blank one.
        QTest::newRow("negative counts nothing") << rigaBuona({QStringLiteral("-5")}) << nessuna << none;
    }
    void controlloRifiuta()
    {
        // The bad row is the second of three, between two good ones. The check stops there: riga 1
        // is its zero-based position and rowid 2 its table row. corrette is 1 because only the
        // first row, whose total was set to 99, was corrected back to 3, and the third row is
        // never reached. A failure also clears gTestataConfermata.
        QFETCH(Riga, sbagliata);
        QFETCH(QString, italiano);
        QFETCH(QString, inglese);
        for (const QString& lingua : {QStringLiteral("IT"), QStringLiteral("IN")}) {
            Cartella c;
            c.g.gLingua = lingua;
            c.g.gTestataConfermata = true;
            Riga prima = rigaBuona();
            prima.totale = QStringLiteral("99"); // put right before the failing row stops the check
            c.aggiungi(prima);
            c.aggiungi(sbagliata);
            c.aggiungi(rigaBuona());
            const EsitoControllo e = ControllaOrdine(c.g);
            QVERIFY(!e.ok);
            QVERIFY(!e.erroreDatabase);
            QCOMPARE(e.messaggio, lingua == QLatin1String("IN") ? inglese : italiano);
            QCOMPARE(e.riga, 1);
            QCOMPARE(e.rowid, 2);
            QVERIFY(!c.g.gTestataConfermata);
            QCOMPARE(e.corrette, 1);
            const QStringList totali = c.contenuto(QStringLiteral("SELECT TOTALEQTA FROM Temp_ordnetc ORDER BY rowid"));
            QCOMPARE(totali.first(), QStringLiteral("3"));
        }
    }

    void controlloCorreggeInSilenzio()
    {
        Cartella c;
        // The checks are traced here. The total 10 is replaced by 5 + 7 = 12. The written price 1
        // is replaced by the list price 10.5. AB130 colour 005 gets total 3 and price 4.25. NP100
        // has no list price and gets 0. The row with null descriptions and the last good row need
        // nothing. That makes four corrected rows.
        Riga totaleSbagliato = rigaBuona({QStringLiteral("5"), QString(), QStringLiteral("7")});
        totaleSbagliato.totale = QStringLiteral("10");
        Riga prezzoScritto = rigaBuona();
        prezzoScritto.prezzo = 1; // overwritten in the grid
        Riga senzaTotaleNePrezzo = riga(QStringLiteral("AB130"), QStringLiteral("005"), QStringLiteral("Pantalone"),
                                        QStringLiteral("Sabbia"), {QStringLiteral("3")}, 0);
        senzaTotaleNePrezzo.totale = QString();
        senzaTotaleNePrezzo.prezzo = QVariant();
        Riga senzaDescrizioni = rigaBuona(); // null descriptions pass the comparisons
        senzaDescrizioni.descArt = QString();
        senzaDescrizioni.descCol = QString();
        Riga senzaListino = riga(QStringLiteral("NP100"), QStringLiteral("001"), QStringLiteral("Senza prezzo"),
                                 QStringLiteral("Nero"), {QStringLiteral("1")}, 3);
        for (const Riga& r : {totaleSbagliato, prezzoScritto, senzaTotaleNePrezzo, senzaDescrizioni, senzaListino, rigaBuona()})
            c.aggiungi(r);

        const EsitoControllo e = ControllaOrdine(c.g);
        QVERIFY2(e.ok, qPrintable(e.messaggio));
        QVERIFY(e.messaggio.isEmpty());
        QCOMPARE(e.corrette, 4);
        QCOMPARE(c.contenuto(QStringLiteral("SELECT TOTALEQTA, Prezzo_Uni FROM Temp_ordnetc ORDER BY rowid")),
                 (QStringList{"12|10.5", "3|10.5", "3|4.25", "3|10.5", "1|0", "3|10.5"}));
        // The descriptions stay as they were.
        QCOMPARE(c.contenuto(QStringLiteral("SELECT DESC_ART FROM Temp_ordnetc WHERE rowid = 4")), QStringList{"<null>"});
    }

    // A quantity under a size the article lacks is dropped and counts nothing; alone it is no quantity.
    void controlloTogliTaglieMancanti()
    {
        Cartella c;
        QStringList fuori(6);
        fuori[0] = QStringLiteral("2");
        // Size 6 is dropped, leaving 2 with total 2 ("2||2"). The second row has only size 6, so
        // nothing is left and the check fails there with riga 1.
        fuori[5] = QStringLiteral("3"); // AB120 has four sizes
        c.aggiungi(rigaBuona(fuori));
        QStringList soloFuori(6);
        soloFuori[5] = QStringLiteral("5");
        c.aggiungi(rigaBuona(soloFuori));
        const EsitoControllo e = ControllaOrdine(c.g);
        QVERIFY(!e.ok);
        QCOMPARE(e.riga, 1);
        QCOMPARE(e.messaggio, QStringLiteral("Riga non valida! Inserire almeno una quantità nel dettaglio taglie."));
        QCOMPARE(c.contenuto(QStringLiteral("SELECT NETC_QTATAGLIE1, NETC_QTATAGLIE6, TOTALEQTA FROM Temp_ordnetc WHERE rowid = 1")),
                 QStringList{"2||2"});
    }

    void controlloSenzaAnagrafica()
    {
        Cartella c;
        c.aggiungi(rigaBuona());
        // With the master data file removed, the check reports a database error rather than a bad
        // row.
        QFile::remove(c.g.fileAnagrafica());
        c.g.gLingua = QStringLiteral("IN");
        const EsitoControllo e = ControllaOrdine(c.g);
        QVERIFY(!e.ok);
        QVERIFY(e.erroreDatabase);
        QVERIFY2(e.messaggio.startsWith(QStringLiteral("Database error while checking the order.")), qPrintable(e.messaggio));
    }

    // ---- The save ---------------------------------------------------------------------------

    void registraScriveLeTreTabelle()
    {
        Cartella c;
        Riga r = rigaBuona();
        // Sizes 1 to 20 hold their own number except size 5, which is null. Its total is 210 − 5 =
        // 205, and the null size is stored as empty text.
        for (int k = 0; k < 20; ++k)
            r.q[k] = QString::number(k + 1);
        r.q[4] = QString(); // null size stored as empty text
        r.totale = QStringLiteral("205");
        c.aggiungi(r);
        c.aggiungi(riga(QStringLiteral("AB130"), QStringLiteral("005"), QStringLiteral("Pantalone"), QStringLiteral("Sabbia"),
                        {QStringLiteral("2")}, 4.25));
        const QStringList lavoroPrima = c.lavoro();

        const EsitoRegistrazione e = RegistraOrdine(c.g, datiOrdine());
        QVERIFY2(e.ok, qPrintable(e.messaggio));
        QCOMPARE(e.numero, kNumero);
        QCOMPARE(e.righe, 2);
        QCOMPARE(e.pezziNote, 1);

        // DataANumero turns a date into the text the tables store; the order date fills two header
        // columns and every row, and the delivery date fills the rows.
        const QString giorno = DataANumero(QDate(2026, 12, 12));
        const QString consegna = DataANumero(QDate(2027, 1, 15));
        // The client name comes from the master data ("Rossi Abbigliamento"), not from the form.
        // The delivery text is trimmed. Agent, payment and list come from the fixture's g.
        const QStringList testata{"01", "C001", "PE27", kNumero, giorno, "C001", "PE27", "000000", "A1", "P30",
                                  "0006", giorno, "1", "0", "Rossi Abbigliamento", "Gennaio 2027"};
        QCOMPARE(c.contenuto(QStringLiteral("SELECT * FROM ORDNETT")), QStringList{testata.join('|')});
        const QStringList righe = c.contenuto(QStringLiteral("SELECT * FROM ORDNETC ORDER BY NETC_PROGRESSIVO"));
        QCOMPARE(righe.size(), 2);
        QStringList attesa{"01", "C001", "PE27", kNumero, giorno, "0001", "AB120", "001", consegna};
        for (int k = 1; k <= 20; ++k)
            attesa << (k == 5 ? QString() : QString::number(k));
        // Total, descriptions, then the price in two columns.
        attesa << "205" << "Giacca lana" << "Nero" << "10.5" << "10.5";
        QCOMPARE(righe[0], attesa.join('|'));
        QVERIFY(righe[1].startsWith(QStringLiteral("01|C001|PE27|000042|%1|0002|AB130|005|").arg(giorno)));
        QVERIFY(righe[1].endsWith(QStringLiteral("|2|Pantalone|Sabbia|4.25|4.25")));
        const QStringList nota{"01", "C001", "PE27", kNumero, giorno, "001", "Consegna al mattino\r\n"};
        QCOMPARE(c.contenuto(QStringLiteral("SELECT * FROM ORDNETN")), QStringList{nota.join('|')});
        // The working copy is only read.
        QCOMPARE(c.lavoro(), lavoroPrima);
    }

    void registraNomeClienteDallaTestata()
    {
        Cartella c;
        // C999 has no master data entry, so the name typed in the header is stored.
        c.g.gCliente = QStringLiteral("C999"); // not in the master data
        c.aggiungi(rigaBuona());
        QVERIFY(RegistraOrdine(c.g, datiOrdine()).ok);
        QCOMPARE(c.contenuto(QStringLiteral("SELECT Desc_Cliente FROM ORDNETT")), QStringList{"Rossi (testata)"});
    }

    void note_data()
    {
        // Each line of the note is cut into pieces of at most 60 characters, and only the last
        // piece of a line gets CR LF. A lone LF also ends a line. An empty box or an empty line
        // still stores one CR LF piece, so 61 characters give 60 plus "b\r\n".
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QStringList>("pezzi");
        const QString crlf = QStringLiteral("\r\n");
        const QString l60(60, QLatin1Char('a'));
        QTest::newRow("16 characters") << "Sedici caratteri" << QStringList{"Sedici caratteri" + crlf};
        QTest::newRow("empty box") << "" << QStringList{crlf};
        QTest::newRow("exactly 60") << l60 << QStringList{l60 + crlf};
        QTest::newRow("61") << l60 + "b" << QStringList{l60, "b" + crlf};
        QTest::newRow("121") << l60 + l60 + "c" << QStringList{l60, l60, "c" + crlf};
        QTest::newRow("two lines, CR LF") << "uno\r\ndue\r\n" << QStringList{"uno" + crlf, "due" + crlf};
        QTest::newRow("two lines, LF as the box writes") << "uno\ndue" << QStringList{"uno" + crlf, "due" + crlf};
        QTest::newRow("empty line kept") << "uno\n\ndue" << QStringList{"uno" + crlf, crlf, "due" + crlf};
        const QString emoji = QString::fromUtf8("Sconto 5% \xF0\x9F\x98\x80 ok");
        QTest::newRow("outside the basic plane") << emoji << QStringList{emoji + crlf};
    }
    void note()
    {
        QFETCH(QString, testo);
        QFETCH(QStringList, pezzi);
        Cartella c;
        c.aggiungi(rigaBuona());
        const EsitoRegistrazione e = RegistraOrdine(c.g, datiOrdine(testo));
        QVERIFY2(e.ok, qPrintable(e.messaggio));
        QCOMPARE(e.pezziNote, pezzi.size());
        QCOMPARE(c.contenuto(QStringLiteral("SELECT NETN_NOTE FROM ORDNETN ORDER BY NETN_PROGRESSIVO")), pezzi);
        QStringList progressivi;
        for (int k = 1; k <= pezzi.size(); ++k)
            progressivi << formatoZeri(k, 3);
        QCOMPARE(c.contenuto(QStringLiteral("SELECT NETN_PROGRESSIVO FROM ORDNETN ORDER BY NETN_PROGRESSIVO")), progressivi);
    }

    void noteFuoriDalPianoBase()
    {
        // A character outside the basic plane where a piece would end: nothing is cut or lost.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        // After 59 characters the pair of UTF-16 units for the character begins, so a cut after 60
        // units would fall between its two halves.
        const QString testo = QString(59, QLatin1Char('a')) + emoji + QStringLiteral("fine") + emoji;
        Cartella c;
        c.aggiungi(rigaBuona());
        const EsitoRegistrazione e = RegistraOrdine(c.g, datiOrdine(testo));
        QVERIFY2(e.ok, qPrintable(e.messaggio));
        const QStringList pezzi = c.contenuto(QStringLiteral("SELECT NETN_NOTE FROM ORDNETN ORDER BY NETN_PROGRESSIVO"));
        QCOMPARE(pezzi.join(QString()), testo + QStringLiteral("\r\n"));
        for (const QString& p : pezzi) {
            // Each piece is at most 60 characters plus CR LF. No piece may start with a low
            // surrogate or end with a high one.
            QVERIFY(p.size() <= 62);
            QVERIFY2(!p.front().isLowSurrogate() && !p.back().isHighSurrogate(), qPrintable(p));
        }
    }

    void salvaDueVolteLasciaUnOrdine()
    {
        Cartella c;
        vecchioRegistrato(c);
        // After a save the order counts as stored: the next save replaces it.
        c.g.gModificaInCorso = true;
        // The new version replaces the old as a whole: one header, five rows numbered up to 0005,
        // and only the new note.
        svuotaCopiaLavoro(c.g);
        versioneNuova(c);
        const EsitoRegistrazione e = RegistraOrdine(c.g, datiOrdine(QStringLiteral("seconda"), kNumero));
        QVERIFY2(e.ok, qPrintable(e.messaggio));
        QCOMPARE(c.contenuto(QStringLiteral("SELECT count(*) FROM ORDNETT")), QStringList{"1"});
        QCOMPARE(c.contenuto(QStringLiteral("SELECT count(*), max(NETC_PROGRESSIVO) FROM ORDNETC")), QStringList{"5|0005"});
        QCOMPARE(c.contenuto(QStringLiteral("SELECT NETN_NOTE FROM ORDNETN")), QStringList{"seconda\r\n"});
    }

    void sostituisceSoloPerNumero()
    {
        // The stored order of that number goes whatever its enterprise; other numbers stay.
        Cartella c;
        {
            Database db(c.ordini());
            // A header of enterprise 99 under the same number, with rows 0001 and 0007, and a
            // separate order 000041 of enterprise 01. The save must remove the 99 header and both
            // its rows and leave 000041 alone.
            db.execute(QStringLiteral("INSERT INTO ORDNETT (Ditta, NETT_RIFORDINE) VALUES ('99', ?1), ('01', '000041')"), {kNumero});
            db.execute(QStringLiteral("INSERT INTO ORDNETC (Ditta, NETT_RIFORDINE, NETC_PROGRESSIVO) VALUES "
                                      "('99', ?1, '0001'), ('99', ?1, '0007'), ('01', '000041', '0001')"),
                       {kNumero});
        }
        c.aggiungi(rigaBuona());
        c.g.gModificaInCorso = true;
        QVERIFY(RegistraOrdine(c.g, datiOrdine(kNota, kNumero)).ok);
        QCOMPARE(c.contenuto(QStringLiteral("SELECT Ditta, NETT_RIFORDINE FROM ORDNETT ORDER BY 2")),
                 (QStringList{"01|000041", "01|000042"}));
        QCOMPARE(c.contenuto(QStringLiteral("SELECT NETT_RIFORDINE, NETC_PROGRESSIVO FROM ORDNETC ORDER BY 1, 2")),
                 (QStringList{"000041|0001", "000042|0001"}));
    }

    void numeroGiaUsatoRifiutato()
    {
        Cartella c;
        const QStringList prima = vecchioRegistrato(c);
        svuotaCopiaLavoro(c.g);
        versioneNuova(c);
        const QStringList lavoro = c.lavoro();
        for (const QString& lingua : {QStringLiteral("IT"), QStringLiteral("IN")}) {
            c.g.gLingua = lingua;
            // Without a replaced number, a number that is already stored is refused in each
            // language. numeroInUso is set, and both the stored order and the working copy are
            // unchanged.
            const EsitoRegistrazione e = RegistraOrdine(c.g, datiOrdine(QStringLiteral("altro ordine")));
            QVERIFY(!e.ok);
            QVERIFY(e.numeroInUso);
            QCOMPARE(e.messaggio, lingua == QLatin1String("IN")
                                      ? QStringLiteral("Order number 000042 is already used by another order. The order has not been saved.")
                                      : QStringLiteral("Il numero d'ordine 000042 è già usato da un altro ordine. L'ordine non è stato registrato."));
        }
        QCOMPARE(c.ordine(kNumero), prima);
        QCOMPARE(c.lavoro(), lavoro);
    }

    // The save replaces only the order it changes: another stored order's number is refused,
    // a free number moves the order there.
    void salvaConosceIlNumeroInModifica()
    {
        Cartella c;
        const QStringList cambiato = vecchioRegistrato(c);
        svuotaCopiaLavoro(c.g);
        c.aggiungi(rigaBuona({QStringLiteral("9")}));
        DatiOrdine altro = datiOrdine(QStringLiteral("altro"));
        altro.numero = QStringLiteral("41");
        QVERIFY(RegistraOrdine(c.g, altro).ok);
        const QStringList altroOrdine = c.ordine(QStringLiteral("000041"));
        svuotaCopiaLavoro(c.g);
        versioneNuova(c);

        c.g.gModificaInCorso = true;
        DatiOrdine d = datiOrdine(QStringLiteral("nuova"), kNumero);
        // Target 000041 belongs to another stored order, so the save is refused even though it
        // changes 000042; both stored orders stay as they were.
        d.numero = QStringLiteral("000041");
        const EsitoRegistrazione rifiutata = RegistraOrdine(c.g, d);
        QVERIFY(!rifiutata.ok);
        QVERIFY(rifiutata.numeroInUso);
        QCOMPARE(c.ordine(QStringLiteral("000041")), altroOrdine);
        QCOMPARE(c.ordine(kNumero), cambiato);

        // 000043 is free, so the order moves there. The header, rows and notes of 000042 are all
        // deleted, and the five new rows are stored under 000043.
        d.numero = QStringLiteral("43");
        const EsitoRegistrazione spostata = RegistraOrdine(c.g, d);
        QVERIFY2(spostata.ok, qPrintable(spostata.messaggio));
        QCOMPARE(c.contenuto(QStringLiteral("SELECT NETT_RIFORDINE FROM ORDNETT ORDER BY 1")), (QStringList{"000041", "000043"}));
        QCOMPARE(c.contenuto(QStringLiteral("SELECT count(*) FROM ORDNETC WHERE NETT_RIFORDINE = ?1"), {kNumero}), QStringList{"0"});
        QCOMPARE(c.contenuto(QStringLiteral("SELECT count(*) FROM ORDNETN WHERE NETT_RIFORDINE = ?1"), {kNumero}), QStringList{"0"});
        QCOMPARE(c.contenuto(QStringLiteral("SELECT count(*) FROM ORDNETC WHERE NETT_RIFORDINE = '000043'")), QStringList{"5"});
        QCOMPARE(c.ordine(QStringLiteral("000041")), altroOrdine);
    }

    void dataNonValidaRifiutata()
    {
        Cartella c;
        c.aggiungi(rigaBuona());
        // "1", "5/3": no date; 1700 and 31/12/1799 have no day number (it would be written negative).
        for (const QDate& data : {QDate(), QDate(1700, 1, 1), QDate(1799, 12, 31)})
            for (const QString& lingua : {QStringLiteral("IT"), QStringLiteral("IN")}) {
                c.g.gLingua = lingua;
                DatiOrdine d = datiOrdine();
                d.dataOrdine = data;
                const EsitoRegistrazione e = RegistraOrdine(c.g, d);
                QVERIFY(!e.ok);
                QVERIFY(e.dataNonValida);
                QCOMPARE(e.messaggio, lingua == QLatin1String("IN")
                                          ? QStringLiteral("Please insert order date in the correct format ")
                                          : QStringLiteral("Inserire  Data Inserimento ordine correttamente"));
            }
        // None of the six refused attempts wrote a header.
        QCOMPARE(c.contenuto(QStringLiteral("SELECT count(*) FROM ORDNETT")), QStringList{"0"});
    }

    void righeOrfaneDiUnNumeroNuovo()
    {
        // Rows and notes left without their header must not block or mix into a new order.
        Cartella c;
        {
            Database db(c.ordini());
            db.execute(QStringLiteral("INSERT INTO ORDNETC (NETT_RIFORDINE, NETC_PROGRESSIVO, NETC_ARTICOLO) VALUES (?1, '0001', 'OLD')"), {kNumero});
            db.execute(QStringLiteral("INSERT INTO ORDNETN (NETT_RIFORDINE, NETN_PROGRESSIVO, NETN_NOTE) VALUES (?1, '001', 'old')"), {kNumero});
        }
        c.aggiungi(rigaBuona());
        // With no replaced number the save still succeeds over these orphans. Only the new row and
        // the new note remain under 000042.
        QVERIFY(RegistraOrdine(c.g, datiOrdine()).ok);
        QCOMPARE(c.contenuto(QStringLiteral("SELECT NETC_ARTICOLO FROM ORDNETC")), QStringList{"AB120"});
        QCOMPARE(c.contenuto(QStringLiteral("SELECT NETN_NOTE FROM ORDNETN")), QStringList{"Consegna al mattino\r\n"});
    }

    void discoPienoNonPerdeNulla()
    {
        Cartella c;
        const QStringList prima = vecchioRegistrato(c);
        c.g.gModificaInCorso = true;
        svuotaCopiaLavoro(c.g);
        // Enough rows that the file must grow to hold them.
        for (int i = 0; i < 400; ++i)
            c.aggiungi(rigaBuona({QString::number(i % 9 + 1), QStringLiteral("2"), QStringLiteral("3")}));
        const QStringList lavoro = c.lavoro();
        const qint64 dimensione = QFileInfo(c.ordini()).size();

        // The file size limit is set to the current size, so any growth fails. SIGXFSZ is ignored
        // so the write returns an error instead of the signal ending the process. Both are
        // restored right after the call, before the checks read the file.
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit piccolo = old;
        piccolo.rlim_cur = static_cast<rlim_t>(dimensione);
        setrlimit(RLIMIT_FSIZE, &piccolo);
        c.g.gLingua = QStringLiteral("IN");
        const EsitoRegistrazione e = RegistraOrdine(c.g, datiOrdine(QStringLiteral("non entra"), kNumero));
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);

        QVERIFY(!e.ok);
        // The message names the order, says it was not saved, and explains the disk error. The old
        // order, the working copy and the file's integrity must all be unchanged.
        QVERIFY2(e.messaggio.startsWith(QStringLiteral("Error while saving order 000042: the order has not been saved")),
                 qPrintable(e.messaggio));
        QVERIFY2(e.messaggio.contains(QStringLiteral("Error writing to the disk: it may be full or failing.")), qPrintable(e.messaggio));
        QCOMPARE(c.ordine(kNumero), prima);
        QCOMPARE(c.lavoro(), lavoro);
        QCOMPARE(c.contenuto(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    }

    void solaLetturaNonPerdeNulla()
    {
        // Run by an ordinary user, for whom file permissions hold.
        Cartella c;
        const QStringList prima = vecchioRegistrato(c);
        const QStringList lavoro = c.lavoro();
        // The folder loses its write bits and both databases become read-only for everyone. The
        // save then runs in a child through --sola-lettura, which can drop root rights before
        // trying to write.
        QFile::setPermissions(c.tmp.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        for (const char* f : {"Ordini.mdb", "Anagrafica.mdb"})
            QFile::setPermissions(c.tmp.filePath(QString::fromLatin1(f)),
                                  QFileDevice::ReadOwner | QFileDevice::ReadOther | QFileDevice::ReadGroup);
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--sola-lettura"), c.tmp.path()});
        QVERIFY(p.waitForFinished(60000));
        // Write rights are given back before any check, so the fixture can use the folder again.
        QFile::setPermissions(c.tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(c.ordini(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString uscita = QString::fromUtf8(p.readAllStandardOutput());
        // Exit 77 means the child ran as root and could not change its ids.
        if (p.exitCode() == 77)
            QSKIP("no unprivileged user to run as");
        // Exit 2 is a refused save; the child prints the message on its standard output.
        QCOMPARE(p.exitCode(), 2);
        QVERIFY2(uscita.contains(QStringLiteral("Il database degli ordini non si può scrivere (sola lettura).")), qPrintable(uscita));
        QCOMPARE(c.ordine(kNumero), prima);
        QCOMPARE(c.lavoro(), lavoro);
    }

    // ---- Killed in the middle of the save -----------------------------------------------------

    void uccisoAOgniPasso()
    {
        Cartella c;
        const QStringList vecchio = vecchioRegistrato(c);
        // The pulito file holds the old stored order and the new working copy; every child starts
        // from it.
        svuotaCopiaLavoro(c.g);
        versioneNuova(c);
        const QStringList lavoro = c.lavoro();
        // The new order as a save that is not interrupted leaves it, in a copy of the folder.
        const QString pulito = c.tmp.filePath(QStringLiteral("pulito.mdb"));
        QVERIFY(QFile::copy(c.ordini(), pulito));
        {
            Cartella prova;
            QFile::remove(prova.ordini());
            // A second folder saves the same working copy without interruption to get the expected
            // new order.
            QVERIFY(QFile::copy(pulito, prova.ordini()));
            prova.g.gModificaInCorso = true;
            QVERIFY(RegistraOrdine(prova.g, datiOrdine(QStringLiteral("nuova"), kNumero)).ok);
            const QStringList nuovo = prova.ordine(kNumero);
            QVERIFY(nuovo != vecchio);

            int uccisi = 0;
            // Step n kills the child at the n-th hook. Each round starts from pulito and removes
            // any journal a killed child left, so it is not applied to the fresh copy.
            for (int passo = 1;; ++passo) {
                QFile::remove(c.ordini());
                QFile::remove(c.ordini() + QStringLiteral("-journal"));
                QVERIFY(QFile::copy(pulito, c.ordini()));
                QFile::setPermissions(c.ordini(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                QProcess p;
                p.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--figlio"), c.tmp.path(), QString::number(passo)});
                QVERIFY(p.waitForFinished(60000));
                // A child that is not killed has passed all its hooks and must exit 0. That round
                // ends the loop.
                const bool ucciso = p.exitStatus() == QProcess::CrashExit;
                if (ucciso)
                    ++uccisi;
                else
                    QCOMPARE(p.exitCode(), 0);
                QCOMPARE(c.contenuto(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
                const QStringList ora = c.ordine(kNumero);
                QVERIFY2(ora == vecchio || ora == nuovo, qPrintable(QStringLiteral("step %1: a mix").arg(passo)));
                // Killed before its commit the old order stays; from the commit on, the new one.
                QCOMPARE(ora == nuovo, passo >= kDopoCommit);
                QCOMPARE(c.lavoro(), lavoro);
                if (!ucciso)
                    break;
            }
            // Steps 1 to 13 were killed and step 14 ran through, so the save passes exactly
            // kDopoCommit hooks.
            QCOMPARE(uccisi, kDopoCommit);
        }
    }

    void uccisoInMomentiQualsiasi()
    {
        // Kills at moments no hook reaches (inside the commit and its syncs): each time the file is
        // whole and holds one complete version.
        Cartella c;
        versioneNuova(c);
        c.g.gModificaInCorso = true;
        // Two saves that differ only in the note give the two versions the child alternates
        // between. Any complete state must equal one of them.
        QVERIFY(RegistraOrdine(c.g, datiOrdine(QStringLiteral("nuova A"), kNumero)).ok);
        const QStringList a = c.ordine(kNumero);
        QVERIFY(RegistraOrdine(c.g, datiOrdine(QStringLiteral("nuova B"), kNumero)).ok);
        const QStringList b = c.ordine(kNumero);
        const QStringList lavoro = c.lavoro();
        // The kill moments (microseconds after the first save) come from a seed or a list given in
        // the environment, else from a fresh seed; both are printed so a failure can be replayed.
        const QList<int> momenti = momentiUccisione(12);
        int salvataggi = 0;
        for (int i = 0; i < momenti.size(); ++i) {
            QProcess p;
            // -1 makes the child save in a loop until killed.
            p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--figlio"), c.tmp.path(), QStringLiteral("-1")});
            QVERIFY(p.waitForStarted());
            // Let it save a few times first, then kill it at an arbitrary moment.
            QVERIFY(p.waitForReadyRead(60000));
            QThread::usleep(static_cast<unsigned long>(momenti[i]));
            ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitStatus(), QProcess::CrashExit);
            // Counts saves to show the kills landed after real saves; each run contributes at
            // least one.
            salvataggi += QString::fromUtf8(p.readAllStandardOutput()).count(QStringLiteral("salvato"));
            const QByteArray dove = QStringLiteral("killed %1 us after the first save (ORDIVO_KILL_US=%1 ctest -R app_tst_ordini_registra replays it)")
                                        .arg(momenti[i]).toUtf8();
            QVERIFY2(c.contenuto(QStringLiteral("PRAGMA integrity_check")) == QStringList{"ok"}, dove.constData());
            const QStringList ora = c.ordine(kNumero);
            QVERIFY2(ora == a || ora == b, dove.constData());
            QVERIFY2(c.lavoro() == lavoro, dove.constData());
        }
        QVERIFY(salvataggi >= momenti.size());
    }

    // ---- Row commands ------------------------------------------------------------------------

    void guardiaEUltimaRiga_data()
    {
        // Rows are numbered from 0, and with five visible rows index 4 is the new-row line.
        // comandoAmmesso refuses the first row and a grid with a single row. Where a command is
        // allowed, rifiutoUltimaRiga gives an empty text or the refusal. F2 works on rows 3 and 4,
        // F4 on row 3, and F9 only on row 4.
        QTest::addColumn<int>("comando");
        QTest::addColumn<int>("visibili");
        QTest::addColumn<int>("corrente");
        QTest::addColumn<bool>("ammesso");
        QTest::addColumn<QString>("rifiuto");
        const int f2 = int(ComandoRiga::CopiaSotto), f4 = int(ComandoRiga::Duplica), f9 = int(ComandoRiga::Colori);
        QTest::newRow("F2 first row") << f2 << 5 << 0 << false << "";
        QTest::newRow("F2 single row") << f2 << 1 << 3 << false << "";
        QTest::newRow("F2 new-row line") << f2 << 5 << 4 << true << "";
        QTest::newRow("F2 last row") << f2 << 5 << 3 << true << "";
        QTest::newRow("F2 higher up") << f2 << 5 << 2 << true << "Funzione valida solo per l'ultima riga!";
        QTest::newRow("F4 last row") << f4 << 5 << 3 << true << "";
        QTest::newRow("F4 higher up") << f4 << 5 << 2 << true << "Funzione valida solo per l'ultima riga inserita !";
        QTest::newRow("F9 new-row line") << f9 << 5 << 4 << true << "";
        QTest::newRow("F9 last row") << f9 << 5 << 3 << true << "Funzione valida solo per l'ultima riga!";
    }
    void guardiaEUltimaRiga()
    {
        QFETCH(int, comando);
        QFETCH(int, visibili);
        QFETCH(int, corrente);
        QFETCH(bool, ammesso);
        QFETCH(QString, rifiuto);
        Globali g;
        QCOMPARE(comandoAmmesso(visibili, corrente), ammesso);
        // The last-row text is checked only where the command is allowed at all.
        if (ammesso)
            QCOMPARE(rifiutoUltimaRiga(g, ComandoRiga(comando), visibili, corrente), rifiuto);
    }

    // Under IN, only F2's last-row text is English. F4 and F9 keep their Italian texts. The
    // incomplete-row texts are English and differ by command, while under IT the three commands
    // share one text.
    void messaggiInglesi()
    {
        Globali g;
        g.gLingua = QStringLiteral("IN");
        QCOMPARE(rifiutoUltimaRiga(g, ComandoRiga::CopiaSotto, 5, 1),
                 QStringLiteral("The requested function is available for the last row only!"));
        QCOMPARE(rifiutoUltimaRiga(g, ComandoRiga::Duplica, 5, 1), QStringLiteral("Funzione valida solo per l'ultima riga inserita !"));
        QCOMPARE(rifiutoUltimaRiga(g, ComandoRiga::Colori, 5, 1), QStringLiteral("Funzione valida solo per l'ultima riga!"));
        QCOMPARE(messaggioRigaIncompleta(g, ComandoRiga::CopiaSotto), QStringLiteral("Reference row data not complete!"));
        QCOMPARE(messaggioRigaIncompleta(g, ComandoRiga::Duplica), QStringLiteral("Row reference data are not complete!"));
        QCOMPARE(messaggioRigaIncompleta(g, ComandoRiga::Colori), QStringLiteral("Attention: reference row data is not complete!"));
        g.gLingua = QStringLiteral("IT");
        for (auto cmd : {ComandoRiga::CopiaSotto, ComandoRiga::Duplica, ComandoRiga::Colori})
            QCOMPARE(messaggioRigaIncompleta(g, cmd), QStringLiteral("Dati riga di riferimento non completi!"));
    }

    // Each CopiaSotto call advances stato and names the column to focus. Step 0 copies article,
    // description and price, clears the leftover colour and the total, and focuses column 1. Step
    // 1 adds colour and its description and focuses column 2, with quantities still empty. Step 2
    // copies the quantities and the total trimmed to "7".
    void copiaSottoInTrePassi()
    {
        const RigaOrdine sopra = rigaRiferimento();
        QVERIFY(sopra.completa());

        RigaOrdine nuova;
        nuova.colore = QStringLiteral("zz"); // a leftover colour goes with the first step
        PassoCopia p = CopiaSotto(nuova, sopra);
        QCOMPARE(p.stato, 0);
        QCOMPARE(p.colonna, 1);
        QCOMPARE(p.riga.articolo, sopra.articolo);
        QCOMPARE(p.riga.descArticolo, sopra.descArticolo);
        QCOMPARE(p.riga.prezzo, sopra.prezzo);
        QVERIFY(p.riga.colore.isEmpty());
        QVERIFY(p.riga.totale.isEmpty());

        p = CopiaSotto(p.riga, sopra);
        QCOMPARE(p.stato, 1);
        QCOMPARE(p.colonna, 2);
        QCOMPARE(p.riga.colore, sopra.colore);
        QCOMPARE(p.riga.descColore, sopra.descColore);
        QVERIFY(p.riga.quantita[0].isEmpty());

        p = CopiaSotto(p.riga, sopra);
        QCOMPARE(p.stato, 2);
        QCOMPARE(p.colonna, 2);
        QCOMPARE(p.riga.totale, QStringLiteral("7"));
        QCOMPARE(p.riga.quantita, sopra.quantita);
        QVERIFY(p.riga.quantita[1].isEmpty());
    }

    void rigaIncompleta_data()
    {
        QTest::addColumn<QString>("articolo");
        QTest::addColumn<QString>("colore");
        QTest::addColumn<QString>("prezzo");
        QTest::newRow("no article") << "" << "001" << "10.5";
        QTest::newRow("no colour") << "AB120" << " " << "10.5";
        QTest::newRow("no price") << "AB120" << "001" << "";
    }
    void rigaIncompleta()
    {
        QFETCH(QString, articolo);
        QFETCH(QString, colore);
        QFETCH(QString, prezzo);
        // completa() fails when any of article, colour or price is empty; a colour of blanks
        // counts as empty.
        RigaOrdine r;
        r.articolo = articolo;
        r.colore = colore;
        r.prezzo = prezzo;
        QVERIFY(!r.completa());
    }

    void duplicaVentiTaglie()
    {
        Cartella c;
        RigaOrdine r;
        r.articolo = QStringLiteral("MG200");
        r.colore = QStringLiteral("001");
        r.descArticolo = QStringLiteral("Maglia venti taglie");
        r.descColore = QStringLiteral("Nero");
        // The comma is read as the decimal point, so both price columns store 7. The total is 1 +
        // … + 20 = 210.
        r.prezzo = QStringLiteral("7,00"); // as an Italian grid shows it
        int tot = 0;
        for (int k = 0; k < 20; ++k) {
            r.quantita[k] = QString::number(k + 1);
            tot += k + 1;
        }
        r.totale = QString::number(tot);
        const qint64 prima = duplica(c, r);
        const qint64 seconda = duplica(c, r);
        // Each duplicate is a new record written at once, so the second bookmark is larger.
        QVERIFY(seconda > prima);
        QStringList attesa{"MG200", "001", "Maglia venti taglie", "Nero", "7", "210", "7"};
        for (int k = 1; k <= 20; ++k)
            attesa << QString::number(k);
        QString sql = QStringLiteral("SELECT NETC_ARTICOLO, NETC_COLORE, DESC_ART, DESC_Col, NETC_PREZZO, TOTALEQTA, Prezzo_Uni");
        for (int k = 1; k <= 20; ++k)
            sql += QStringLiteral(", NETC_QTATAGLIE%1").arg(k);
        QCOMPARE(c.contenuto(sql + QStringLiteral(" FROM Temp_ordnetc ORDER BY rowid")),
                 (QStringList{attesa.join('|'), attesa.join('|')}));
        // No order fields: the save writes them.
        QCOMPARE(c.contenuto(QStringLiteral("SELECT count(*) FROM Temp_ordnetc WHERE Ditta IS NULL AND NETC_PROGRESSIVO IS NULL")),
                 QStringList{"2"});
        // The duplicate passes the check and is stored like any row.
        QVERIFY(ControllaOrdine(c.g).ok);
        QVERIFY(RegistraOrdine(c.g, datiOrdine()).ok);
        QCOMPARE(c.contenuto(QStringLiteral("SELECT TOTALEQTA, NETC_QTATAGLIE20 FROM ORDNETC")), (QStringList{"210|20", "210|20"}));
    }

    void sorgenteColori()
    {
        Cartella c;
        RichiestaColori r;
        // The reference row is copied as it is, so the total keeps its blanks and the quantities
        // keep their positions.
        ImpostaSorgenteColori(r, rigaRiferimento());
        QCOMPARE(r.gArticoloSorgente, QStringLiteral("AB120"));
        QCOMPARE(r.gColoreSorgente, QStringLiteral("002"));
        QCOMPARE(r.gDescArticoloSorgente, QStringLiteral("Giacca lana"));
        QCOMPARE(r.gPrezzoSorgente, QStringLiteral("10.5"));
        QCOMPARE(r.gTotaleSorgente, QStringLiteral(" 7 "));
        QCOMPARE(r.gQuantitaSorgente[2], QStringLiteral("4"));
        QVERIFY(r.gQuantitaSorgente[1].isEmpty());
    }
};

// Three modes chosen by the arguments: --figlio dir n runs the crash child, --sola-lettura dir
// runs the read-only save, and anything else runs the tests. Each branch creates the
// QCoreApplication before using Qt.
int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--figlio") == 0) {
        QCoreApplication app(argc, argv);
        return figlio(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    if (argc == 3 && std::strcmp(argv[1], "--sola-lettura") == 0) {
        QCoreApplication app(argc, argv);
        // Only under root, the group is dropped before the user, because once the user id is no
        // longer root the process cannot change its group. If either call fails the child exits
        // 77.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return 77;
        Globali g;
        g.dataDir = QString::fromLocal8Bit(argv[2]);
        g.gDitta = QStringLiteral("01");
        g.gModificaInCorso = true;
        // A save over the stored 000042 in the read-only folder. Its message goes to standard
        // output for the parent to check.
        const EsitoRegistrazione e = RegistraOrdine(g, datiOrdine(kNota, kNumero));
        std::fputs(e.messaggio.toUtf8().constData(), stdout);
        return e.ok ? 0 : 2;
    }
    QCoreApplication app(argc, argv);
    TestRegistraOrdine t;
    // argv is passed on, so test function names and QTest options given on the command line still
    // apply.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ordini_registra.moc"

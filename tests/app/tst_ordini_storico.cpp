// The customer's history read from the stored orders, and a past order's rows copied into the
// working copy with the checks of a typed row.
#include "CartellaProva.h"

#include "data/CopiaRighe.h"
#include "data/Database.h"
#include "data/Ordini.h"
#include "data/StoricoCliente.h"

#include <QtTest>

namespace {

// This season PE27; AI26 the season before for customer C001, PE26 older still. OLD1 was sold only
// in AI26, colour 000003 of AB120 only in AI26, CA200 is made now in sizes M and L only.
const char* kAnagrafica = R"SQL(
INSERT INTO ditte (Ditta, ragSociale) VALUES ('01', 'Alfa Moda');
INSERT INTO agenti (agente, ditta, ragionesociale) VALUES ('A1', '01', 'Rossi Mario');
INSERT INTO clienti (conto, ditta, agente, ragionesociale) VALUES ('C001', '01', 'A1', 'Rossi Abbigliamento'),
    ('C002', '01', 'A1', 'Negozio Nuovo');
INSERT INTO Listini (Listino, Descrizione, stagione, ditta, articolo, PrezzoEuro) VALUES
    ('0006', 'Listino base', 'PE27', '01', 'AB120', 120.5),
    ('0006', 'Listino base', 'PE27', '01', 'CA200', 45),
    ('0006', 'Listino base', 'AI26', '01', 'AB120', 99);
INSERT INTO articoli (articolo, descrizione, famiglia, ditta, stagione, TipoTaglia) VALUES
    ('AB120', 'Giacca lana', 'Giacche', '01', 'PE27', 'T1'),
    ('CA200', 'Camicia popeline', 'Camicie', '01', 'PE27', 'T2'),
    ('NT01', 'Campione senza taglie', 'Varie', '01', 'PE27', 'NOPE'),
    ('AB120', 'Giacca lana', 'Giacche', '01', 'AI26', 'T1'),
    ('OLD1', 'Cappotto', 'Giacche', '01', 'AI26', 'T1');
INSERT INTO Taglie (DITTA, TIPOTAG, DESCRIZIONE, TAGLIA1, TAGLIA2, TAGLIA3, TAGLIA4, TAGLIA5, TAGLIA6, TAGLIA7, TAGLIA8)
    VALUES ('01', 'T1', 'Uomo', '44', '46', '48', '50', '52', '54', '56', '58');
INSERT INTO Taglie (DITTA, TIPOTAG, DESCRIZIONE, TAGLIA1, TAGLIA2, TAGLIA3, TAGLIA4, TAGLIA5)
    VALUES ('01', 'T2', 'Camicie', 'XS', 'S', 'M', 'L', 'XL');
INSERT INTO ArticoliTaglie (DITTA, ARTICOLO, TIPOTAG, TG3, TG4) VALUES ('01', 'CA200', 'T2', 1, 1);
INSERT INTO Colori (colore, "desc", Articolo, Ditta) VALUES
    ('000001', 'Nero', 'AB120', '01'), ('000003', 'Grigio', 'AB120', '01'), ('000010', 'Bianco', 'CA200', '01'),
    ('000001', 'Vario', 'NT01', '01'), ('000001', 'Nero', 'OLD1', '01');
INSERT INTO VariantiTessuti (IdVariante, IdArticolo, IdDitta, IdStagione) VALUES
    ('000001', 'AB120', '01', 'PE27'), ('000003', 'AB120', '01', 'AI26'), ('000010', 'CA200', '01', 'PE27'),
    ('000001', 'NT01', '01', 'PE27'), ('000001', 'OLD1', '01', 'AI26');
)SQL";

// One order row as the archive helpers store it: article and colour codes, the per-size quantities
// as text, and one unit price.
struct Riga
{
    const char* articolo;
    const char* colore;
    // Entry k is written to NETC_QTATAGLIE(k+1). An empty string is stored as empty text and adds
    // nothing to the row total, so {"", "4"} puts 4 pieces under size 2.
    QStringList quantita; // size 1, 2, …
    // Written to both Prezzo_Uni and NETC_PREZZO, so the stored value and unit price always agree
    // in these fixtures.
    double prezzo;
};

// Inserts one ORDNETT header and one ORDNETC row per Riga, all under the same enterprise,
// customer, season and number. The header always gets list '0006'. invia and parziale fill the two
// state columns. The history test reads both false as Inviato, parziale true as Sospeso and invia
// true as DaInviare.
void ordine(Database& db, const QString& numero, const QString& cliente, const QString& stagione, const QString& giorno,
            bool invia, bool parziale, const QList<Riga>& righe, const QString& ditta = QStringLiteral("01"))
{
    // The numbered placeholders ?2 and ?3 are each used twice, so one bound customer and one bound
    // season fill both the NETT_ and the ORDNETT_ columns.
    db.execute(QStringLiteral("INSERT INTO ORDNETT (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE,"
                              " ORDNETT_CLIENTE, ORDNETT_STAGIONE, ORDNETT_LISTINO, InviaAVelmar, FlagParziale)"
                              " VALUES (?1, ?2, ?3, ?4, ?5, ?2, ?3, '0006', ?6, ?7)"),
               {ditta, cliente, stagione, numero, giorno, invia, parziale});
    // Row progressive, formatted as four zero-padded digits by the arg below: the first row is
    // "0001" and the third "0003".
    int n = 0;
    for (const Riga& r : righe) {
        // The fixed columns. A size column is appended below only for each quantity given, so
        // sizes beyond the last entry of quantita stay at the table's default.
        QString campi = QStringLiteral("Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETC_PROGRESSIVO, NETC_ARTICOLO,"
                                       " NETC_COLORE, DESC_ART, DESC_Col, Prezzo_Uni, NETC_PREZZO, TOTALEQTA");
        // TOTALEQTA is the sum of the size quantities, stored as text. Empty or non-numeric cells
        // count as 0, so {"1", "", "2"} gives "3".
        qlonglong tot = 0;
        for (const QString& q : r.quantita)
            tot += q.toLongLong();
        // Values in exactly the order of campi. The stored descriptions are not the master data's,
        // so a copy that writes today's descriptions can be told apart from one that keeps these.
        QVariantList v{ditta, cliente, stagione, numero, QStringLiteral("%1").arg(++n, 4, 10, QLatin1Char('0')),
                       QString::fromLatin1(r.articolo), QString::fromLatin1(r.colore), QStringLiteral("desc vecchia"),
                       QStringLiteral("col vecchio"), r.prezzo, r.prezzo, QString::number(tot)};
        // Appends one column name and one value per given size, keeping campi and v the same
        // length and order.
        for (int k = 0; k < r.quantita.size(); ++k) {
            campi += QStringLiteral(", NETC_QTATAGLIE%1").arg(k + 1);
            v << r.quantita[k];
        }
        // One positional "?" per value: twelve fixed ones plus one per size.
        QString segni = QStringLiteral("?");
        for (int i = 1; i < v.size(); ++i)
            segni += QStringLiteral(", ?");
        db.execute(QStringLiteral("INSERT INTO ORDNETC (%1) VALUES (%2)").arg(campi, segni), v);
    }
}

// A temporary data folder with the master data above, plus the globals pointing at it, that lives
// as long as the test function that builds it.
struct Cartella
{
    // Declared before g, so the folder exists before the globals are set up and is removed only
    // after they are gone.
    QTemporaryDir tmp;
    Globali g;
    Cartella()
    {
        // Hands the folder, the master data script and the globals to provacartella::prepara.
        provacartella::prepara(tmp, kAnagrafica, g);
        // List '0006' is the one the PE27 prices sit under in kAnagrafica: 120.5 for AB120 and 45
        // for CA200, which the copy test expects on the copied rows.
        g.gListino = QStringLiteral("0006");
    }
    // A read-write handle on this folder's orders file. Callers keep it in an inner block, so it
    // is gone before the code under test reads the same file.
    Database ordini() { return Database(g.fileOrdini()); }
};

// The archive of the history tests: C001 over three seasons, orders of another customer and of
// another enterprise that must not count, an order without rows.
void archivio(Database& db)
{
    // C001 in PE26, older than AI26. It must not be picked as the previous season even though it
    // is a season before the current one.
    ordine(db, QStringLiteral("000001"), QStringLiteral("C001"), QStringLiteral("PE26"), QStringLiteral("00082000"), false,
           false, {{"AB120", "000001", {"1", "1"}, 80}});
    // Both state flags off, read as sent. The OLD1 row has only size 2 set: 4 pieces at 150.25.
    ordine(db, QStringLiteral("000002"), QStringLiteral("C001"), QStringLiteral("AI26"), QStringLiteral("00082200"), false,
           false, {{"AB120", "000001", {"2", "3"}, 99}, {"OLD1", "000001", {"", "4"}, 150.25}});
    // parziale set, read as suspended. AI26 now holds AB120 from two orders (5 + 3 pieces) and
    // CA200 only from here.
    ordine(db, QStringLiteral("000003"), QStringLiteral("C001"), QStringLiteral("AI26"), QStringLiteral("00082300"), false,
           true, {{"AB120", "000003", {"1", "", "2"}, 99}, {"CA200", "000010", {"1", "", "2"}, 40}});
    // The current season's order: AB120 5 × 120.5 = 602.5 and CA200 (3 + 3) × 45 = 270. These are
    // the values the article ordering is checked against.
    ordine(db, QStringLiteral("000004"), QStringLiteral("C001"), QStringLiteral("PE27"), QStringLiteral("00082500"), true,
           false, {{"AB120", "000001", {"5"}, 120.5}, {"CA200", "000010", {"", "", "3", "3"}, 45}});
    // An order without rows. It must still be listed, with zero pieces and zero rows.
    ordine(db, QStringLiteral("000005"), QStringLiteral("C001"), QStringLiteral("PE27"), QStringLiteral("00082500"), true,
           false, {});
    // Another customer. It is absent from C001's history and is the only order of C009 in
    // clienteNuovo.
    ordine(db, QStringLiteral("000006"), QStringLiteral("C009"), QStringLiteral("PE27"), QStringLiteral("00082600"), true,
           false, {{"AB120", "000001", {"9"}, 120.5}});
    // Same customer and season but enterprise "02". The history must leave it out.
    ordine(db, QStringLiteral("000007"), QStringLiteral("C001"), QStringLiteral("PE27"), QStringLiteral("00082600"), true,
           false, {{"AB120", "000001", {"7"}, 120.5}}, QStringLiteral("02"));
}

} // namespace

// Each slot builds its own Cartella, so no test sees another's orders or working copy.
class TestStorico : public QObject
{
    Q_OBJECT

private slots:
    // Every figure of the history against a plain sum over the stored rows.
    void cifreComeLaSommaDelleRighe()
    {
        // A fresh folder for this test alone.
        Cartella c;
        {
            // The archive is written in an inner block, so the write handle is gone before the
            // history is read.
            Database db = c.ordini();
            archivio(db);
        }
        // The history of C001 for the current season, read from the stored orders just written.
        const StoricoCliente s = leggiStoricoCliente(c.g, QStringLiteral("C001"));
        // C001 has stored orders, so this is not a first order.
        QVERIFY(!s.primoOrdine());

        QStringList numeri;
        for (const OrdineStorico& o : s.ordini)
            numeri << o.numero;
        // Newest first; same day, higher number first; other customers and enterprises left out.
        QCOMPARE(numeri, (QStringList{"000005", "000004", "000003", "000002", "000001"}));
        // Index 0 is 000005, invia set: waiting to be sent.
        QCOMPARE(s.ordini.at(0).stato, StatoStorico::DaInviare);
        // Index 2 is 000003, the only order with parziale set.
        QCOMPARE(s.ordini.at(2).stato, StatoStorico::Sospeso);
        // Index 3 is 000002, both flags off.
        QCOMPARE(s.ordini.at(3).stato, StatoStorico::Inviato);
        // Index 1 is 000004. Its date must be the stored day number converted by NumeroAData.
        QCOMPARE(s.ordini.at(1).data, NumeroAData(QStringLiteral("00082500")));
        QCOMPARE(s.ordini.at(1).stagione, QStringLiteral("PE27"));
        // The empty order 000005 counts no pieces and no rows.
        QCOMPARE(s.ordini.at(0).pezzi, 0);
        QCOMPARE(s.ordini.at(0).righe, 0);

        // A second, read-only handle used only to compute the expected figures independently.
        Database db(c.g.fileOrdini(), Database::Mode::ReadOnly);
        for (const OrdineStorico& o : s.ordini) {
            // coalesce turns the NULL sums of an order without rows into 0, matching the zeros
            // expected for 000005. TOTALEQTA is stored as text and cast to integer.
            const Recordset r = db.query(QStringLiteral("SELECT coalesce(SUM(CAST(TOTALEQTA AS INTEGER)), 0),"
                                                        " coalesce(SUM(CAST(TOTALEQTA AS INTEGER) * NETC_PREZZO), 0)"
                                                        " FROM ORDNETC WHERE NETT_RIFORDINE = ?"),
                                         {o.numero});
            QCOMPARE(o.pezzi, r.at(0, 0).toLongLong());
            QCOMPARE(o.valore, r.at(0, 1).toDouble());
        }

        QCOMPARE(s.stagioneCorrente, QStringLiteral("PE27"));
        // The most recent order outside this season is of AI26, not the older PE26.
        QCOMPARE(s.stagionePrecedente, QStringLiteral("AI26"));
        // Expected pieces and value per article and season. The Ditta filter drops enterprise 02's
        // order 000007. The groups are PE27: AB120, CA200 and AI26: AB120, CA200, OLD1, five in
        // all.
        const Recordset attesi = db.query(
            QStringLiteral("SELECT c.NETC_ARTICOLO, c.NETT_STAGIONE, SUM(CAST(c.TOTALEQTA AS INTEGER)),"
                           " SUM(CAST(c.TOTALEQTA AS INTEGER) * c.NETC_PREZZO) FROM ORDNETC c"
                           " JOIN ORDNETT t ON t.NETT_RIFORDINE = c.NETT_RIFORDINE"
                           " WHERE t.NETT_CLIENTE = 'C001' AND t.Ditta = '01' AND c.NETT_STAGIONE IN ('PE27', 'AI26')"
                           " GROUP BY c.NETC_ARTICOLO, c.NETT_STAGIONE"));
        // The five groups listed above.
        QCOMPARE(attesi.recordCount(), 5);
        // Three distinct articles across both seasons, each holding both seasons' figures.
        QCOMPARE(s.articoli.size(), 3); // AB120, CA200, OLD1
        for (int i = 0; i < attesi.recordCount(); ++i) {
            const QString articolo = attesi.at(i, 0).toString();
            // Slot 0 of pezzi and valore is the current season, slot 1 the previous one.
            const int quale = attesi.at(i, 1).toString() == QLatin1String("PE27") ? 0 : 1;
            const auto it = std::find_if(s.articoli.begin(), s.articoli.end(),
                                         [&](const ArticoloStorico& a) { return a.articolo == articolo; });
            // Every article in the expected sums must be in the history. The message names the one
            // missing.
            QVERIFY2(it != s.articoli.end(), qPrintable(articolo));
            QCOMPARE(it->pezzi[quale], attesi.at(i, 2).toLongLong());
            QCOMPARE(it->valore[quale], attesi.at(i, 3).toDouble());
        }
        // This season's value first: AB120 (602.5), CA200 (270), then OLD1 sold only before.
        QCOMPARE(s.articoli.at(0).articolo, QStringLiteral("AB120"));
        // OLD1 comes last: it has no value this season.
        QCOMPARE(s.articoli.at(2).articolo, QStringLiteral("OLD1"));
        // OLD1 was sold only in AI26, so its current-season pieces are 0, not missing.
        QCOMPARE(s.articoli.at(2).pezzi[0], 0);
        // AB120 sold 5 pieces this season against 2 + 3 + 1 + 2 = 8 in AI26, so the variation is
        // this season minus the previous one: -3.
        QCOMPARE(s.articoli.at(0).variazionePezzi(), 5 - (5 + 3));
    }

    // A customer with no orders at all, and one whose only order is in the current season.
    void clienteNuovo()
    {
        Cartella c;
        {
            Database db = c.ordini();
            archivio(db);
        }
        // C002 exists in the master data but has no stored order.
        const StoricoCliente s = leggiStoricoCliente(c.g, QStringLiteral("C002"));
        // No orders means first order, with no previous season and no articles.
        QVERIFY(s.primoOrdine());
        QVERIFY(s.stagionePrecedente.isEmpty());
        QVERIFY(s.articoli.isEmpty());
        // Only this season's orders: no season before.
        const StoricoCliente solo = leggiStoricoCliente(c.g, QStringLiteral("C009"));
        // C009's single order 000006.
        QCOMPARE(solo.ordini.size(), 1);
        QVERIFY(solo.stagionePrecedente.isEmpty());
        // AB120 from that order, with the previous-season slot at zero because there is no
        // previous season.
        QCOMPARE(solo.articoli.size(), 1);
        QCOMPARE(solo.articoli.at(0).pezzi[1], 0);
    }

    // An article gone, a colour gone, a size gone and a changed price, in one past order.
    void copiaConLeRegoleDellaRigaDigitata()
    {
        Cartella c;
        {
            Database db = c.ordini();
            // Seven rows in AI26, checked against PE27 master data. XS is size 1 of type T2, and
            // CA200 has only M and L, so the fourth row keeps M=2 and the fifth row keeps nothing.
            ordine(db, QStringLiteral("000010"), QStringLiteral("C001"), QStringLiteral("AI26"), QStringLiteral("00082200"),
                   false, false,
                   {{"AB120", "000001", {"2", "3"}, 99},          // price changed: 99 then, 120.5 now
                    {"OLD1", "000001", {"4"}, 150},                // article not in PE27
                    {"AB120", "000003", {"1"}, 99},                // colour only in AI26
                    {"CA200", "000010", {"1", "", "2"}, 40},       // XS gone, M kept
                    {"CA200", "000010", {"4", "1"}, 40},           // nothing left
                    {"NT01", "1", {"1"}, 9},                       // no sizes now
                    {"ab120", "1", {"", "", "", "", "", "", "", "6"}, 99}}); // codes as typed once
            // A row already typed stays first.
            db.execute(QStringLiteral("INSERT INTO Temp_ordnetc (NETC_ARTICOLO, NETC_COLORE, TOTALEQTA) VALUES ('CA200', '000010', '1')"));
        }
        // The number is given as "10", without leading zeros, yet all seven rows of 000010 come
        // back.
        const QVector<RigaStorica> righe = righeOrdineStorico(c.g, QStringLiteral("10"));
        // Every stored row is read, including those the copy will refuse.
        QCOMPARE(righe.size(), 7);
        // A value unlike any the copy would set, to show below that CopiaRighe leaves it alone.
        c.g.gPrimaTaglia = 7;
        // The text date becomes each copied row's delivery date, checked against DataANumero
        // below.
        const EsitoCopiaRighe e = CopiaRighe(c.g, righe, QStringLiteral("15/01/2027"));
        // Refused rows still count as a successful copy; only a write failure makes ok false.
        QVERIFY2(e.ok, qPrintable(e.messaggio));
        QCOMPARE(c.g.gPrimaTaglia, 7); // the grid's first size is not touched
        // All seven rows were read, although only three are written.
        QCOMPARE(e.lette, 7);
        // Rows 1, 4 and 7 are written; the other four are each explained in esclusioni.
        QCOMPARE(e.aggiunte.size(), 3);

        QList<MotivoEsclusione> motivi;
        for (const Esclusione& x : e.esclusioni)
            motivi << x.motivo;
        // One exclusion per refused row, in row order: rows 2, 3, 4, 5 and 6. Row 4 is both copied
        // and listed, for its XS quantity.
        QCOMPARE(motivi, (QList<MotivoEsclusione>{MotivoEsclusione::ArticoloFuoriStagione, MotivoEsclusione::ColoreMancante,
                                                  MotivoEsclusione::TaglieMancanti, MotivoEsclusione::NessunaQuantita,
                                                  MotivoEsclusione::ArticoloSenzaTaglie}));
        // Only the size that had a quantity and is gone is named. M stays.
        QCOMPARE(e.esclusioni.at(2).taglie, QStringList{"XS"});
        QCOMPARE(e.esclusioni.at(0).testo,
                 QStringLiteral("Riga 2: articolo OLD1 non presente nella stagione PE27, riga non copiata."));
        QCOMPARE(e.esclusioni.at(2).testo,
                 QStringLiteral("Riga 4: articolo CA200 colore 000010, quantità delle taglie XS non copiate"
                                " (taglie non più disponibili)."));

        Database db(c.g.fileOrdini(), Database::Mode::ReadOnly);
        // Column positions used below: 0 rowid, 1 article, 2 colour, 3–4 descriptions, 5 total,
        // 6–7 prices, 8–10 sizes 1–3, 11 size 8, 12 delivery date.
        const Recordset t = db.query(QStringLiteral("SELECT rowid, NETC_ARTICOLO, NETC_COLORE, DESC_ART, DESC_Col, TOTALEQTA,"
                                                    " Prezzo_Uni, NETC_PREZZO, NETC_QTATAGLIE1, NETC_QTATAGLIE2,"
                                                    " NETC_QTATAGLIE3, NETC_QTATAGLIE8, NETC_DATACONSEGNA"
                                                    " FROM Temp_ordnetc ORDER BY rowid"));
        // The typed row plus the three copied ones.
        QCOMPARE(t.recordCount(), 4);
        // The row typed before the copy keeps its place and its quantity.
        QCOMPARE(t.at(0, 1).toString(), QStringLiteral("CA200"));
        QCOMPARE(t.at(0, 5).toString(), QStringLiteral("1"));
        // The price of the current list; descriptions of today's master data; totals of what was kept.
        QCOMPARE(t.at(1, 1).toString(), QStringLiteral("AB120"));
        // Descriptions come from today's master data, not the stored text.
        QCOMPARE(t.at(1, 3).toString(), QStringLiteral("Giacca lana"));
        QCOMPARE(t.at(1, 4).toString(), QStringLiteral("Nero"));
        // Sizes 1 and 2 hold 2 and 3, so the total is 5.
        QCOMPARE(t.at(1, 5).toString(), QStringLiteral("5"));
        // The stored 99 is replaced by the PE27 price of list 0006, in both price columns.
        QCOMPARE(t.at(1, 6).toDouble(), 120.5);
        QCOMPARE(t.at(1, 7).toDouble(), 120.5);
        // The delivery date passed to CopiaRighe, in the stored day-number format.
        QCOMPARE(t.at(1, 12).toString(), DataANumero(QDate(2027, 1, 15)));
        QCOMPARE(t.at(2, 1).toString(), QStringLiteral("CA200"));
        // XS is not available for CA200 now, so its cell is left empty.
        QCOMPARE(t.at(2, 8).toString(), QString());
        QCOMPARE(t.at(2, 10).toString(), QStringLiteral("2"));
        // The total counts only what was kept: M's 2, not the 3 stored.
        QCOMPARE(t.at(2, 5).toString(), QStringLiteral("2"));
        // The current price of CA200, not the stored 40.
        QCOMPARE(t.at(2, 6).toDouble(), 45.0);
        // Typed as "ab120" with colour "1", the row is stored with the master data's codes "AB120"
        // and "000001".
        QCOMPARE(t.at(3, 1).toString(), QStringLiteral("AB120"));
        QCOMPARE(t.at(3, 2).toString(), QStringLiteral("000001"));
        QCOMPARE(t.at(3, 11).toString(), QStringLiteral("6"));
        // aggiunte holds the rowids of the copied rows, in the order they were written.
        QCOMPARE(e.aggiunte, (QVector<qint64>{t.at(1, 0).toLongLong(), t.at(2, 0).toLongLong(), t.at(3, 0).toLongLong()}));

        // Undone as a whole: the typed row stays.
        QString messaggio;
        // Removes exactly the rowids in aggiunte.
        QVERIFY(AnnullaCopiaRighe(c.g, e.aggiunte, &messaggio));
        // The typed row is all that is left.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")).toInt(), 1);
    }

    // With gLingua set to "IN", the exclusion texts come out in English.
    void copiaInIngleseSpiegaInInglese()
    {
        Cartella c;
        c.g.gLingua = QStringLiteral("IN");
        {
            Database db = c.ordini();
            ordine(db, QStringLiteral("000010"), QStringLiteral("C001"), QStringLiteral("AI26"), QStringLiteral("00082200"),
                   false, false, {{"AB120", "000003", {"1"}, 99}});
        }
        // An empty delivery date text. The copy still succeeds, since its only row is refused
        // anyway.
        const EsitoCopiaRighe e = CopiaRighe(c.g, righeOrdineStorico(c.g, QStringLiteral("000010")), QString());
        QVERIFY(e.ok);
        // Colour 000003 of AB120 exists only in AI26, so nothing is written.
        QVERIFY(e.aggiunte.isEmpty());
        QCOMPARE(e.esclusioni.size(), 1);
        QCOMPARE(e.esclusioni.at(0).testo,
                 QStringLiteral("Row 1: product AB120, colour 000003 no longer available, row not copied."));
    }

    // A write that fails half-way leaves the working copy as it was.
    void copiaTuttoONiente()
    {
        // Two rows. A trigger makes the second insert fail after the first has been written.
        Cartella c;
        {
            Database db = c.ordini();
            ordine(db, QStringLiteral("000010"), QStringLiteral("C001"), QStringLiteral("AI26"), QStringLiteral("00082200"),
                   false, false, {{"AB120", "000001", {"1"}, 99}, {"CA200", "000010", {"", "", "1"}, 40}});
            // Aborts any insert of a CA200 row into the working copy. AB120 comes first and goes
            // in before the failure.
            db.execute(QStringLiteral("CREATE TRIGGER guasto BEFORE INSERT ON Temp_ordnetc WHEN NEW.NETC_ARTICOLO = 'CA200'"
                                      " BEGIN SELECT RAISE(ABORT, 'disco pieno'); END"));
        }
        const EsitoCopiaRighe e = CopiaRighe(c.g, righeOrdineStorico(c.g, QStringLiteral("000010")), QString());
        // The write failure is reported as not ok.
        QVERIFY(!e.ok);
        // Nothing is reported as added, because nothing remains.
        QVERIFY(e.aggiunte.isEmpty());
        QVERIFY(e.messaggio.startsWith(QStringLiteral("Errore nella copia delle righe: nessuna riga copiata.")));
        // The AB120 row written before the failure is not left behind: the working copy is empty.
        QCOMPARE(Database(c.g.fileOrdini()).scalar(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")).toInt(), 0);
    }
};

// Runs the slots without a GUI application; none of these tests opens a window.
QTEST_GUILESS_MAIN(TestStorico)
#include "tst_ordini_storico.moc"

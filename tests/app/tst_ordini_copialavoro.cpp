// The data control behind the rows grid, the working copy of the order and the summary figures.
#include "data/ControlloDati.h"
#include "data/CopiaLavoro.h"
#include "data/Database.h"
#include "data/Formati.h"
#include "data/RigheOrdine.h"
#include "data/Globali.h"

#include "TestFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks the data control that edits a table in memory, the load of a stored order into the
// working copy Temp_ordnetc, and the helpers for colours, size totals, number formatting and
// reading, and the summary. Before each test, init calls fresco, which copies the delivered
// database into a temporary folder and resets the agent state in g. Each test then writes through
// ControlloDati or CaricaOrdine. It reads the table back through a separate read-only connection
// (conta), so a count shows only what has actually reached the file and not what the control still
// holds.
class TestCopiaLavoro : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Run state passed to every call; fileOrdini() builds the database path from dataDir, so
    // fresco must set dataDir before any Database is opened.
    Globali g;

    // A fresh copy of the delivered order database, with the run state of one agent.
    void fresco()
    {
        // The previous test's copy is removed first because QFile::copy fails when the destination
        // already exists.
        const QString path = m_tmp.filePath(QStringLiteral("Ordini.mdb"));
        QFile::remove(path);
        if (!QFile::copy(testsupport::assetDir() + QStringLiteral("/Ordini.mdb"), path))
            qFatal("delivered Ordini.mdb missing");
        // Owner write permission is set so the copy can be written even if the delivered file is
        // read-only.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The whole state is reset, so a language or flag that one test sets (for example gLingua
        // in caricaOrdineTuttoONiente) does not leak into the next.
        g = Globali();
        g.dataDir = m_tmp.path();
        g.gDitta = QStringLiteral("01");
        g.gStagione = QStringLiteral("PE27");
        g.gCliente = QStringLiteral("C001");
    }

    // Opens its own read-only connection on each call and returns the first value of the result as
    // an int, so it counts only rows that have been written to the file.
    int conta(const QString& sql, const QVariantList& p = {})
    {
        Database db(g.fileOrdini(), Database::Mode::ReadOnly);
        return db.scalar(sql, p).toInt();
    }

    // A stored order with rows given as (progressivo, article, colour, qty1, total, price).
    void ordine(const QString& numero, const QList<QVariantList>& righe)
    {
        // The header is written with InviaAVelmar 1 and FlagParziale 0. The order number is put in
        // front of each row list to fill the first placeholder, so each row must give exactly six
        // values in the column order of the statement.
        Database db(g.fileOrdini());
        db.execute(QStringLiteral("INSERT INTO ORDNETT (NETT_RIFORDINE, InviaAVelmar, FlagParziale) VALUES (?, 1, 0)"), {numero});
        for (const QVariantList& r : righe)
            db.execute(QStringLiteral("INSERT INTO ORDNETC (NETT_RIFORDINE, NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE,"
                                      " NETC_QTATAGLIE1, TOTALEQTA, Prezzo_Uni, DESC_ART) VALUES (?, ?, ?, ?, ?, ?, ?, 'd')"),
                       QVariantList{numero} + r);
    }

    // A source on the working copy with no filter, no order and no parameters, already loaded.
    ControlloDati temp()
    {
        ControlloDati d(g.fileOrdini());
        d.setRecordSource({QStringLiteral("Temp_ordnetc"), {}, {}, {}});
        d.refresh();
        return d;
    }

private slots:
    // Runs before every test function, so each one starts from an untouched database.
    void init() { fresco(); }

    // The add cycle: an empty control has position -1; addNew enters Aggiunta with bookmark 0
    // until the record is written; update gives it a nonzero bookmark and returns to Nessuna.
    void aggiuntaScriveERiceveSegnalibro()
    {
        ControlloDati d = temp();
        QVERIFY(d.isEmpty());
        QCOMPARE(d.absolutePosition(), -1);
        d.addNew();
        QCOMPARE(d.editMode(), ControlloDati::Modifica::Aggiunta);
        QCOMPARE(d.bookmark(), 0);
        d.setValue(QStringLiteral("netc_articolo"), QStringLiteral("AB120")); // names without regard to case
        d.setValue(QStringLiteral("NETC_QTATAGLIE1"), QStringLiteral("3"));
        // Nothing reaches the table before update.
        QCOMPARE(conta(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")), 0);
        // Only here does the record reach the table, with the values set under either spelling of
        // the field names.
        d.update();
        QVERIFY(d.bookmark() != 0);
        QCOMPARE(d.editMode(), ControlloDati::Modifica::Nessuna);
        QCOMPARE(conta(QStringLiteral("SELECT count(*) FROM Temp_ordnetc WHERE NETC_ARTICOLO='AB120' AND NETC_QTATAGLIE1='3'")), 1);
        // A second update of an unchanged record writes nothing new.
        d.update();
        QCOMPARE(conta(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")), 1);
    }

    // A bookmark taken before refresh still finds the same record afterwards. Editing through it
    // changes only that record: exactly one row has a colour afterwards, so A1 and A3 keep a null
    // NETC_COLORE.
    void modificaPerSegnalibro()
    {
        ControlloDati d = temp();
        for (const char* a : {"A1", "A2", "A3"}) {
            d.addNew();
            d.setValue(QStringLiteral("NETC_ARTICOLO"), QString::fromLatin1(a));
            d.update();
        }
        const qint64 secondo = d.bookmarkAt(1);
        d.refresh();
        QCOMPARE(d.recordCount(), 3);
        QVERIFY(d.setBookmark(secondo));
        QCOMPARE(d.absolutePosition(), 1);
        d.edit();
        d.setValue(QStringLiteral("NETC_COLORE"), QStringLiteral("000012"));
        d.update();
        QCOMPARE(conta(QStringLiteral("SELECT count(*) FROM Temp_ordnetc WHERE NETC_ARTICOLO='A2' AND NETC_COLORE='000012'")), 1);
        QCOMPARE(conta(QStringLiteral("SELECT count(*) FROM Temp_ordnetc WHERE NETC_COLORE IS NOT NULL")), 1);
        d.moveLast();
        QCOMPARE(d.value(QStringLiteral("NETC_ARTICOLO")).toString(), QStringLiteral("A3"));
        // setBookmark returns false for a bookmark it does not know.
        QVERIFY(!d.setBookmark(999999));
        QCOMPARE(d.absolutePosition(), 2); // an unknown bookmark does not move
    }

    // refresh drops both the unwritten change to ZZ and the pending addNew, so only the written A1
    // remains.
    void refreshScartaModificheNonScritte()
    {
        ControlloDati d = temp();
        d.addNew();
        d.setValue(QStringLiteral("NETC_ARTICOLO"), QStringLiteral("A1"));
        d.update();
        d.setValue(QStringLiteral("NETC_ARTICOLO"), QStringLiteral("ZZ"));
        d.addNew();
        d.refresh();
        QCOMPARE(d.recordCount(), 1);
        QCOMPARE(d.value(QStringLiteral("NETC_ARTICOLO")).toString(), QStringLiteral("A1"));
    }

    // cancelUpdate(row) brings back the stored values of a written row. On a row that was added
    // but never written, it removes the row, so the count goes from 2 to 1. deleteAt writes the
    // delete at once, as the count from the separate connection shows.
    void annullaEdElimina()
    {
        ControlloDati d = temp();
        d.addNew();
        d.setValue(QStringLiteral("NETC_ARTICOLO"), QStringLiteral("A1"));
        d.update();
        d.setValue(QStringLiteral("NETC_ARTICOLO"), QStringLiteral("B1"));
        d.cancelUpdate(0);
        QCOMPARE(d.textAt(0, d.fieldIndex(QStringLiteral("NETC_ARTICOLO"))), QStringLiteral("A1"));
        d.addNew();
        QCOMPARE(d.recordCount(), 2);
        d.cancelUpdate(1);
        QCOMPARE(d.recordCount(), 1);
        d.deleteAt(0);
        QVERIFY(d.isEmpty());
        QCOMPARE(conta(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")), 0);
    }

    // With setReadOnly before refresh, each write call throws DbError, and neither the current
    // value nor the stored row changes.
    void solaLetturaRifiutaOgniScrittura()
    {
        ordine(QStringLiteral("000005"), {{QStringLiteral("0001"), QStringLiteral("AB120"), QStringLiteral("001"), QStringLiteral("2"), QStringLiteral("2"), 10.5}});
        ControlloDati d(g.fileOrdini());
        d.setRecordSource({QStringLiteral("ORDNETC"), QStringLiteral("NETT_RIFORDINE = ?"), QStringLiteral("NETC_PROGRESSIVO"),
                           {QStringLiteral("000005")}});
        d.setReadOnly(true);
        d.refresh();
        QCOMPARE(d.recordCount(), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, d.addNew());
        QVERIFY_THROWS_EXCEPTION(DbError, d.edit());
        QVERIFY_THROWS_EXCEPTION(DbError, d.setValue(QStringLiteral("NETC_ARTICOLO"), QStringLiteral("X")));
        QVERIFY_THROWS_EXCEPTION(DbError, d.deleteAt(0));
        QCOMPARE(d.value(QStringLiteral("NETC_ARTICOLO")).toString(), QStringLiteral("AB120"));
        QCOMPARE(conta(QStringLiteral("SELECT count(*) FROM ORDNETC WHERE NETC_ARTICOLO='AB120'")), 1);
    }

    void sorgenteConParametriEOrdine()
    {
        // The number is bound, so a quote in it cannot change the statement.
        ordine(QStringLiteral("000009"), {{QStringLiteral("0002"), QStringLiteral("B"), QStringLiteral("1"), QString(), QString(), 1.0},
                                          {QStringLiteral("0001"), QStringLiteral("A"), QStringLiteral("1"), QString(), QString(), 1.0}});
        ControlloDati d(g.fileOrdini());
        d.setRecordSource({QStringLiteral("ORDNETC"), QStringLiteral("NETT_RIFORDINE = ?"), QStringLiteral("NETC_PROGRESSIVO"),
                           {QStringLiteral("000009")}});
        d.refresh();
        QCOMPARE(d.recordCount(), 2);
        QCOMPARE(d.textAt(0, d.fieldIndex(QStringLiteral("NETC_ARTICOLO"))), QStringLiteral("A"));
        // Pasted into the statement, this text would match every row. Bound as a value it matches
        // no order number, so the control is empty with position -1.
        d.setRecordSource({QStringLiteral("ORDNETC"), QStringLiteral("NETT_RIFORDINE = ?"), {}, {QStringLiteral("x' OR '1'='1")}});
        d.refresh();
        QVERIFY(d.isEmpty());
        QCOMPARE(d.absolutePosition(), -1);
    }

    // The trigger makes the database reject the insert. update throws but keeps the record in
    // Aggiunta with its values, so the same update succeeds once the trigger is dropped.
    void scritturaFallitaTieneIDati()
    {
        ControlloDati d = temp();
        d.addNew();
        d.setValue(QStringLiteral("NETC_ARTICOLO"), QStringLiteral("AB120"));
        {
            Database db(g.fileOrdini());
            // Scoped so this connection closes before the control tries to write.
            db.executeScript(QStringLiteral("CREATE TRIGGER no_ins BEFORE INSERT ON Temp_ordnetc BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
        }
        QVERIFY_THROWS_EXCEPTION(DbError, d.update());
        QCOMPARE(d.editMode(), ControlloDati::Modifica::Aggiunta);
        QCOMPARE(d.value(QStringLiteral("NETC_ARTICOLO")).toString(), QStringLiteral("AB120"));
        {
            Database db(g.fileOrdini());
            db.executeScript(QStringLiteral("DROP TRIGGER no_ins;"));
        }
        d.update();
        QCOMPARE(conta(QStringLiteral("SELECT count(*) FROM Temp_ordnetc WHERE NETC_ARTICOLO='AB120'")), 1);
    }

    // CaricaOrdine replaces the whole working copy (the OLD row goes) with the rows of one order
    // only. "7" finds 000007, and the rows of 000008 stay out. The rows are renumbered from 0001
    // in the order of their stored NETC_PROGRESSIVO, so stored 0001 (AB120) becomes 0001 and
    // stored 0003 (AB130) becomes 0002. Number, client and enterprise come from the order and g.
    void caricaOrdineCopiaERinumera()
    {
        ordine(QStringLiteral("000007"), {{QStringLiteral("0003"), QStringLiteral("AB130"), QStringLiteral("002"), QStringLiteral("4"), QStringLiteral("4"), 20.0},
                                          {QStringLiteral("0001"), QStringLiteral("AB120"), QStringLiteral("001"), QVariant(), QStringLiteral("0"), 10.5}});
        ordine(QStringLiteral("000008"), {{QStringLiteral("0001"), QStringLiteral("ZZ"), QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("1"), 1.0}});
        {
            Database db(g.fileOrdini());
            db.execute(QStringLiteral("INSERT INTO Temp_ordnetc (NETC_ARTICOLO) VALUES ('OLD')"));
        }
        const EsitoCopia e = CaricaOrdine(g, QStringLiteral("7"), QStringLiteral("01/02/2004"), QStringLiteral("15/03/2004"));
        QVERIFY2(e.ok, qPrintable(e.messaggio));
        QCOMPARE(e.righe, 2);
        Database db(g.fileOrdini(), Database::Mode::ReadOnly);
        const Recordset r = db.query(QStringLiteral("SELECT * FROM Temp_ordnetc ORDER BY NETC_PROGRESSIVO"));
        QCOMPARE(r.recordCount(), 2);
        QCOMPARE(r.at(0, QStringLiteral("NETC_PROGRESSIVO")).toString(), QStringLiteral("0001"));
        QCOMPARE(r.at(0, QStringLiteral("NETC_ARTICOLO")).toString(), QStringLiteral("AB120"));
        QCOMPARE(r.at(1, QStringLiteral("NETC_PROGRESSIVO")).toString(), QStringLiteral("0002"));
        QCOMPARE(r.at(1, QStringLiteral("NETC_ARTICOLO")).toString(), QStringLiteral("AB130"));
        QCOMPARE(r.at(0, QStringLiteral("NETT_RIFORDINE")).toString(), QStringLiteral("000007"));
        QCOMPARE(r.at(0, QStringLiteral("NETT_CLIENTE")).toString(), QStringLiteral("C001"));
        QCOMPARE(r.at(0, QStringLiteral("Ditta")).toString(), QStringLiteral("01"));
        QCOMPARE(r.at(0, QStringLiteral("NETT_DATARIFORDINE")).toString(), QStringLiteral("00074541"));
        // A null quantity arrives as an empty text, the price twice.
        QVERIFY(!r.at(0, QStringLiteral("NETC_QTATAGLIE1")).isNull());
        QCOMPARE(r.at(0, QStringLiteral("NETC_QTATAGLIE1")).toString(), QString());
        // The stored Prezzo_Uni of 10.5 reaches NETC_PREZZO as well.
        QCOMPARE(r.at(0, QStringLiteral("NETC_PREZZO")).toDouble(), 10.5);
        QCOMPARE(r.at(1, QStringLiteral("TOTALEQTA")).toString(), QStringLiteral("4"));
    }

    // The trigger aborts only on the second row (BAD). The load fails as a whole, the message says
    // in each language that the working copy is unchanged, and the two typed rows are still there.
    // The run is repeated with gLingua IT and IN, which g.inglese() tells apart.
    void caricaOrdineTuttoONiente()
    {
        ordine(QStringLiteral("000007"), {{QStringLiteral("0001"), QStringLiteral("AB120"), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("1"), 1.0},
                                          {QStringLiteral("0002"), QStringLiteral("BAD"), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("1"), 1.0}});
        {
            Database db(g.fileOrdini());
            db.execute(QStringLiteral("INSERT INTO Temp_ordnetc (NETC_ARTICOLO) VALUES ('TYPED1'), ('TYPED2')"));
            db.executeScript(QStringLiteral("CREATE TRIGGER rompi BEFORE INSERT ON Temp_ordnetc WHEN NEW.NETC_ARTICOLO = 'BAD'"
                                            " BEGIN SELECT RAISE(ABORT, 'broken'); END;"));
        }
        for (const char* lingua : {"IT", "IN"}) {
            g.gLingua = QString::fromLatin1(lingua);
            const EsitoCopia e = CaricaOrdine(g, QStringLiteral("000007"), QStringLiteral("01/02/2004"), QString());
            QVERIFY(!e.ok);
            QVERIFY(e.messaggio.contains(g.inglese() ? QStringLiteral("working copy has not been changed")
                                                     : QStringLiteral("copia di lavoro non è stata modificata")));
            QCOMPARE(conta(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")), 2);
            QCOMPARE(conta(QStringLiteral("SELECT count(*) FROM Temp_ordnetc WHERE NETC_ARTICOLO LIKE 'TYPED%'")), 2);
        }
    }

    // The lookup pads the number, so "7" and "0007" both find the stored 000007, while a number
    // with no header is not in use.
    void numeroInUso()
    {
        ordine(QStringLiteral("000007"), {});
        QVERIFY(numeroOrdineInUso(g, QStringLiteral("7")));
        QVERIFY(numeroOrdineInUso(g, QStringLiteral("0007")));
        QVERIFY(!numeroOrdineInUso(g, QStringLiteral("000008")));
    }

    // normalizzaColore trims and upper-cases. It pads with zeros to six characters only when the
    // text is all digits and shorter, so "12" becomes "000012", "1a" becomes "1A" unpadded, and an
    // empty text stays empty.
    void colore_data()
    {
        QTest::addColumn<QString>("dato");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("short number padded") << "12" << "000012";
        QTest::newRow("blanks and case") << " ab " << "AB";
        QTest::newRow("six digits stay") << "123456" << "123456";
        QTest::newRow("longer stays") << "1234567" << "1234567";
        QTest::newRow("mixed not padded") << "1a" << "1A";
        QTest::newRow("empty") << "" << "";
    }
    void colore()
    {
        QFETCH(QString, dato);
        QFETCH(QString, atteso);
        QCOMPARE(normalizzaColore(dato), atteso);
    }

    // Blank and null sizes count as 0, so 2 + 3 = 5, and 120 + 999 = 1119.
    void totale()
    {
        QCOMPARE(totaleTaglie({QStringLiteral("2"), QString(), QStringLiteral("3")}), 5);
        QCOMPARE(totaleTaglie({QStringLiteral(" "), QString()}), 0);
        QCOMPARE(totaleTaglie({QStringLiteral("120"), QStringLiteral("999")}), 1119);
    }

    // Each row gives the same value and pattern under both locales, which supply the separators. A
    // comma in the pattern turns grouping on ("##0.#0" gives 12345.00). "#0" after the point keeps
    // two decimals even for zero. "0#" allows one or two, so 1.5 stays 1.5 and 1.256 rounds to
    // 1.26.
    void formato_data()
    {
        QTest::addColumn<double>("valore");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("inglese");
        QTest::addColumn<QString>("italiano");
        QTest::newRow("grouped two decimals") << 1234.5 << "###,##0.#0" << "1,234.50" << "1.234,50";
        QTest::newRow("zero two decimals") << 0.0 << "##0.#0" << "0.00" << "0,00";
        QTest::newRow("one or two decimals, one") << 1.5 << "###,##0.0#" << "1.5" << "1,5";
        QTest::newRow("one or two decimals, rounded") << 1.256 << "###,##0.0#" << "1.26" << "1,26";
        QTest::newRow("integer grouped") << 1234567.0 << "###,##0" << "1,234,567" << "1.234.567";
        QTest::newRow("leading zeros") << 7.0 << "000000" << "000007" << "000007";
        QTest::newRow("no grouping without comma") << 12345.0 << "##0.#0" << "12345.00" << "12345,00";
    }
    void formato()
    {
        QFETCH(double, valore);
        QFETCH(QString, pattern);
        QFETCH(QString, inglese);
        QFETCH(QString, italiano);
        QCOMPARE(formattaNumero(valore, pattern, QLocale(QLocale::English, QLocale::UnitedStates)), inglese);
        QCOMPARE(formattaNumero(valore, pattern, QLocale(QLocale::Italian, QLocale::Italy)), italiano);
    }

    // Stored numbers read alike whatever the locale: "1.234" is never a thousand and more.
    void numeroLetto_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<double>("valore");
        QTest::newRow("decimal point") << "1.234" << 1.234;
        QTest::newRow("whole") << "1234" << 1234.0;
        QTest::newRow("lone comma") << "12,5" << 12.5;
        QTest::newRow("blanks") << " 7.5 " << 7.5;
        QTest::newRow("blank") << "" << 0.0;
    }
    // The default locale changes around each read. leggiNumero must still treat the point as
    // decimal, accept a lone comma as decimal, trim blanks and read an empty text as 0. The price
    // that campiDuplicato hands over as Prezzo_Uni must read the same.
    void numeroLetto()
    {
        QFETCH(QString, testo);
        QFETCH(double, valore);
        for (const QLocale& l : {QLocale(QLocale::Italian, QLocale::Italy), QLocale(QLocale::German, QLocale::Germany),
                                 QLocale(QLocale::English, QLocale::UnitedStates)}) {
            QLocale::setDefault(l);
            QCOMPARE(leggiNumero(testo), valore);
            RigaOrdine r;
            r.articolo = QStringLiteral("AB120");
            r.prezzo = testo;
            for (const auto& [campo, v] : campiDuplicato(r))
                if (campo == QLatin1String("Prezzo_Uni"))
                    QCOMPARE(v.toDouble(), valore);
        }
        // Puts the default locale back, so later tests do not format under the last locale of the
        // loop.
        QLocale::setDefault(QLocale::c());
    }

    // Each amount is quantity times price, formatted with grouping: 3 × 10.5 = 31.50, 2 × 4.25 =
    // 8.50, 1000 × 1234.565 = 1,234,565.00. The totals are 3 + 2 + 1000 = 1005 and 31.5 + 8.5 +
    // 1234565 = 1234605.
    void riepilogo()
    {
        // The English default locale fixes the comma grouping and point decimals in the expected
        // texts.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        {
            Database db(g.fileOrdini());
            db.execute(QStringLiteral("INSERT INTO Temp_ordnetc (NETC_ARTICOLO, DESC_ART, NETC_COLORE, DESC_Col, TOTALEQTA, Prezzo_Uni)"
                                      " VALUES ('A1', 'Giacca', '000001', 'Nero', '3', 10.5), ('A2', 'Gonna', '000002', 'Blu', '2', 4.25),"
                                      " ('A3', 'Tanti', '000003', 'Rosso', '1000', 1234.565)"));
        }
        ControlloDati d = temp();
        const Riepilogo r = calcolaRiepilogo(d);
        QCOMPARE(r.righe.size(), 3);
        QCOMPARE(r.righe[0].importo, QStringLiteral("31.50"));
        QCOMPARE(r.righe[1].importo, QStringLiteral("8.50"));
        QCOMPARE(r.righe[1].prezzo, QStringLiteral("4.25"));
        QCOMPARE(r.righe[2].importo, QStringLiteral("1,234,565.00"));
        QCOMPARE(r.totaleQuantita, 1005);
        QCOMPARE(r.totaleImporto, 1234605.0);
        QLocale::setDefault(QLocale::c());
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestCopiaLavoro)
#include "tst_ordini_copialavoro.moc"

// The order database: the facility, numbering, day numbers, notes, settings, compaction.
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Ordini.h"

#include "TestFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

// Each private slot runs as one Qt Test case, and a slot with a matching _data slot runs once per
// row, reading that row's columns by name through QFETCH.
class TestOrdini : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;

    // A fresh copy of the delivered order database.
    QString freshOrdini(const QString& name = QStringLiteral("Ordini.mdb"))
    {
        // Default name Ordini.mdb, so most cases overwrite one another's copy rather than piling
        // up files.
        const QString path = m_tmp.filePath(name);
        // QFile::copy refuses to overwrite an existing file, so the previous case's copy is
        // removed first or the copy would fail and stop the run.
        QFile::remove(path);
        if (!QFile::copy(testsupport::assetDir() + QStringLiteral("/Ordini.mdb"), path))
            qFatal("delivered Ordini.mdb missing");
        // Owner read and write are set whatever the asset's own permissions, so the copy can be
        // opened for writing and removed by the next call.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }

    // Inserts only the order number, one statement per entry outside any transaction, through a
    // connection that lives just for this call.
    void insertOrders(const QString& path, const QStringList& numbers)
    {
        Database db(path);
        for (const QString& n : numbers)
            db.execute(QStringLiteral("INSERT INTO ORDNETT (NETT_RIFORDINE) VALUES (?1)"), {n});
    }

private slots:
    // Rows trace how valOf reads the leading number of a text: "12abc" stops at the first letter
    // and gives 12, "1 2" skips the inner blank and gives 12, "1e3x" takes the exponent and gives
    // 1000, "5e" drops the dangling e and gives 5, and "1.2.3" stops at the second point and gives
    // 1.2.
    void val_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("prefix") << "12abc" << 12.0;
        QTest::newRow("blank and decimal") << " 3.5" << 3.5;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("sign") << "-7" << -7.0;
        QTest::newRow("inner blanks") << "1 2" << 12.0;
        QTest::newRow("exponent") << "1e3x" << 1000.0;
        QTest::newRow("dangling exponent") << "5e" << 5.0;
        QTest::newRow("second point stops") << "1.2.3" << 1.2;
    }
    void val()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        // The C++ parser and the SQL function Val must agree on every row, since the statistics go
        // through SQL.
        QCOMPARE(valOf(text), expected);
        // The same through SQL, as the statistics use it.
        Database db(freshOrdini());
        // Each row opens a fresh database copy, so Val must be available as an SQL function on any
        // connection.
        QCOMPARE(db.scalar(QStringLiteral("SELECT Val(?1)"), {text}).toDouble(), expected);
    }

    void sqlFunctionsAndNulls()
    {
        Database db(freshOrdini());
        // IsNull returns 1 or 0 as an integer, and the empty string at the next line is not null.
        QCOMPARE(db.scalar(QStringLiteral("SELECT IsNull(NULL)")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT IsNull('')")).toInt(), 0);
        // A function name inside a string literal comes back unchanged.
        QCOMPARE(db.scalar(QStringLiteral("SELECT 'isnull(x)'")).toString(), QStringLiteral("isnull(x)"));
        // Two rows differ only in DITTA, one NULL and one '01', so the delete below has exactly
        // one row to match.
        db.execute(QStringLiteral("INSERT INTO ORDNETC (NETT_RIFORDINE, NETC_PROGRESSIVO, DITTA) VALUES ('1','0001',NULL), ('1','0002','01')"));
        // Lower case, a doubled blank and the comparison to true still form a valid statement;
        // execute returns the number of rows removed, here 1.
        QCOMPARE(db.execute(QStringLiteral("delete  From ORDNETC WHERE isnull(DITTA) =true")), 1);
        // Val of NULL is NULL, not 0, unlike Val of an empty text.
        QVERIFY(db.scalar(QStringLiteral("SELECT Val(NULL)")).isNull());
        db.execute(QStringLiteral("INSERT INTO ORDNETT (NETT_RIFORDINE, Desc_Cliente, Consegna) VALUES ('000001', '', NULL)"));
        Recordset rs = db.query(QStringLiteral("SELECT * FROM ordnett"));
        QCOMPARE(rs.recordCount(), 1);
        // Fields by name regardless of case, and by ordinal; null and empty stay apart.
        QCOMPARE(rs.text(QStringLiteral("nett_rifordine")), QStringLiteral("000001"));
        // Ordinal 3 of SELECT * on the delivered table is NETT_RIFORDINE, so this compares the
        // same field as the line above by position.
        QCOMPARE(rs.text(3), QStringLiteral("000001"));
        QVERIFY(!rs.isNull(QStringLiteral("DESC_CLIENTE")));
        QVERIFY(rs.isNull(QStringLiteral("consegna")));
        // An unknown field name throws DbError rather than returning an empty value.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.value(QStringLiteral("nonesiste")));
        // A quote in a value is data, never part of the statement.
        db.execute(QStringLiteral("INSERT INTO ORDNETT (NETT_RIFORDINE, Desc_Cliente) VALUES (?1, ?2)"),
                   {QStringLiteral("000002"), QStringLiteral("D'Amico'; DROP TABLE ORDNETT; --")});
        // The text is bound as ?2, so the quote, semicolon and comment marker are stored and read
        // back as they are, and ORDNETT still exists for this query.
        QCOMPARE(db.scalar(QStringLiteral("SELECT Desc_Cliente FROM ORDNETT WHERE NETT_RIFORDINE='000002'")).toString(),
                 QStringLiteral("D'Amico'; DROP TABLE ORDNETT; --"));
    }

    void orderNumberIsUnique()
    {
        const QString path = freshOrdini();
        insertOrders(path, {QStringLiteral("000001")});
        Database db(path);
        // A second row with the same NETT_RIFORDINE is refused with DbError, so the table keeps
        // order numbers unique.
        QVERIFY_THROWS_EXCEPTION(DbError, db.execute(QStringLiteral("INSERT INTO ORDNETT (NETT_RIFORDINE) VALUES ('000001')")));
    }

    void transactionRollsBack()
    {
        Database db(freshOrdini());
        {
            // No commit is called, so leaving the block must undo the insert; the count after it
            // is 0.
            Database::Transaction tx(db);
            db.execute(QStringLiteral("INSERT INTO ORDNETT (NETT_RIFORDINE) VALUES ('000009')"));
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ORDNETT")).toInt(), 0);
    }

    void openFailures()
    {
        // The default open mode does not create a missing file; Database::Mode::Create below is
        // needed for that.
        QVERIFY_THROWS_EXCEPTION(DbError, Database db(m_tmp.filePath(QStringLiteral("missing.mdb"))));
        const QString junk = m_tmp.filePath(QStringLiteral("junk.mdb"));
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' form a file that exists but is not a database.
        f.write(QByteArray(4096, 'x'));
        f.close();
        QVERIFY_THROWS_EXCEPTION(DbError, Database db(junk));
        // The size check shows the failed open left the junk file as it was.
        QCOMPARE(QFileInfo(junk).size(), 4096); // refused, not overwritten
    }

    // stored is what ORDNETT holds, mode is the request, first is the configured first number;
    // expected is the number proposed and firstAfter the first number returned with it.
    void numbering_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("firstAfter");
        // With no first number given, the returned first number is "1" and an empty table starts
        // at 000001.
        QTest::newRow("empty, no first") << QStringList{} << "NUOVO" << "" << "000001" << "1";
        QTest::newRow("empty, first 500") << QStringList{} << "NUOVO" << "500" << "000500" << "500";
        // In NUOVO mode a first number above the highest stored one wins: stored 41, first 100
        // gives 000100.
        QTest::newRow("41, first 100, new") << QStringList{"000041"} << "NUOVO" << "100" << "000100" << "100";
        // In DUPLICA mode with rows present the first number is not used: stored 41 gives 41 + 1 =
        // 000042.
        QTest::newRow("41, first 100, duplicate") << QStringList{"000041"} << "duplica" << "100" << "000042" << "100";
        // Once the highest stored number reaches the first number, NUOVO also continues from it:
        // 120 gives 000121; the mode is matched regardless of case.
        QTest::newRow("120, first 100, new") << QStringList{"000120"} << "nuovo" << "100" << "000121" << "100";
        QTest::newRow("120, first 100, duplicate") << QStringList{"000120"} << "DUPLICA" << "100" << "000121" << "100";
        // The highest of 9, 10 and 2 is 10, so the next number is 000011.
        QTest::newRow("max is numeric max") << QStringList{"000009", "000010", "000002"} << "NUOVO" << "1" << "000011" << "1";
    }
    void numbering()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, mode);
        QFETCH(QString, first);
        QFETCH(QString, expected);
        QFETCH(QString, firstAfter);
        const QString path = freshOrdini();
        insertOrders(path, stored);
        const auto p = NuovoNumeroOrdine(path, mode, first);
        QVERIFY(p.has_value());
        QCOMPARE(p->numero, expected);
        QCOMPARE(p->primoNumero, firstAfter);
    }
    void numberingOtherModeOrNoDatabase()
    {
        // A mode other than NUOVO or DUPLICA gives no number even with a valid database.
        QVERIFY(!NuovoNumeroOrdine(freshOrdini(), QStringLiteral("ALTRO"), QStringLiteral("1")));
        // none.mdb is never created in m_tmp, so this is the no-database case.
        QVERIFY(!NuovoNumeroOrdine(m_tmp.filePath(QStringLiteral("none.mdb")), QStringLiteral("NUOVO"), QString()));
    }

    // Every way of getting no number, told apart; and the limits that still give one.
    void numberingOutcomes_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("database");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("expected");
        // The enum is kept as int in the table columns and cast back when compared.
        const int ok = int(EsitoNumero::Proposto);
        const int bad = int(EsitoNumero::PrimoNumeroNonValido);
        QTest::newRow("other mode") << QStringList{} << "ALTRO" << "1" << true << int(EsitoNumero::ModoNonValido) << "";
        QTest::newRow("no database") << QStringList{} << "NUOVO" << "1" << false << int(EsitoNumero::ErroreDatabase) << "";
        QTest::newRow("first is text") << QStringList{} << "NUOVO" << "abc" << true << bad << "";
        QTest::newRow("first zero") << QStringList{} << "NUOVO" << "0" << true << bad << "";
        QTest::newRow("first negative") << QStringList{"000005"} << "NUOVO" << "-5" << true << bad << "";
        QTest::newRow("first seven digits") << QStringList{} << "NUOVO" << "1000000" << true << bad << "";
        QTest::newRow("first twenty digits") << QStringList{"000005"} << "NUOVO" << "99999999999999999999" << true << bad << "";
        // With rows present DUPLICA ignores an unreadable first number and proposes 5 + 1.
        QTest::newRow("duplicate does not consult the first") << QStringList{"000005"} << "DUPLICA" << "abc" << true << ok
                                                              << "000006";
        // On an empty table DUPLICA has no highest number to continue from, so it falls back on
        // the first number and fails on "abc".
        QTest::newRow("duplicate into an empty table needs it") << QStringList{} << "DUPLICA" << "abc" << true << bad << "";
        // Numbers have six digits, so after 999999 there is none left and the outcome is
        // NumeriEsauriti, not a wrap to 000001.
        QTest::newRow("numbers used up") << QStringList{"999999"} << "DUPLICA" << "1" << true
                                         << int(EsitoNumero::NumeriEsauriti) << "";
        QTest::newRow("first is the last number") << QStringList{} << "NUOVO" << "999999" << true << ok << "999999";
        QTest::newRow("last number left") << QStringList{"999998"} << "NUOVO" << "1" << true << ok << "999999";
        // Blanks around the first number and leading zeros are accepted: " 007 " gives 000007.
        QTest::newRow("blanks and zeros around first") << QStringList{} << "NUOVO" << " 007 " << true << ok << "000007";
    }
    void numberingOutcomes()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, mode);
        QFETCH(QString, first);
        QFETCH(bool, database);
        QFETCH(int, outcome);
        QFETCH(QString, expected);
        QString path = m_tmp.filePath(QStringLiteral("none.mdb"));
        if (database) {
            path = freshOrdini();
            insertOrders(path, stored);
        }
        // Starts at Proposto so the comparison shows the outcome was actually written whenever a
        // failure is reported.
        EsitoNumero esito = EsitoNumero::Proposto;
        const auto p = NuovoNumeroOrdine(path, mode, first, &esito);
        QCOMPARE(int(esito), outcome);
        // A number is returned exactly when the outcome is Proposto, never with a failure outcome.
        QCOMPARE(p.has_value(), outcome == int(EsitoNumero::Proposto));
        if (p)
            QCOMPARE(p->numero, expected);
    }

    // leggiPrimoNumero accepts only plain ASCII digits with optional surrounding blanks, any
    // number of leading zeros and a value from 1 to 999999; signs, decimals, inner blanks, letters
    // and full-width digits are refused.
    void firstNumberText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number"); // 0: refused
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("highest") << "999999" << 999999;
        QTest::newRow("blanks") << " 42 " << 42;
        QTest::newRow("leading zeros") << "0000000000000042" << 42;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("zero") << "000" << 0;
        QTest::newRow("negative") << "-1" << 0;
        QTest::newRow("plus sign") << "+5" << 0;
        QTest::newRow("seven digits") << "1000000" << 0;
        QTest::newRow("twenty digits") << "99999999999999999999" << 0;
        QTest::newRow("trailing letter") << "12a" << 0;
        QTest::newRow("decimal") << "1.5" << 0;
        QTest::newRow("blank inside") << "1 2" << 0;
        QTest::newRow("full-width digits") << QString::fromUtf8("\xEF\xBC\x91\xEF\xBC\x92") << 0;
    }
    void firstNumberText()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        const std::optional<int> n = leggiPrimoNumero(text);
        // A refused text gives an empty optional, read here as 0; 0 is never a valid first number,
        // so the two cannot be confused.
        QCOMPARE(n.value_or(0), number);
    }

    void dayNumbers_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("number");
        // Day numbers are eight zero-padded digits counting days from 1799-12-31, so 1800-01-01 is
        // day 1.
        QTest::newRow("first day") << QDate(1800, 1, 1) << "00000001";
        QTest::newRow("2005") << QDate(2005, 7, 1) << "00075057";
        QTest::newRow("ole day zero") << QDate(1899, 12, 30) << "00036523";
        // The leap-day number is computed the same way, as days from 1799-12-31 padded to eight
        // digits, rather than written out.
        QTest::newRow("leap day") << QDate(2024, 2, 29) << formatoZeri(QDate(1799, 12, 31).daysTo(QDate(2024, 2, 29)), 8);
    }
    void dayNumbers()
    {
        QFETCH(QDate, date);
        QFETCH(QString, number);
        QCOMPARE(DataANumero(date), number);
        // Every row is checked both ways, date to number and number back to date.
        QCOMPARE(NumeroAData(number), date);
    }
    void dayNumberRange_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("held");
        // A null date, any date up to 1799-12-31 and any date needing more than eight digits have
        // no day number.
        QTest::newRow("no date") << QDate() << false;
        QTest::newRow("1700") << QDate(1700, 1, 1) << false;
        QTest::newRow("day zero") << QDate(1799, 12, 31) << false;
        QTest::newRow("first day") << QDate(1800, 1, 1) << true;
        QTest::newRow("today's kind") << QDate(2027, 3, 5) << true;
        // Day 99999999 is the last that fits in eight digits; one more day is refused.
        QTest::newRow("last of eight digits") << QDate(1799, 12, 31).addDays(99999999) << true;
        QTest::newRow("nine digits") << QDate(1799, 12, 31).addDays(100000000) << false;
    }
    void dayNumberRange()
    {
        QFETCH(QDate, date);
        QFETCH(bool, held);
        QCOMPARE(haNumeroGiorno(date), held);
        if (held)
            QCOMPARE(NumeroAData(DataANumero(date)), date);
    }
    void dayNumbersSortAsText()
    {
        // Zero padding keeps text order the same as date order across the change of century.
        QVERIFY(DataANumero(QDate(1999, 12, 31)) < DataANumero(QDate(2000, 1, 1)));
    }

    // DividiNote cuts each line into pieces of at most 60 UTF-16 units, and only the last piece of
    // a line ends with CR LF, whatever line ending the text used.
    void notes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        const QString s58(58, QLatin1Char('a'));
        const QString s59(59, QLatin1Char('a'));
        const QString s60(60, QLatin1Char('a'));
        const QString s61 = s60 + QLatin1Char('b');
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // outside the basic plane
        const QString acuto = QString::fromUtf8("e\xCC\x81");          // e and a combining accent
        QTest::newRow("59 chars") << s59 << QStringList{s59 + "\r\n"};
        QTest::newRow("60 chars") << s60 << QStringList{s60 + "\r\n"};
        // 61 characters give a full 60-unit piece without CR LF and a last piece "b" with it.
        QTest::newRow("61 chars") << s61 << QStringList{s60, "b\r\n"};
        QTest::newRow("120 chars") << s60 + s60 << QStringList{s60, s60 + "\r\n"};
        // An empty text still gives one piece holding only CR LF.
        QTest::newRow("empty") << "" << QStringList{"\r\n"};
        QTest::newRow("two lines") << "uno\r\ndue\r\n" << QStringList{"uno\r\n", "due\r\n"};
        QTest::newRow("blank line kept") << "uno\r\n\r\ntre" << QStringList{"uno\r\n", "\r\n", "tre\r\n"};
        QTest::newRow("LF from the text box") << "uno\ndue" << QStringList{"uno\r\n", "due\r\n"};
        QTest::newRow("LF and CR LF mixed") << "uno\r\ndue\n\ntre\n"
                                            << QStringList{"uno\r\n", "due\r\n", "\r\n", "tre\r\n"};
        QTest::newRow("lone CR") << "uno\rdue" << QStringList{"uno\r\n", "due\r\n"};
        QTest::newRow("61 chars after LF") << "x\n" + s61 << QStringList{"x\r\n", s60, "b\r\n"};
        // 59 units plus a two-unit surrogate pair would be 61, so the cut falls before the pair
        // instead of splitting it.
        QTest::newRow("astral character across the cut")
            << s59 + smile + "z" << QStringList{s59, smile + "z\r\n"};
        // 58 + 2 = 60 units fits, so the pair stays in the single piece.
        QTest::newRow("astral character ends a piece") << s58 + smile << QStringList{s58 + smile + "\r\n"};
        // The e and its combining accent are kept together, so the cut moves back to 59 as for the
        // surrogate pair.
        QTest::newRow("accent across the cut") << s59 + acuto + "z" << QStringList{s59, acuto + "z\r\n"};
        // 31 two-unit characters are 62 units: 30 of them fill 60, and one is left for the last
        // piece.
        QTest::newRow("line of astral characters") << smile.repeated(31)
                                                   << QStringList{smile.repeated(30), smile + "\r\n"};
    }
    void notes()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(DividiNote(text), pieces);
        // The pieces give the text back, every line ending as CR LF.
        QString normal = text;
        // CR LF is turned into LF first, so the lone-CR replacement that follows cannot split a CR
        // LF into two line ends.
        normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        // UnisciNote always ends with CR LF, so the expected text gets a final line end when it
        // lacks one.
        if (!normal.endsWith(u'\n'))
            normal += u'\n';
        normal.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        QCOMPARE(UnisciNote(pieces), normal);
        for (const QString& p : pieces) {
            QVERIFY(QStringView(p).isValidUtf16());
            // Each piece, without its CR LF, must hold at most 60 UTF-16 units and must not end or
            // start in half a surrogate pair.
            QVERIFY(QStringView(p).chopped(p.endsWith(QStringLiteral("\r\n")) ? 2 : 0).size() <= 60);
        }
    }

    void settingsRoundTrip()
    {
        const QString path = freshOrdini();
        // The delivered database has settings with ditta 01 and a null agent; "IT" is the language
        // passed in.
        auto s = leggiSettaggi(path, QStringLiteral("IT"));
        QVERIFY(s);
        QCOMPARE(s->ditta, QStringLiteral("01"));
        QVERIFY(s->agenteNullo);
        QCOMPARE(s->lingua, QStringLiteral("IT"));
        s->agente = QStringLiteral("A07");
        // The trailing x is dropped when written, so 250 is read back.
        s->numPrimoOrdine = QStringLiteral("250x");
        s->nonCancellaSuServer = true;
        s->tipoAggiornamento = QStringLiteral("O");
        s->lingua = QStringLiteral("IN");
        scriviSettaggi(path, *s);
        const auto r = leggiSettaggi(path, QStringLiteral("IT"));
        QVERIFY(r);
        QVERIFY(!r->agenteNullo);
        QCOMPARE(r->agente, QStringLiteral("A07"));
        QCOMPARE(r->numPrimoOrdine, QStringLiteral("250"));
        QVERIFY(r->nonCancellaSuServer);
        // compattaAnagrafica is never set here, so its delivered value must survive as false.
        QVERIFY(!r->compattaAnagrafica);
        QCOMPARE(r->tipoAggiornamento, QStringLiteral("O"));
        QCOMPARE(r->lingua, QStringLiteral("IN"));
        Database db(path);
        // Writing updates the single settings row rather than adding a second one.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM settaggi")).toInt(), 1);
    }

    void settingsWrittenIntoEmptyTable()
    {
        const QString path = freshOrdini();
        { Database db(path); db.execute(QStringLiteral("DELETE FROM settaggi")); }
        // An empty settaggi table gives no settings rather than defaults.
        QVERIFY(!leggiSettaggi(path, QStringLiteral("IT")));
        Settaggi s;
        s.ditta = QStringLiteral("02");
        s.agente = QStringLiteral("A01");
        s.stagione = QStringLiteral("AI27");
        s.lingua = QStringLiteral("IT");
        s.tipoAggiornamento = QStringLiteral("E");
        // With no row to update, scriviSettaggi must insert one for the value to be read back.
        scriviSettaggi(path, s);
        QCOMPARE(leggiSettaggi(path, QStringLiteral("IT"))->agente, QStringLiteral("A01"));
    }

    // inForce is the language passed to leggiSettaggi; stored is what the added column must hold
    // afterwards, IT when none is passed.
    void linguaMigration_data()
    {
        QTest::addColumn<QString>("inForce");
        QTest::addColumn<QString>("stored");
        QTest::newRow("none in force") << "" << "IT";
        QTest::newRow("english chosen at install") << "IN" << "IN";
    }
    void linguaMigration()
    {
        QFETCH(QString, inForce);
        QFETCH(QString, stored);
        const QString path = m_tmp.filePath(QStringLiteral("old.mdb"));
        QFile::remove(path);
        {
            Database db(path, Database::Mode::Create);
            // The old settings table has no lingua column; chkAttendiCreazioneAnagrafica is stored
            // as 1.
            db.executeScript(QStringLiteral(
                "CREATE TABLE settaggi (Ditta TEXT, Agente TEXT, Stagione TEXT, num_primo_ordine INTEGER,"
                " chkCompattaAnagrafica BOOLEAN, chkAttendiCreazioneAnagrafica BOOLEAN, chkNonCancellaSuServer BOOLEAN,"
                " tipoaggiornamento TEXT);"
                "INSERT INTO settaggi VALUES ('01','A01','PE27',1,0,1,0,'A');"));
        }
        const auto s = leggiSettaggi(path, inForce);
        QVERIFY(s);
        QCOMPARE(s->lingua, stored);
        QVERIFY(s->attendiCreazioneAnagrafica);
        Database db(path);
        // Reading the settings adds the lingua column to the file and writes the value, not only
        // returns it.
        QVERIFY(db.hasColumn(QStringLiteral("settaggi"), QStringLiteral("lingua")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Lingua FROM settaggi")).toString(), stored);
    }

    void compactionKeepsEveryRow()
    {
        const QString path = freshOrdini();
        {
            Database db(path);
            Database::Transaction tx(db);
            // 500 rows of 200 characters in one transaction; deleting every number above 100
            // leaves 100 and frees most of the space.
            for (int i = 1; i <= 500; ++i)
                db.execute(QStringLiteral("INSERT INTO ORDNETT (NETT_RIFORDINE, Desc_Cliente) VALUES (?1, ?2)"),
                           {formatoZeri(i, 6), QString(200, QLatin1Char('x'))});
            tx.commit();
            db.execute(QStringLiteral("DELETE FROM ORDNETT WHERE Val(NETT_RIFORDINE) > 100"));
        }
        const qint64 before = QFileInfo(path).size();
        QString error;
        QVERIFY2(compattaDatabase(path, &error), qPrintable(error));
        // A successful compaction leaves no file with the _BU suffix next to the database.
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("_BU")));
        // The compacted file must be smaller, not only keep its rows.
        QVERIFY(QFileInfo(path).size() < before);
        Database db(path);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ORDNETT")).toInt(), 100);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM settaggi")).toInt(), 1);
    }

    void compactionFailureLeavesOriginal()
    {
        // A disk that fills up half-way through the copy: the file-size limit stands in for it
        // (and holds for root too).
        const QString path = freshOrdini(QStringLiteral("full.mdb"));
        {
            Database db(path);
            Database::Transaction tx(db);
            for (int i = 1; i <= 400; ++i)
                db.execute(QStringLiteral("INSERT INTO ORDNETT (NETT_RIFORDINE, Desc_Cliente) VALUES (?1, ?2)"),
                           {formatoZeri(i, 6), QString(500, QLatin1Char('y'))});
            tx.commit();
        }
        // The whole file is kept in memory to compare byte for byte after the failed compaction.
        const QByteArray original = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // test process.
        const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Half the original size lets the compacted copy start and then fail part-way.
        small.rlim_cur = static_cast<rlim_t>(original.size() / 2);
        setrlimit(RLIMIT_FSIZE, &small);
        QString error;
        const bool ok = compattaDatabase(path, &error);
        // Limit and handler are restored before any QVERIFY, since a failing check returns at once
        // and would leave the limit on the rest of the run.
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The failed compaction must leave the original file unchanged, byte for byte, and no _BU
        // file.
        QCOMPARE(f.readAll(), original);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("_BU")));
    }

    void compactionOfDamagedFileFails()
    {
        const QString path = m_tmp.filePath(QStringLiteral("damaged.mdb"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a database");
        f.close();
        QString error;
        QVERIFY(!compattaDatabase(path, &error));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("_BU")));
        // 22 is the length of the text written above, so the damaged file is neither replaced nor
        // shortened.
        QCOMPARE(QFileInfo(path).size(), qint64(22));
    }

    void dataFolderResolution()
    {
        // The data folder comes from --data-dir given as a separate argument or joined with =.
        QCOMPARE(DataFolder::resolve({"ordivo", "--data-dir", "/tmp/x"}), QStringLiteral("/tmp/x"));
        QCOMPARE(DataFolder::resolve({"ordivo", "--data-dir=/tmp/y"}), QStringLiteral("/tmp/y"));
        qputenv("ORDIVO_HOME", "/tmp/home-ordivo");
        // Without the option, ORDIVO_HOME names the folder; it is unset afterwards so the XDG case
        // and later tests do not see it.
        QCOMPARE(DataFolder::resolve({"ordivo"}), QStringLiteral("/tmp/home-ordivo"));
        qunsetenv("ORDIVO_HOME");
        qputenv("XDG_DATA_HOME", "/tmp/xdg");
        // With only XDG_DATA_HOME set, the folder is Ordivo inside it.
        QCOMPARE(DataFolder::resolve({"ordivo"}), QStringLiteral("/tmp/xdg/Ordivo"));
        qunsetenv("XDG_DATA_HOME");
    }

    void dataFolderFilledOnceNeverOverwritten()
    {
        QTemporaryDir dir;
        // The nested folder does not exist yet, so prepare must create it.
        const QString folder = dir.filePath(QStringLiteral("nuova/Ordivo"));
        QString error;
        QVERIFY2(DataFolder::prepare(folder, testsupport::assetDir(), &error), qPrintable(error));
        const QString ordini = folder + QStringLiteral("/Ordini.mdb");
        QVERIFY(QFileInfo::exists(ordini));
        QVERIFY(leggiSettaggi(ordini, QStringLiteral("IT")).has_value());
        insertOrders(ordini, {QStringLiteral("000007")});
        // The second prepare sees Ordini.mdb already present and keeps it, so the order inserted
        // in between is still the only row.
        QVERIFY(DataFolder::prepare(folder, testsupport::assetDir(), &error));
        Database db(ordini);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ORDNETT")).toInt(), 1);
    }

    void dataFolderWithoutAssetsFails()
    {
        QTemporaryDir dir;
        QString error;
        // Without an Ordini.mdb asset to copy, prepare fails and sets an error message.
        QVERIFY(!DataFolder::prepare(dir.filePath(QStringLiteral("d")), dir.filePath(QStringLiteral("noassets")), &error));
        QVERIFY(!error.isEmpty());
    }
};

// QTEST_GUILESS_MAIN runs the tests under QCoreApplication without a GUI; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestOrdini)
#include "tst_ordini.moc"

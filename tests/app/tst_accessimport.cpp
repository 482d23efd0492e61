// Access files from the head office become SQLite master data: every table, column and row, nulls
// kept; anything else is refused without touching the target. mdb-export is the reference reader.
#include "data/AccessImport.h"
#include "data/Database.h"

#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The reference Access files and their expected row counts live here.
QString mdbDir()
{
    return testsupport::testDataDir() + QStringLiteral("/mdb");
}

// The columns mdb-export names in its header line, in order.
QStringList colonneDiRiferimento(const QString& file, const QString& table)
{
    QProcess p;
    // mdb-export writes a table as CSV with a header line of column names.
    p.start(QStringLiteral("mdb-export"), {file, table});
    // A failing or slow run gives an empty list, which the caller rejects before comparing.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    // Only the first line, the header, is kept.
    const QString header = QString::fromUtf8(p.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
    return header.split(QLatin1Char(','));
}

// Column names of a converted table.
QStringList colonne(Database& db, const QString& table)
{
    QStringList out;
    Statement st = db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1) ORDER BY cid"));
    st.bind(1, table);
    while (st.step())
        out << st.column(0).toString();
    return out;
}

QByteArray contenuto(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opens and every byte is written.
bool scrivi(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

// All tests share m_tmp, and nessunAvanzo expects only the sentinel in it, so each test removes
// any other file it creates.
class TestAccessImport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;

    // A sentinel where the converted file would go: a refused conversion must leave it alone.
    QString bersaglio()
    {
        // Rewritten on every call, so each test starts from the same sentinel content.
        const QString out = m_tmp.filePath(QStringLiteral("Anagrafica.mdb"));
        scrivi(out, "previous master data");
        return out;
    }

    void nessunAvanzo()
    {
        // Hidden files are listed too, so a temporary file left by the converter is caught.
        const QStringList resti = QDir(m_tmp.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(resti, QStringList{QStringLiteral("Anagrafica.mdb")});
    }

private slots:
    void fileVeri_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");
        // Each line of the file holds the file name, the table and its row count, separated by
        // tabs.
        QFile tsv(mdbDir() + QStringLiteral("/expected-rows.tsv"));
        QVERIFY2(tsv.open(QIODevice::ReadOnly), qPrintable(tsv.fileName()));
        while (!tsv.atEnd()) {
            const QStringList f = QString::fromUtf8(tsv.readLine()).trimmed().split(QLatin1Char('\t'));
            // Lines without exactly three fields, blank ones included, are skipped.
            if (f.size() == 3)
                QTest::newRow(qPrintable(f[0] + QLatin1Char('/') + f[1])) << f[0] << f[1] << f[2].toInt();
        }
    }
    void fileVeri()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(int, rows);
        const QString in = mdbDir() + QLatin1Char('/') + file;
        // The input must be recognised as Access before conversion is tried.
        QCOMPARE(riconosciFile(in), TipoFile::Access);
        const QString out = bersaglio();
        QString error;
        QVERIFY2(convertiAccessInSqlite(in, out, &error), qPrintable(error));
        // The sentinel is replaced by an SQLite file, and the folder holds nothing else.
        QCOMPARE(riconosciFile(out), TipoFile::Sqlite);
        nessunAvanzo();

        Database db(out, Database::Mode::ReadOnly);
        QVERIFY(db.hasTable(table));
        // Quoted because table names may contain spaces.
        const QString quoted = QLatin1Char('"') + table + QLatin1Char('"');
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ") + quoted).toInt(), rows);
        const QStringList attese = colonneDiRiferimento(in, table);
        // Guards against the reference reader failing, which would give two empty lists that
        // compare equal.
        QVERIFY(!attese.isEmpty());
        QCOMPARE(colonne(db, table), attese);

        // The structure read before any conversion names the same columns, and such a file is
        // no master data: every table the program reads is reported missing.
        SchemaAnagrafica::Struttura struttura;
        QVERIFY2(leggiStrutturaAccess(in, struttura, &error), qPrintable(error));
        QCOMPARE(struttura.value(table), attese);
        const QStringList mancanti = SchemaAnagrafica::mancanze(struttura);
        QVERIFY(mancanti.contains(QStringLiteral("clienti")));
        QVERIFY(mancanti.contains(QStringLiteral("Listini")));
        // No entry contains a dot, so what is reported are whole missing tables, not missing
        // columns.
        QVERIFY(!mancanti.join(QLatin1Char(',')).contains(QLatin1Char('.')));
    }

    void valoriETipi()
    {
        const QString out = bersaglio();
        QString error;
        QVERIFY2(convertiAccessInSqlite(mdbDir() + QStringLiteral("/ASampleDatabase.accdb"), out, &error), qPrintable(error));
        Database db(out, Database::Mode::ReadOnly);
        Recordset rs = db.query(QStringLiteral("SELECT * FROM \"Asset Items\" WHERE \"Asset No\" = '30050'"));
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.text(QStringLiteral("Make")), QStringLiteral("GEO Rocket"));
        QCOMPARE(rs.value(QStringLiteral("Cost")).toDouble(), 1995.5);
        // Whole numbers are stored as 64-bit integers, not as text.
        QCOMPARE(rs.value(QStringLiteral("Warranty")).typeId(), QMetaType::LongLong);
        QCOMPARE(rs.value(QStringLiteral("Warranty")).toInt(), 12);
        // Date and time values become text of the form year-month-day hours:minutes:seconds.
        QCOMPARE(rs.text(QStringLiteral("Acquired")), QStringLiteral("1997-09-02 00:00:00"));
        QVERIFY(rs.isNull(QStringLiteral("Comments"))); // an empty memo in Access is null, and stays so
        // Text compares as Access compares it: without regard to case.
        const int esatti = db.scalar(QStringLiteral("SELECT count(*) FROM \"Asset Items\" WHERE Make = 'GEO Rocket'")).toInt();
        QVERIFY(esatti > 0);
        // The lower-case query finds the same rows as the exact one.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"Asset Items\" WHERE Make = 'geo rocket'")).toInt(), esatti);

        // A second output file, removed at the end so nessunAvanzo still holds in later tests.
        const QString out2 = m_tmp.filePath(QStringLiteral("date.sqlite"));
        QVERIFY2(convertiAccessInSqlite(mdbDir() + QStringLiteral("/DateTestDatabase.mdb"), out2, &error), qPrintable(error));
        Database d2(out2, Database::Mode::ReadOnly);
        rs = d2.query(QStringLiteral("SELECT * FROM DateTest ORDER BY IDCol"));
        QCOMPARE(rs.recordCount(), 6);
        QCOMPARE(rs.text(QStringLiteral("DateTimeCol")), QStringLiteral("2021-12-02 00:00:00"));
        // Dates outside 1900-9999 keep their day (the reference reader prints them as 01/00/00).
        rs.moveTo(1);
        QVERIFY(rs.text(QStringLiteral("DateTimeCol")).startsWith(QStringLiteral("9999-")));
        rs.moveTo(2);
        QCOMPARE(rs.text(QStringLiteral("TimeCol")), QStringLiteral("1900-01-01 00:00:00"));
        QVERIFY(rs.text(QStringLiteral("DateTimeCol")).startsWith(QStringLiteral("18")));
        rs.moveTo(5);
        // A line break inside a field stays CR LF.
        QCOMPARE(rs.text(QStringLiteral("LongTextCol")), QStringLiteral("New line\r\nin field"));
        QFile::remove(out2);
    }

    void riconoscimento()
    {
        const QString sqlite = m_tmp.filePath(QStringLiteral("x.sqlite"));
        {
            Database db(sqlite, Database::Mode::Create);
            db.execute(QStringLiteral("CREATE TABLE t (a)"));
        }
        QCOMPARE(riconosciFile(sqlite), TipoFile::Sqlite);
        QCOMPARE(riconosciFile(m_tmp.filePath(QStringLiteral("missing"))), TipoFile::Sconosciuto);
        const QString testo = m_tmp.filePath(QStringLiteral("x.txt"));
        // Text containing a signature phrase outside its expected place must not count as Access.
        scrivi(testo, "Standard Jet DB but not at the right place");
        QCOMPARE(riconosciFile(testo), TipoFile::Sconosciuto);
        QFile::remove(sqlite);
        QFile::remove(testo);
    }

    // Whatever is refused, the previous file stays as it was and nothing is left behind.
    void rifiutati_data()
    {
        QTest::addColumn<QByteArray>("data");
        QByteArray jet = contenuto(mdbDir() + QStringLiteral("/DateTestDatabase.mdb"));
        QByteArray ace = contenuto(mdbDir() + QStringLiteral("/ASampleDatabase.accdb"));
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("text") << QByteArray("conto;ragionesociale\n1;ROSSI\n");
        // An SQLite header padded with zeros to 4096 bytes (16 + 4080).
        QTest::newRow("sqlite is no Access file") << QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0');
        // Truncated copies of a real Jet file: only the header, a cut in the middle of a page, and
        // a cut at a page boundary.
        QTest::newRow("header only") << jet.left(100);
        QTest::newRow("cut inside a page") << jet.left(20000);
        QTest::newRow("cut at a page") << jet.left(8192);
        // The first 8192 bytes stay intact; after them every 31st byte is overwritten with (i *
        // 7919) & 0xff, the same bytes on every run.
        QByteArray rovinato = ace;
        for (qsizetype i = 8192; i < rovinato.size(); i += 31)
            rovinato[i] = static_cast<char>((i * 7919) & 0xff);
        QTest::newRow("garbled pages") << rovinato;
    }
    void rifiutati()
    {
        QFETCH(QByteArray, data);
        const QString in = m_tmp.filePath(QStringLiteral("in.mdb"));
        QVERIFY(scrivi(in, data));
        const QString out = bersaglio();
        QString error;
        // Every row must fail with a message, not silently.
        QVERIFY(!convertiAccessInSqlite(in, out, &error));
        QVERIFY(!error.isEmpty());
        // The sentinel keeps its exact content after the refusal.
        QCOMPARE(contenuto(out), QByteArray("previous master data"));
        // The input is removed first so nessunAvanzo sees only the sentinel.
        QFile::remove(in);
        nessunAvanzo();
    }

    void cartellaNonScrivibile()
    {
        QString error;
        // The target's folder does not exist, so the output cannot be written.
        QVERIFY(!convertiAccessInSqlite(mdbDir() + QStringLiteral("/DateTestDatabase.mdb"),
                                        m_tmp.filePath(QStringLiteral("no/such/folder/Anagrafica.mdb")), &error));
        QVERIFY(!error.isEmpty());
    }
};

// No widgets are involved, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestAccessImport)
#include "tst_accessimport.moc"

/*
 * Builds a throwaway data folder for the print tests and fills it with stored orders. Cartella
 * sets up a temporary folder through provacartella::prepara using the master data in kAnagrafica.
 * It then copies two rich-text assets into the folder and sets company, agent and season in the
 * order database's settaggi table. The constructor must run before ordine(), which writes one
 * order header, its numbered rows and an optional note into that database. righeSessanta()
 * supplies the standard 60-row order, and pagineDelPdf turns a produced PDF back into page texts
 * so a test can check what was printed.
 */
#pragma once
// A private data folder with stored orders to print: the delivered order database, a small master
// data file (two size types, an article without one) and the delivered rich-text files.
#include "data/Database.h"
#include "data/Globali.h"

#include "CartellaProva.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace stampatest {

// The pages of a PDF as a reader sees them (pdftotext, layout kept); empty when it cannot be read.
inline QStringList pagineDelPdf(const QString& pdf)
{
    QProcess p;
    // Output file "-" makes pdftotext write the text to standard output, where it is read below.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A missing tool, a run longer than 60 seconds or a non-zero exit all give an empty list, the
    // same result as a PDF with no text pages.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    // pdftotext closes every page with a form feed, so splitting on it gives one entry per page
    // plus whatever follows the last form feed.
    QStringList pagine = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // Drops that blank tail: text "A\fB\f" splits into "A", "B" and "", and two pages are
    // returned.
    if (!pagine.isEmpty() && pagine.last().trimmed().isEmpty())
        pagine.removeLast();
    return pagine;
}

// Script run by provacartella::prepara: one company '01' with its agent, season, customer and
// price list 0006. Article ZZ999 names a size type NOPE that has no row in Taglie. T1 fills all 14
// size columns, while T2 fills 6 and leaves the rest NULL.
inline const char* kAnagrafica = R"SQL(
INSERT INTO ditte (Ditta, ragSociale) VALUES ('01', 'Confezioni Bertolini');
INSERT INTO agenti (agente, ditta, ragionesociale) VALUES ('A1', '01', 'Rossi Mario');
INSERT INTO Stagione (CodStag, CodDitta, Descrizione) VALUES ('PE27', '01', 'Primavera Estate 2027');
INSERT INTO clienti (conto, ditta, agente, ragionesociale, indirizzo, "località", cap, telefono, piva, CodiceFiscale,
                     CodPagamento, DescPagamento)
    VALUES ('C001', '01', 'A1', 'Rossi Abbigliamento', 'Via Roma 1', 'Milano', '20121', '02 123456', '01234567890',
            'RSSMRA70A01F205X', 'RB', 'Ri.Ba. 60 gg');
INSERT INTO Listini (Listino, Descrizione, stagione, ditta, articolo, PrezzoEuro) VALUES
    ('0006', 'Listino base', 'PE27', '01', 'AB120', 120.5);
INSERT INTO articoli (articolo, descrizione, famiglia, ditta, stagione, TipoTaglia) VALUES
    ('AB120', 'Giacca lana', 'Giacche', '01', 'PE27', 'T1'),
    ('MG200', 'Maglia cotone', 'Maglie', '01', 'PE27', 'T2'),
    ('ZZ999', 'Campione', 'Varie', '01', 'PE27', 'NOPE');
INSERT INTO Taglie (DITTA, TIPOTAG, DESCRIZIONE, TAGLIA1, TAGLIA2, TAGLIA3, TAGLIA4, TAGLIA5, TAGLIA6, TAGLIA7, TAGLIA8,
                    TAGLIA9, TAGLIA10, TAGLIA11, TAGLIA12, TAGLIA13, TAGLIA14)
    VALUES ('01', 'T1', 'Uomo', '40', '42', '44', '46', '48', '50', '52', '54', '56', '58', '60', '62', '64', '66'),
           ('01', 'T2', 'Lettere', 'XS', 'S', 'M', 'L', 'XL', 'XXL', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO consegna (codConsegna, Descrizione, dataRif) VALUES ('C1', 'Gennaio', '00083000');
)SQL";

// One order row as ordine() writes it.
struct Riga
{
    QString articolo;
    QString colore;
    // ordine() reads positions 1 to 20 with value(), so a shorter list leaves the remaining size
    // columns NULL and entries past the 20th are ignored.
    QStringList quantita; // up to 20
    // Stored twice, as unit price and as row price.
    double prezzo = 0;
};

// Owns the temporary folder and the Globali that describes it; the folder is removed when the
// object goes.
struct Cartella
{
    QTemporaryDir tmp;
    Globali g;

    Cartella()
    {
        // Prepares the folder from kAnagrafica and is given g; the lines below take the order
        // database path from g.fileOrdini().
        provacartella::prepara(tmp, kAnagrafica, g);
        // QFile::copy never overwrites, and the fresh folder has neither file yet.
        for (const char* nome : {"ditta.rtf", "condizioni.rtf"})
            QFile::copy(testsupport::sourceDir() + QStringLiteral("/assets/") + QLatin1String(nome),
                        tmp.filePath(QLatin1String(nome)));
        Database o(g.fileOrdini());
        // Matches the settings to company 01, agent A1 and season PE27 of kAnagrafica, the same
        // values every stored order uses.
        o.execute(QStringLiteral("UPDATE settaggi SET Ditta='01', Agente='A1', Stagione='PE27'"));
    }

    // A stored order: header, rows (numbered 001, 002, …) and one note.
    void ordine(const QString& numero, const QVector<Riga>& righe, const QString& nota = QString())
    {
        // A new connection per call, so orders can be added at any point after construction.
        Database db(g.fileOrdini());
        // Customer, season, agent and price list are fixed to the rows of kAnagrafica; only the
        // order number is bound, as ?1.
        db.execute(QStringLiteral("INSERT INTO ORDNETT (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE,"
                                  " ORDNETT_CLIENTE, ORDNETT_STAGIONE, ORDNETT_AGENTE, ORDNETT_LISTINO, Desc_Cliente, Consegna)"
                                  " VALUES ('01', 'C001', 'PE27', ?1, '00083000', 'C001', 'PE27', 'A1', '0006',"
                                  " 'Rossi Abbigliamento', 'Gennaio')"),
                   {numero});
        // Row counter that becomes the row's progressive number.
        int n = 0;
        for (const Riga& r : righe) {
            ++n;
            // The counter padded to three digits: row 1 gives "001", row 12 gives "012".
            QVariantList v = {numero, QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')), r.articolo, r.colore};
            int totale = 0;
            // Always fills 20 size columns; an empty entry is stored as NULL while "0" is stored
            // as text.
            for (int k = 0; k < 20; ++k) {
                const QString q = r.quantita.value(k);
                // toInt() of an empty entry is 0, so for {"1","0","2"} totale is 3.
                totale += q.toInt();
                v << (q.isEmpty() ? QVariant() : QVariant(q));
            }
            // Appended in the order of the column list built below: total, article text, colour
            // text, then the price for both price columns.
            v << QString::number(totale) << QStringLiteral("Descrizione articolo %1 lunga").arg(r.articolo)
              << QStringLiteral("Colore %1 scuro").arg(r.colore) << r.prezzo << r.prezzo;
            QString segnaposti;
            // One numbered placeholder per value: 4 key values + 20 sizes + 5 trailing values give
            // ?1 to ?29.
            for (int k = 1; k <= v.size(); ++k)
                segnaposti += (k > 1 ? QStringLiteral(",?") : QStringLiteral("?")) + QString::number(k);
            // Column names in exactly the order the values were appended; the two lists must stay
            // in step.
            QString colonne = QStringLiteral("NETT_RIFORDINE, NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE");
            for (int k = 1; k <= 20; ++k)
                colonne += QStringLiteral(", NETC_QTATAGLIE%1").arg(k);
            colonne += QStringLiteral(", TOTALEQTA, DESC_ART, DESC_Col, Prezzo_Uni, NETC_PREZZO");
            db.execute(QStringLiteral("INSERT INTO ORDNETC (%1) VALUES (%2)").arg(colonne, segnaposti), v);
        }
        // The note is written only when given, as progressive 001, with a CR LF line end added.
        if (!nota.isEmpty())
            db.execute(QStringLiteral("INSERT INTO ORDNETN (NETT_RIFORDINE, NETN_PROGRESSIVO, NETN_NOTE) VALUES (?1, '001', ?2)"),
                       {numero, nota + QStringLiteral("\r\n")});
    }

    // The order of the tests: 60 rows in three size groups (T1, T2, T1 again).
    QVector<Riga> righeSessanta() const
    {
        QVector<Riga> righe;
        for (int i = 0; i < 60; ++i) {
            Riga r;
            // Rows 0–24 and 45–59 use AB120 (size type T1) and rows 25–44 use MG200 (T2): groups
            // of 25, 20 and 15 rows.
            r.articolo = i < 25 || i >= 45 ? QStringLiteral("AB120") : QStringLiteral("MG200");
            // The row number padded to three digits, "001" to "060", so each row has a distinct
            // colour.
            r.colore = QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'));
            r.quantita = {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2")};
            // Only the first row reaches the 14th size position, with quantities 7 and 9 in
            // positions 13 and 14.
            if (i == 0)
                r.quantita = {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2"), QString(), QString(),
                              QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                              QStringLiteral("7"), QStringLiteral("9")}; // size 14 is never printed
            // 60 rows at 100.5 each.
            r.prezzo = 100.5;
            righe << r;
        }
        return righe;
    }
};

}

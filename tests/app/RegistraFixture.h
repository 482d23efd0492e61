/*
 * Cartella prepares a private folder through provacartella::prepara with kAnagrafica, then selects
 * customer C001, price list 0006 and payment P30. Tests fill the working-copy table Temp_ordnetc
 * with aggiungi, usually from rows made by riga. They compare the whole of Temp_ordnetc (lavoro)
 * or of a stored order (ordine) as lists of texts, one per row. Each call opens its own
 * connection, so nothing stays open between steps.
 */
#pragma once
// A private data folder for order entry: the delivered order database and a small master-data file
// made from the delivered schema, with articles, colours, sizes, a price list and a customer.
#include "data/Database.h"
#include "data/Globali.h"
#include "data/Ordini.h"

#include "CartellaProva.h"
#include "TestFolder.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <array>

namespace registratest {

// AB120 and AB130 have colours under both three-digit and six-digit codes, MG200 uses a
// twenty-size type, and NP100 has no price-list row.
inline const char* kAnagrafica = R"SQL(
INSERT INTO ditte (Ditta, ragSociale) VALUES ('01', 'Alfa Moda');
INSERT INTO agenti (agente, ditta, ragionesociale) VALUES ('A1', '01', 'Rossi Mario');
INSERT INTO Stagione (CodStag, CodDitta, Descrizione) VALUES ('PE27', '01', 'Primavera Estate 2027');
INSERT INTO AgentiStagioni (Agente, Ditta, CodStag) VALUES ('A1', '01', 'PE27');
INSERT INTO clienti (conto, ditta, agente, ragionesociale, CodPagamento) VALUES
    ('C001', '01', 'A1', 'Rossi Abbigliamento', 'P30'),
    ('C002', '01', 'A1', 'D''Amico Sport', 'P60');
INSERT INTO Listini (Listino, Descrizione, stagione, ditta, articolo, PrezzoEuro) VALUES
    ('0006', 'Listino base', 'PE27', '01', 'AB120', 10.5),
    ('0006', 'Listino base', 'PE27', '01', 'AB130', 4.25),
    ('0006', 'Listino base', 'PE27', '01', 'MG200', 7);
INSERT INTO articoli (articolo, descrizione, famiglia, ditta, stagione, TipoTaglia) VALUES
    ('AB120', 'Giacca lana', 'Giacche', '01', 'PE27', 'T1'),
    ('AB130', 'Pantalone', 'Pantaloni', '01', 'PE27', 'T1'),
    ('MG200', 'Maglia venti taglie', 'Maglie', '01', 'PE27', 'T20'),
    ('NP100', 'Senza prezzo', 'Varie', '01', 'PE27', 'T1');
INSERT INTO Taglie (DITTA, TIPOTAG, DESCRIZIONE, TAGLIA1, TAGLIA2, TAGLIA3, TAGLIA4)
    VALUES ('01', 'T1', 'Uomo', '44', '46', '48', '50');
INSERT INTO Taglie (DITTA, TIPOTAG, DESCRIZIONE, TAGLIA1, TAGLIA2, TAGLIA3, TAGLIA4, TAGLIA5, TAGLIA6, TAGLIA7,
    TAGLIA8, TAGLIA9, TAGLIA10, TAGLIA11, TAGLIA12, TAGLIA13, TAGLIA14, TAGLIA15, TAGLIA16, TAGLIA17, TAGLIA18,
    TAGLIA19, TAGLIA20)
    VALUES ('01', 'T20', 'Venti', '1', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11', '12', '13', '14', '15',
    '16', '17', '18', '19', '20');
INSERT INTO Colori (colore, "desc", Articolo, Ditta) VALUES
    ('001', 'Nero', 'AB120', '01'), ('002', 'Blu', 'AB120', '01'), ('003', 'Grigio', 'AB120', '01'),
    ('001', 'Nero', 'AB130', '01'), ('005', 'Sabbia', 'AB130', '01'), ('001', 'Nero', 'MG200', '01'),
    ('001', 'Nero', 'NP100', '01');
INSERT INTO VariantiTessuti (IdVariante, IdArticolo, IdDitta, IdStagione) VALUES
    ('001', 'AB120', '01', 'PE27'), ('002', 'AB120', '01', 'PE27'), ('003', 'AB120', '01', 'PE27'),
    ('001', 'AB130', '01', 'PE27'), ('005', 'AB130', '01', 'PE27'), ('001', 'MG200', '01', 'PE27'),
    ('001', 'NP100', '01', 'PE27');
-- Colour codes as the rows grid writes them: six digits.
INSERT INTO Colori (colore, "desc", Articolo, Ditta) VALUES
    ('000001', 'Nero', 'AB120', '01'), ('000002', 'Blu', 'AB120', '01'), ('000003', 'Grigio', 'AB120', '01'),
    ('000004', 'Rosso', 'AB120', '01'), ('000001', 'Nero', 'AB130', '01');
INSERT INTO VariantiTessuti (IdVariante, IdArticolo, IdDitta, IdStagione) VALUES
    ('000001', 'AB120', '01', 'PE27'), ('000002', 'AB120', '01', 'PE27'), ('000003', 'AB120', '01', 'PE27'),
    ('000004', 'AB120', '01', 'PE27'), ('000001', 'AB130', '01', 'PE27');
INSERT INTO consegna (codConsegna, Descrizione, dataRif) VALUES ('C1', 'Gennaio 2027', '2027-01-15');
)SQL";

// A working-copy row as the grid stores it. Quantities: entry k-1 for size k; a null QString
// is a null field.
struct Riga
{
    QString articolo;
    QString colore;
    QString descArt;
    QString descCol;
    // One slot per NETC_QTATAGLIE1..20; default slots are null QStrings and are stored as NULL.
    std::array<QString, 20> q{};
    QString totale;
    // Passed to Prezzo_Uni as it stands.
    QVariant prezzo;
};

// Takes at most the first 20 quantities and sums them as numbers, a non-numeric text counting 0;
// e.g. {"2", "1.5"} fills q[0] and q[1] and sets totale to "3.5". An empty list gives totale "0".
inline Riga riga(const QString& art, const QString& col, const QString& descArt, const QString& descCol,
                 QStringList quantita, double prezzo)
{
    Riga r{art, col, descArt, descCol, {}, QString(), prezzo};
    double tot = 0;
    for (int k = 0; k < quantita.size() && k < 20; ++k) {
        r.q[k] = quantita[k];
        tot += quantita[k].toDouble();
    }
    r.totale = QString::number(tot);
    return r;
}

struct Cartella
{
    QTemporaryDir tmp;
    Globali g;

    Cartella()
    {
        // A missing delivered database or schema stops the test run.
        provacartella::prepara(tmp, kAnagrafica, g);
        g.gCliente = QStringLiteral("C001");
        g.gListino = QStringLiteral("0006");
        g.gCodPagamento = QStringLiteral("P30");
    }

    QString ordini() const { return g.fileOrdini(); }

    void aggiungi(const Riga& r) const
    {
        QString sql = QStringLiteral("INSERT INTO Temp_ordnetc (NETC_ARTICOLO, NETC_COLORE, DESC_ART, DESC_Col, TOTALEQTA, Prezzo_Uni");
        for (int k = 1; k <= 20; ++k)
            sql += QStringLiteral(", NETC_QTATAGLIE%1").arg(k);
        // ?1..?6 match the six named columns and ?7..?26 match sizes 1 to 20, in the order `v` is
        // built below.
        sql += QStringLiteral(") VALUES (?1, ?2, ?3, ?4, ?5, ?6");
        for (int k = 7; k <= 26; ++k)
            sql += QStringLiteral(", ?%1").arg(k);
        sql += QLatin1Char(')');
        // A null string becomes NULL in the table, while an empty but non-null string is stored as
        // empty text.
        auto campo = [](const QString& s) { return s.isNull() ? QVariant() : QVariant(s); };
        QVariantList v{campo(r.articolo), campo(r.colore), campo(r.descArt), campo(r.descCol), campo(r.totale), r.prezzo};
        for (const QString& q : r.q)
            v << campo(q);
        Database db(ordini());
        db.execute(sql, v);
    }

    // The rows of one table, each as one text, for comparing whole contents.
    QStringList contenuto(const QString& sql, const QVariantList& params = {}) const
    {
        // Read-write, as the program opens it: after a killed save the first connection must be
        // able to roll the interrupted write back.
        Database db(ordini());
        const Recordset rs = db.query(sql, params);
        QStringList out;
        for (const auto& row : rs.rows()) {
            QStringList campi;
            for (const QVariant& v : row)
                campi << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << campi.join(QLatin1Char('|'));
        }
        return out;
    }

    // rowid order is the order in which the rows were inserted.
    QStringList lavoro() const { return contenuto(QStringLiteral("SELECT * FROM Temp_ordnetc ORDER BY rowid")); }

    // The stored order of a number: header, rows and notes.
    QStringList ordine(const QString& numero) const
    {
        QStringList out;
        out << contenuto(QStringLiteral("SELECT * FROM ORDNETT WHERE NETT_RIFORDINE = ?1"), {numero});
        // The "--" lines keep the header, row and note tables apart; a table with no rows leaves
        // two separators side by side.
        out << QStringLiteral("--");
        out << contenuto(QStringLiteral("SELECT * FROM ORDNETC WHERE NETT_RIFORDINE = ?1 ORDER BY NETC_PROGRESSIVO"), {numero});
        out << QStringLiteral("--");
        out << contenuto(QStringLiteral("SELECT * FROM ORDNETN WHERE NETT_RIFORDINE = ?1 ORDER BY NETN_PROGRESSIVO"), {numero});
        return out;
    }
};

} // namespace registratest

/*
 * Checks a master-data file before it is installed. leggiSqlite reads each plain table's column
 * names into a Struttura. mancanze compares that with the fixed list from richieste() or with a
 * list given, and descriviMancanze turns a non-empty result into the message. Names are matched
 * after case folding, while reports use the spelling of the list asked for.
 */
#include "data/SchemaAnagrafica.h"

#include "data/Database.h"

#include <utility>

namespace SchemaAnagrafica {

namespace {


const Richieste& richieste()
{
    // Built once, on the first call, and shared by every later check.
    static const Richieste r = {
        {"ditte", {"Ditta", "ragSociale"}},
        {"agenti", {"agente", "ditta", "ragionesociale"}},
        {"Stagione", {"CodStag", "CodDitta", "Descrizione"}},
        {"AgentiStagioni", {"Agente", "Ditta", "CodStag"}},
        {"clienti", {"conto", "ditta", "agente", "ragionesociale", "indirizzo", QStringLiteral("località"), "provincia",
                     "nazione"}},
        {"Listini", {"Listino", "Descrizione", "stagione", "ditta", "articolo", "PrezzoEuro"}},
        {"articoli", {"articolo", "descrizione", "famiglia", "ditta", "stagione", "TipoTaglia"}},
        {"Colori", {"colore", "desc", "Articolo", "Ditta"}},
        {"VariantiTessuti", {"IdVariante", "IdArticolo", "IdStagione"}},
        {"Taglie", {"DITTA", "TIPOTAG"}},
        {"consegna", {"Descrizione", "dataRif"}},
    };
    return r;
}

} // namespace

QStringList mancanze(const Struttura& trovata)
{
    return mancanze(trovata, richieste());
}

QStringList mancanze(const Struttura& trovata, const Richieste& richieste)
{
    // Everything found is case-folded up front. Two tables that differ only in case collapse to
    // one key, and the later one in the map's order wins.
    QMap<QString, QStringList> piegata;
    for (auto it = trovata.begin(); it != trovata.end(); ++it) {
        QStringList colonne;
        for (const QString& c : it.value())
            colonne << c.toCaseFolded();
        piegata.insert(it.key().toCaseFolded(), colonne);
    }
    QStringList mancanti;
    for (const auto& [tabella, colonne] : richieste) {
        const auto it = piegata.constFind(tabella.toCaseFolded());
        // A missing table is reported by its name alone, without its columns.
        if (it == piegata.constEnd()) {
            mancanti << tabella;
            continue;
        }
        for (const QString& c : colonne)
            if (!it.value().contains(c.toCaseFolded()))
                mancanti << tabella + QLatin1Char('.') + c;
    }
    return mancanti;
}

bool leggiSqlite(const QString& path, Struttura& out, QString* error)
{
    try {
        Database db(path, Database::Mode::ReadOnly);
        // Only real tables count: a view of the right name runs a query of the sender's choosing
        // every time it is read, and a virtual table needs code the program does not have.
        const Recordset tabelle = db.query(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND coalesce(sql, '') NOT LIKE 'CREATE VIRTUAL%'"));
        for (const auto& riga : tabelle.rows()) {
            const QString nome = riga.value(0).toString();
            const Recordset colonne = db.query(QStringLiteral("SELECT name FROM pragma_table_info(?1)"), {nome});
            QStringList nomi;
            for (const auto& c : colonne.rows())
                nomi << c.value(0).toString();
            // out is not cleared: tables are added to what it already held, and a failure part way
            // leaves the tables read so far.
            out.insert(nome, nomi);
        }
        return true;
    } catch (const DbError& e) {
        // A null error is allowed; the reason is then dropped.
        if (error)
            *error = e.message();
        return false;
    }
}

QString descriviMancanze(const QStringList& mancanti, bool inglese)
{
    return (inglese ? QStringLiteral("The master data received lacks: ") : QStringLiteral("Nell'anagrafica ricevuta mancano: "))
           + mancanti.join(QStringLiteral(", "));
}

}

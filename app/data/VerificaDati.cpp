/*
 * Checks whether the order and master-data files can be read and, when asked, whether the order
 * file can be written. leggibile opens a file read-only, runs SQLite's quick check and compares
 * its tables and columns with the required lists, returning an Italian/English reason pair.
 * verifica joins the reasons for both files into one error and adds a read-only warning.
 * preparaRipristino applies the same read check to a copy of the order file, then reduces it to
 * the delivered schema with SchemaOrdini::riduci.
 */
#include "data/VerificaDati.h"

#include "data/Database.h"
#include "data/SchemaAnagrafica.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QStringList>

#include <sqlite3.h>

namespace VerificaDati {

namespace {

using Testo = QPair<QString, QString>; // Italian, English

// The order tables and the columns read from them (settaggi.Lingua is added at start when missing).
const SchemaAnagrafica::Richieste& tabelleOrdini()
{
    // Built once on first use. chiave is shared by order heads, rows and notes; righe is shared by
    // ORDNETC and Temp_ordnetc.
    static const SchemaAnagrafica::Richieste t = [] {
        const QStringList chiave{QStringLiteral("Ditta"), QStringLiteral("NETT_CLIENTE"), QStringLiteral("NETT_STAGIONE"),
                                 QStringLiteral("NETT_RIFORDINE"), QStringLiteral("NETT_DATARIFORDINE")};
        QStringList righe = chiave;
        righe << QStringLiteral("NETC_PROGRESSIVO") << QStringLiteral("NETC_ARTICOLO") << QStringLiteral("NETC_COLORE")
              << QStringLiteral("NETC_DATACONSEGNA");
        // NETC_QTATAGLIE1 to NETC_QTATAGLIE20.
        for (int i = 1; i <= 20; ++i)
            righe << QStringLiteral("NETC_QTATAGLIE%1").arg(i);
        righe << QStringLiteral("TOTALEQTA") << QStringLiteral("DESC_ART") << QStringLiteral("DESC_Col")
              << QStringLiteral("Prezzo_Uni") << QStringLiteral("NETC_PREZZO");
        return SchemaAnagrafica::Richieste{
            {QStringLiteral("settaggi"),
             {QStringLiteral("Ditta"), QStringLiteral("Agente"), QStringLiteral("Stagione"), QStringLiteral("num_primo_ordine"),
              QStringLiteral("chkCompattaAnagrafica"), QStringLiteral("chkAttendiCreazioneAnagrafica"),
              QStringLiteral("chkNonCancellaSuServer"), QStringLiteral("tipoaggiornamento")}},
            {QStringLiteral("ORDNETT"),
             chiave + QStringList{QStringLiteral("ORDNETT_CLIENTE"), QStringLiteral("ORDNETT_STAGIONE"),
                                  QStringLiteral("ORDNETT_INVIOMERCE"), QStringLiteral("ORDNETT_AGENTE"),
                                  QStringLiteral("ORDNETT_PAGAMENTO"), QStringLiteral("ORDNETT_LISTINO"),
                                  QStringLiteral("ORDNETT_DATAINS"), QStringLiteral("InviaAVelmar"),
                                  QStringLiteral("FlagParziale"), QStringLiteral("Desc_Cliente"), QStringLiteral("Consegna")}},
            {QStringLiteral("ORDNETC"), righe},
            {QStringLiteral("ORDNETN"), chiave + QStringList{QStringLiteral("NETN_PROGRESSIVO"), QStringLiteral("NETN_NOTE")}},
            {QStringLiteral("Temp_ordnetc"), righe},
        };
    }();
    return t;
}

// The tables of a file with their columns; views and triggers are no tables the program reads.
SchemaAnagrafica::Struttura struttura(Database& db)
{
    SchemaAnagrafica::Struttura s;
    const Recordset tabelle = db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    for (const auto& riga : tabelle.rows()) {
        const QString nome = riga.value(0).toString();
        QStringList colonne;
        // The table name is bound as a parameter, so it needs no quoting.
        const Recordset campi = db.query(QStringLiteral("SELECT name FROM pragma_table_info(?1)"), {nome});
        for (const auto& c : campi.rows())
            colonne << c.value(0).toString();
        s.insert(nome, colonne);
    }
    return s;
}

// Why a file cannot be read, or an empty pair when it can.
Testo leggibile(const QString& path, bool ordini)
{
    // A directory fails here as well as a missing path.
    if (!QFileInfo(path).isFile())
        return {QStringLiteral("il file manca"), QStringLiteral("the file is missing")};
    try {
        Database db(path, Database::Mode::ReadOnly);
        // quick_check(1) stops at the first problem, so the result is either "ok" or a single line
        // naming the damage.
        const QString esito = db.scalar(QStringLiteral("PRAGMA quick_check(1)")).toString();
        if (esito != QLatin1String("ok"))
            return {QStringLiteral("il controllo di integrità ha trovato danni (%1)").arg(esito),
                    QStringLiteral("the integrity check found damage (%1)").arg(esito)};
        const SchemaAnagrafica::Struttura s = struttura(db);
        // The order file is held to tabelleOrdini(); any other file is held to SchemaAnagrafica's
        // own list.
        const QStringList mancanti = ordini ? SchemaAnagrafica::mancanze(s, tabelleOrdini()) : SchemaAnagrafica::mancanze(s);
        if (!mancanti.isEmpty()) {
            const QString elenco = mancanti.join(QStringLiteral(", "));
            return {QStringLiteral("mancano tabelle o colonne: %1").arg(elenco),
                    QStringLiteral("tables or columns are missing: %1").arg(elenco)};
        }
    } catch (const DbError& e) {
        // Covers failures both in opening the file and in any query above.
        return {QStringLiteral("il file non si legge come database (%1)").arg(e.message()),
                QStringLiteral("the file cannot be read as a database (%1)").arg(e.message())};
    }
    return {};
}

// Why Ordini.mdb cannot be written, or an empty text when it can (or when another connection is
// busy with it, which says nothing about the file).
QString nonScrivibile(const QString& path)
{
    try {
        Database db(path, Database::Mode::ReadWrite);
        // sqlite3_db_readonly gives 1 when the connection could only open the file for reading.
        if (sqlite3_db_readonly(db.handle(), "main") == 1)
            return QStringLiteral("read-only");
        // A write that touches the file and its journal, rolled back at once.
        Database::Transaction t(db);
        // The transaction is never committed here; writing back the same user_version forces a
        // real write lock and journal while changing nothing.
        const QVariant versione = db.scalar(QStringLiteral("PRAGMA user_version"));
        db.execute(QStringLiteral("PRAGMA user_version = %1").arg(versione.toLongLong()));
        return {};
    } catch (const DbError& e) {
        // The low byte is the primary code, so an extended busy or locked code still counts as
        // busy or locked.
        const int codice = e.code() & 0xff;
        if (codice == SQLITE_BUSY || codice == SQLITE_LOCKED)
            return {};
        return e.message();
    }
}

// %1 is the file, %2 the folder; the Italian text and remedy come first, then the English.
QString messaggio(const QString& file, const QString& dir, const Testo& motivo, const Testo& rimedio)
{
    return QStringLiteral("Il file %1 nella cartella dati %2 non è leggibile: %3.\n%4\n\n"
                          "The file %1 in the data folder %2 cannot be read: %5.\n%6")
        .arg(file, dir, motivo.first, rimedio.first, motivo.second, rimedio.second);
}

} // namespace

bool ordiniLeggibili(const QString& path, QString* motivo)
{
    const Testo t = leggibile(path, true);
    // The caller gets the English reason.
    if (motivo)
        *motivo = t.second;
    // An empty Italian text means the file passed every check.
    return t.first.isEmpty();
}

Ripristino preparaRipristino(const QString& path)
{
    Ripristino r;
    const Testo t = leggibile(path, true);
    // An unreadable copy is refused before anything is written to it.
    if (!t.first.isEmpty()) {
        r.motivoIt = t.first;
        r.motivoEn = t.second;
        return r;
    }
    try {
        Database db(path, Database::Mode::ReadWrite);
        // false: the summary's objects go too, to be rebuilt later.
        const SchemaOrdini::Esito esito = SchemaOrdini::riduci(db, false);
        // Kept even when some objects remained, so the caller can see what was removed.
        r.tolti = esito.tolti;
        // Any object that could not be dropped refuses the copy, because Ripristino::ok looks at
        // motivoEn.
        if (!esito.rimasti.isEmpty()) {
            QStringList it, en;
            for (const SchemaOrdini::Oggetto& o : esito.rimasti) {
                it << o.descrizione(false);
                en << o.descrizione(true);
            }
            r.motivoIt = QStringLiteral("non si possono togliere %1").arg(it.join(QStringLiteral(", ")));
            r.motivoEn = QStringLiteral("cannot remove %1").arg(en.join(QStringLiteral(", ")));
        }
    } catch (const DbError& e) {
        // Raised by opening the file for writing or by the transaction in riduci.
        r.motivoIt = QStringLiteral("il file non si scrive (%1)").arg(e.message());
        r.motivoEn = QStringLiteral("the file cannot be written (%1)").arg(e.message());
    }
    return r;
}

Esito verifica(const QString& dataDir, bool scrittura)
{
    const QDir d(dataDir);
    const QString dir = QDir::toNativeSeparators(d.absolutePath());
    Esito esito;
    QStringList errori;
    const Testo ordini = leggibile(d.filePath(QStringLiteral("Ordini.mdb")), true);
    // Both files are always checked, so a single message can report both failures, separated by a
    // blank line.
    if (!ordini.first.isEmpty())
        errori << messaggio(QStringLiteral("Ordini.mdb"), dir, ordini,
                            {QStringLiteral("Ripristinare una copia di backup degli ordini (Ordini.cab del supporto di backup) "
                                            "o rivolgersi all'assistenza."),
                             QStringLiteral("Restore a backup copy of the orders (Ordini.cab on the backup medium) or contact "
                                            "support.")});
    const Testo anagrafica = leggibile(d.filePath(QStringLiteral("Anagrafica.mdb")), false);
    if (!anagrafica.first.isEmpty())
        errori << messaggio(QStringLiteral("Anagrafica.mdb"), dir, anagrafica,
                            {QStringLiteral("Aggiornare l'anagrafica dal server (ordivo --update Anagrafica) o rivolgersi "
                                            "all'assistenza."),
                             QStringLiteral("Update the master data from the server (ordivo --update Anagrafica) or contact "
                                            "support.")});
    esito.errore = errori.join(QStringLiteral("\n\n"));
    // The write check runs only when the order file could be read.
    if (scrittura && ordini.first.isEmpty()) {
        const QString motivo = nonScrivibile(d.filePath(QStringLiteral("Ordini.mdb")));
        // Also empty when another connection holds the file busy, so no warning is given then.
        if (!motivo.isEmpty())
            esito.avviso =
                QStringLiteral("Il file Ordini.mdb nella cartella dati %1 è in sola lettura (%2).\n"
                               "Si possono consultare ordini, archivio, statistiche e anagrafica, ma non salvare ordini, "
                               "cambiare i settaggi o trasmettere finché il file e la cartella non sono scrivibili.\n\n"
                               "The file Ordini.mdb in the data folder %1 is read-only (%2).\n"
                               "Orders, archive, statistics and master data can be consulted, but orders cannot be saved, "
                               "settings changed or data sent until the file and the folder are writable.")
                    .arg(dir, motivo);
    }
    return esito;
}

}

/*
 * Turns a received master-data file into a checked copy at `pronto`. `prepara` decides by file
 * type: an Access file has its structure checked against SchemaAnagrafica and is then converted,
 * while a SQLite file is copied first, then checked page by page, stripped of views and triggers
 * by `soloTabelle`, and finally checked for missing tables and columns. Every failure goes through
 * `fallisce`, which stores the message and deletes `pronto`, so a refused file never stays where
 * an installation could pick it up.
 */
#include "sync/InstallaAnagrafica.h"

#include "data/AccessImport.h"
#include "data/Database.h"
#include "data/FileUtil.h"
#include "data/SchemaAnagrafica.h"

#include <QFile>

namespace InstallaAnagrafica {

namespace {

// Stores the message only when the caller gave a place for it, removes whatever was written at
// `pronto` so far, and always returns false so each failure can be a single `return
// fallisce(...)`.
bool fallisce(QString* errore, const QString& testo, const QString& pronto)
{
    if (errore)
        *errore = testo;
    QFile::remove(pronto);
    return false;
}

// Nothing of the sender's may run when the program reads the master data: views and triggers
// are dropped from our copy, and a file with computed columns or virtual tables is refused.
bool soloTabelle(const QString& pronto, bool inglese, QString* errore)
{
    try {
        // Opened for writing because the views and triggers are dropped from this copy; the
        // received file itself is never touched here.
        Database db(pronto, Database::Mode::ReadWrite);
        const Recordset estranei = db.query(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND coalesce(sql, '') LIKE 'CREATE VIRTUAL%' "
            "UNION ALL SELECT m.name || '.' || c.name FROM sqlite_master m, pragma_table_xinfo(m.name) c "
            "WHERE m.type = 'table' AND coalesce(m.sql, '') NOT LIKE 'CREATE VIRTUAL%' AND c.hidden IN (2, 3)"));
        // Such a file is refused outright rather than cleaned, and every offending name is joined
        // into the message.
        if (!estranei.isEmpty()) {
            QStringList nomi;
            for (const auto& r : estranei.rows())
                nomi << r.value(0).toString();
            if (errore)
                *errore = (inglese ? QStringLiteral("The master data received holds computed data: ")
                                   : QStringLiteral("L'anagrafica ricevuta contiene dati calcolati: "))
                          + nomi.join(QStringLiteral(", "));
            return false;
        }
        const Recordset codice = db.query(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('view', 'trigger')"));
        if (!codice.isEmpty()) {
            // All drops are committed together by `t.commit()` once every statement has run.
            Database::Transaction t(db);
            for (const auto& r : codice.rows()) {
                QString nome = r.value(1).toString();
                // Double quotes inside the name are doubled so it stays one quoted identifier: a
                // name a"b becomes "a""b".
                nome.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                // The type column holds 'view' or 'trigger', so upper-casing it gives DROP VIEW or
                // DROP TRIGGER. IF EXISTS keeps a name that is already gone from failing the whole
                // pass.
                db.executeScript(QStringLiteral("DROP ") + r.value(0).toString().toUpper() + QStringLiteral(" IF EXISTS \"")
                                 + nome + QLatin1Char('"'));
            }
            t.commit();
        }
        return true;
    } catch (const DbError& e) {
        if (errore)
            *errore = (inglese ? QStringLiteral("Damaged database: ") : QStringLiteral("Archivio danneggiato: ")) + e.message();
        return false;
    }
}

} // namespace

bool prepara(const QString& ricevuto, const QString& pronto, bool inglese, QString* errore)
{
    // Picks the Italian or the English text according to `inglese`.
    const auto testo = [inglese](const QString& it, const QString& en) { return inglese ? en : it; };
    QString why;
    SchemaAnagrafica::Struttura struttura;
    switch (riconosciFile(ricevuto)) {
    case TipoFile::Access: {
        // The structure is checked before anything is converted.
        if (!leggiStrutturaAccess(ricevuto, struttura, &why))
            return fallisce(errore, testo(QStringLiteral("Archivio Access illeggibile: "), QStringLiteral("Unreadable Access file: ")) + why, pronto);
        const QStringList mancanti = SchemaAnagrafica::mancanze(struttura);
        if (!mancanti.isEmpty())
            return fallisce(errore, SchemaAnagrafica::descriviMancanze(mancanti, inglese), pronto);
        // Conversion writes `pronto` itself; if it fails part-way, `fallisce` deletes what it
        // left.
        if (!convertiAccessInSqlite(ricevuto, pronto, &why))
            return fallisce(errore, testo(QStringLiteral("Conversione dell'archivio Access non riuscita: "),
                                          QStringLiteral("The Access file could not be converted: ")) + why, pronto);
        return true;
    }
    case TipoFile::Sqlite: {
        // The checks and the drops below work on this copy, so `ricevuto` stays as it arrived.
        if (!FileUtil::copyReplacing(ricevuto, pronto, &why))
            return fallisce(errore, why, pronto);
        try {
            Database db(pronto, Database::Mode::ReadOnly);
            // Every page read and checked; the full index comparison would double the time of a large file.
            const QString esito = db.scalar(QStringLiteral("PRAGMA quick_check(1)")).toString();
            // quick_check(1) yields at most one row, "ok" for a sound file; otherwise that first
            // problem is appended to the message.
            if (esito != QLatin1String("ok"))
                return fallisce(errore, testo(QStringLiteral("Archivio danneggiato: "), QStringLiteral("Damaged database: ")) + esito, pronto);
        } catch (const DbError& e) {
            return fallisce(errore, testo(QStringLiteral("Archivio danneggiato: "), QStringLiteral("Damaged database: ")) + e.message(), pronto);
        }
        // Runs only after the integrity check has passed, so nothing is written into a file
        // already known to be damaged.
        if (!soloTabelle(pronto, inglese, &why))
            return fallisce(errore, why, pronto);
        if (!SchemaAnagrafica::leggiSqlite(pronto, struttura, &why))
            return fallisce(errore, why, pronto);
        const QStringList mancanti = SchemaAnagrafica::mancanze(struttura);
        if (!mancanti.isEmpty())
            return fallisce(errore, SchemaAnagrafica::descriviMancanze(mancanti, inglese), pronto);
        return true;
    }
    case TipoFile::Sconosciuto:
        break;
    }
    // Only the file name goes into the message: the text after the last '/', e.g. "C:/in/anag.zip"
    // gives "anag.zip".
    return fallisce(errore, testo(QStringLiteral("Il file ricevuto non è un archivio: "), QStringLiteral("The file received is not a database: "))
                                + ricevuto.section(QLatin1Char('/'), -1),
                    pronto);
}

}

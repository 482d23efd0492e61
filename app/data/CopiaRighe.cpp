/*
 * Turns a past order's rows into rows for the working copy, writes them, and can take them back.
 * pianificaCopia runs each row through the same checks a typed row meets (article in season,
 * sizes, colour, quantities) and collects the rows that pass together with an explained exclusion
 * for each problem. CopiaRighe builds on that plan and inserts the kept rows into `Temp_ordnetc`
 * in one transaction, returning the rowids it wrote. Those rowids are what AnnullaCopiaRighe takes
 * to delete the same rows again. Master-data answers are cached per article (and per article and
 * colour) for the length of one plan.
 */
#include "data/CopiaRighe.h"

#include "data/Anagrafica.h"
#include "data/CopiaLavoro.h"
#include "data/Database.h"
#include "data/Ordini.h"

#include <sqlite3.h>

#include <QDate>
#include <QHash>

#include <optional>

namespace {

// The row number shown in exclusion messages: the stored progressive read as Val reads it and
// truncated, or the row's position counted from 1 when the progressive is blank, zero or not a
// number. For example, "0003" gives 3, and "" at index 4 gives 5.
QString numeroRiga(const RigaStorica& r, int indice)
{
    const double n = valOf(r.progressivo);
    return QString::number(n >= 1 ? static_cast<qlonglong>(n) : indice + 1);
}

// Builds the Italian and English wording of an exclusion and lets g.testo pick the one in force;
// each message names the row, the article and, where it matters, the colour or the sizes left out.
QString testoEsclusione(const Globali& g, const Esclusione& e, const QString& riga)
{
    switch (e.motivo) {
    case MotivoEsclusione::ArticoloFuoriStagione:
        return g.testo(QStringLiteral("Riga %1: articolo %2 non presente nella stagione %3, riga non copiata.")
                           .arg(riga, e.articolo, g.gStagione),
                       QStringLiteral("Row %1: product %2 is not in season %3, row not copied.")
                           .arg(riga, e.articolo, g.gStagione));
    case MotivoEsclusione::ArticoloSenzaTaglie:
        return g.testo(QStringLiteral("Riga %1: articolo %2 senza taglie ordinabili, riga non copiata.").arg(riga, e.articolo),
                       QStringLiteral("Row %1: product %2 has no size to order, row not copied.").arg(riga, e.articolo));
    case MotivoEsclusione::ColoreMancante:
        return g.testo(QStringLiteral("Riga %1: articolo %2, colore %3 non più disponibile, riga non copiata.")
                           .arg(riga, e.articolo, e.colore),
                       QStringLiteral("Row %1: product %2, colour %3 no longer available, row not copied.")
                           .arg(riga, e.articolo, e.colore));
    case MotivoEsclusione::TaglieMancanti:
        return g.testo(QStringLiteral("Riga %1: articolo %2 colore %3, quantità delle taglie %4 non copiate"
                                      " (taglie non più disponibili).")
                           .arg(riga, e.articolo, e.colore, e.taglie.join(QStringLiteral(", "))),
                       QStringLiteral("Row %1: product %2 colour %3, quantities of sizes %4 not copied"
                                      " (sizes no longer available).")
                           .arg(riga, e.articolo, e.colore, e.taglie.join(QStringLiteral(", "))));
    case MotivoEsclusione::NessunaQuantita:
        return g.testo(QStringLiteral("Riga %1: articolo %2 colore %3, nessuna quantità nelle taglie disponibili,"
                                      " riga non copiata.")
                           .arg(riga, e.articolo, e.colore),
                       QStringLiteral("Row %1: product %2 colour %3, no quantity in the sizes available, row not copied.")
                           .arg(riga, e.articolo, e.colore));
    }
    // Reached only for a reason the switch does not list; the exclusion then has an empty text.
    return QString();
}

} // namespace

// Throws DbError on a master-data read failure, including a size lookup that reports a connection
// error, so a caller never gets a partial plan. Each row ends up either in piano.righe or in
// piano.esclusioni, except a row with some sizes dropped, which is in both.
PianoCopia pianificaCopia(Globali& g, const QVector<RigaStorica>& righe)
{
    PianoCopia piano;
    // With no rows, the master data is never opened.
    if (righe.isEmpty())
        return piano;
    ConsultaAnagrafica anagrafica(g);
    Database db(g.fileAnagrafica(), Database::Mode::ReadOnly);
    // The colour check of a typed row: the colour of the article in the season, with its description.
    Statement colore = db.prepare(
        QStringLiteral("SELECT Colori.\"desc\" FROM VariantiTessuti INNER JOIN Colori"
                       " ON (VariantiTessuti.IdVariante = Colori.Colore) AND (VariantiTessuti.IdDitta = Colori.Ditta)"
                       " AND VariantiTessuti.IdArticolo = Colori.articolo"
                       " WHERE Colori.colore = ?1 AND VariantiTessuti.IdArticolo = ?2 AND VariantiTessuti.idstagione = ?3"));

    // A past order repeats its articles: each question goes to the master data once.
    QHash<QString, QString> descrizioni;
    // Size tables, prices and colour answers are kept by article (colours by article and colour),
    // including negative answers, so a repeated article is looked up once.
    QHash<QString, TaglieArticolo> taglie;
    QHash<QString, double> prezzi;
    QHash<QString, std::optional<QString>> colori;

    for (int i = 0; i < righe.size(); ++i) {
        const RigaStorica& r = righe.at(i);
        const QString articolo = r.articolo.trimmed().toUpper();
        const QString codiceColore = normalizzaColore(r.colore);
        const QString riga = numeroRiga(r, i);
        // Records an exclusion with its message already worded, so the caller only shows e.testo.
        auto escludi = [&](MotivoEsclusione m, const QStringList& nomi = {}) {
            Esclusione e{m, articolo, codiceColore, r.progressivo, nomi, QString()};
            e.testo = testoEsclusione(g, e, riga);
            piano.esclusioni.append(e);
        };

        auto d = descrizioni.constFind(articolo);
        if (d == descrizioni.constEnd())
            d = descrizioni.insert(articolo, anagrafica.descrizione(articolo, QStringLiteral("articolo")));
        // A blank article, or one with no description in the master data, counts as not in the
        // season.
        if (articolo.isEmpty() || d->isEmpty()) {
            escludi(MotivoEsclusione::ArticoloFuoriStagione);
            continue;
        }

        auto t = taglie.constFind(articolo);
        if (t == taglie.constEnd()) {
            // Reading an article's sizes can change g.gPrimaTaglia; it is put back so that
            // planning a copy leaves the state of the order being typed as it was.
            const int prima = g.gPrimaTaglia;
            TaglieArticolo lette = CaricaTaglie(g, articolo);
            g.gPrimaTaglia = prima;
            // A connection failure comes back as a message, not an exception; it is turned into
            // DbError here so the whole copy stops rather than excluding every article as having
            // no sizes.
            if (!lette.esito && lette.messaggio == g.testo(QStringLiteral("Errore connessione database "),
                                                           QStringLiteral("Connection database error ")))
                throw DbError(lette.messaggio, SQLITE_CANTOPEN);
            t = taglie.insert(articolo, lette);
        }
        if (!t->esito) {
            escludi(MotivoEsclusione::ArticoloSenzaTaglie);
            continue;
        }

        // The unit-separator character between article and colour keeps keys such as "AB"+"C" and
        // "A"+"BC" apart.
        const QString chiaveColore = articolo + QLatin1Char('\x1f') + codiceColore;
        auto c = colori.constFind(chiaveColore);
        if (c == colori.constEnd()) {
            // The one prepared statement is reused for every colour, so it is reset before new
            // values are bound and again once its single row has been read.
            colore.reset();
            colore.bindAll({codiceColore, articolo, g.gStagione});
            std::optional<QString> desc;
            if (colore.step())
                desc = colore.column(0).toString();
            colore.reset();
            c = colori.insert(chiaveColore, desc);
        }
        // A colour missing from the article in the season, or blank, excludes the row; a row found
        // with a null description still passes, with an empty description.
        if (codiceColore.isEmpty() || !c->has_value()) {
            escludi(MotivoEsclusione::ColoreMancante);
            continue;
        }

        RigaCopiata copia;
        copia.articolo = articolo;
        copia.colore = codiceColore;
        copia.descArticolo = *d;
        copia.descColore = **c;
        QStringList fuori;
        // Sizes 1…20 are walked by position: blank cells are skipped, quantities under sizes the
        // article no longer has are named for the message, and the rest are kept in the same
        // position.
        for (int k = 0; k < 20; ++k) {
            const QString q = r.quantita[k].trimmed();
            if (q.isEmpty())
                continue;
            if (!t->disponibile[k]) {
                fuori << (t->nomi[k].trimmed().isEmpty() ? QStringLiteral("n° %1").arg(k + 1) : t->nomi[k].trimmed());
                continue;
            }
            copia.quantita[k] = q;
        }
        QStringList tenute(copia.quantita.begin(), copia.quantita.end());
        copia.totale = totaleTaglie(tenute);
        // If every quantity fell under missing sizes, only this exclusion is recorded, not
        // TaglieMancanti. For example, 5 under size 3 (gone) and nothing else gives a total of 0
        // and the row is left out.
        if (copia.totale <= 0) {
            escludi(MotivoEsclusione::NessunaQuantita);
            continue;
        }
        // The row is still copied; the message lists the sizes dropped, e.g. "S, M".
        if (!fuori.isEmpty())
            escludi(MotivoEsclusione::TaglieMancanti, fuori);

        auto p = prezzi.constFind(articolo);
        if (p == prezzi.constEnd())
            p = prezzi.insert(articolo, anagrafica.prezzo(g.gDitta, articolo, g.gListino, g.gStagione, 1));
        copia.prezzo = *p;
        piano.righe.append(copia);
    }
    return piano;
}

EsitoCopiaRighe CopiaRighe(Globali& g, const QVector<RigaStorica>& righe, const QString& dataConsegna)
{
    EsitoCopiaRighe esito;
    // lette counts the rows asked for, whether or not they are later copied.
    esito.lette = static_cast<int>(righe.size());
    PianoCopia piano;
    try {
        // A planning failure writes nothing and returns ok false with the database's message
        // appended.
        piano = pianificaCopia(g, righe);
    } catch (const DbError& e) {
        esito.ok = false;
        esito.messaggio = g.testo(QStringLiteral("Errore nella lettura dell'anagrafica: nessuna riga copiata.\n"),
                                  QStringLiteral("Error while reading the master data: no row copied.\n"))
                          + e.message();
        return esito;
    }
    esito.esclusioni = piano.esclusioni;
    // When every row is excluded, ok stays true, nothing is written, and only the exclusions come
    // back.
    if (piano.righe.isEmpty())
        return esito;

    const QDate data = QDate::fromString(dataConsegna.trimmed(), QStringLiteral("dd/MM/yyyy"));
    // An unreadable or empty delivery date is stored as an empty text on every row.
    const QString consegna = data.isValid() ? DataANumero(data) : QString();
    QString sql = QStringLiteral("INSERT INTO Temp_ordnetc (NETC_ARTICOLO, NETC_COLORE, DESC_ART, DESC_Col");
    QString segni = QStringLiteral("?1, ?2, ?3, ?4");
    // Placeholders ?5…?24 carry sizes 1…20 (size k is ?k+4, so size 20 is ?24); ?25 is the total,
    // ?26 fills both price columns and ?27 is the delivery date, 27 values in all.
    for (int k = 1; k <= 20; ++k) {
        sql += QStringLiteral(", NETC_QTATAGLIE%1").arg(k);
        segni += QStringLiteral(", ?%1").arg(k + 4);
    }
    sql += QStringLiteral(", TOTALEQTA, Prezzo_Uni, NETC_PREZZO, NETC_DATACONSEGNA) VALUES (") + segni
           + QStringLiteral(", ?25, ?26, ?26, ?27)");
    try {
        Database db(g.fileOrdini(), Database::Mode::ReadWrite);
        // Every insert runs inside this transaction; a DbError before commit leaves the
        // transaction object to roll back, so either all kept rows appear after the existing ones
        // or none do.
        Database::Transaction tx(db);
        Statement ins = db.prepare(sql);
        QVector<qint64> aggiunte;
        aggiunte.reserve(piano.righe.size());
        for (const RigaCopiata& r : piano.righe) {
            QVariantList v;
            v.reserve(27);
            v << r.articolo << r.colore << r.descArticolo << r.descColore;
            for (const QString& q : r.quantita)
                v << (q.isEmpty() ? QString(QLatin1String("")) : q);
            v << QString::number(r.totale) << r.prezzo << consegna;
            ins.execute(v);
            // The rowid of each insert is collected in order, for AnnullaCopiaRighe.
            aggiunte.append(sqlite3_last_insert_rowid(db.handle()));
        }
        tx.commit();
        // aggiunte is filled only after the commit succeeds, so after a failure it stays empty.
        esito.aggiunte = aggiunte;
    } catch (const DbError& e) {
        esito.ok = false;
        esito.messaggio = g.testo(QStringLiteral("Errore nella copia delle righe: nessuna riga copiata.\n"),
                                  QStringLiteral("Error while copying the rows: no row copied.\n"))
                          + e.message();
    }
    return esito;
}

// Deletes by the rowids CopiaRighe returned, all in one transaction, so a failure leaves every
// copied row in place. A rowid that is no longer present deletes nothing, and an empty list
// commits an empty transaction and returns true.
bool AnnullaCopiaRighe(const Globali& g, const QVector<qint64>& aggiunte, QString* messaggio)
{
    try {
        Database db(g.fileOrdini(), Database::Mode::ReadWrite);
        Database::Transaction tx(db);
        Statement del = db.prepare(QStringLiteral("DELETE FROM Temp_ordnetc WHERE rowid = ?1"));
        for (qint64 id : aggiunte)
            del.execute({id});
        tx.commit();
        return true;
    } catch (const DbError& e) {
        if (messaggio)
            *messaggio = g.testo(QStringLiteral("Errore nell'annullamento della copia: le righe copiate restano.\n"),
                                 QStringLiteral("Error while undoing the copy: the copied rows stay.\n"))
                         + e.message();
        return false;
    }
}

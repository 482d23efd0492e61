#include "data/SchemaOrdini.h"

#include "data/Database.h"
#include "data/RiepilogoStatistiche.h"

#include "SchemaOrdiniConsegnato.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace SchemaOrdini {

namespace {

// What the delivered file holds, by lower-case name: the tables' columns, the indexes' statements.
struct Consegnato
{
    QHash<QString, QSet<QString>> colonne;
    QHash<QString, QString> indici; // name -> statement with its blanks made single
    QStringList creaIndici;         // as written, to put back one that was missing or altered
};

const Consegnato& consegnato()
{
    static const Consegnato c = [] {
        Consegnato c;
        Database prova(QStringLiteral(":memory:"), Database::Mode::Create);
        prova.executeScript(QString::fromUtf8(kSchemaOrdiniConsegnato));
        const Recordset tabelle = prova.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        for (const auto& t : tabelle.rows()) {
            QSet<QString>& colonne = c.colonne[t[0].toString().toLower()];
            const Recordset campi = prova.query(QStringLiteral("SELECT name FROM pragma_table_info(?1)"), {t[0]});
            for (const auto& r : campi.rows())
                colonne.insert(r[0].toString().toLower());
        }
        const Recordset indici =
            prova.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
        for (const auto& r : indici.rows()) {
            c.indici.insert(r[0].toString().toLower(), r[1].toString().simplified());
            c.creaIndici << r[1].toString();
        }
        return c;
    }();
    return c;
}

QString virgolette(QString nome)
{
    nome.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + nome + QLatin1Char('"');
}

struct Voce
{
    QString tipo, nome, tabella, sql;
};

QList<Voce> schema(Database& db, const QString& tipi)
{
    QList<Voce> v;
    const Recordset rs = db.query(QStringLiteral("SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_master WHERE type IN (")
                                  + tipi + QStringLiteral(") AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type, name"));
    for (const auto& r : rs.rows())
        v.push_back({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()});
    return v;
}

// Runs `sql` on its own: a statement SQLite refuses leaves the rest of the work standing.
bool aParte(Database& db, const QString& sql)
{
    db.execute(QStringLiteral("SAVEPOINT riduci"));
    try {
        db.executeScript(sql);
    } catch (const DbError&) {
        db.execute(QStringLiteral("ROLLBACK TO riduci"));
        db.execute(QStringLiteral("RELEASE riduci"));
        return false;
    }
    db.execute(QStringLiteral("RELEASE riduci"));
    return true;
}

} // namespace

QString Oggetto::descrizione(bool inglese) const
{
    if (inglese)
        return tipo + QLatin1Char(' ') + nome;
    static const QHash<QString, QString> italiano = {{QStringLiteral("table"), QStringLiteral("la tabella")},
                                                     {QStringLiteral("view"), QStringLiteral("la vista")},
                                                     {QStringLiteral("trigger"), QStringLiteral("il trigger")},
                                                     {QStringLiteral("index"), QStringLiteral("l'indice")},
                                                     {QStringLiteral("column"), QStringLiteral("la colonna")}};
    return italiano.value(tipo, tipo) + QLatin1Char(' ') + nome;
}

Esito riduci(Database& db, bool tieniRiepilogo)
{
    const Consegnato& c = consegnato();
    Esito esito;
    Database::Transaction tx(db);
    const bool tieni = tieniRiepilogo && RiepilogoStatistiche::presente(db);
    // Our own summary goes without a word when it is to be rebuilt; anything else is named.
    auto togli = [&](const Voce& o, const QString& sql) {
        const bool nostro = RiepilogoStatistiche::proprio(o.tipo, o.nome, o.tabella, o.sql);
        if (nostro && tieni)
            return;
        const bool fatto = aParte(db, sql);
        if (!nostro || !fatto)
            (fatto ? esito.tolti : esito.rimasti).push_back({o.tipo, o.nome});
    };

    // Code first, so that nothing fires while tables and columns go. Virtual tables before the
    // others: their own shadow tables go with them.
    for (const Voce& o : schema(db, QStringLiteral("'trigger', 'view'")))
        togli(o, QStringLiteral("DROP %1 IF EXISTS %2").arg(o.tipo.toUpper(), virgolette(o.nome)));
    QList<Voce> tabelle = schema(db, QStringLiteral("'table'"));
    std::stable_partition(tabelle.begin(), tabelle.end(),
                          [](const Voce& o) { return o.sql.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive); });
    for (const Voce& o : tabelle)
        if (!c.colonne.contains(o.nome.toLower()) && db.hasTable(o.nome))
            togli(o, QStringLiteral("DROP TABLE IF EXISTS %1").arg(virgolette(o.nome)));

    // Columns the delivered tables lack.
    for (const Voce& o : schema(db, QStringLiteral("'table'"))) {
        const auto attese = c.colonne.constFind(o.nome.toLower());
        if (attese == c.colonne.constEnd())
            continue;
        const Recordset campi = db.query(QStringLiteral("SELECT name FROM pragma_table_xinfo(?1)"), {o.nome});
        for (const auto& r : campi.rows()) {
            const QString colonna = r[0].toString();
            if (attese->contains(colonna.toLower()))
                continue;
            const bool fatto = aParte(db, QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(virgolette(o.nome), virgolette(colonna)));
            (fatto ? esito.tolti : esito.rimasti).push_back({QStringLiteral("column"), o.nome + QLatin1Char('.') + colonna});
        }
    }

    // Indexes: the delivered ones as delivered; one under a delivered name with another statement
    // goes and the delivered one comes back.
    bool mancaIndice = false;
    for (const Voce& o : schema(db, QStringLiteral("'index'"))) {
        if (o.sql.isEmpty())
            continue; // a table's own UNIQUE constraint
        const auto atteso = c.indici.constFind(o.nome.toLower());
        if (atteso != c.indici.constEnd() && *atteso == o.sql.simplified())
            continue;
        mancaIndice = mancaIndice || atteso != c.indici.constEnd();
        togli(o, QStringLiteral("DROP INDEX IF EXISTS %1").arg(virgolette(o.nome)));
    }
    if (mancaIndice)
        for (QString crea : c.creaIndici)
            aParte(db, crea.replace(QLatin1String("CREATE INDEX "), QLatin1String("CREATE INDEX IF NOT EXISTS ")));
    tx.commit();
    return esito;
}

}

#include "Ordini.h"

#include "data/Database.h"
#include "data/FileUtil.h"

#include <QFileInfo>

#include <cmath>

namespace {
const QDate kGiornoZero(1799, 12, 31);
}

QString formatoZeri(qlonglong value, int digits)
{
    if (value < 0)
        return QLatin1Char('-') + QStringLiteral("%1").arg(-value, digits, 10, QLatin1Char('0'));
    return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}

QString DataANumero(const QDate& date)
{
    return formatoZeri(kGiornoZero.daysTo(date), 8);
}

QDate NumeroAData(const QString& dayNumber)
{
    return kGiornoZero.addDays(static_cast<qint64>(std::floor(valOf(dayNumber))));
}

std::optional<PropostaNumero> NuovoNumeroOrdine(const QString& ordiniPath, const QString& mode,
                                                const QString& primoNumero)
{
    const QString m = mode.toUpper();
    if (m != QLatin1String("NUOVO") && m != QLatin1String("DUPLICA"))
        return std::nullopt;
    QVariant massimo;
    try {
        Database db(ordiniPath, Database::Mode::ReadOnly);
        massimo = db.scalar(QStringLiteral("select max(NETT_RIFORDINE) from ORDNETT "));
    } catch (const DbError&) {
        return std::nullopt;
    }
    const QString primo = primoNumero.trimmed();
    PropostaNumero p{QString(), primoNumero};
    if (massimo.isNull()) {
        if (primo.isEmpty()) {
            p.primoNumero = QStringLiteral("1");
            p.numero = formatoZeri(1, 6);
        } else {
            p.numero = formatoZeri(static_cast<qlonglong>(valOf(primo)), 6);
        }
        return p;
    }
    const auto successivo = static_cast<qlonglong>(valOf(massimo.toString())) + 1;
    if (m == QLatin1String("NUOVO") && successivo < static_cast<qlonglong>(valOf(primo)))
        p.numero = formatoZeri(static_cast<qlonglong>(valOf(primo)), 6);
    else
        p.numero = formatoZeri(successivo, 6);
    return p;
}

QStringList DividiNote(const QString& text)
{
    static const QString crlf = QStringLiteral("\r\n");
    QString t = text;
    if (!t.endsWith(crlf))
        t += crlf;
    QStringList righe = t.split(crlf);
    righe.removeLast(); // after the final CR LF
    QStringList pezzi;
    for (const QString& riga : righe) {
        if (riga.size() <= 60) {
            pezzi << riga + crlf;
            continue;
        }
        const int n = (riga.size() + 59) / 60;
        for (int i = 0; i < n; ++i)
            pezzi << riga.mid(i * 60, 60) + (i == n - 1 ? crlf : QString());
    }
    return pezzi;
}

QString UnisciNote(const QStringList& pieces)
{
    return pieces.join(QString());
}

std::optional<Settaggi> leggiSettaggi(const QString& ordiniPath, const QString& linguaInForza)
{
    Database db(ordiniPath);
    Recordset rs = db.query(QStringLiteral("SELECT * FROM settaggi"));
    if (rs.isEmpty())
        return std::nullopt;
    Settaggi s;
    s.ditta = rs.text(QStringLiteral("Ditta"));
    s.stagione = rs.text(QStringLiteral("Stagione"));
    s.numPrimoOrdine = rs.text(QStringLiteral("num_primo_ordine"));
    s.agenteNullo = rs.isNull(QStringLiteral("Agente"));
    s.agente = rs.text(QStringLiteral("Agente"));
    // Only a true boolean reads as checked.
    auto flag = [&](const char* name) {
        const QVariant v = rs.value(QString::fromLatin1(name));
        return !v.isNull() && v.toLongLong() != 0;
    };
    s.compattaAnagrafica = flag("chkCompattaAnagrafica");
    s.attendiCreazioneAnagrafica = flag("chkAttendiCreazioneAnagrafica");
    s.nonCancellaSuServer = flag("chkNonCancellaSuServer");
    s.tipoAggiornamento = rs.text(QStringLiteral("tipoaggiornamento"));
    if (rs.hasField(QStringLiteral("Lingua"))) {
        s.lingua = rs.text(QStringLiteral("Lingua")) == QLatin1String("IN") ? QStringLiteral("IN") : QStringLiteral("IT");
    } else {
        // Older databases have no language column: add it and store the language in force.
        s.lingua = linguaInForza.isEmpty() ? QStringLiteral("IT") : linguaInForza;
        try {
            db.execute(QStringLiteral("ALTER TABLE settaggi ADD Lingua Char(2)"));
            db.execute(QStringLiteral("UPDATE settaggi SET Lingua = ?1 WHERE rowid = (SELECT min(rowid) FROM settaggi)"),
                       {s.lingua});
        } catch (const DbError&) {
            // A read-only file keeps working without the column; the language stays for this run.
        }
    }
    return s;
}

void scriviSettaggi(const QString& ordiniPath, const Settaggi& s)
{
    Database db(ordiniPath);
    Database::Transaction tx(db);
    const QVariantList values{s.ditta,
                              s.agente.isEmpty() ? QVariant() : QVariant(s.agente),
                              s.stagione,
                              static_cast<qlonglong>(valOf(s.numPrimoOrdine)),
                              s.compattaAnagrafica,
                              s.attendiCreazioneAnagrafica,
                              s.nonCancellaSuServer,
                              s.tipoAggiornamento,
                              s.lingua};
    const bool conLingua = db.hasColumn(QStringLiteral("settaggi"), QStringLiteral("Lingua"));
    const QString colonne = QStringLiteral("Ditta, Agente, Stagione, num_primo_ordine, chkCompattaAnagrafica, "
                                           "chkAttendiCreazioneAnagrafica, chkNonCancellaSuServer, tipoaggiornamento")
        + (conLingua ? QStringLiteral(", Lingua") : QString());
    QVariantList params = values;
    if (!conLingua)
        params.removeLast();
    const QVariant primaRiga = db.scalar(QStringLiteral("SELECT min(rowid) FROM settaggi"));
    if (primaRiga.isNull()) {
        QStringList segnaposto;
        for (int i = 1; i <= params.size(); ++i)
            segnaposto << QStringLiteral("?%1").arg(i);
        db.execute(QStringLiteral("INSERT INTO settaggi (") + colonne + QStringLiteral(") VALUES (")
                       + segnaposto.join(QStringLiteral(", ")) + QLatin1Char(')'),
                   params);
    } else {
        QStringList assegna;
        const QStringList nomi = colonne.split(QStringLiteral(", "));
        for (int i = 0; i < nomi.size(); ++i)
            assegna << nomi[i] + QStringLiteral(" = ?%1").arg(i + 1);
        params << primaRiga;
        db.execute(QStringLiteral("UPDATE settaggi SET ") + assegna.join(QStringLiteral(", "))
                       + QStringLiteral(" WHERE rowid = ?%1").arg(params.size()),
                   params);
    }
    tx.commit();
}

bool compattaDatabase(const QString& ordiniPath, QString* error)
{
    const QString copia = ordiniPath + QStringLiteral("_BU");
    auto fail = [&](const QString& why) {
        FileUtil::removeForced(copia);
        if (error)
            *error = why;
        return false;
    };
    if (!FileUtil::removeForced(copia))
        return fail(QStringLiteral("Cannot remove the old copy %1").arg(copia));
    try {
        {
            Database db(ordiniPath);
            db.execute(QStringLiteral("VACUUM INTO ?1"), {copia});
        }
        // The copy must be a sound database before it takes the original's place.
        Database check(copia, Database::Mode::ReadOnly);
        const QString esito = check.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (esito != QLatin1String("ok"))
            return fail(QStringLiteral("The compacted copy is damaged: %1").arg(esito));
    } catch (const DbError& e) {
        return fail(e.message());
    }
    QString why;
    if (!FileUtil::renameReplacing(copia, ordiniPath, &why))
        return fail(why);
    return true;
}

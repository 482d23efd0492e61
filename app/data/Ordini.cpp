#include "Ordini.h"

#include "data/Database.h"
#include "data/FileUtil.h"
#include "data/RiepilogoStatistiche.h"
#include "data/SchemaOrdini.h"

#include <QDebug>

#include <QFileInfo>
#include <QTextBoundaryFinder>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace {
const QDate kGiornoZero(1799, 12, 31);
}

bool haIndiceStatistiche(Database& db)
{
    return !db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'ORDNETC_statistiche'"))
                .isNull();
}

void aggiungiIndiceStatistiche(Database& db)
{
    // Older files lack the rankings' index; it is built once, the first time the file is opened.
    if (haIndiceStatistiche(db))
        return;
    try {
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ORDNETC_statistiche ON ORDNETC (NETT_STAGIONE, "
                                  "NETT_DATARIFORDINE, NETT_RIFORDINE, Ditta, NETT_CLIENTE, NETC_ARTICOLO, NETC_COLORE, "
                                  "NETC_PREZZO, TOTALEQTA, DESC_ART)"));
    } catch (const DbError&) {
        // A read-only file stays as it is: the rankings then read the table itself.
    }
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

bool haNumeroGiorno(const QDate& date)
{
    if (!date.isValid())
        return false;
    const qint64 giorni = kGiornoZero.daysTo(date);
    return giorni >= 1 && giorni <= 99999999;
}

QDate NumeroAData(const QString& dayNumber)
{
    return kGiornoZero.addDays(static_cast<qint64>(std::floor(valOf(dayNumber))));
}

std::optional<int> leggiPrimoNumero(const QString& testo)
{
    const QString t = testo.trimmed();
    qsizetype primaCifra = 0;
    while (primaCifra < t.size() && t.at(primaCifra) == QLatin1Char('0'))
        ++primaCifra;
    // Checked as text first, so that no length of digits can overflow the conversion.
    const QStringView cifre = QStringView(t).mid(primaCifra);
    if (t.isEmpty() || cifre.isEmpty() || cifre.size() > 6)
        return std::nullopt;
    for (const QChar c : cifre)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return cifre.toInt();
}

std::optional<PropostaNumero> NuovoNumeroOrdine(const QString& ordiniPath, const QString& mode,
                                                const QString& primoNumero, EsitoNumero* esito)
{
    auto fallisce = [esito](EsitoNumero e) -> std::optional<PropostaNumero> {
        if (esito)
            *esito = e;
        return std::nullopt;
    };
    const QString m = mode.toUpper();
    if (m != QLatin1String("NUOVO") && m != QLatin1String("DUPLICA"))
        return fallisce(EsitoNumero::ModoNonValido);
    QVariant massimo;
    try {
        Database db(ordiniPath, Database::Mode::ReadOnly);
        massimo = db.scalar(QStringLiteral("select max(NETT_RIFORDINE) from ORDNETT "));
    } catch (const DbError&) {
        return fallisce(EsitoNumero::ErroreDatabase);
    }
    const QString primo = primoNumero.trimmed();
    // The first number is a floor for new orders and the start of an empty table; a duplicate
    // after stored orders does not consult it.
    const bool serveIlPrimo = massimo.isNull() || m == QLatin1String("NUOVO");
    const std::optional<int> pavimento = primo.isEmpty() ? std::optional<int>(1) : leggiPrimoNumero(primo);
    if (serveIlPrimo && !pavimento)
        return fallisce(EsitoNumero::PrimoNumeroNonValido);
    PropostaNumero p{QString(), primoNumero};
    qlonglong numero = pavimento.value_or(1);
    if (massimo.isNull()) {
        if (primo.isEmpty())
            p.primoNumero = QStringLiteral("1");
    } else {
        // Compared as a double first: a damaged maximum must not overflow the conversion.
        const double ultimo = valOf(massimo.toString());
        if (!(ultimo < kUltimoNumeroOrdine))
            return fallisce(EsitoNumero::NumeriEsauriti);
        const qlonglong successivo = static_cast<qlonglong>(std::max(0.0, ultimo)) + 1;
        numero = m == QLatin1String("NUOVO") ? std::max<qlonglong>(successivo, numero) : successivo;
    }
    p.numero = formatoZeri(numero, 6);
    if (esito)
        *esito = EsitoNumero::Proposto;
    return p;
}

namespace {

// Where a piece of at most `limite` UTF-16 units that starts at `inizio` may end: the last
// character boundary that fits, so that neither a surrogate pair nor a letter with its accents is
// cut in two.
qsizetype finePezzo(const QString& riga, QTextBoundaryFinder& grafemi, qsizetype inizio, qsizetype limite)
{
    const qsizetype massimo = inizio + limite;
    if (massimo >= riga.size())
        return riga.size();
    grafemi.setPosition(massimo);
    if (grafemi.isAtBoundary())
        return massimo;
    const qsizetype prima = grafemi.toPreviousBoundary();
    if (prima > inizio)
        return prima;
    // One character longer than a whole piece: cut between code points at least.
    return riga.at(massimo - 1).isHighSurrogate() ? massimo - 1 : massimo;
}

} // namespace

QStringList DividiNote(const QString& text)
{
    static const QString crlf = QStringLiteral("\r\n");
    // The text box gives LF, stored notes CR LF; a lone CR ends a line as well.
    QString t = text;
    t.replace(crlf, QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!t.endsWith(QLatin1Char('\n')))
        t += QLatin1Char('\n');
    QStringList righe = t.split(QLatin1Char('\n'));
    righe.removeLast(); // after the final line ending
    constexpr qsizetype kPezzo = 60;
    QStringList pezzi;
    for (const QString& riga : righe) {
        QTextBoundaryFinder grafemi(QTextBoundaryFinder::Grapheme, riga);
        qsizetype inizio = 0;
        do {
            const qsizetype fine = finePezzo(riga, grafemi, inizio, kPezzo);
            const bool ultimo = fine >= riga.size();
            pezzi << riga.mid(inizio, fine - inizio) + (ultimo ? crlf : QString());
            inizio = fine;
        } while (inizio < riga.size());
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
    try {
        // Nothing another program left in the file runs inside this program's writes.
        const SchemaOrdini::Esito esito = SchemaOrdini::riduci(db, true);
        for (const SchemaOrdini::Oggetto& o : esito.tolti)
            qWarning().noquote() << QStringLiteral("Ordini.mdb, tolto dal file: %1 / removed from the file: %2").arg(o.descrizione(false), o.descrizione(true));
        for (const SchemaOrdini::Oggetto& o : esito.rimasti)
            qWarning().noquote() << QStringLiteral("Ordini.mdb, non si può togliere: %1 / cannot be removed: %2")
                                        .arg(o.descrizione(false), o.descrizione(true));
    } catch (const DbError&) {
        // A read-only file: the program does not write into it either.
    }
    aggiungiIndiceStatistiche(db);
    RiepilogoStatistiche::prepara(db);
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
    // The panel only lets 1..999999 through; this keeps any other caller from an undefined conversion.
    const double primo = valOf(s.numPrimoOrdine);
    if (!(std::fabs(primo) < 9.0e15))
        throw DbError(QStringLiteral("First order number out of range: %1").arg(s.numPrimoOrdine), SQLITE_RANGE);
    Database db(ordiniPath);
    Database::Transaction tx(db);
    const QVariantList values{s.ditta,
                              s.agente.isEmpty() ? QVariant() : QVariant(s.agente),
                              s.stagione,
                              static_cast<qlonglong>(primo),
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

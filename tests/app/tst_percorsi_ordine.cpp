// Seeded random walks of an agent through order entry and the archive, on the real windows. After
// every step the stored orders are held against a small model of what the agent expects: no order
// changes unless the step was meant to change it, numbers stay unique, rows and notes keep their
// header, dates stay dates, the working copy is empty outside order entry, the file stays sound.
// A failing walk prints its seed, the command that replays it and the shortest sequence of steps
// found that still fails the same way. A run walks fixed seeds, every seed that once failed and
// one new seed, then fails when a risky event (see copertura()) was never reached.
//
// ORDIVO_WALK_SEED (first seed; replays only the seeds asked for), ORDIVO_WALK_RUNS (walks, one
// seed each) and ORDIVO_WALK_STEPS (steps per walk) make it run longer; ORDIVO_WALK_SHRINK_SECONDS
// bounds the search for the shortest failing sequence; ORDIVO_WALK_TRACE prints every step. A long
// walk also needs QTEST_FUNCTION_TIMEOUT (milliseconds) above QtTest's five minutes per walk.
#include "OrdineFixture.h"

#include "data/CopiaLavoro.h"
#include "data/Formati.h"
#include "data/Ordini.h"
#include "archive/frmVisualizzaOrd.h"
#include "ui/frmZoom.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>

using namespace ordinetest;

namespace {

// ---- What the agent knows of the master data (the fixture's, season PE27) ----------------------

struct Articolo
{
    // The code the agent types, and the one the file should hold.
    QString codice;
    // Kept apart from the grid's columns: size k sits in colPrimaTaglia + k - 1 and in
    // NETC_QTATAGLIEk.
    QList<int> taglie; // 1-based sizes the article has
    // Colour codes in full six-digit form, as they are stored.
    QStringList colori;
};

// The articles the agent may type in the current season. CA200 has only sizes 3 and 4, so
// quantities elsewhere must be refused.
const QList<Articolo>& catalogo()
{
    static const QList<Articolo> c{
        {QStringLiteral("AB120"), {1, 2, 3, 4, 5, 6, 7, 8}, {QStringLiteral("000001"), QStringLiteral("000002")}},
        {QStringLiteral("CA200"), {3, 4}, {QStringLiteral("000010")}},
        {QStringLiteral("XS10"), {1, 2, 3, 4, 5, 6, 7, 8}, {QStringLiteral("000001")}},
    };
    return c;
}

// Linear search of the catalogue; nullptr for an unknown code. The pointer refers to the static
// list, so it stays valid for the whole run.
const Articolo* articolo(const QString& codice)
{
    for (const Articolo& a : catalogo())
        if (a.codice == codice)
            return &a;
    return nullptr;
}

// Keyed "list/article", for example "0006/AB120". Any pair not listed gives 0, so an unknown
// article or list expects a price of 0.
double prezzoListino(const QString& listino, const QString& articolo)
{
    static const QHash<QString, double> p{{QStringLiteral("0006/AB120"), 120.5},
                                          {QStringLiteral("0006/CA200"), 45},
                                          {QStringLiteral("0006/NT01"), 9.9},
                                          {QStringLiteral("0007/AB120"), 100}};
    return p.value(listino + QLatin1Char('/') + articolo, 0);
}

// The season every new order is made in. Rows are valid and prices and sizes checked only in this
// season.
const QString stagioneSettaggi = QStringLiteral("PE27");

// A date as the agent types it: day/month/year, the year in four digits, from 1800 on (the first
// day the order tables can hold).
std::optional<QDate> dataDigitata(const QString& testo)
{
    // Day and month take one or two digits, the year four. A text without a year, or with extra
    // text, is refused here.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = re.match(testo.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // QDate takes year, month, day. Impossible values, such as a 31st of February or a 13th month,
    // make it invalid.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // Anything before the first day the order tables can hold is refused as well.
    if (!d.isValid() || d < QDate(1800, 1, 1))
        return std::nullopt;
    return d;
}

// Zero-pads to six digits: 42 becomes "000042". Longer numbers are not cut, so 1234567 stays seven
// digits and never equals a stored number.
QString seiCifre(qlonglong n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// Note text as it reads back: line ends without CR, one final line end.
QString notaNormale(QString t)
{
    // "Prima nota\r\n" becomes "Prima nota\n", and an empty note becomes "\n", so typed and stored
    // notes compare whatever their line ends.
    t.remove(QLatin1Char('\r'));
    if (!t.endsWith(QLatin1Char('\n')))
        t += QLatin1Char('\n');
    return t;
}

// ---- Rows and stored orders -------------------------------------------------------------------

struct Riga
{
    QString articolo;
    QString colore;
    // The 20 size cells as text, index k for size k + 1. An empty string is an empty cell.
    std::array<QString, 20> q{};

    // Cells that are empty or not numbers add 0, so a row of empty cells sums to 0 and is not
    // valid.
    qlonglong somma() const
    {
        qlonglong s = 0;
        for (const QString& x : q)
            s += x.trimmed().toLongLong();
        return s;
    }
    // Short text for messages: article, colour, then each filled size, such as "AB120 000001 t1=2
    // t2=3".
    QString testo() const
    {
        QStringList t{articolo, colore};
        for (int k = 0; k < 20; ++k)
            if (!q[k].isEmpty())
                t << QStringLiteral("t%1=%2").arg(k + 1).arg(q[k]);
        return t.join(QLatin1Char(' '));
    }
    // Codes and all 20 cells as text. Totals and prices are not compared here; they are checked
    // separately.
    bool operator==(const Riga& o) const { return articolo == o.articolo && colore == o.colore && q == o.q; }

    // What the agent expects the order check to accept.
    bool valida(const QString& stagione) const
    {
        // The global ::articolo is named in full because the member articolo hides it. Valid means
        // the current season, a known article, one of its colours, and at least one piece.
        const Articolo* a = articolo.isEmpty() ? nullptr : ::articolo(articolo);
        return stagione == stagioneSettaggi && a && a->colori.contains(colore) && somma() > 0;
    }
};

// Each row in square brackets, for messages.
QString testoRighe(const QList<Riga>& righe)
{
    QStringList t;
    for (const Riga& r : righe)
        t << QLatin1Char('[') + r.testo() + QLatin1Char(']');
    return t.join(QLatin1Char(' '));
}

// A stored order as the file holds it, every value quoted as SQLite quotes it (type and bytes),
// with the parts the model reads.
struct Fotografia
{
    // Every ORDNETT column passed through SQLite's quote() and joined with '|', so a change of
    // type as well as of value makes two snapshots differ.
    QString testata;
    // One quoted string per ORDNETC row, in progressive order.
    QStringList righe;
    QStringList note;
    // Only the three quoted parts are compared. The parsed fields below come from the same rows
    // and serve the checks.
    bool operator==(const Fotografia& o) const { return testata == o.testata && righe == o.righe && note == o.note; }

    // Column name to value as text, with "<null>" for an SQL NULL so that NULL and an empty string
    // differ.
    QHash<QString, QString> campi;
    QList<Riga> righeLette;
    // TOTALEQTA of each row, in the same order as righeLette.
    QStringList totali;
    // Prezzo_Uni of each row.
    QList<double> prezzi;
    QStringList dateRighe;    // NETT_DATARIFORDINE of each row
    QStringList consegneRighe; // NETC_DATACONSEGNA of each row
    // All note pieces of the order joined in progressive order.
    QString testoNote;

    // Both state columns "0": the pair the seeded sent orders have, and the one that makes an
    // order read-only here.
    bool inviato() const
    {
        return campi.value(QStringLiteral("InviaAVelmar")) == QLatin1String("0")
            && campi.value(QStringLiteral("FlagParziale")) == QLatin1String("0");
    }
    // The two state columns side by side: "10" is the pair the checks call "Da Inviare", "01"
    // suspended, "00" sent.
    QString stato() const
    {
        return campi.value(QStringLiteral("InviaAVelmar")) + campi.value(QStringLiteral("FlagParziale"));
    }
    // The header with the state pair replaced, as quoted in `testata`.
    QString testataConStato(const QString& invia, const QString& parziale, const QStringList& nomi) const
    {
        // The quoted header split back into columns. Position i matches nomi[i], because both come
        // from the same declared column order.
        QStringList v = testata.split(QLatin1Char('|'));
        const int i = nomi.indexOf(QStringLiteral("InviaAVelmar"));
        const int p = nomi.indexOf(QStringLiteral("FlagParziale"));
        // A name the table lacks, or a position past the end, leaves the header unchanged.
        if (i >= 0 && i < v.size())
            v[i] = invia;
        if (p >= 0 && p < v.size())
            v[p] = parziale;
        return v.join(QLatin1Char('|'));
    }
};

QStringList colonne(Database& db, const QString& tabella)
{
    QStringList c;
    const Recordset rs = db.query(QStringLiteral("PRAGMA table_info(%1)").arg(tabella));
    for (const auto& r : rs.rows())
        c << r[1].toString();
    return c;
}

// Builds an SQL expression of the form quote("A") || '|' || quote("B") for a whole row.
QString quotate(const QStringList& nomi)
{
    QStringList c;
    for (const QString& n : nomi)
        c << QStringLiteral("quote(\"%1\")").arg(n);
    return c.join(QStringLiteral(" || '|' || "));
}

// Keeps NULL apart from an empty string in campi and the date lists.
QString testoCampo(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

// Every stored order, by number, as the file holds it.
// The three order tables' columns, as the file declares them.
struct Colonne
{
    // Header, row and note columns. They are read once, after seeding, and reused for every
    // snapshot.
    QStringList t, c, n;
    explicit Colonne(Database& db)
        : t(colonne(db, QStringLiteral("ORDNETT"))), c(colonne(db, QStringLiteral("ORDNETC"))),
          n(colonne(db, QStringLiteral("ORDNETN")))
    {
    }
};

// Reads the three order tables into one snapshot per order number. operator[] creates an entry for
// rows or notes whose header is missing, so orphans show up in the comparisons.
QMap<QString, Fotografia> leggiArchivio(Database& db, const Colonne& col)
{
    const QStringList& t = col.t;
    const QStringList& c = col.c;
    const QStringList& n = col.n;
    QMap<QString, Fotografia> a;
    // Result layout: 0 number, 1 quoted header, then SELECT * in declared order, so column t[i] is
    // at 2 + i.
    const Recordset rt = db.query(QStringLiteral("SELECT NETT_RIFORDINE, %1, * FROM ORDNETT ORDER BY rowid").arg(quotate(t)));
    for (const auto& r : rt.rows()) {
        Fotografia& f = a[r[0].toString()];
        f.testata = r[1].toString();
        for (int i = 0; i < t.size(); ++i)
            f.campi.insert(t[i], testoCampo(r[2 + i]));
    }
    // The twenty size columns, so that row fields 4 to 23 are sizes 1 to 20.
    QString qta;
    for (int k = 1; k <= 20; ++k)
        qta += QStringLiteral(", NETC_QTATAGLIE%1").arg(k);
    // Layout: 0 number, 1 quoted row, 2 article, 3 colour, 4–23 sizes, 24 total, 25 price, 26 row
    // date, 27 delivery date. rowid breaks ties between equal progressives.
    const Recordset rc = db.query(QStringLiteral("SELECT NETT_RIFORDINE, %1, NETC_ARTICOLO, NETC_COLORE%2, TOTALEQTA, Prezzo_Uni, "
                                                 "NETT_DATARIFORDINE, NETC_DATACONSEGNA FROM ORDNETC "
                                                 "ORDER BY NETT_RIFORDINE, NETC_PROGRESSIVO, rowid")
                                      .arg(quotate(c), qta));
    for (const auto& r : rc.rows()) {
        Fotografia& f = a[r[0].toString()];
        f.righe << r[1].toString();
        Riga riga{r[2].toString(), r[3].toString(), {}};
        for (int k = 0; k < 20; ++k)
            riga.q[k] = r[4 + k].toString();
        f.righeLette << riga;
        f.totali << r[24].toString();
        f.prezzi << r[25].toDouble();
        f.dateRighe << testoCampo(r[26]);
        f.consegneRighe << testoCampo(r[27]);
    }
    // Notes in progressive order. Their texts are joined into testoNote, so a long note split over
    // several rows reads back whole.
    const Recordset rn = db.query(QStringLiteral("SELECT NETT_RIFORDINE, %1, NETN_NOTE FROM ORDNETN "
                                                 "ORDER BY NETT_RIFORDINE, NETN_PROGRESSIVO, rowid")
                                      .arg(quotate(n)));
    for (const auto& r : rn.rows()) {
        Fotografia& f = a[r[0].toString()];
        f.note << r[1].toString();
        f.testoNote += r[2].toString();
    }
    return a;
}

// Exactly eight digits, not all zeros, and a round trip through NumeroAData and DataANumero must
// give the same text, so only day numbers the formatter itself produces are accepted.
bool dataValida(const QString& giorni)
{
    static const QRegularExpression re(QStringLiteral("^\\d{8}$"));
    if (!re.match(giorni).hasMatch() || giorni == QLatin1String("00000000"))
        return false;
    const QDate d = NumeroAData(giorni);
    return d.isValid() && DataANumero(d) == giorni;
}

// What holds for every order the agent's own actions stored: sound dates, rows of its header,
// quantities only under sizes the article has, totals that add up, the price of its list.
QString controllaOrdine(const QString& numero, const Fotografia& f)
{
    // The order date must be a sound day number and equal to ORDNETT_DATAINS; this check runs
    // before any row is looked at.
    const QString data = f.campi.value(QStringLiteral("NETT_DATARIFORDINE"));
    if (!dataValida(data) || f.campi.value(QStringLiteral("ORDNETT_DATAINS")) != data)
        return QStringLiteral("order %1: order date \"%2\" / \"%3\" is no date")
            .arg(numero, data, f.campi.value(QStringLiteral("ORDNETT_DATAINS")));
    const QString stagione = f.campi.value(QStringLiteral("NETT_STAGIONE"));
    const QString listino = f.campi.value(QStringLiteral("ORDNETT_LISTINO"));
    // Every row must carry the header's date, a sound delivery date and a total equal to its
    // sizes' sum, whatever its season.
    for (int i = 0; i < f.righeLette.size(); ++i) {
        const Riga& r = f.righeLette[i];
        if (f.dateRighe[i] != data)
            return QStringLiteral("order %1 row %2: date %3, header %4").arg(numero).arg(i + 1).arg(f.dateRighe[i], data);
        if (!dataValida(f.consegneRighe[i]))
            return QStringLiteral("order %1 row %2: delivery date \"%3\"").arg(numero).arg(i + 1).arg(f.consegneRighe[i]);
        if (f.totali[i].toLongLong() != r.somma())
            return QStringLiteral("order %1 row %2: total %3, sizes add up to %4").arg(numero).arg(i + 1).arg(f.totali[i]).arg(r.somma());
        // The catalogue and prices describe only the current season, so rows of older orders skip
        // the size and price checks.
        if (stagione != stagioneSettaggi)
            continue;
        // An article the catalogue lacks skips the size check, but its price must still match
        // prezzoListino, which gives 0 for it.
        if (const Articolo* a = articolo(r.articolo)) {
            for (int k = 0; k < 20; ++k)
                if (!r.q[k].isEmpty() && !a->taglie.contains(k + 1))
                    return QStringLiteral("order %1 row %2: quantity %3 under size %4, which %5 lacks")
                        .arg(numero).arg(i + 1).arg(r.q[k]).arg(k + 1).arg(r.articolo);
        }
        // qFuzzyCompare cannot compare against 0, so both sides are shifted by 1. A stored 0 then
        // matches the 0 of an unknown pair.
        if (!qFuzzyCompare(1 + f.prezzi[i], 1 + prezzoListino(listino, r.articolo)))
            return QStringLiteral("order %1 row %2: price %3 of %4, list %5 says %6")
                .arg(numero).arg(i + 1).arg(f.prezzi[i]).arg(r.articolo, listino).arg(prezzoListino(listino, r.articolo));
    }
    return {};
}

// ---- Steps ------------------------------------------------------------------------------------

enum class Azione {
    // The order of the enumerators is also the order of the names in nome(); the two lists must be
    // kept together.
    Nuovo, Archivio,                                                   // menu
    Ricerca, Numero, Data,                                              // header
    Ordine, Testata, Modifica, Esci, Note,                              // order toolbar
    Riga, F2, F4, F9, F5Canc, Salva,                                    // rows
    Registra, Annulla,                                                  // summary
    Seleziona, Dettagli, Cancella, Sospendi, Invia, Duplica, EsciArchivio, // archive
    Rinumera                                                            // Testata, Modifica, number, Ordine/Note, Registra
};

// Indexes the name table by the enumerator's value. There is one name for each of the 26 actions,
// in enumeration order.
const char* nome(Azione a)
{
    static const char* n[] = {"Nuovo Ordine", "Mostra Ordine", "lookup", "order number", "order date", "Ordine",
                              "Testata", "Modifica", "Esci", "Note", "row typed", "F2", "F4", "F9", "F5 + Canc",
                              "Salva", "Registra", "Annulla", "archive: select", "archive: Dettagli",
                              "archive: Cancella", "archive: Sospendi", "archive: Invia", "archive: Duplica",
                              "archive: Esci", "renumber the shown order"};
    return n[static_cast<int>(a)];
}

// One step: what the agent does, and the number its choices within the step come from, so that a
// step does the same when the steps around it are taken away.
struct Passo
{
    // The kind of step. It is replayed as is, but does nothing when the screen does not offer it.
    Azione azione;
    // Seeds the step's own generator in esegui, so removing other steps while shrinking does not
    // change this step's draws.
    quint32 scelta;
};

// Does nothing for a null widget, so a button missing from the current screen is simply not
// clicked.
void clic(QWidget* w)
{
    if (!w)
        return;
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// True only for an existing widget that is shown.
bool visibile(QWidget* w)
{
    return w && w->isVisible();
}

// The agent's answer to the lookup dialog that is about to open: a row of its list (by a number
// that picks one), or Esci. Gives the chosen code, empty for none.
struct RispostaRicerca
{
    // Set by whichever responder ran, the real-dialog one or the direct one, so the step can tell
    // that the lookup opened.
    bool fatto = false;
    // Set by the step when it stops waiting, so a responder still queued returns at once instead
    // of clicking something later.
    bool annullato = false; // the dialog did not open: stop waiting for it
    // The code chosen. It is cleared again when the dialog would not close, so the model records
    // nothing.
    QString codice;
    QStringList colori;  // colour repeat: the colours ticked, in the order the dialog lists them
    bool copia = true;   // colour repeat: "Copia quantità taglie" left chosen
};

// Queued on a zero timer, so it runs from inside the modal dialog's event loop once the click
// opens it. It waits up to five seconds for the dialog. The row is 1 + scelta % (rows - 1): with a
// header and four rows, scelta 10 picks row 3.
void rispondiRicerca(quint32 scelta, bool esci, std::shared_ptr<RispostaRicerca> esito)
{
    QTimer::singleShot(0, [scelta, esci, esito] {
        frmZoom* d = nullptr;
        if (esito->annullato
            || !QTest::qWaitFor([&] { return esito->annullato
                                          || (d = qobject_cast<frmZoom*>(QApplication::activeModalWidget())) != nullptr; }, 5000)
            || !d)
            return;
        // Detects the dialog being deleted while the waits below run.
        QPointer<frmZoom> guardia(d);
        auto* grid = d->findChild<FlexGrid*>(QStringLiteral("flxGridZoom"));
        // Esci when asked, or when the list has only its header row.
        if (esci || !grid || grid->rows() <= 1) {
            clic(d->findChild<FlatButton*>(QStringLiteral("cmdEsciZoom")));
        } else {
            const int r = 1 + static_cast<int>(scelta % static_cast<quint32>(grid->rows() - 1));
            // Scrolls the row into view first, so the point clicked below lies on it.
            grid->scrollTo(grid->model()->index(r - 1, 0));
            const QPoint p = grid->visualRect(grid->model()->index(r - 1, 0)).center();
            // The code is read before the double click, which may close and delete the dialog.
            esito->codice = grid->textMatrix(r, 0).trimmed();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, p);
        }
        esito->fatto = true;
        // Whatever happened, the dialog must not stay open over the walk.
        if (guardia && guardia->isVisible() && !QTest::qWaitFor([&] { return !guardia || !guardia->isVisible(); }, 2000)) {
            esito->codice.clear();
            guardia->reject();
        }
    });
}

// The colour-repeat dialog: ticks some colours, sets the quantity option, confirms.
void rispondiColori(quint32 scelta, std::shared_ptr<RispostaRicerca> esito)
{
    // Bit r of scelta ticks list row r, and bit 0 picks Option2. For example 0b1010 ticks rows 1
    // and 3 and leaves Option1.
    QTimer::singleShot(0, [scelta, esito] {
        frmZoom* d = nullptr;
        if (esito->annullato
            || !QTest::qWaitFor([&] { return esito->annullato
                                          || (d = qobject_cast<frmZoom*>(QApplication::activeModalWidget())) != nullptr; }, 5000)
            || !d)
            return;
        QPointer<frmZoom> guardia(d);
        auto* grid = d->findChild<FlexGrid*>(QStringLiteral("flxGridZoom"));
        for (int r = 1; grid && r < grid->rows(); ++r) {
            if (!((scelta >> r) & 1u))
                continue;
            // Space toggles the current row. The wait confirms the highlight colour appeared; if
            // it does not, ticking stops.
            grid->setRow(r);
            QTest::keyClick(grid, Qt::Key_Space);
            if (!QTest::qWaitFor([&] { return grid->cellBackColor(r, 0) == frmZoom::coloreEvidenziato; }, 1000))
                break;
        }
        if (scelta & 1u)
            QTest::mouseClick(d->findChild<QRadioButton*>(QStringLiteral("Option2")), Qt::LeftButton);
        // What the agent sees chosen before he confirms.
        for (int r = 1; grid && r < grid->rows(); ++r)
            if (grid->cellBackColor(r, 0) == frmZoom::coloreEvidenziato)
                esito->colori << grid->textMatrix(r, 0).trimmed();
        // Read after Option2 may have been clicked, so it reflects what is actually chosen.
        esito->copia = d->findChild<QRadioButton*>(QStringLiteral("Option1"))->isChecked();
        clic(d->findChild<FlatButton*>(QStringLiteral("cmdInviaZoom")));
        esito->fatto = true;
        if (guardia && guardia->isVisible() && !QTest::qWaitFor([&] { return !guardia || !guardia->isVisible(); }, 2000))
            guardia->reject();
    });
}

// The header lookups' lists of the fixture, as the dialog shows them.
Ricerca::Risponditore rispostaDiretta(quint32 scelta, bool esci, std::shared_ptr<RispostaRicerca> esito)
{
    // Answers a header lookup without opening the dialog: it sets gValoreZoom and gDescrizioneZoom
    // as the dialog would and returns true, or returns false for Esci or a list it does not know.
    return [scelta, esci, esito](Globali& g, const Ricerca::Apertura& a) {
        using Voce = std::pair<const char*, const char*>;
        // The fixture's lists by lookup kind, in the order the dialog shows them.
        static const QHash<QString, QList<Voce>> elenchi{
            {QStringLiteral("clienti"), {{"C001", "Rossi Abbigliamento"}, {"C002", "Negozio Senza Dati"}}},
            {QStringLiteral("listino"), {{"0006", "Listino base"}, {"0007", "Ingrosso"}}},
            {QStringLiteral("consegna"), {{"C1", "Gennaio 2027"}}}};
        // Set before any choice is made, so even an Esci counts as the lookup having opened.
        esito->fatto = true;
        const QList<Voce> voci = elenchi.value(a.kind);
        if (esci || voci.isEmpty())
            return false;
        // scelta modulo the list length: with two customers, an odd scelta picks C002.
        const Voce& v = voci[static_cast<int>(scelta % static_cast<quint32>(voci.size()))];
        g.gValoreZoom = QString::fromLatin1(v.first);
        g.gDescrizioneZoom = QString::fromLatin1(v.second);
        esito->codice = g.gValoreZoom;
        return true;
    };
}

// ---- Coverage ----------------------------------------------------------------------------------

// The risky events a run must reach, counted over every walk of the run once the step that caused
// each was checked; a run that never reaches one of them has not tested it and fails.
QList<std::pair<QString, int>>& copertura()
{
    // Static, so the counts add up over every walk of the process. The copertura slot reads them
    // after all the walks.
    static QList<std::pair<QString, int>> c{{QStringLiteral("renumber-saved"), 0},
                                            {QStringLiteral("renumber-refused-in-use"), 0},
                                            {QStringLiteral("cancel-with-rows"), 0},
                                            {QStringLiteral("duplicate"), 0},
                                            {QStringLiteral("old-season-then-new-saved"), 0},
                                            {QStringLiteral("f1-scrolled"), 0}};
    return c;
}

// Adds one to the named event. A name not in the list is ignored.
void conta(const QString& evento)
{
    for (auto& [nome, n] : copertura())
        if (nome == evento)
            ++n;
}

// ---- The walk ---------------------------------------------------------------------------------

class Cammino
{
public:
    Cammino()
    {
        // An Italian machine: "." groups thousands there, so numbers read by the locale go wrong.
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        // A fresh set of windows and data folder for each walk, so a replay starts from the same
        // state.
        a = std::make_unique<Ambiente>();
        // Forgets earlier lookups, so a replay does not depend on the walks run before it.
        Ricerca::pulisciStoria();
        a->menu->resize(1000, 460); // few rows on screen, so that the grid scrolls
        MessageBox::clearHistory();
        // Records every message shown. A Yes/No question gets Yes unless the step drew No; any
        // other box gets Ok.
        MessageBox::setAnswerer([this](const MessageBox::Shown& s) {
            m_mostrati << s.text;
            if (s.buttons.testFlag(QMessageBox::Yes))
                return m_risposta ? QMessageBox::Yes : QMessageBox::No;
            return QMessageBox::Ok;
        });
        // Writes the starting orders and takes the model from the file.
        semina();
    }
    ~Cammino()
    {
        // The answerer captures this, so it is removed before anything else is torn down.
        MessageBox::setAnswerer({});
        // The read-only handle is closed before the Ambiente that owns the file goes.
        m_lettore.reset();
        if (QWidget* w = archivio())
            w->hide();
        a.reset();
        // Restores the C locale, so later tests do not inherit the Italian one.
        QLocale::setDefault(QLocale::c());
    }

    // The step's outcome: empty when the step and every check after it went as the agent expects.
    QString esegui(const Passo& p)
    {
        // Everything about the previous step is cleared, so each step is judged on its own.
        m_descrizione.clear();
        m_mostrati.clear();
        m_attese.clear();
        m_cancellati.clear();
        // A shortened replay may reach a screen that does not offer this action; the step then
        // does nothing and passes.
        if (!applicabile(p.azione)) {
            m_descrizione = QStringLiteral("(nothing to do)");
            return {};
        }
        // Every random choice in the step comes from this generator alone.
        QRandomGenerator r(p.scelta);
        // The answer to questions is Yes three times in four.
        m_risposta = r.bounded(4) != 0;
        // The agent works in the window in front of him.
        QWidget* davanti = visibile(archivio()) ? archivio() : a->menu;
        // Keyboard steps need an active window with focus; otherwise key clicks go nowhere.
        if (QApplication::activeWindow() != davanti || !QApplication::focusWidget()) {
            QApplication::setActiveWindow(davanti);
            QCoreApplication::processEvents();
        }
        m_eventi.clear();
        // The invariants are checked only when the action itself reported nothing.
        QString e = azione(p.azione, r);
        if (e.isEmpty())
            e = verifica();
        // Risky events count only for a step that checked out, so a failing step cannot make
        // coverage look reached.
        if (e.isEmpty())
            for (const QString& ev : std::as_const(m_eventi))
                conta(ev);
        if (!e.isEmpty() && !m_mostrati.isEmpty())
            e += QStringLiteral("\n  messages shown: ") + m_mostrati.join(QStringLiteral(" / "));
        return e;
    }

    // The actions the agent can take on what the screen shows, with how often he takes them.
    QList<std::pair<Azione, int>> scelte() const
    {
        // In the archive, deletion gets more weight once more than twelve orders are stored.
        if (visibile(archivio())) {
            // Time in the archive goes to the operations that rewrite stored orders.
            QList<std::pair<Azione, int>> s{{Azione::Seleziona, 4}, {Azione::Dettagli, 4}, {Azione::Sospendi, 2},
                                            {Azione::Invia, 1}, {Azione::Duplica, 3}, {Azione::EsciArchivio, 1}};
            s << std::pair{Azione::Cancella, m_archivio.size() > 12 ? 4 : 2};
            return s;
        }
        // On the menu, only the two ways into the program's main windows.
        if (menuVisibile())
            return {{Azione::Nuovo, 4}, {Azione::Archivio, 3}};
        // Lookups get weight 12 while any of the three is empty, and "Ordine" gets 1 instead of 6.
        if (visibile(a->testata())) {
            // An agent fills the empty lookups first; now and then he goes back to one.
            // "Ordine" on an incomplete header is refused: tried now and then, not wasted on.
            const bool manca = m_consegna.isEmpty() || m_cliente.isEmpty() || m_listino.isEmpty();
            QList<std::pair<Azione, int>> s{{Azione::Ricerca, manca ? 12 : 1}, {Azione::Numero, 1}, {Azione::Data, 1},
                                            {Azione::Ordine, manca ? 1 : 6}, {Azione::Modifica, 1}, {Azione::Esci, 1},
                                            {Azione::Testata, 1}, {Azione::Note, 1}};
            // Renumbering is offered only for a stored, unsent order shown in the header or rows.
            if (rinumerabile())
                s << std::pair{Azione::Rinumera, 3};
            return s;
        }
        // On the rows panel, notes and navigation are always offered.
        if (visibile(a->corpo())) {
            QList<std::pair<Azione, int>> s{{Azione::Note, 3}, {Azione::Testata, 1}, {Azione::Modifica, 1},
                                            {Azione::Esci, 1}, {Azione::Ordine, 1}};
            if (rinumerabile())
                s << std::pair{Azione::Rinumera, 2};
            // The row commands only where the panel shows them (not for an order only viewed).
            if (visibile(a->corpo()->cmdf2))
                s << std::pair{Azione::Riga, 10} << std::pair{Azione::F2, 1} << std::pair{Azione::F4, 2}
                  << std::pair{Azione::F9, 2} << std::pair{Azione::F5Canc, 2} << std::pair{Azione::Salva, 2};
            return s;
        }
        // On the summary, mostly saving.
        if (visibile(a->ordine->riepilogo()))
            return {{Azione::Registra, 4}, {Azione::Annulla, 2}, {Azione::Ordine, 1}, {Azione::Testata, 1}};
        // No known screen is showing: the walk stops with "no action on screen".
        return {};
    }

    QString descrizione() const { return m_descrizione; }

private:
    std::unique_ptr<Ambiente> a;

    // ---- The model: what the agent expects ----
    QMap<QString, Fotografia> m_archivio; // every stored order
    // Header column names in declared order, used to replace the state pair in a quoted header.
    QStringList m_nomiTestata;
    // Filled in semina once the seeded file exists; every later snapshot uses the same columns.
    std::optional<Colonne> m_colonne;
    // Opened on the first check and kept for the walk.
    std::unique_ptr<Database> m_lettore; // read-only, for the checks
    // Together with m_lavoroAperto, decides in verifica whether the working copy may hold rows.
    bool m_inCorso = false;        // an order is on screen
    bool m_modificabile = false;   // a new order, or a stored one after "Modifica"
    // Outside this state the working copy must be empty after every step.
    bool m_lavoroAperto = false;   // the working copy holds this order's rows
    // Empty for a new order that was never saved; set by Dettagli and by each save.
    QString m_proprio;             // the number this order is stored under, if it is
    QString m_proposto;            // the number "Nuovo Ordine" proposed
    QString m_stagione;
    QString m_cliente, m_listino, m_consegna;
    QSet<QString> m_listiniVisti; // a row keeps the price of the list it was typed under until checked
    QString m_note;
    bool m_copiaSalvata = false;
    // Set whenever the header is typed into or a lookup chosen. "Ordine" or "Note" from the header
    // then checks it and clears it.
    bool m_testataDaControllare = false;
    // The rows the agent expects on screen.
    QList<Riga> m_lavoro;
    // False when the last action's outcome could not be predicted; allinea then takes the grid as
    // it stands.
    bool m_lavoroNoto = true;

    // ---- The step in progress ----
    QString m_descrizione;
    // Texts of the message boxes shown during the step, appended to a failure.
    QStringList m_mostrati;
    // The answer given to Yes/No questions in this step.
    bool m_risposta = true;
    // Orders the step is meant to change, each with what the agent expects of it.
    QMap<QString, std::function<QString(const Fotografia&)>> m_attese;
    // Orders the step is meant to delete. verifica requires them gone and drops them from the
    // model.
    QSet<QString> m_cancellati;
    QStringList m_eventi;                  // risky events the step reached, counted once it checks out
    std::optional<QString> m_numeroForzato; // the number the compound step types
    bool m_stagioneVecchiaVista = false;   // an order of another season was shown since the last new save

    // The archive window if loaded, null otherwise.
    QWidget* archivio() const { return a->finestre->caricata(QStringLiteral("frmVisualizzaOrd")); }
    // A child of the archive window by object name, or null when the archive is not loaded.
    template <typename T = QWidget>
    T* inArchivio(const char* nome) const
    {
        QWidget* w = archivio();
        return w ? w->findChild<T*>(QString::fromLatin1(nome)) : nullptr;
    }
    // Both the main window and its menu panel must be shown.
    bool menuVisibile() const
    {
        return a->menu->isVisible() && visibile(a->menu->pannello(QStringLiteral("frmMostraMenu")));
    }

    // True when scelte() for the current screen lists the action.
    bool applicabile(Azione az) const
    {
        for (const auto& s : scelte())
            if (s.first == az)
                return true;
        return false;
    }

    void descrivi(const QString& t) { m_descrizione = t; }

    // A stored order that may be changed is on screen (header or rows, not the summary).
    bool rinumerabile() const
    {
        // A stored, unsent order is on screen, in the header or rows but not the summary.
        return m_inCorso && m_archivio.contains(m_proprio) && !m_archivio[m_proprio].inviato()
            && !visibile(a->ordine->riepilogo()) && (visibile(a->testata()) || visibile(a->corpo()));
    }

    // Stored orders to start from: two that can be changed (one waiting to be sent, one suspended),
    // one long enough that its grid scrolls, one sent, one of an old season (sent).
    void semina()
    {
        // A seeded row's q holds (size, quantity) pairs with 1-based sizes.
        struct R { const char* art; const char* col; QList<std::pair<int, int>> q; double prezzo; const char* desc; const char* descCol; };
        struct O { const char* numero; const char* cliente; const char* listino; const char* stagione; bool invia; bool sospeso; QList<R> righe; const char* note; };
        QList<R> lunghe;
        // 24 rows for one order. Every fifth row is CA200 at size 3 or 4; the others alternate
        // AB120 colours over sizes 1 to 8, with quantity 1 + i. For example i=4 gives CA200 size 3
        // quantity 5, and i=9 gives CA200 size 4 quantity 10.
        for (int i = 0; i < 24; ++i) {
            if (i % 5 == 4)
                lunghe << R{"CA200", "000010", {{3 + i % 2, 1 + i}}, 45, "Camicia popeline", "Bianco"};
            else
                lunghe << R{"AB120", i % 2 ? "000002" : "000001", {{1 + i % 8, 1 + i}}, 120.5, "Giacca lana", i % 2 ? "Blu" : "Nero"};
        }
        // State pairs: 000001 and 000005 "10", 000002 "01", 000003 and 000004 "00". 000002 uses
        // list 0007 at 100, and 000003 is in AI26.
        const QList<O> ordini{
            {"000001", "C001", "0006", "PE27", true, false,
             {{"AB120", "000001", {{1, 2}, {2, 3}}, 120.5, "Giacca lana", "Nero"},
              {"CA200", "000010", {{3, 1}, {4, 1}}, 45, "Camicia popeline", "Bianco"}},
             "Prima nota\r\n"},
            {"000002", "C002", "0007", "PE27", false, true, {{"AB120", "000002", {{5, 4}}, 100, "Giacca lana", "Blu"}}, "\r\n"},
            {"000003", "C001", "0006", "AI26", false, false, {{"AB120", "000003", {{1, 1}}, 120.5, "Giacca lana", "Grigio"}},
             "Stagione vecchia\r\n"},
            {"000004", "C002", "0006", "PE27", false, false, {{"AB120", "000001", {{2, 6}}, 120.5, "Giacca lana", "Nero"}},
             "Inviato\r\n"},
            {"000005", "C001", "0006", "PE27", true, false, lunghe, "Ordine lungo\r\n"},
        };
        // A read-write handle used only while seeding.
        Database db(a->g.fileOrdini());
        // One order date for every seeded order.
        const QString data = DataANumero(QDate(2026, 11, 20));
        for (const O& o : ordini) {
            // ?4 fills both NETT_DATARIFORDINE and ORDNETT_DATAINS, which controllaOrdine requires
            // to be equal.
            db.execute(QStringLiteral("INSERT INTO ORDNETT (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                                      "ORDNETT_CLIENTE, ORDNETT_STAGIONE, ORDNETT_INVIOMERCE, ORDNETT_AGENTE, ORDNETT_PAGAMENTO, "
                                      "ORDNETT_LISTINO, ORDNETT_DATAINS, InviaAVelmar, FlagParziale, Desc_Cliente, Consegna) "
                                      "VALUES ('01', ?1, ?2, ?3, ?4, ?1, ?2, '000000', 'A1', 'RB60', ?5, ?4, ?6, ?7, "
                                      "'Rossi Abbigliamento', 'Gennaio 2027')"),
                       {QString::fromLatin1(o.cliente), QString::fromLatin1(o.stagione), QString::fromLatin1(o.numero), data,
                        QString::fromLatin1(o.listino), o.invia, o.sospeso});
            // Progressive "0001", "0002", …: the six-digit form cut to its last four digits.
            int n = 0;
            for (const R& r : o.righe) {
                QString campi = QStringLiteral("Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                                               "NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE, NETC_DATACONSEGNA, TOTALEQTA, "
                                               "DESC_ART, DESC_Col, Prezzo_Uni, NETC_PREZZO");
                // v[9] is TOTALEQTA. It starts empty and is set below once the sizes are summed.
                QVariantList v{QStringLiteral("01"), QString::fromLatin1(o.cliente), QString::fromLatin1(o.stagione),
                               QString::fromLatin1(o.numero), data, seiCifre(++n).right(4), QString::fromLatin1(r.art),
                               QString::fromLatin1(r.col), QStringLiteral("00083000"), QString(), QString::fromLatin1(r.desc),
                               QString::fromLatin1(r.descCol), r.prezzo, r.prezzo};
                qlonglong tot = 0;
                std::array<QString, 20> q{};
                // Pair (3, 5) puts "5" in q[2], size 3.
                for (const auto& [k, x] : r.q) {
                    q[k - 1] = QString::number(x);
                    tot += x;
                }
                v[9] = QString::number(tot);
                // All twenty size columns are always written, empty where no quantity is given.
                for (int k = 0; k < 20; ++k) {
                    campi += QStringLiteral(", NETC_QTATAGLIE%1").arg(k + 1);
                    v << q[k];
                }
                // Numbered placeholders ?1 to ?N, one per value.
                QStringList segni;
                for (int i = 1; i <= v.size(); ++i)
                    segni << QStringLiteral("?%1").arg(i);
                db.execute(QStringLiteral("INSERT INTO ORDNETC (%1) VALUES (%2)").arg(campi, segni.join(QStringLiteral(", "))), v);
            }
            // One note row per order, progressive '001', in the CR LF form the checks read back.
            db.execute(QStringLiteral("INSERT INTO ORDNETN (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                                      "NETN_PROGRESSIVO, NETN_NOTE) VALUES ('01', ?1, ?2, ?3, ?4, '001', ?5)"),
                       {QString::fromLatin1(o.cliente), QString::fromLatin1(o.stagione), QString::fromLatin1(o.numero), data,
                        QString::fromLatin1(o.note)});
        }
        // Columns are read from the file just filled, so later snapshots use the same names and
        // order.
        m_colonne.emplace(db);
        m_nomiTestata = m_colonne->t;
        // The model starts as an exact snapshot of the file.
        m_archivio = leggiArchivio(db, *m_colonne);
        for (auto it = m_archivio.cbegin(); it != m_archivio.cend(); ++it) {
            // Seeded orders must already meet every rule verifica applies to new ones; a seed that
            // does not stops the run at once.
            const QString e = controllaOrdine(it.key(), it.value());
            if (!e.isEmpty())
                qFatal("seeded order: %s", qPrintable(e));
        }
    }

    // ---- Reading the screen ----

    QList<Riga> righeGriglia() const
    {
        // Only the data rows, leaving out the new-row line after them.
        const ModelloRighe* m = a->corpo()->modello();
        QList<Riga> righe;
        for (int r = 0; r < m->righeDati(); ++r) {
            Riga x{m->testo(r, colArticolo), m->testo(r, colColore), {}};
            for (int k = 0; k < 20; ++k)
                x.q[k] = m->testo(r, colPrimaTaglia + k);
            righe << x;
        }
        return righe;
    }

    // Adopts the grid as the expected rows after an action whose outcome was not predicted.
    void allinea()
    {
        if (!m_lavoroNoto) {
            m_lavoro = righeGriglia();
            m_lavoroNoto = true;
        }
    }

    QString numeroTestata() const { return a->testata()->txtNordine->text().trimmed(); }
    QString dataTestata() const { return a->testata()->txtDataOrdine->text().trimmed(); }

    // Why the header as it stands is not one the agent can go on with; empty when it is.
    QString difettoTestata() const
    {
        // Checked in order: date, number in 1..999999, number not used by another stored order,
        // then the three lookups.
        if (!dataDigitata(dataTestata()))
            return QStringLiteral("date \"%1\"").arg(dataTestata());
        const QString t = numeroTestata();
        const qlonglong n = t.toLongLong();
        if (n < 1 || n > 999999)
            return QStringLiteral("number \"%1\"").arg(t);
        // A typed "42" is compared as "000042". The order's own number is allowed.
        const QString numero = seiCifre(n);
        if (numero != m_proprio && m_archivio.contains(numero))
            return QStringLiteral("number %1 belongs to another order").arg(numero);
        if (m_consegna.isEmpty() || m_cliente.isEmpty() || m_listino.isEmpty())
            return QStringLiteral("header lookups not all chosen");
        return {};
    }

    // Why the rows on screen cannot be stored; empty when they can.
    QString difettoRighe()
    {
        // The rows are synced with the grid first when they were unknown.
        allinea();
        if (m_lavoro.isEmpty())
            return QStringLiteral("no rows");
        for (const Riga& r : m_lavoro)
            if (!r.valida(m_stagione))
                return QStringLiteral("row [%1] in season %2").arg(r.testo(), m_stagione);
        return {};
    }

    // A save of the order on screen ("Registra" or "Salva"): stored under the header's number
    // exactly when header and rows allow it, and then holding what the screen shows.
    void attendiSalvataggio()
    {
        // Predicts the save from the screen before the click. A refusal leaves no expectation, so
        // any change to the file fails the step.
        const QString dt = difettoTestata();
        const QString dr = difettoRighe();
        if (!dt.isEmpty() || !dr.isEmpty()) {
            descrivi(m_descrizione + QStringLiteral(" (refused: %1)").arg(dt.isEmpty() ? dr : dt));
            return;
        }
        // Same six-digit form as difettoTestata compared.
        const QString numero = seiCifre(numeroTestata().toLongLong());
        // Holds a value here, because difettoTestata accepted the date.
        const QString data = DataANumero(*dataDigitata(dataTestata()));
        descrivi(m_descrizione + QStringLiteral(" (stored as %1)").arg(numero));
        // A stored order given another number is that order renumbered, not a second one.
        if (!m_proprio.isEmpty() && m_proprio != numero && m_archivio.contains(m_proprio)) {
            m_cancellati.insert(m_proprio);
            descrivi(m_descrizione + QStringLiteral(", %1 renumbered").arg(m_proprio));
            m_eventi << QStringLiteral("renumber-saved");
        }
        // Counts a new order saved in the current season after an old-season order was viewed,
        // then waits for the next such view.
        if (m_proprio.isEmpty() && m_stagioneVecchiaVista && m_stagione == stagioneSettaggi) {
            m_eventi << QStringLiteral("old-season-then-new-saved");
            m_stagioneVecchiaVista = false;
        }
        // Copies taken now, because the expectation runs only after the click.
        const QList<Riga> righe = m_lavoro;
        const QString cliente = m_cliente, listino = m_listino, stagione = m_stagione;
        // The notes as the summary shows them before the click, in the normalised form.
        const QString note = notaNormale(a->ordine->riepilogo()->txtNote->toPlainText());
        // Checked by verifica against the stored order: date, customer and list, season, state
        // "10", rows exactly as on screen, notes.
        m_attese.insert(numero, [=](const Fotografia& f) -> QString {
            const auto campo = [&f](const char* c) { return f.campi.value(QString::fromLatin1(c)); };
            if (campo("NETT_DATARIFORDINE") != data)
                return QStringLiteral("order %1 stored with date %2, typed %3").arg(numero, campo("NETT_DATARIFORDINE"), data);
            if (campo("NETT_CLIENTE") != cliente || campo("ORDNETT_LISTINO") != listino)
                return QStringLiteral("order %1 stored for %2/%3, chosen %4/%5")
                    .arg(numero, campo("NETT_CLIENTE"), campo("ORDNETT_LISTINO"), cliente, listino);
            if (campo("NETT_STAGIONE") != stagione)
                return QStringLiteral("order %1 stored in season %2, expected %3").arg(numero, campo("NETT_STAGIONE"), stagione);
            if (f.stato() != QLatin1String("10"))
                return QStringLiteral("order %1 stored in state %2, not \"Da Inviare\"").arg(numero, f.stato());
            if (f.righeLette != righe)
                return QStringLiteral("order %1 stored rows %2, the screen showed %3")
                    .arg(numero, testoRighe(f.righeLette), testoRighe(righe));
            if (notaNormale(f.testoNote) != note)
                return QStringLiteral("order %1 stored notes \"%2\", typed \"%3\"").arg(numero, f.testoNote, note);
            return {};
        });
    }

    // ---- Actions ----

    QString azione(Azione az, QRandomGenerator& r)
    {
        // Short names for the panels the actions work on.
        OrdineInCorso* o = a->ordine;
        TestataOrdine* t = a->testata();
        CorpoOrdine* c = a->corpo();
        RiepilogoOrdine* rp = o->riepilogo();
        descrivi(QString::fromLatin1(nome(az)));
        switch (az) {
        case Azione::Nuovo: {
            // A new order resets every part of the model, whatever was on screen before.
            clic(a->menu->findChild<QWidget*>(QStringLiteral("flbNuovo")));
            if (!visibile(t))
                return QStringLiteral("\"Nuovo Ordine\" did not show the header");
            m_inCorso = true;
            m_modificabile = true;
            m_lavoroAperto = false;
            m_proprio.clear();
            m_stagione = stagioneSettaggi;
            m_cliente.clear();
            m_listino.clear();
            m_consegna.clear();
            m_listiniVisti.clear();
            m_note.clear();
            m_copiaSalvata = false;
            m_testataDaControllare = true;
            m_lavoro.clear();
            m_lavoroNoto = true;
            // The number the program proposed, which the Numero step may type back.
            m_proposto = numeroTestata();
            descrivi(m_descrizione + QStringLiteral(" (number %1)").arg(m_proposto));
            return {};
        }
        case Azione::Ricerca: {
            static const char* tipi[] = {"consegna", "clienti", "listino"};
            // Mostly a lookup still empty, as an agent fills the header.
            QList<int> vuote;
            // Indexes of the lookups still empty: 0 delivery, 1 customer, 2 list.
            for (int i = 0; i < 3; ++i)
                if ((i == 0 ? m_consegna : i == 1 ? m_cliente : m_listino).isEmpty())
                    vuote << i;
            const int a0 = r.bounded(3);
            // Seven times in eight an empty one, when any exist. With empty lookups {0, 2} and a0
            // = 1, the list is chosen.
            const int k = !vuote.isEmpty() && r.bounded(8) != 0 ? vuote[a0 % vuote.size()] : a0;
            QPushButton* b = k == 0 ? t->cmdConsegna : k == 1 ? t->cmdClienti : t->cmdListino;
            const bool esci = r.bounded(8) == 0;
            descrivi(QStringLiteral("lookup %1").arg(QString::fromLatin1(tipi[k])));
            // A disabled button does nothing, and nothing is expected.
            if (!b->isEnabled())
                return {};
            auto esito = std::make_shared<RispostaRicerca>();
            const quint32 riga = r.generate();
            // By default the answer goes straight in, without the dialog.
            Ricerca::setRisponditore(rispostaDiretta(riga, esci, esito));
            // Now and then through the dialog itself, which takes its time; otherwise the answer
            // goes straight in, as the dialog would give it.
            if (r.bounded(6) == 0) {
                Ricerca::setRisponditore({});
                rispondiRicerca(riga, esci, esito);
                clic(b);
                // Put back, so later clicks answer directly again.
                Ricerca::setRisponditore(rispostaDiretta(riga, esci, esito));
                descrivi(m_descrizione + QStringLiteral(" (dialog)"));
            } else {
                clic(b);
            }
            // Neither responder ran. The queued one is told to stop and given a chance to run
            // before the step fails.
            if (!esito->fatto) {
                esito->annullato = true;
                QCoreApplication::processEvents();
                return QStringLiteral("the lookup did not open");
            }
            descrivi(m_descrizione + (esito->codice.isEmpty() ? QStringLiteral(": Esci") : QStringLiteral(": ") + esito->codice));
            // A chosen list is also remembered as seen, since rows keep that list's price until
            // checked.
            if (!esito->codice.isEmpty()) {
                (k == 0 ? m_consegna : k == 1 ? m_cliente : m_listino) = esito->codice;
                if (k == 2)
                    m_listiniVisti.insert(esito->codice);
                m_testataDaControllare = true;
            }
            return {};
        }
        // Choices in tenths: 3 a stored number, 2 this order's own or proposed number, 2 a seven-
        // or eight-digit number out of range, 1 zero, 2 a small number from 1 to 60.
        case Azione::Numero: {
            QString testo;
            const int k = r.bounded(10);
            const QStringList numeri = m_archivio.keys();
            // The compound step's number, used once and then cleared.
            if (m_numeroForzato)
                testo = *std::exchange(m_numeroForzato, std::nullopt);
            else if (k < 3 && !numeri.isEmpty())
                testo = numeri[r.bounded(numeri.size())];
            else if (k < 5)
                testo = m_proprio.isEmpty() ? m_proposto : m_proprio;
            else if (k < 7)
                testo = QString::number(1000000 + r.bounded(99000000));
            else if (k < 8)
                testo = QStringLiteral("0");
            else
                testo = QString::number(1 + r.bounded(60));
            descrivi(QStringLiteral("order number typed: %1").arg(testo));
            // Only a locked box can fail here; what a header box accepts is judged when "Ordine"
            // or "Note" checks it.
            return digitaInTestata(t->txtNordine, testo);
        }
        case Azione::Data: {
            // A mix of dates dataDigitata accepts and refuses: missing year, impossible day or
            // month, and a year before 1800.
            static const char* date[] = {"1/2/2027", "15/01/2027", "29/02/2028", "1", "5/3", "31/02/2026",
                                         "12/13/2027", "1/1/1700", "00/00/0000", "30/6/2026"};
            const QString testo = QString::fromLatin1(date[r.bounded(10)]);
            descrivi(QStringLiteral("order date typed: %1").arg(testo));
            return digitaInTestata(t->txtDataOrdine, testo);
        }
        case Azione::Ordine: {
            const bool dallaTestata = visibile(t);
            // A header is checked only when it is being edited and was typed into since its last
            // check.
            const bool controllo = dallaTestata && m_modificabile && m_testataDaControllare;
            const QString difetto = controllo ? difettoTestata() : QString();
            // Read before the click. A disabled button is still clicked, and then nothing may
            // change.
            const bool abilitato = visibile(o->cmdOrdine) && o->cmdOrdine->isEnabled();
            clic(o->cmdOrdine);
            if (!abilitato)
                return {};
            // A refused header must keep the rows hidden.
            if (controllo && !difetto.isEmpty()) {
                descrivi(m_descrizione + QStringLiteral(" (header refused: %1)").arg(difetto));
                if (visibile(c))
                    return QStringLiteral("\"Ordine\" passed a header the agent expects refused (%1)").arg(difetto);
                rifiutoNumero(difetto);
                return {};
            }
            if (!visibile(c))
                return QStringLiteral("\"Ordine\" did not show the rows");
            if (controllo)
                m_testataDaControllare = false;
            // The first entry to the rows of a new order starts the working copy empty. Modifica
            // opens it with the stored rows instead.
            if (m_modificabile && !m_lavoroAperto) {
                m_lavoroAperto = true;
                m_lavoro.clear();
            }
            return {};
        }
        case Azione::Testata:
            clic(o->cmdTestata);
            return {};
        case Azione::Modifica: {
            // Allowed when the button is shown and enabled, and the summary is not in front.
            const bool puo = visibile(o->cmdModificaOrdine) && o->cmdModificaOrdine->isEnabled() && !visibile(rp);
            clic(o->cmdModificaOrdine);
            if (!puo)
                return {};
            // The button may be offered only for the stored order on screen that is not sent.
            if (!m_archivio.contains(m_proprio))
                return QStringLiteral("\"Modifica\" offered for an order that is not stored");
            if (m_archivio[m_proprio].inviato())
                return QStringLiteral("\"Modifica\" offered for a sent order");
            m_modificabile = true;
            m_lavoroAperto = true;
            m_copiaSalvata = false;
            m_testataDaControllare = true;
            // The working copy must now hold the stored rows exactly.
            m_lavoro = m_archivio[m_proprio].righeLette;
            m_lavoroNoto = true;
            return {};
        }
        case Azione::Esci:
        case Azione::Annulla: {
            // Both leave the order, asking first when unsaved changes would be lost.
            const bool esci = az == Azione::Esci;
            descrivi(m_descrizione + (m_risposta ? QString() : QStringLiteral(" (answered No)")));
            // The program asks only when there are changes not saved with "Salva". Answering No
            // keeps the order open.
            const bool chiede = m_modificabile && !m_copiaSalvata;
            clic(esci ? static_cast<QWidget*>(o->cmdEsci) : rp->cmdAnnullaOrdine);
            if (chiede && !m_risposta)
                return {};
            m_inCorso = false;
            m_modificabile = false;
            m_lavoroAperto = false;
            // Leaving an order must bring back the menu.
            if (!menuVisibile())
                return esci ? QStringLiteral("\"Esci\" did not bring the menu back")
                            : QStringLiteral("\"Annulla\" did not bring the menu back");
            return {};
        }
        case Azione::Note: {
            // From the header, a header typed since its check is checked first.
            const bool controllo = visibile(t) && m_modificabile && m_testataDaControllare;
            const QString difettoT = controllo ? difettoTestata() : QString();
            // A header defect comes first; otherwise an editable order's rows must be valid. A
            // viewed order's rows are not judged.
            const QString difetto = !difettoT.isEmpty() ? difettoT : m_modificabile ? difettoRighe() : QString();
            // A viewed order without rows has nothing to summarise.
            const bool vuoto = !m_modificabile && m_lavoro.isEmpty();
            const bool abilitato = visibile(o->cmdNote) && o->cmdNote->isEnabled();
            clic(o->cmdNote);
            if (!abilitato)
                return {};
            // The summary must show exactly when nothing was refused.
            const bool atteso = difetto.isEmpty() && !vuoto;
            if (!atteso)
                descrivi(m_descrizione + QStringLiteral(" (refused: %1)").arg(difetto));
            // Either outcome against the prediction fails the step, naming the rows or the
            // expected defect.
            if (visibile(rp) != atteso)
                return atteso ? QStringLiteral("\"Note\" refused rows the agent expects accepted: %1").arg(testoRighe(m_lavoro))
                              : QStringLiteral("\"Note\" accepted an order the agent expects refused (%1)").arg(difetto);
            if (!difettoT.isEmpty()) {
                // Counts a renumbering refused because the number is in use.
                rifiutoNumero(difettoT);
                if (!visibile(t))
                    return QStringLiteral("\"Note\" refused the header (%1) without showing it").arg(difettoT);
            } else if (controllo) {
                m_testataDaControllare = false;
            }
            // The check puts totals and prices right; the rows themselves stay as the agent left them.
            return controllaLavoro();
        }
        case Azione::Rinumera:
            return rinumera(r);
        case Azione::Registra: {
            // A disabled Registra is clicked anyway and must change nothing.
            if (!rp->cmdRegistra->isEnabled()) {
                clic(rp->cmdRegistra);
                return {};
            }
            // Including notes with a line break and one over sixty characters, so a note stored
            // over several rows is covered.
            static const char* note[] = {"", "Consegna al mattino", "Riga uno\nRiga due",
                                         "Una nota lunga che supera i sessanta caratteri di una riga, e va divisa in pezzi"};
            // Half the time the notes are replaced; otherwise they stay as typed or stored.
            if (r.bounded(2))
                rp->txtNote->setPlainText(QString::fromUtf8(note[r.bounded(4)]));
            // The prediction reads the screen, so it must come before the click that may change
            // it.
            attendiSalvataggio();
            clic(rp->cmdRegistra);
            dopoSalvataggio(false);
            return {};
        }
        case Azione::Salva: {
            // "Salva" is cmdReset, offered only for an editable order with the button enabled.
            if (!m_modificabile || !c->cmdReset->isEnabled())
                return {};
            allinea();
            // What is being typed is part of what the agent saves.
            c->grdDati->chiudiEditor();
            m_lavoro = righeGriglia();
            attendiSalvataggio();
            clic(c->cmdReset);
            dopoSalvataggio(true);
            // After the save the grid is taken as it stands at the next allinea.
            m_lavoroNoto = false;
            return {};
        }
        case Azione::Riga:
            return digitaRiga(r);
        case Azione::F2:
        case Azione::F4:
        case Azione::F9: {
            if (!m_modificabile)
                return {};
            GrigliaRighe* g = c->grdDati;
            // All rows the model reports, including the new-row line.
            const int righe = c->modello()->rowCount();
            // Mostly where the command is meant to be used (F9: the new-row line), now and then above.
            const int sopra = static_cast<int>(r.bounded(3));
            // Mostly the last line: F9 two times in three, otherwise up to two rows above it. For
            // example, 5 lines and sopra 2 picks row 2.
            const int riga = std::max(0, righe - 1 - (az == Azione::F9 && r.bounded(3) != 0 ? 0 : sopra));
            g->setFocus(Qt::OtherFocusReason);
            // One time in three the command is given from the colour column.
            g->vaiA(riga, r.bounded(3) == 0 ? colColore : colArticolo);
            const Qt::Key k = az == Azione::F2 ? Qt::Key_F2 : az == Azione::F4 ? Qt::Key_F4 : Qt::Key_F9;
            // F4 copies the last row typed to a new last row and refuses every row above it; on
            // the new-row line, or with that line off screen, the outcome is read back.
            allinea();
            const int dati = c->modello()->righeDati();
            // Whether the new-row line lies wholly inside the viewport.
            const bool lineaNuovaVisibile = g->rowViewportPosition(dati) >= 0
                && g->rowViewportPosition(dati) + g->rowHeight(dati) <= g->viewport()->height();
            std::optional<QList<Riga>> previste;
            // The top row may be cut short; primoIntero is the first row shown whole. Seeds 3 and
            // 7 failed on exactly this case.
            const int cima = std::max(0, g->rowAt(0));
            const int primoIntero = g->rowViewportPosition(cima) < 0 ? cima + 1 : cima;
            // Predicted only on a row below the first whole row and above the new-row line. On the
            // last data row a valid row is appended again and an invalid one leaves the outcome
            // unknown; higher up nothing changes.
            if (az == Azione::F4 && m_lavoroNoto && lineaNuovaVisibile && primoIntero < riga && riga < dati) {
                previste = m_lavoro;
                if (riga == dati - 1 && m_lavoro[riga].valida(m_stagione))
                    previste->append(m_lavoro[riga]);
                else if (riga == dati - 1)
                    previste.reset();
            }
            // F9 repeats the last row typed over the colours ticked, from the new-row line only.
            const bool colori = az == Azione::F9 && m_lavoroNoto && lineaNuovaVisibile && primoIntero < riga && dati > 0;
            if (colori && riga < dati)
                previste = m_lavoro; // refused above the new-row line
            // The dialog is expected only on the new-row line after a valid last row.
            const bool coloriPrevisti = colori && riga == dati && m_lavoro[dati - 1].valida(m_stagione);
            std::shared_ptr<RispostaRicerca> esito;
            // The responder is queued before the key, so it is waiting when the dialog opens.
            if (az == Azione::F9) {
                esito = std::make_shared<RispostaRicerca>();
                rispondiColori(r.generate(), esito);
            }
            QTest::keyClick(g, k);
            // The key opened no dialog. The queued responder is stopped so it cannot act on a
            // later dialog.
            if (esito && !esito->fatto) {
                // No dialog (not the last row, an incomplete row): nothing may wait for one.
                esito->annullato = true;
                QCoreApplication::processEvents();
            }
            if (coloriPrevisti) {
                if (!esito->fatto)
                    return QStringLiteral("F9 on the new-row line after a complete row opened no colour dialog");
                // The source row is repeated once per colour ticked, in list order, with the
                // quantities only when "Copia quantità taglie" stayed chosen.
                previste = m_lavoro;
                const Riga sorgente = m_lavoro[dati - 1];
                for (const QString& colore : std::as_const(esito->colori)) {
                    Riga nuova{sorgente.articolo, colore, {}};
                    if (esito->copia)
                        nuova.q = sorgente.q;
                    previste->append(nuova);
                }
                descrivi(m_descrizione + QStringLiteral(" (colours %1%2)")
                                             .arg(esito->colori.join(QLatin1Char(',')),
                                                  esito->copia ? QString() : QStringLiteral(", no quantities")));
            }
            descrivi(m_descrizione + QStringLiteral(" on row %1 of %2").arg(riga + 1).arg(righe));
            // With a prediction the rows must match exactly; without one they are re-read at the
            // next allinea.
            if (previste) {
                m_lavoro = *previste;
                descrivi(m_descrizione + QStringLiteral(" (predicted %1 rows)").arg(m_lavoro.size()));
            } else {
                m_lavoroNoto = false;
            }
            return controllaLavoro();
        }
        case Azione::F5Canc: {
            if (!m_modificabile)
                return {};
            allinea();
            GrigliaRighe* g = c->grdDati;
            const int n = c->modello()->righeDati();
            if (n == 0)
                return {};
            QList<int> scelte;
            // One to three distinct rows, never more than there are: with two rows, one or two.
            const int quante = 1 + r.bounded(std::min(n, 3));
            while (scelte.size() < quante) {
                const int x = r.bounded(n);
                if (!scelte.contains(x))
                    scelte << x;
            }
            g->setFocus(Qt::OtherFocusReason);
            for (const int x : scelte) {
                g->vaiA(x, colArticolo);
                // F5 marks each chosen row; the single Delete afterwards removes all marked rows
                // at once.
                QTest::keyClick(g, Qt::Key_F5);
            }
            QTest::keyClick(g, Qt::Key_Delete);
            // Removing from the highest index down keeps the lower indexes valid in m_lavoro.
            std::sort(scelte.begin(), scelte.end(), std::greater<int>());
            QStringList testo;
            for (const int x : scelte) {
                testo << QString::number(x + 1);
                m_lavoro.removeAt(x);
            }
            descrivi(QStringLiteral("F5 on rows %1, then Canc").arg(testo.join(QLatin1Char(','))));
            return controllaLavoro();
        }
        case Azione::Archivio: {
            clic(a->menu->findChild<QWidget*>(QStringLiteral("flbMostra")));
            if (!visibile(archivio()))
                return QStringLiteral("\"Mostra Ordine\" did not open the archive");
            // Large enough that the list and the duplicate frame fit on screen.
            archivio()->resize(1180, 760);
            // The list must show every stored order the moment it opens.
            return controllaLista();
        }
        case Azione::Seleziona: {
            auto* g = inArchivio<FlexGrid>("flxOrdini");
            if (!g || g->rows() <= 1)
                return {};
            // Row 0 is the header; column 1 holds the order number.
            const int riga = 1 + r.bounded(g->rows() - 1);
            g->scrollTo(g->model()->index(riga - 1, 1));
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(riga - 1, 1)).center());
            descrivi(QStringLiteral("archive: select %1").arg(g->textMatrix(riga, 1)));
            return {};
        }
        case Azione::Dettagli: {
            const QString n = selezionato();
            descrivi(QStringLiteral("archive: Dettagli of %1").arg(n));
            clic(inArchivio("cmdDettagli"));
            if (n.isEmpty())
                return {};
            // "Dettagli" hides the archive and shows the order's header.
            if (visibile(archivio()) || !visibile(t))
                return QStringLiteral("\"Dettagli\" did not show order %1").arg(n);
            if (!m_archivio.contains(n))
                return QStringLiteral("the archive lists %1, which is not stored").arg(n);
            // The order shown becomes the one the model follows, viewed and not editable.
            const Fotografia& f = m_archivio[n];
            m_inCorso = true;
            m_modificabile = false;
            m_lavoroAperto = false;
            m_proprio = n;
            m_stagione = f.campi.value(QStringLiteral("NETT_STAGIONE"));
            // Remembered for the old-season-then-new-saved event.
            if (m_stagione != stagioneSettaggi)
                m_stagioneVecchiaVista = true;
            m_cliente = f.campi.value(QStringLiteral("NETT_CLIENTE"));
            m_listino = f.campi.value(QStringLiteral("ORDNETT_LISTINO"));
            m_consegna = f.campi.value(QStringLiteral("Consegna"));
            m_listiniVisti = {m_listino};
            m_copiaSalvata = false;
            m_testataDaControllare = false;
            m_lavoro = f.righeLette;
            m_lavoroNoto = true;
            // The header must show the order chosen, with its stored notes.
            if (numeroTestata() != n)
                return QStringLiteral("\"Dettagli\" of %1 shows number %2").arg(n, numeroTestata());
            if (notaNormale(rp->txtNote->toPlainText()) != notaNormale(f.testoNote))
                return QStringLiteral("\"Dettagli\" of %1 shows notes \"%2\", stored \"%3\"")
                    .arg(n, rp->txtNote->toPlainText(), f.testoNote);
            return {};
        }
        case Azione::Cancella: {
            const QString n = selezionato();
            descrivi(QStringLiteral("archive: Cancella %1%2").arg(n, m_risposta ? QString() : QStringLiteral(" (answered No)")));
            // Deletion is expected only after a Yes, and only for a stored order that is not sent.
            // Sent orders must stay.
            if (!n.isEmpty() && m_risposta && m_archivio.contains(n) && !m_archivio[n].inviato()) {
                m_cancellati.insert(n);
                if (!m_archivio[n].righeLette.isEmpty())
                    m_eventi << QStringLiteral("cancel-with-rows");
            }
            clic(inArchivio("cmdCancella"));
            return controllaLista();
        }
        case Azione::Sospendi: {
            const QString n = selezionato();
            descrivi(QStringLiteral("archive: Sospendi %1").arg(n));
            // An unsent order goes to "01". A sent one must stay as it is.
            if (!n.isEmpty() && m_archivio.contains(n) && !m_archivio[n].inviato())
                attendiStato(n, QStringLiteral("0"), QStringLiteral("1"));
            clic(inArchivio("cmdSospendi"));
            return controllaLista();
        }
        case Azione::Invia: {
            const QString n = selezionato();
            descrivi(QStringLiteral("archive: Invia %1%2").arg(n, m_risposta ? QString() : QStringLiteral(" (answered No)")));
            // Becomes "10". A sent order changes only after a Yes; an unsent one changes without
            // asking.
            if (!n.isEmpty() && m_archivio.contains(n) && (!m_archivio[n].inviato() || m_risposta))
                attendiStato(n, QStringLiteral("1"), QStringLiteral("0"));
            clic(inArchivio("cmdInvia"));
            return controllaLista();
        }
        case Azione::Duplica:
            return duplica(r);
        case Azione::EsciArchivio:
            clic(inArchivio("cmdEsci"));
            if (!menuVisibile())
                return QStringLiteral("the archive's \"Esci\" did not bring the menu back");
            return {};
        }
        return {};
    }

    // Counts a stored order's renumbering that was refused because the new number belongs to
    // another order.
    void rifiutoNumero(const QString& difetto)
    {
        if (!m_proprio.isEmpty() && difetto.contains(QLatin1String("belongs to another order")))
            m_eventi << QStringLiteral("renumber-refused-in-use");
    }

    // Testata, Modifica, another number (mostly one a stored order has), then "Ordine" or "Note",
    // and "Registra" when the summary comes: each part checked as a step of its own.
    QString rinumera(QRandomGenerator& r)
    {
        QStringList parti;
        // Runs one part as a step of its own. Expectations are cleared before and after, so each
        // part's checks see only its own changes.
        const auto parte = [&](Azione az) -> QString {
            m_attese.clear();
            m_cancellati.clear();
            QString e = azione(az, r);
            parti << m_descrizione;
            if (e.isEmpty())
                e = verifica();
            m_attese.clear();
            m_cancellati.clear();
            return e;
        };
        // The description lists every part run, in order, whether or not it failed.
        const auto fine = [&](const QString& e) {
            descrivi(QStringLiteral("renumber: ") + parti.join(QStringLiteral(" > ")));
            return e;
        };
        // An order only viewed: often its rows first, as the agent looks before he changes.
        if (!m_modificabile && visibile(a->testata()) && r.bounded(2) == 0)
            if (QString e = parte(Azione::Ordine); !e.isEmpty())
                return fine(e);
        // Renumbering is done from the header, so the rows panel goes back to it.
        if (visibile(a->corpo()))
            if (QString e = parte(Azione::Testata); !e.isEmpty())
                return fine(e);
        if (!m_modificabile)
            if (QString e = parte(Azione::Modifica); !e.isEmpty())
                return fine(e);
        // Half the time another stored order's number, which must be refused; otherwise an unused
        // number from 100000 to 899999.
        QStringList altri = m_archivio.keys();
        altri.removeAll(m_proprio);
        QString numero;
        if (!altri.isEmpty() && r.bounded(2) == 0) {
            numero = altri[r.bounded(altri.size())];
        } else {
            do
                numero = seiCifre(100000 + r.bounded(800000));
            while (m_archivio.contains(numero));
        }
        m_numeroForzato = numero;
        if (QString e = parte(Azione::Numero); !e.isEmpty())
            return fine(e);
        m_numeroForzato.reset();
        // Half the time through the rows before the notes. If the rows do not show, the header was
        // refused and the part ends there.
        if (r.bounded(2) == 0 && visibile(a->ordine->cmdOrdine))
            if (QString e = parte(Azione::Ordine); !e.isEmpty() || !visibile(a->corpo()))
                return fine(e);
        // No summary means "Note" refused the order, so there is nothing to register.
        if (QString e = parte(Azione::Note); !e.isEmpty() || !visibile(a->ordine->riepilogo()))
            return fine(e);
        return fine(parte(Azione::Registra));
    }

    void dopoSalvataggio(bool copia)
    {
        // No expectation means the save was predicted refused, and the model keeps its number.
        if (m_attese.isEmpty())
            return;
        // The one number attendiSalvataggio expected becomes this order's own.
        m_proprio = m_attese.firstKey();
        if (copia)
            m_copiaSalvata = true;
        m_testataDaControllare = false;
    }

    // Selects the whole text and types over it; empty text is a Backspace on the selection.
    QString digitaInTestata(QLineEdit* box, const QString& testo)
    {
        const bool scrivibile = !box->isReadOnly();
        const QString prima = box->text();
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        if (testo.isEmpty())
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            QTest::keyClicks(box, testo);
        // A read-only box passes only if its text did not change.
        if (!scrivibile)
            return box->text() != prima ? QStringLiteral("a locked header box took \"%1\"").arg(testo) : QString();
        // A typed header must be checked again by the next "Ordine" or "Note".
        m_testataDaControllare = true;
        return {};
    }

    // A row typed on the new-row line: F1, article, Tab, colour, Tab, quantities in the chosen size
    // cells, Enter.
    QString digitaRiga(QRandomGenerator& r)
    {
        if (!m_modificabile)
            return {};
        allinea();
        CorpoOrdine* c = a->corpo();
        GrigliaRighe* g = c->grdDati;
        g->setFocus(Qt::OtherFocusReason);
        // Now and then the agent scrolls with the scrollbar first, so that F1 starts from a grid
        // that does not show its first row.
        QScrollBar* barra = g->verticalScrollBar();
        // One time in three, when the grid can scroll, the scrollbar is moved so the first row is
        // off screen.
        if (r.bounded(3) == 0 && barra->maximum() > 0) {
            barra->setValue(1 + r.bounded(barra->maximum()));
            QCoreApplication::processEvents();
        }
        // F1 goes to the last row wholly on screen, without scrolling: measured on the screen.
        const int primo = std::max(0, g->rowAt(0));
        int ultimaVisibile = primo;
        for (int i = primo; i < c->modello()->rowCount(); ++i) {
            if (g->rowViewportPosition(i) + g->rowHeight(i) > g->viewport()->height())
                break;
            ultimaVisibile = i;
        }
        // F1 must go to that row without scrolling.
        QTest::keyClick(g, Qt::Key_F1);
        const QModelIndex cur = g->currentIndex();
        if (!cur.isValid())
            return QStringLiteral("F1 left the grid without a current row");
        if (std::max(0, g->rowAt(0)) != primo)
            return QStringLiteral("F1 scrolled the grid: row %1 was at the top, now row %2").arg(primo + 1).arg(g->rowAt(0) + 1);
        if (cur.row() != ultimaVisibile)
            return QStringLiteral("F1 went to row %1, the last row on screen is %2 (top row %3 at y=%4, rows of %5 px, "
                                  "%6 px shown)")
                .arg(cur.row() + 1).arg(ultimaVisibile + 1).arg(primo + 1).arg(g->rowViewportPosition(primo))
                .arg(g->rowHeight(primo)).arg(g->viewport()->height());
        // Counted only when F1 started from a scrolled grid.
        if (primo > 0)
            m_eventi << QStringLiteral("f1-scrolled");
        // The new-row line, the model's last row.
        const int nuova = c->modello()->rowCount() - 1;
        g->vaiA(nuova, colArticolo);

        const Articolo* art = nullptr;
        QString testoArt;
        // Eight times in ten a catalogue article, a third of those in lower case; otherwise a code
        // outside the catalogue, which makes the row invalid.
        if (r.bounded(10) < 8) {
            art = &catalogo()[r.bounded(catalogo().size())];
            testoArt = r.bounded(3) == 0 ? art->codice.toLower() : art->codice;
        } else {
            static const char* sbagliati[] = {"XX99", "NT01", "zz1"};
            testoArt = QString::fromLatin1(sbagliati[r.bounded(3)]);
        }
        QString colore, testoCol;
        // Eight in ten a valid colour, half of those typed without leading zeros: "000010" as
        // "10".
        if (art && r.bounded(10) < 8) {
            colore = art->colori[r.bounded(art->colori.size())];
            testoCol = r.bounded(2) ? colore : QString::number(colore.toInt());
        } else {
            static const char* sbagliati[] = {"9", "3", "77"};
            testoCol = QString::fromLatin1(sbagliati[r.bounded(3)]);
        }
        // The row as the agent expects it stored, in the catalogue's codes.
        Riga attesa{art ? art->codice : QString(), colore, {}};
        QList<std::pair<int, QString>> celle;
        if (art) {
            // One to three cells. A size drawn twice is typed only once.
            const int quante = 1 + r.bounded(3);
            for (int i = 0; i < quante; ++i) {
                const int taglia = art->taglie[r.bounded(art->taglie.size())];
                // Quantities from 1 to 30, and one time in six from 1 to 999.
                const QString q = QString::number(1 + r.bounded(r.bounded(6) == 0 ? 999 : 30));
                if (attesa.q[taglia - 1].isEmpty()) {
                    attesa.q[taglia - 1] = q;
                    celle << std::pair{taglia, q};
                }
            }
            // Now and then a quantity under a size the article lacks: the cell takes nothing.
            if (r.bounded(6) == 0) {
                QList<int> mancanti;
                for (int k = 2; k <= 20; ++k) // size 1 sends the cursor to the first size there is
                    if (!art->taglie.contains(k))
                        mancanti << k;
                celle << std::pair{mancanti[r.bounded(mancanti.size())], QStringLiteral("3")};
            }
        }
        const bool valida = attesa.valida(m_stagione);
        QStringList testo{testoArt, testoCol};
        for (const auto& [taglia, q] : celle)
            testo << QStringLiteral("t%1=%2").arg(taglia).arg(q);
        descrivi(QStringLiteral("row typed: %1").arg(testo.join(QLatin1Char(' '))));

        // Article, Tab, colour, Tab, then each size cell reached directly, and Enter to finish the
        // row.
        digita(testoArt);
        tasto(Qt::Key_Tab);
        digita(testoCol);
        tasto(Qt::Key_Tab);
        for (const auto& [taglia, q] : celle) {
            g->vaiA(nuova, colPrimaTaglia + taglia - 1);
            digita(q);
        }
        tasto(Qt::Key_Return);
        // Only a valid row is appended, and only when the rows are known; otherwise the grid is
        // re-read next time.
        if (valida && m_lavoroNoto) {
            m_lavoro << attesa;
        } else {
            m_lavoroNoto = false;
        }
        return controllaLavoro();
    }

    // The rows on screen against what the agent expects; sizes and prices whatever he typed.
    QString controllaLavoro()
    {
        // Rows must match exactly when known. In the current season no row may hold a quantity
        // under a size its article lacks.
        const QList<Riga> schermo = righeGriglia();
        if (m_lavoroNoto && schermo != m_lavoro)
            return QStringLiteral("the grid shows %1, the agent expects %2").arg(testoRighe(schermo), testoRighe(m_lavoro));
        const ModelloRighe* m = a->corpo()->modello();
        for (int i = 0; i < schermo.size(); ++i) {
            const Articolo* art = articolo(schermo[i].articolo);
            if (!art || m_stagione != stagioneSettaggi)
                continue;
            for (int k = 0; k < 20; ++k)
                if (!schermo[i].q[k].isEmpty() && !art->taglie.contains(k + 1))
                    return QStringLiteral("row %1 holds %2 under size %3, which %4 lacks")
                        .arg(i + 1).arg(schermo[i].q[k]).arg(k + 1).arg(art->codice);
            const QString prezzo = m->testo(i, colPrezzo);
            // An empty price passes; otherwise it must match the article's price in some list
            // chosen since the order was opened.
            bool giusto = prezzo.isEmpty();
            for (const QString& l : m_listiniVisti)
                giusto = giusto || qFuzzyCompare(1 + prezzo.toDouble(), 1 + prezzoListino(l, art->codice));
            if (!giusto)
                return QStringLiteral("row %1 of %2 priced %3, the list says %4")
                    .arg(i + 1).arg(art->codice, prezzo).arg(prezzoListino(m_listino, art->codice));
        }
        return {};
    }

    QString selezionato() const
    {
        auto* g = inArchivio<FlexGrid>("flxOrdini");
        // Empty when the list has no orders or no row is current.
        if (!g || g->rows() <= 1 || g->row() < 1)
            return {};
        return g->textMatrix(g->row(), 1);
    }

    // The list shows every stored order once, in number order.
    QString controllaLista() const
    {
        auto* g = inArchivio<FlexGrid>("flxOrdini");
        if (!g)
            return QStringLiteral("no archive list");
        QStringList lista;
        for (int r = 1; r < g->rows(); ++r)
            lista << g->textMatrix(r, 1);
        QStringList attesi;
        // Stored orders minus those being deleted, plus any the step is adding, sorted by number.
        for (auto it = m_archivio.cbegin(); it != m_archivio.cend(); ++it)
            if (!m_cancellati.contains(it.key()))
                attesi << it.key();
        // Orders the step adds appear too.
        for (auto it = m_attese.cbegin(); it != m_attese.cend(); ++it)
            if (!attesi.contains(it.key()))
                attesi << it.key();
        // Additions are appended after the map's sorted keys, so the whole list is sorted again.
        std::sort(attesi.begin(), attesi.end());
        if (lista != attesi)
            return QStringLiteral("the archive lists %1, stored are %2").arg(lista.join(QLatin1Char(',')), attesi.join(QLatin1Char(',')));
        return {};
    }

    void attendiStato(const QString& n, const QString& invia, const QString& parziale)
    {
        // The order as stored before the step. Only its state pair may change; rows and notes must
        // stay byte for byte.
        const Fotografia prima = m_archivio[n];
        const QStringList nomi = m_nomiTestata;
        m_attese.insert(n, [=](const Fotografia& f) -> QString {
            Fotografia atteso = prima;
            atteso.testata = prima.testataConStato(invia, parziale, nomi);
            if (!(f == atteso))
                return QStringLiteral("order %1 after a state change: %2 / rows %3, expected %4 / rows %5")
                    .arg(n, f.testata, f.righe.join(QLatin1Char(';')), atteso.testata, atteso.righe.join(QLatin1Char(';')));
            return {};
        });
    }

    QString duplica(QRandomGenerator& r)
    {
        const QString origine = selezionato();
        clic(inArchivio("cmdDuplicaOrdine"));
        auto* nuovo = inArchivio<QLineEdit>("txtOrdineNuovo");
        auto* data = inArchivio<QLineEdit>("txtDataOrdineCopia");
        // Nothing selected, or no duplicate frame: the click must change nothing.
        if (origine.isEmpty() || !visibile(inArchivio("Frame1")) || !nuovo || !data)
            return {};
        const QString proposto = nuovo->text();
        const int k = r.bounded(10);
        // Three times in ten a number is typed: one in ten a stored number, which must be refused,
        // and two in ten a three-digit one.
        if (k >= 7) {
            const QStringList numeri = m_archivio.keys();
            const QString testo = k == 7 ? numeri[r.bounded(numeri.size())] : QString::number(100 + r.bounded(900));
            nuovo->setFocus();
            nuovo->selectAll();
            QTest::keyClicks(nuovo, testo);
        }
        // One time in five a typed date, possibly one dataDigitata refuses.
        if (r.bounded(5) == 0) {
            static const char* date[] = {"1/3/2027", "31/02/2026", "5/3"};
            data->setFocus();
            data->selectAll();
            QTest::keyClicks(data, QString::fromLatin1(date[r.bounded(3)]));
        }
        const QString nota = r.bounded(2) ? QStringLiteral("Copia per il riassortimento") : QString();
        inArchivio<QPlainTextEdit>("txtNote")->setPlainText(nota);
        const qlonglong valore = nuovo->text().toLongLong();
        const QString numero = seiCifre(valore);
        const auto giorno = dataDigitata(data->text());
        descrivi(QStringLiteral("archive: Duplica %1 as %2 (proposed %3), date %4")
                     .arg(origine, nuovo->text(), proposto, data->text()));
        // A copy is expected only for a stored source, a readable date and an unused number from 1
        // to 999999.
        if (m_archivio.contains(origine) && giorno && valore >= 1 && valore <= 999999 && !m_archivio.contains(numero)) {
            const Fotografia sorgente = m_archivio[origine];
            const QString giorni = DataANumero(*giorno);
            m_attese.insert(numero, [=](const Fotografia& f) -> QString {
                for (const char* c : {"NETT_CLIENTE", "NETT_STAGIONE", "ORDNETT_LISTINO", "Ditta", "Desc_Cliente", "Consegna"})
                    if (f.campi.value(QString::fromLatin1(c)) != sorgente.campi.value(QString::fromLatin1(c)))
                        return QStringLiteral("copy %1 of %2: %3 is %4, the source has %5")
                            .arg(numero, origine, QString::fromLatin1(c), f.campi.value(QString::fromLatin1(c)),
                                 sorgente.campi.value(QString::fromLatin1(c)));
                if (f.campi.value(QStringLiteral("NETT_DATARIFORDINE")) != giorni)
                    return QStringLiteral("copy %1 dated %2, typed %3").arg(numero, f.campi.value(QStringLiteral("NETT_DATARIFORDINE")), giorni);
                if (f.stato() != QLatin1String("10"))
                    return QStringLiteral("copy %1 in state %2, not \"Da Inviare\"").arg(numero, f.stato());
                // Rows, totals and prices are copied unchanged, even where current prices differ.
                if (f.righeLette != sorgente.righeLette || f.totali != sorgente.totali || f.prezzi != sorgente.prezzi)
                    return QStringLiteral("copy %1 has rows %2, the source %3")
                        .arg(numero, testoRighe(f.righeLette), testoRighe(sorgente.righeLette));
                // The note comes back with CR LF appended: an empty note is stored as "\r\n".
                if (f.testoNote != nota + QStringLiteral("\r\n"))
                    return QStringLiteral("copy %1 has notes \"%2\"").arg(numero, f.testoNote);
                return {};
            });
            descrivi(m_descrizione + QStringLiteral(" (copied as %1)").arg(numero));
            m_eventi << QStringLiteral("duplicate");
        } else {
            descrivi(m_descrizione + QStringLiteral(" (refused)"));
        }
        clic(inArchivio("cmdAvviaDuplica"));
        // A refused copy may leave the frame open; it is closed so the archive list can be
        // checked.
        if (visibile(inArchivio("Frame1")))
            clic(inArchivio("cmdEsciDuplicaOrdine"));
        return controllaLista();
    }

    // ---- The invariants, after every step ----

    QString verifica()
    {
        if (!m_lettore)
            m_lettore = std::make_unique<Database>(a->g.fileOrdini(), Database::Mode::ReadOnly);
        Database& db = *m_lettore;
        // Checks the whole file's structure before any content comparison.
        const QString integrita = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (integrita != QLatin1String("ok"))
            return QStringLiteral("integrity_check: %1").arg(integrita);
        // A number held by more than one header.
        const QString doppi = db.scalar(QStringLiteral("SELECT group_concat(n) FROM (SELECT NETT_RIFORDINE n FROM ORDNETT "
                                                       "GROUP BY NETT_RIFORDINE HAVING count(*) > 1)")).toString();
        if (!doppi.isEmpty())
            return QStringLiteral("order numbers stored twice: %1").arg(doppi);
        for (const char* tabella : {"ORDNETC", "ORDNETN"}) {
            // Rows or notes whose number has no header.
            const QString orfani = db.scalar(QStringLiteral("SELECT group_concat(DISTINCT NETT_RIFORDINE) FROM %1 WHERE NETT_RIFORDINE "
                                                            "NOT IN (SELECT NETT_RIFORDINE FROM ORDNETT)")
                                                 .arg(QString::fromLatin1(tabella))).toString();
            if (!orfani.isEmpty())
                return QStringLiteral("%1 holds rows of orders without a header: %2").arg(QString::fromLatin1(tabella), orfani);
        }
        // Every number either in the file or in the model is examined, so both a vanished and an
        // unexpected order are found.
        const QMap<QString, Fotografia> ora = leggiArchivio(db, *m_colonne);
        QSet<QString> numeri(ora.keyBegin(), ora.keyEnd());
        for (auto it = m_archivio.keyBegin(); it != m_archivio.keyEnd(); ++it)
            numeri.insert(*it);
        QStringList ordinati(numeri.begin(), numeri.end());
        std::sort(ordinati.begin(), ordinati.end());
        for (const QString& n : ordinati) {
            if (m_cancellati.contains(n)) {
                // A deleted order leaves the model once its absence is confirmed.
                if (ora.contains(n))
                    return QStringLiteral("order %1 was to be deleted and is still stored").arg(n);
                m_archivio.remove(n);
                continue;
            }
            if (m_attese.contains(n)) {
                if (!ora.contains(n))
                    return QStringLiteral("order %1 was to be stored and is not").arg(n);
                // The step's own expectation first, then the general rules every order must meet.
                QString e = m_attese[n](ora[n]);
                if (e.isEmpty())
                    e = controllaOrdine(n, ora[n]);
                if (!e.isEmpty())
                    return e;
                // The model takes the stored version, quoting and all.
                m_archivio[n] = ora[n];
                continue;
            }
            if (!ora.contains(n))
                return QStringLiteral("order %1 has gone").arg(n);
            if (!m_archivio.contains(n))
                return QStringLiteral("order %1 appeared (rows %2)").arg(n, testoRighe(ora[n].righeLette));
            // Any order the step was not meant to change must be identical, header, rows and
            // notes.
            if (!(ora[n] == m_archivio[n]))
                return QStringLiteral("order %1 changed:\n    was %2\n        %3\n        %4\n    now %5\n        %6\n        %7")
                    .arg(n, m_archivio[n].testata, m_archivio[n].righe.join(QStringLiteral("; ")),
                         m_archivio[n].note.join(QStringLiteral("; ")), ora[n].testata,
                         ora[n].righe.join(QStringLiteral("; ")), ora[n].note.join(QStringLiteral("; ")));
        }
        // With no order open for editing, the working copy must be empty.
        if (!(m_inCorso && m_lavoroAperto)) {
            const int temp = db.scalar(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")).toInt();
            if (temp != 0)
                return QStringLiteral("the working copy holds %1 rows outside order entry").arg(temp);
        }
        return {};
    }
};

struct Esito
{
    int passo = -1; // index of the failing step, -1 when none failed
    QString messaggio;
    QStringList descrizioni;
};

// Runs the steps on a fresh data folder; stops at the first failure.
Esito ripeti(const QList<Passo>& passi)
{
    // A fresh Cammino reseeds the data, so each replay starts from the same file.
    Esito e;
    Cammino c;
    for (int i = 0; i < passi.size(); ++i) {
        const QString m = c.esegui(passi[i]);
        e.descrizioni << c.descrizione();
        if (!m.isEmpty()) {
            e.passo = i;
            e.messaggio = m;
            break;
        }
    }
    return e;
}

// The kind of a failure: its message without the numbers in it (order numbers, rows, counts),
// so that a shorter walk failing on another order in the same way still counts as the same fault.
QString genere(const QString& messaggio)
{
    // First line only, digits replaced by "#", cut to 60 characters: "order 000012 has gone"
    // becomes "order # has gone".
    static const QRegularExpression cifre(QStringLiteral("\\d+"));
    QString m = messaggio.section(QLatin1Char('\n'), 0, 0);
    return m.replace(cifre, QStringLiteral("#")).left(60);
}

// Takes steps away as long as the walk still fails the way it first failed, by halves, then
// quarters, down to single steps. A shorter walk that fails some other way is not kept: it would
// hide the original fault behind another.
QList<Passo> accorcia(QList<Passo> passi, const QString& errore, qint64 millisecondi)
{
    // Blocks of half, a quarter, and so on down to one step. For 40 steps: 20, 10, 5, 2, 1.
    const QString atteso = genere(errore);
    QElapsedTimer orologio;
    orologio.start();
    for (int blocco = std::max(1, static_cast<int>(passi.size()) / 2); blocco >= 1; blocco /= 2) {
        for (int i = 0; i + blocco <= passi.size() && orologio.elapsed() < millisecondi;) {
            QList<Passo> prova = passi;
            prova.remove(i, blocco);
            const Esito e = ripeti(prova);
            // A removal is kept when the walk still fails the same way. The steps after the
            // failing one are dropped, since they never ran.
            if (e.passo >= 0 && genere(e.messaggio) == atteso)
                passi = prova.mid(0, e.passo + 1);
            else
                i += blocco;
        }
        // Ends after single steps or when the time budget runs out.
        if (blocco == 1 || orologio.elapsed() >= millisecondi)
            break;
    }
    return passi;
}

// The variable's integer value. Unset or not an integer gives the default.
int ambiente(const char* nome, int predefinito)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(nome, &ok);
    return ok ? v : predefinito;
}

} // namespace

class TestPercorsiOrdine : public QObject
{
    Q_OBJECT

private slots:
    // One walk per seed, so that every seed runs whatever another finds: fixed seeds, every seed
    // that ever failed, and one new seed each run (printed with the command that replays it).
    void cammini_data()
    {
        QTest::addColumn<int>("seme");
        // Replay mode runs only the seeds asked for, starting at ORDIVO_WALK_SEED.
        if (qEnvironmentVariableIsSet("ORDIVO_WALK_SEED")) {
            const int primo = ambiente("ORDIVO_WALK_SEED", 1);
            const int giri = ambiente("ORDIVO_WALK_RUNS", 1);
            for (int s = primo; s < primo + giri; ++s)
                QTest::addRow("seed %d", s) << s;
            return;
        }
        // Seeds that once found a fault stay here for good, with what they found.
        static const QList<int> falliti{
            3, // F4 on the row above the last copied it when the grid's top row was cut short
            7, // F1 stopped one row short of the last row on screen when the top row was cut short
        };
        for (const int s : falliti)
            QTest::addRow("seed %d (failed once)", s) << s;
        // ORDIVO_WALK_RUNS counts the seeds that once failed too. With the default 9 and two
        // failed seeds, seeds 1, 2, 4, 5, 6, 8 and 9 run.
        for (int s = 1, n = 0; n < ambiente("ORDIVO_WALK_RUNS", 9) - static_cast<int>(falliti.size()); ++s)
            if (!falliti.contains(s)) {
                QTest::addRow("seed %d", s) << s;
                ++n;
            }
        // A new seed each run, printed with the command that replays it.
        const int nuovo = static_cast<int>(QRandomGenerator::global()->bounded(1000000, 2000000000));
        qInfo("new seed of this run: %d (replay: ORDIVO_WALK_SEED=%d ctest -R app_tst_percorsi_ordine --output-on-failure)",
              nuovo, nuovo);
        QTest::addRow("seed %d (new this run)", nuovo) << nuovo;
    }
    void cammini()
    {
        QFETCH(int, seme);
        // 150 steps per walk and 90 seconds of shrinking unless set.
        const int passiPerGiro = ambiente("ORDIVO_WALK_STEPS", 150);
        const qint64 accorciamento = ambiente("ORDIVO_WALK_SHRINK_SECONDS", 90) * 1000LL;
        const bool traccia = qEnvironmentVariableIsSet("ORDIVO_WALK_TRACE"); // every step as it runs
        QElapsedTimer orologio;
        orologio.start();
        qint64 fatti = 0;
        {
            // Picks each action and each step's own seed, so a seed fixes the whole walk.
            QRandomGenerator r(static_cast<quint32>(seme));
            QList<Passo> passi;
            QString errore;
            {
                // The walk's windows and data go before shrinking starts walks of its own.
                Cammino c;
                for (int i = 0; i < passiPerGiro; ++i) {
                    const auto scelte = c.scelte();
                    if (scelte.isEmpty()) {
                        errore = QStringLiteral("no action on screen");
                        break;
                    }
                    // Weighted choice. With menu weights 4 and 3 and x = 5, Nuovo is passed (x
                    // becomes 1) and Archivio is chosen.
                    int peso = 0;
                    for (const auto& s : scelte)
                        peso += s.second;
                    int x = r.bounded(peso);
                    Azione az = scelte.first().first;
                    for (const auto& s : scelte) {
                        if (x < s.second) {
                            az = s.first;
                            break;
                        }
                        x -= s.second;
                    }
                    // The step is recorded with its seed before running, so the failing step is in
                    // passi.
                    passi << Passo{az, r.generate()};
                    errore = c.esegui(passi.last());
                    if (traccia)
                        qInfo("%d. %s", i + 1, qPrintable(c.descrizione()));
                    ++fatti;
                    if (!errore.isEmpty())
                        break;
                }
            }
            if (errore.isEmpty()) {
                qInfo("%lld steps in %lld ms", fatti, orologio.elapsed());
                return;
            }
            // Shrinks, then replays the shortest sequence to list its steps' descriptions.
            const QList<Passo> minimo = accorcia(passi, errore, accorciamento);
            const Esito e = ripeti(minimo);
            QString testo = QStringLiteral("walk with seed %1 failed at step %2: %3\n(replay: ORDIVO_WALK_SEED=%1 ctest -R "
                                           "app_tst_percorsi_ordine --output-on-failure)\n"
                                           "shortest sequence found that fails the same way (%4 steps):")
                                .arg(seme).arg(passi.size()).arg(errore).arg(minimo.size());
            for (int i = 0; i < e.descrizioni.size(); ++i)
                testo += QStringLiteral("\n  %1. %2").arg(i + 1).arg(e.descrizioni[i]);
            // A replay that no longer fails is said so rather than hidden.
            testo += QStringLiteral("\n  fails with: %1").arg(e.passo >= 0 ? e.messaggio : QStringLiteral("(no longer fails when replayed)"));
            QFAIL(qPrintable(testo));
        }
    }

    // Runs after the walks: the risky events they reached, as one line, none of them zero.
    void copertura()
    {
        QStringList riga;
        QStringList mancanti;
        // ::copertura is the global list; the slot's own name hides it.
        for (const auto& [nome, n] : ::copertura()) {
            riga << QStringLiteral("%1=%2").arg(nome).arg(n);
            if (n == 0)
                mancanti << nome;
        }
        qInfo("walk coverage: %s", qPrintable(riga.join(QLatin1Char(' '))));
        // A replay of chosen seeds need not reach every event.
        if (!mancanti.isEmpty() && qEnvironmentVariableIsSet("ORDIVO_WALK_SEED"))
            QSKIP("a replay of chosen seeds: coverage is the whole run's business");
        QVERIFY2(mancanti.isEmpty(), qPrintable(QStringLiteral("the walks never reached: ") + mancanti.join(QStringLiteral(", "))));
    }
};

// A full application, since the walks drive real windows.
QTEST_MAIN(TestPercorsiOrdine)
#include "tst_percorsi_ordine.moc"

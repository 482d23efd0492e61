/*
 * Builds the printed order and writes it as a PDF. caricaTestataStampa reads an order's header and
 * its master data into a TestataStampa. costruisciStampaOrdine turns that header into a
 * DocumentoStampa in a fixed sequence: the order rows are read and checked, the letterhead RTF is
 * printed, then the order data and customer tables, the rows, the totals, the notes, and a
 * conditions page from a second RTF; numeraPagineOrdine then overlays the page numbers on every
 * page. Problems that only remove a block go into a deduplicated list of bilingual warnings; an
 * unreadable or impossible row returns no document at all. esportaPdfOrdine runs the same steps
 * from command-line arguments.
 */
#include "print/StampaOrdine.h"

#include "data/Anagrafica.h"
#include "data/Database.h"
#include "data/Formati.h"
#include "data/Globali.h"
#include "data/Ordini.h"
#include "print/LettoreRtf.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <QTextDocument>

namespace {

// Fills the background of the rows heading and colours the separator line above the totals.
const QColor kGrigioTitoli(224, 223, 227);

// A trimmed number that parses as a non-negative integer of at most six characters goes to
// formatoZeri with width 6. Anything else is returned trimmed: "1234567" (seven characters), "-5"
// and "abc" are all kept as they are.
QString numeroOrdine(const QString& numero)
{
    const QString t = numero.trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return ok && n >= 0 && t.size() <= 6 ? formatoZeri(n, 6) : t;
}

// A null list, an empty text or a text already present adds nothing. A warning raised for many
// rows, such as one article's sizes failing on several rows, therefore appears once.
void aggiungiAvviso(QStringList* avvisi, const QString& testo)
{
    if (avvisi && !testo.isEmpty() && !avvisi->contains(testo))
        avvisi->append(testo);
}

// A rich-text file of the data folder, read whole. Missing, unreadable, not RTF or larger than
// kMaxByteRtf: nothing, and the agent is told in both languages (the block is left out, the rest
// prints).
bool leggiRtf(const Globali& g, const QString& nome, QTextDocument& doc, QStringList* avvisi, const QString& bloccoIt,
              const QString& bloccoEn)
{
    // The name is resolved through g.file; an open failure gives the same warning as an unreadable
    // file.
    QFile f(g.file(nome));
    if (!f.open(QIODevice::ReadOnly)) {
        aggiungiAvviso(avvisi, QStringLiteral("Il file \"%1\" manca o non è leggibile: l'ordine viene stampato senza %2.\n"
                                              "The file \"%1\" is missing or unreadable: the order is printed without %3.")
                                   .arg(nome, bloccoIt, bloccoEn));
        return false;
    }
    // Read no further than the limit, whatever the file claims to be.
    const QByteArray dati = f.read(kMaxByteRtf + 1);
    if (dati.size() > kMaxByteRtf) {
        // Integer division, so the megabytes shown are rounded down.
        const QString mb = QString::number(kMaxByteRtf / (1024 * 1024));
        aggiungiAvviso(avvisi, QStringLiteral("Il file \"%1\" supera i %2 MB ammessi: l'ordine viene stampato senza %3.\n"
                                              "The file \"%1\" is larger than the %2 MB allowed: the order is printed without %4.")
                                   .arg(nome, mb, bloccoIt, bloccoEn));
        return false;
    }
    LettoreRtf::Resoconto resoconto;
    // A read error after a successful open would leave partial data, so it is treated like an
    // unreadable file; the short-circuit means leggi never sees that data. leggi also fails when
    // the data does not start as RTF.
    const bool letto = f.error() == QFileDevice::NoError && LettoreRtf::leggi(dati, doc, &resoconto);
    if (!letto) {
        aggiungiAvviso(avvisi, QStringLiteral("Il file \"%1\" manca o non è leggibile: l'ordine viene stampato senza %2.\n"
                                              "The file \"%1\" is missing or unreadable: the order is printed without %3.")
                                   .arg(nome, bloccoIt, bloccoEn));
        return false;
    }
    // Pictures or fonts that were dropped only add warnings; the block still prints and true is
    // returned.
    if (resoconto.immaginiTolte > 0)
        aggiungiAvviso(avvisi, QStringLiteral("Il file \"%1\" contiene immagini troppo grandi: %2 non vengono stampate "
                                              "(al massimo %3 milioni di pixel per file).\n"
                                              "The file \"%1\" holds pictures that are too large: %2 are not printed "
                                              "(at most %3 million pixels per file).")
                                   .arg(nome)
                                   .arg(resoconto.immaginiTolte)
                                   .arg(LettoreRtf::kMaxPixelDocumento / 1000000));
    if (resoconto.famiglieTolte > 0)
        aggiungiAvviso(avvisi, QStringLiteral("Il file \"%1\" usa troppi tipi di carattere: %2 vengono stampati con il "
                                              "carattere predefinito (al massimo %3 per file).\n"
                                              "The file \"%1\" uses too many fonts: %2 are printed in the default font "
                                              "(at most %3 per file).")
                                   .arg(nome)
                                   .arg(resoconto.famiglieTolte)
                                   .arg(LettoreRtf::kMaxFamiglie));
    return true;
}

// A rich text that ran to the page limit: said once, in both languages.
void avvisaTroncato(QStringList* avvisi, const QString& nome)
{
    // Because aggiungiAvviso drops duplicates, each file name is reported at most once.
    aggiungiAvviso(avvisi, QStringLiteral("Il file \"%1\" è troppo lungo: ne vengono stampate solo le prime %2 pagine.\n"
                                          "The file \"%1\" is too long: only its first %2 pages are printed.")
                               .arg(nome)
                               .arg(DocumentoStampa::kMaxPagineTestoRicco));
}

// The first `n` characters, never cutting a character written as a surrogate pair in two.
QString inizio(const QString& testo, int n)
{
    // When the n-th code unit is the high half of a surrogate pair, one unit fewer is kept. For
    // "ab😀" with n = 3, the emoji takes units 2 and 3, at(2) is a high surrogate, so "ab" is
    // returned.
    if (testo.size() <= n)
        return testo;
    if (n > 0 && testo.at(n - 1).isHighSurrogate())
        --n;
    return testo.left(n);
}

// The first value of the rows that no order can hold, told as the reason the order is not printed;
// empty when every row is sound.
QString rigaImpossibile(const Globali& g, const QString& numero, const Recordset& righe)
{
    // A value is out of bounds when it is NaN or infinite, negative, or above its limit.
    auto fuori = [](double v, double massimo) { return !std::isfinite(v) || v < 0 || v > massimo; };
    for (int r = 0; r < righe.recordCount(); ++r) {
        QString campo, valore;
        // All twenty size quantities are checked, although only thirteen are printed; the scan
        // stops at the first bad field of a row.
        for (int k = 1; k <= 20 && campo.isEmpty(); ++k) {
            const QString nome = QStringLiteral("NETC_QTATAGLIE%1").arg(k);
            const QString q = righe.at(r, nome).toString();
            if (fuori(valOf(q), LimitiRiga::kQuantitaTaglia))
                campo = nome, valore = q;
        }
        if (campo.isEmpty()) {
            const QString totale = righe.at(r, QStringLiteral("TOTALEQTA")).toString();
            if (fuori(valOf(totale), LimitiRiga::kQuantitaRiga))
                campo = QStringLiteral("TOTALEQTA"), valore = totale;
        }
        if (campo.isEmpty()) {
            const QVariant prezzo = righe.at(r, QStringLiteral("NETC_PREZZO"));
            const double p = prezzo.toDouble();
            // Unlike quantities, a negative price passes as long as its magnitude is within
            // kPrezzo.
            if (!std::isfinite(p) || std::abs(p) > LimitiRiga::kPrezzo)
                campo = QStringLiteral("NETC_PREZZO"), valore = prezzo.toString();
        }
        if (!campo.isEmpty()) {
            const QString progressivo = righe.at(r, QStringLiteral("NETC_PROGRESSIVO")).toString();
            const QString articolo = righe.at(r, QStringLiteral("netc_Articolo")).toString().trimmed();
            // Only the first bad row is reported. Its value is cut to 40 characters so that a long
            // field cannot swamp the message.
            return g.testo(QStringLiteral("Ordine %1, riga %2 (articolo %3): il valore \"%4\" di %5 non può stare in un "
                                          "ordine.\nL'ordine non viene stampato: correggere la riga."),
                           QStringLiteral("Order %1, row %2 (article %3): the value \"%4\" of %5 cannot be in an order.\n"
                                          "The order is not printed: correct the row."))
                .arg(numero, progressivo, articolo, valore.left(40), campo);
        }
    }
    return QString();
}

} // namespace

// The fixed bilingual footer. QChar(10) separates its lines, and the 150 spaces pad the signature
// line.
QString testoPiedeOrdine()
{
    return QStringLiteral("Timbro e firma del cliente per accettazione dell'ordine / Customer's stamp and signature for order acceptance.")
           + QChar(10)
           + QStringLiteral("Timbro e firma del cliente per specifica approvazione delle 'condizioni' nel retro riportate ed in particolare dei patti nn.1 - Il contratto si perfeziona con la conferma della casa. 2 - Momento della consegna e tolleranza nei termini. 3/4 - Termine e modo dei reclami e delle restituzioni 'solve et repete' limite al risarcimento dei danni. 5/8 - Sospensione e recesso della fornitura; decadenza dal beneficio del termine. 6 - Limiti di garanzia per difformità. 7 - Esclusione della novazione. 9 - Divieto di cessione a rivenditore. 10 - Foro esclusivo. 11 - Supplementi d'ordine.")
           + QChar(10)
           + QStringLiteral(" Customer's stamp and signature for specific approval of the 'terms and conditions' shown behind and more specifically of the agreements therein. 1) The Contract is considered valid with the Company's confirmation. ")
           + QStringLiteral(" 2) Delivery and terms tolerance. 3/4) Terms and modalities of claims and returns 'solve et repete'. Limit to damage compensation. 5/8) Suspension and regression of supply: cessation of advantages provided by the conditions. 6) Guarantee limit for non-conformity. 7) Exclusion of renewal. 9) No cessation to other retailer. 10) Exclusive Court. 11) Order supplement")
           + QChar(10)
           + QStringLiteral(" Le condizioni generali di vendita sono riportate sul retro / The general sales conditions are reported behind. ")
           + QChar(10) + QString(150, QLatin1Char(' '))
           + QStringLiteral("Firma del committente / Customer's signature  _____________________________________ ");
}

// The message is written only on failure: an order that does not exist, or a DbError raised by any
// query in the block. The number is normalised first, so "42" and "000042" find the same order.
std::optional<TestataStampa> caricaTestataStampa(const Globali& g, const QString& numero, QString* messaggio)
{
    const QString n = numeroOrdine(numero);
    auto errore = [&](const QString& it, const QString& en) {
        if (messaggio)
            *messaggio = g.testo(it, en);
        return std::nullopt;
    };
    TestataStampa t;
    try {
        Database db(g.fileOrdini(), Database::Mode::ReadOnly);
        Recordset rs = db.query(QStringLiteral("SELECT * FROM ORDNETT WHERE NETT_RIFORDINE = ?1"), {n});
        if (rs.isEmpty())
            return errore(QStringLiteral("Ordine %1 inesistente").arg(n), QStringLiteral("Order %1 does not exist").arg(n));
        t.numero = n;
        // The order date is stored as a number, and NumeroAData converts it before it is
        // formatted.
        const QDate data = NumeroAData(rs.text(QStringLiteral("NETT_DATARIFORDINE")));
        t.dataOrdine = formatoData(data);
        t.codiceCliente = rs.text(QStringLiteral("ORDNETT_CLIENTE"));
        t.cliente = rs.text(QStringLiteral("Desc_Cliente"));
        t.consegna = rs.text(QStringLiteral("Consegna"));
        const QString stagione = rs.text(QStringLiteral("ORDNETT_STAGIONE"));
        const QString listino = rs.text(QStringLiteral("ORDNETT_LISTINO"));
        Recordset note = db.query(QStringLiteral("SELECT NETN_NOTE FROM ORDNETN WHERE NETT_RIFORDINE = ?1 ORDER BY NETN_PROGRESSIVO"), {n});
        QStringList pezzi;
        for (int r = 0; r < note.recordCount(); ++r)
            pezzi << note.at(r, 0).toString();
        t.note = UnisciNote(pezzi);
        if (!t.note.trimmed().isEmpty())
            t.note.chop(2); // the CR LF that ends every stored note text
        // Master data: missing descriptions print empty, as the header boxes would show them.
        Globali gOrdine = g;
        gOrdine.gStagione = stagione.isEmpty() ? g.gStagione : stagione;
        t.stagione = LeggiDescrizione(gOrdine, gOrdine.gStagione, QStringLiteral("stagione"));
        t.listino = LeggiDescrizione(gOrdine, listino, QStringLiteral("listino"));
        const DescrizioneSettaggio agente = CaricaDescrizioneSettaggio(gOrdine, QStringLiteral("agente"));
        t.agente = agente.testo;
        // When no customer data is found, the address, tax and payment fields stay empty.
        if (const std::optional<DatiCliente> c = CaricaDatiCliente(gOrdine, t.codiceCliente)) {
            t.indirizzo = c->indirizzo;
            t.localita = c->localita;
            t.cap = c->cap;
            t.telefono = c->telefono;
            t.piva = c->piva;
            t.codiceFiscale = c->codiceFiscale;
            t.pagamento = c->descPagamento;
        }
    } catch (const DbError& e) {
        return errore(QStringLiteral("Errore lettura ordine %1: %2").arg(n, e.message()),
                      QStringLiteral("Error reading order %1: %2").arg(n, e.message()));
    }
    return t;
}

// Returns null, with the reason in errore, when the rows cannot be read or one holds an impossible
// value. Every other problem, such as a missing RTF, becomes a warning and the order still prints.
// testata.numero must already be the normalised number that caricaTestataStampa stores.
std::unique_ptr<DocumentoStampa> costruisciStampaOrdine(Globali& g, const TestataStampa& testata, QStringList* avvisi,
                                                        const QPageSize& carta, QString* errore)
{
    using namespace LayoutOrdine;
    auto doc = std::make_unique<DocumentoStampa>(carta);
    DocumentoStampa& vsp = *doc;
    auto L = [&g](const char* it, const char* en) { return g.testo(QString::fromUtf8(it), QString::fromUtf8(en)); };

    // 1. Page set-up.
    vsp.setMargini(kMargineSinistro, kMargineSuperiore, kMargineInferiore);
    // Text runs as far right as the separator line, on A4 and Letter alike.
    vsp.setMargineDestro(std::max(0.0, vsp.larghezzaPagina() - kFineSeparatore));
    vsp.setNomeCarattere(QStringLiteral("arial"));
    vsp.setDimensioneCarattere(7);
    vsp.setPrimaPiede([](DocumentoStampa& d) { d.setCaratterePiede(QStringLiteral("Arial"), 6); });
    vsp.setPrimaIntestazione([](DocumentoStampa& d) { d.setCaratterePiede(QStringLiteral("Arial"), 10); });

    // 2. The saved rows of the order. An order whose rows cannot be read is not printed: without
    // them it would look like a complete order of nothing.
    Recordset righe;
    try {
        Database db(g.fileOrdini(), Database::Mode::ReadOnly);
        righe = db.query(QStringLiteral("select * from ordnetc where NETT_RIFORDINE = ?1 order by NETC_PROGRESSIVO"),
                         {testata.numero});
    } catch (const DbError& e) {
        if (errore)
            *errore = L("Impossibile leggere le righe dell'ordine %1: %2\nL'ordine non viene stampato.",
                        "Cannot read the rows of order %1: %2\nThe order is not printed.")
                          .arg(testata.numero, e.message());
        return nullptr;
    }
    // Checked before anything is drawn, so one bad row refuses the whole order rather than
    // printing wrong totals.
    if (const QString guasto = rigaImpossibile(g, testata.numero, righe); !guasto.isEmpty()) {
        if (errore)
            *errore = guasto;
        return nullptr;
    }

    // 3. Rich-text blocks and footer.
    QTextDocument ditta, condizioni;
    // A false result leaves the block out; leggiRtf has already added the warning.
    const bool conDitta = leggiRtf(g, QStringLiteral("ditta.rtf"), ditta, avvisi, QStringLiteral("intestazione"),
                                   QStringLiteral("the letterhead"));
    const bool conCondizioni = leggiRtf(g, QStringLiteral("condizioni.rtf"), condizioni, avvisi,
                                        QStringLiteral("le condizioni di vendita"), QStringLiteral("the sales conditions"));

    // 4. Start, footer, letterhead.
    vsp.iniziaDocumento();
    vsp.setTestoPiede(testoPiedeOrdine());
    vsp.setTestoIntestazione(QString());
    // stampaTestoRicco returns false when the text ran to the page limit; what fitted stays
    // printed.
    if (conDitta && !vsp.stampaTestoRicco(ditta))
        avvisaTroncato(avvisi, QStringLiteral("ditta.rtf"));
    // Saved so that the customer block can start below a tall letterhead.
    const double fineIntestazione = vsp.y();

    // 5. Summed wide: the rows' bounds keep both totals exact.
    qint64 totaleQuantita = 0;
    double totaleImporto = 0;
    vsp.setNomeCarattere(QStringLiteral("arial"));

    // 6. Order data.
    {
        TabellaStampa& t = vsp.aggiungiTabella(QStringLiteral("^1000|^2260|^1000|^2060|"), QStringLiteral("||||"));
        t.setRighe(6);
        scriviCella(t, 1, 1, testata.stagione, 8, true, AllineamentoTesto, 4);
        scriviCella(t, 2, 1, L("Data Ordine", "Order Date"), 8, false);
        scriviCella(t, 2, 2, testata.dataOrdine, 9, false);
        scriviCella(t, 2, 3, L("N° Ordine", "N° Order"), 8, false);
        scriviCella(t, 2, 4, testata.numero, 9, true);
        scriviCella(t, 3, 1, L("Agente", "Agent"), 8, false);
        scriviCella(t, 3, 2, testata.agente, 9, false, AllineamentoTesto, 2);
        scriviCella(t, 4, 1, L("Consegna", "Delivery"), 8, false);
        scriviCella(t, 4, 2, testata.consegna, 9, false, AllineamentoTesto, 3);
        scriviCella(t, 5, 1, L("Listino", "Price List"), 8, false);
        scriviCella(t, 5, 2, testata.listino, 9, false, AllineamentoTesto, 3);
        vsp.chiudiTabella();
    }
    const double fineDatiOrdine = vsp.y();
    const int paginaDatiOrdine = vsp.numeroPagine();

    // 7. Customer block, right of the order data; below a letterhead taller than usual rather
    // than over it.
    vsp.setY(std::max(2000.0, fineIntestazione));
    {
        TabellaStampa& t = vsp.aggiungiTabella(QStringLiteral("^5200|^800|^4260|"), QStringLiteral("||"));
        t.setRighe(8);
        const QString righeCliente[8][3] = {
            {L("Cliente", "Custom."), testata.codiceCliente + QStringLiteral("  ") + testata.cliente, QString()},
            {L("Indirizzo", "Address"), testata.indirizzo, QString()},
            {QStringLiteral("Loc."), testata.localita, QString()},
            {L("Cap", "Zip Code"), testata.cap, QString()},
            {L("Tel.", "Phone"), testata.telefono, QString()},
            {L("P.IVA", "VAT"), testata.piva, QString()},
            {L("C.F", "VAT"), testata.codiceFiscale, QString()},
            {L("Pag.", "Pay."), testata.pagamento, QString()},
        };
        for (int r = 1; r <= 8; ++r) {
            scriviCella(t, r, 2, righeCliente[r - 1][0], 8, false);
            // Only the customer line is bold.
            scriviCella(t, r, 3, righeCliente[r - 1][1], 9, r == 1, AllineamentoTesto, r == 8 ? 3 : 1);
            t.setAltezzaRiga(r, 250);
        }
        vsp.chiudiTabella();
    }

    // 8. Back under the order data, or under the customer block when that reaches lower, so
    // the rows never print over it.
    if (vsp.numeroPagine() == paginaDatiOrdine)
        vsp.setY(std::max(fineDatiOrdine, vsp.y()));
    // The "\r\n" leaves a blank line under the heading.
    vsp.stampaParagrafo(L("Dettaglio Ordine", "Order Details ") + QStringLiteral("\r\n"));

    // 9. Rows heading.
    vsp.aggiungiTabella(QStringLiteral("^790|^2060|^610|^950|^4992|^500|^650"),
                        L("Art.|Desc. Articolo|Col.|Desc. Colore|Quantità x taglie|Tot| € ",
                          "Prod.|Desc. Prod|Col.|Desc. Color|Qty x size|Tot| € "),
                        QString(), kGrigioTitoli);
    vsp.chiudiTabella();

    // 10. The rows, in size groups.
    {
        TabellaStampa& t = vsp.aggiungiTabella(
            QStringLiteral("^900|^2060|^610|^970|384|384|384|384|384|384|384|384|384|384|384|384|374|^500|^650"),
            QStringLiteral("||||||||||||||||||||"));
        // Sized for one row per record. It grows by one each time a label row of sizes is
        // inserted.
        t.setRighe(righe.recordCount());
        TaglieStampa taglie(g); // one connection for all the rows
        int r = 0;
        for (righe.moveFirst(); !righe.eof(); righe.moveNext()) {
            const QString articolo = righe.text(QStringLiteral("netc_Articolo"));
            QString messaggio;
            // When the article's sizes load, a bold label row goes in before the article's row,
            // and r and the table size grow by one. When they fail, the message becomes a warning
            // and the row prints without labels.
            if (taglie.CaricaTaglieStampa(g, articolo, &messaggio)) {
                for (int c = 1; c <= 19; ++c) {
                    // Columns 5 to 17 take labels 0 to 12; value() gives an empty string for an
                    // index past the end of the list.
                    const QString etichetta = c >= 5 && c <= 17 ? taglie.gTaglieStampa.value(c - 5) : QString();
                    scriviCella(t, r, c, etichetta, 6, true, AllineamentoNumero);
                }
                ++r;
                t.setRighe(t.righe() + 1);
            } else {
                aggiungiAvviso(avvisi, messaggio);
            }
            scriviCella(t, r, 1, articolo.trimmed(), 7, false);
            scriviCella(t, r, 2, inizio(righe.text(QStringLiteral("DESC_ART")).trimmed(), 20), 7, false);
            scriviCella(t, r, 3, righe.text(QStringLiteral("netc_Colore")), 7, false);
            scriviCella(t, r, 4, inizio(righe.text(QStringLiteral("DESC_Col")).trimmed(), 8), 7, false);
            // Thirteen quantity columns, 5 to 17; a quantity that evaluates to zero prints as an
            // empty cell.
            for (int k = 1; k <= 13; ++k) {
                const QString q = righe.text(QStringLiteral("NETC_QTATAGLIE%1").arg(k));
                scriviCella(t, r, 4 + k, valOf(q) == 0 ? QString() : q.trimmed(), 7, false, AllineamentoNumero);
            }
            const QString totale = righe.text(QStringLiteral("TOTALEQTA"));
            const double prezzo = righe.value(QStringLiteral("NETC_PREZZO")).toDouble();
            scriviCella(t, r, 18, totale, 7, false, AllineamentoNumero);
            scriviCella(t, r, 19, formattaPrezzo(prezzo), 7, false, AllineamentoNumero);
            // The total is truncated to a whole number before it is summed. With TOTALEQTA "3" and
            // a price of 12.5, 3 is added to the quantity and 37.5 to the amount. The bounds that
            // rigaImpossibile checks keep both sums finite.
            const auto quantita = static_cast<qint64>(valOf(totale));
            totaleQuantita += quantita;
            totaleImporto += static_cast<double>(quantita) * prezzo;
            ++r;
        }
        vsp.chiudiTabella();
    }

    // 11. Separator.
    const double y = vsp.y() - 100;
    vsp.setColorePenna(kGrigioTitoli);
    vsp.disegnaLinea(vsp.margineSinistro(), y, kFineSeparatore, y);

    // 12. Totals.
    {
        TabellaStampa& t = vsp.aggiungiTabella(
            QStringLiteral("^800|^2060|^610|^1170|384|384|384|384|384|384|384|384|384|284|284|648|^600|^730"),
            QStringLiteral("||||||||||||||||||||"));
        t.setRighe(1);
        // The label goes in column 16, the quantity in 17 and the amount in 18.
        scriviCella(t, 1, 16, QStringLiteral("Totale"), 7, true);
        scriviCella(t, 1, 17, formattaNumero(static_cast<double>(totaleQuantita), QStringLiteral("###,##0")), 7, true,
                    AllineamentoNumero);
        scriviCella(t, 1, 18, formattaNumero(totaleImporto, QStringLiteral("###,##0.#0")), 7, true, AllineamentoNumero);
        vsp.chiudiTabella();
    }

    // 13. Notes.
    vsp.setDimensioneCarattere(8);
    vsp.stampaParagrafo(QStringLiteral("Note Ordine"));
    // The notes text starts after ten spaces of indent.
    vsp.stampaParagrafo(QString(10, QLatin1Char(' ')) + testata.note);

    // 14. Conditions page, without footer.
    vsp.nuovaPagina();
    vsp.setTestoPiede(QString());
    vsp.setTestoIntestazione(QString());
    if (conCondizioni && !vsp.stampaTestoRicco(condizioni))
        avvisaTroncato(avvisi, QStringLiteral("condizioni.rtf"));
    // The document is finished before numbering, because the numbers are overlaid on pages that
    // already exist.
    vsp.terminaDocumento();

    // 15. Page numbers.
    numeraPagineOrdine(vsp);
    return doc;
}

// For each page p of n, an overlay prints "Page p of n" at the left margin, in 6-point Arial. Its
// height is 400 above the page bottom, or lower when the footer ended lower. On a page 16000 high
// whose footer ends at 15700, max(15600, 15700) puts the number at 15700.
void numeraPagineOrdine(DocumentoStampa& vsp)
{
    vsp.setNomeCarattere(QStringLiteral("ARIAL"));
    vsp.setDimensioneCarattere(6);
    const int n = vsp.numeroPagine();
    for (int p = 1; p <= n; ++p) {
        vsp.iniziaSovrapposizione(p);
        vsp.setX(vsp.margineSinistro());
        // A footer grown past its room (a wider fallback font wraps more lines) pushes the number down
        // rather than being printed over.
        vsp.setY(std::max(vsp.altezzaPagina() - 400, vsp.pagine().at(p - 1).fondoPiede));
        vsp.stampaParagrafo(QStringLiteral("Page %1 of %2").arg(p).arg(n));
        vsp.terminaSovrapposizione();
    }
}

// Returns 0 on success and 1 on failure; each failure and each warning is appended to errori as
// one line. The order number and the output file must be the two arguments right after --pdf, and
// neither may start with "--". In ordivo --pdf 42 out.pdf, i is 1 and i + 2 = 3 < 4; with only
// ordivo --pdf 42, 3 >= 3 gives the usage line.
int esportaPdfOrdine(const QString& dataDir, const QStringList& argomenti, QString* errori)
{
    auto fallisce = [errori](const QString& testo) {
        if (errori)
            *errori += testo + QLatin1Char('\n');
        return 1;
    };
    const qsizetype i = argomenti.indexOf(QStringLiteral("--pdf"));
    if (i < 0 || i + 2 >= argomenti.size() || argomenti.at(i + 1).startsWith(QLatin1String("--"))
        || argomenti.at(i + 2).startsWith(QLatin1String("--")))
        return fallisce(QStringLiteral("Uso / Usage: ordivo [--data-dir DIR] --pdf NUMERO_ORDINE FILE.pdf"));
    const QString numero = argomenti.at(i + 1);
    const QString uscita = argomenti.at(i + 2);

    Globali g;
    g.dataDir = dataDir;
    // A missing database is reported by its path before any query is tried.
    if (!QFile::exists(g.fileOrdini()))
        return fallisce(QStringLiteral("Database ordini mancante / Order database missing: %1").arg(g.fileOrdini()));
    try {
        // Without stored settings, g keeps its defaults; an empty language falls back to "IT".
        if (const std::optional<Settaggi> s = leggiSettaggi(g.fileOrdini(), QStringLiteral("IT"))) {
            g.gDitta = s->ditta;
            g.gAgente = s->agente;
            g.gStagione = s->stagione;
            g.gLingua = s->lingua.isEmpty() ? QStringLiteral("IT") : s->lingua;
        }
    } catch (const DbError& e) {
        return fallisce(QStringLiteral("Impossibile leggere i settaggi / Cannot read the settings: %1").arg(e.message()));
    }
    QString messaggio;
    const std::optional<TestataStampa> testata = caricaTestataStampa(g, numero, &messaggio);
    if (!testata)
        return fallisce(messaggio);
    QStringList avvisi;
    QString errore;
    const std::unique_ptr<DocumentoStampa> doc =
        costruisciStampaOrdine(g, *testata, &avvisi, DocumentoStampa::cartaPredefinita(), &errore);
    // Warnings are appended even when the PDF is then written, and the exit code is still 0 in
    // that case.
    for (const QString& a : avvisi)
        if (errori)
            *errori += a + QLatin1Char('\n');
    if (!doc)
        return fallisce(errore);
    if (!doc->scriviPdf(uscita, &errore))
        return fallisce(QStringLiteral("Impossibile scrivere il PDF / Cannot write the PDF %1: %2").arg(uscita, errore));
    return 0;
}

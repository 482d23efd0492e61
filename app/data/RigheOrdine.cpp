/*
 * Pure functions behind the rows grid's F2, F4 and F9: whether a command may run on the current
 * row and what refuses it, one copy step from the row above, the fields of a duplicate record, and
 * the source of a colour repeat. Each takes rows the grid hands over and returns a value; none
 * reads or writes a file, and the caller applies the result.
 */
#include "data/RigheOrdine.h"
#include "data/RipetiColori.h"

#include "data/Database.h"
#include "data/Formati.h"

bool RigaOrdine::completa() const
{
    return !articolo.trimmed().isEmpty() && !colore.trimmed().isEmpty() && !prezzo.trimmed().isEmpty();
}

bool comandoAmmesso(int righeVisibili, int rigaCorrente)
{
    return righeVisibili != 1 && rigaCorrente != 0;
}

// Rows are counted from 0 among those shown. With 5 rows shown, F2 and F4 are refused on rows 0 to
// 2, so they run on rows 3 and 4; F9 is refused below 4 and runs only on row 4.
QString rifiutoUltimaRiga(const Globali& g, ComandoRiga comando, int righeVisibili, int rigaCorrente)
{
    switch (comando) {
    case ComandoRiga::CopiaSotto:
        if (rigaCorrente < righeVisibili - 2)
            return g.testo(QStringLiteral("Funzione valida solo per l'ultima riga!"),
                           QStringLiteral("The requested function is available for the last row only!"));
        break;
    case ComandoRiga::Duplica:
        if (rigaCorrente < righeVisibili - 2)
            return QStringLiteral("Funzione valida solo per l'ultima riga inserita !");
        break;
    case ComandoRiga::Colori:
        if (rigaCorrente < righeVisibili - 1)
            return QStringLiteral("Funzione valida solo per l'ultima riga!");
        break;
    }
    return QString();
}

QString messaggioRigaIncompleta(const Globali& g, ComandoRiga comando)
{
    const QString it = QStringLiteral("Dati riga di riferimento non completi!");
    switch (comando) {
    case ComandoRiga::CopiaSotto:
        return g.testo(it, QStringLiteral("Reference row data not complete!"));
    case ComandoRiga::Duplica:
        return g.testo(it, QStringLiteral("Row reference data are not complete!"));
    case ComandoRiga::Colori:
        // F9 falls through to the general wording below.
        break;
    }
    return g.testo(it, QStringLiteral("Attention: reference row data is not complete!"));
}

double totaleDaTesto(const QString& text)
{
    // The "0" goes in front after trimming, so a blank total becomes "0" and " 12 " becomes "012".
    return valOf(QLatin1Char('0') + text.trimmed());
}

PassoCopia CopiaSotto(const RigaOrdine& corrente, const RigaOrdine& sopra)
{
    PassoCopia p;
    p.riga = corrente;
    // Each press fills one stage. An empty row takes the article and sends the cursor to column 1,
    // the colour. A row with an article takes the colour and sends it to column 2, the first
    // quantity.
    if (corrente.articolo.trimmed().isEmpty()) {
        p.stato = 0;
        p.riga.articolo = sopra.articolo;
        p.riga.descArticolo = sopra.descArticolo;
        p.riga.prezzo = sopra.prezzo;
        p.riga.colore.clear();
        p.colonna = 1;
    } else if (corrente.colore.trimmed().isEmpty()) {
        p.stato = 1;
        p.riga.colore = sopra.colore;
        p.riga.descColore = sopra.descColore;
        p.colonna = 2;
    } else {
        p.stato = 2;
        // The total goes through totaleDaTesto, so a blank total above becomes "0".
        p.riga.totale = QString::number(totaleDaTesto(sopra.totale));
        p.riga.quantita = sopra.quantita;
        p.colonna = 2;
    }
    return p;
}

QVector<std::pair<QString, QVariant>> campiDuplicato(const RigaOrdine& riga)
{
    // Read once and stored twice, in NETC_PREZZO and Prezzo_Uni.
    const double prezzo = leggiNumero(riga.prezzo);
    QVector<std::pair<QString, QVariant>> campi{{QStringLiteral("netc_Articolo"), riga.articolo},
                                                {QStringLiteral("netc_Colore"), riga.colore},
                                                {QStringLiteral("DESC_ART"), riga.descArticolo},
                                                {QStringLiteral("DESC_Col"), riga.descColore},
                                                {QStringLiteral("NETC_PREZZO"), prezzo},
                                                {QStringLiteral("TOTALEQTA"), QString::number(totaleDaTesto(riga.totale))},
                                                {QStringLiteral("Prezzo_Uni"), prezzo}};
    // Entries 0..19 become NETC_QTATAGLIE1..NETC_QTATAGLIE20, still as text.
    for (int k = 0; k < 20; ++k)
        campi.append({QStringLiteral("NETC_QTATAGLIE%1").arg(k + 1), riga.quantita[k]});
    return campi;
}

void ImpostaSorgenteColori(RichiestaColori& r, const RigaOrdine& riga)
{
    // The delivery date and the ticked colours are left to the caller.
    r.gArticoloSorgente = riga.articolo;
    r.gColoreSorgente = riga.colore;
    r.gDescArticoloSorgente = riga.descArticolo;
    r.gPrezzoSorgente = riga.prezzo;
    r.gTotaleSorgente = riga.totale;
    r.gQuantitaSorgente = riga.quantita;
}


#pragma once

#include "data/Globali.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <array>
#include <utility>

struct RichiestaColori;

// The row commands of the rows grid (copy from the row above, duplicate, colour repeat, delete) on
// the working copy `Temp_ordnetc`. No widgets here: the grid hands over the rows it shows and
// puts back what comes out.

// One order row as the rows grid holds it: columns 0, 1, 2..21, 22, 23, 24 and 25.
struct RigaOrdine
{
    QString articolo;
    QString colore;
    std::array<QString, 20> quantita; // size k in entry k-1, blank when none
    QString totale;
    QString descArticolo;
    QString descColore;
    QString prezzo; // as the working copy holds it ("12.5")

    // Article, colour and unit price are all there: a row the others may be copied from.
    bool completa() const;
};

enum class ComandoRiga { CopiaSotto, Duplica, Colori }; // F2, F4, F9

// F2, F4 and F9 do nothing at all on the first row shown, or when the grid shows a single row.
bool comandoAmmesso(int righeVisibili, int rigaCorrente);
// The last-row rule, in the grid's terms (rows shown, current row counted from the first shown):
// empty when the command may run, otherwise the refusal in the language in force.
QString rifiutoUltimaRiga(const Globali& g, ComandoRiga comando, int righeVisibili, int rigaCorrente);
// The message for a reference row without article, colour or price.
QString messaggioRigaIncompleta(const Globali& g, ComandoRiga comando);

// A total as the row commands read it: the number written "0" followed by the trimmed text, so
// that blanks and signs count nothing.
double totaleDaTesto(const QString& text);

// F2: the current row after one more step copied from the row above. The step follows what the
// current row already has: nothing (article, description and price; the colour is emptied), an
// article (colour and its description), or article and colour (total and the 20 quantities).
struct PassoCopia
{
    RigaOrdine riga;
    int stato = 0;   // what the row had before: 0, 1 or 2
    int colonna = 1; // grid column the cursor goes to
};
PassoCopia CopiaSotto(const RigaOrdine& corrente, const RigaOrdine& sopra);

// F4: the fields of the data-control record that duplicates the row: article, colour, the
// descriptions, the price (as a number, also in NETC_PREZZO), the total as a number and the 20
// quantities. The common fields (enterprise, customer, number, dates) stay empty: the save writes
// them from the order.
QVector<std::pair<QString, QVariant>> campiDuplicato(const RigaOrdine& riga);

// F9: the source row for the colour-repeat lookup (r.gArticoloSorgente and the others).
void ImpostaSorgenteColori(RichiestaColori& r, const RigaOrdine& riga);

// The order of the working copy's rows wherever they are read in sequence (the grid, the check,
// the summary, the save): the order they were added in. A stored order being changed is copied in
// by row number, so its rows keep their numbering and new rows follow them.
inline const char* ordineRigheLavoro() { return "rowid"; }

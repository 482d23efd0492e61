#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// Numbers written with the program's patterns: "0" a digit always shown, "#" a digit shown only
// when significant, "," thousands grouping, "." the decimal point ("###,##0.#0", "##0.#0",
// "###,##0"). The grouping and decimal characters are those of `locale`.
QString formattaNumero(double valore, const QString& pattern, const QLocale& locale = QLocale());
// A number as the order tables hold it ("1234.5": "." the decimal point, no grouping), read the same
// on every locale. A lone comma counts as the decimal point; a blank text is 0.
double leggiNumero(const QString& testo);

// "dd/mm/yyyy", the one date form the program shows and accepts.
QString formatoData(const QDate& date);
// A typed "d/m/yyyy" (day and month may lack their leading zero); invalid when it is no real date.
QDate leggiData(const QString& text);

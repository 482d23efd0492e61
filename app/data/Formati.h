#pragma once

#include <QDate>
#include <QString>

// Numbers and dates as the program's screens and printouts show them.

// A number by one of the program's patterns ("###,##0", "###,##0.#0", "###,##0.0#", "##0.#0"):
// "0" a digit always shown, "#" a digit shown only when significant, "," grouping, "." the point.
// Italian separators unless `inglese`.
QString formatoNumero(double value, const QString& pattern, bool inglese = false);

// "dd/mm/yyyy", the one date form the program shows and accepts.
QString formatoData(const QDate& date);
// A typed "d/m/yyyy" (day and month may lack their leading zero); invalid when it is no real date.
QDate leggiData(const QString& text);

#pragma once

#include <QLocale>
#include <QString>

// Numbers written by the program's patterns ("###,##0", "###,##0.#0", "###,##0.0#", "##0.#0"):
// a "," in the integer part asks for thousands grouping; after the point, the decimals go up to the
// last "0" always and up to the last placeholder when significant ("0.0#": 1 or 2 decimals,
// "0.#0": always 2). Grouping and decimal characters are those of `locale` (the system's by default).
// Patterns of zeros only ("000000") pad the integer with leading zeros.
QString formattaNumero(double valore, const QString& modello, const QLocale& locale = QLocale());

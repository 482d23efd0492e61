#pragma once

#include <QLocale>
#include <QString>

// Numbers written with the program's patterns: "0" a digit always shown, "#" a digit shown only
// when significant, "," thousands grouping, "." the decimal point ("###,##0.#0", "##0.#0",
// "###,##0"). The grouping and decimal characters are those of `locale`.
QString formattaNumero(double valore, const QString& pattern, const QLocale& locale = QLocale());

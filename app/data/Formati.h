#pragma once

#include <QDate>
#include <QString>

// Dates as the program's screens and printouts show them.

// "dd/mm/yyyy", the one date form the program shows and accepts.
QString formatoData(const QDate& date);
// A typed "d/m/yyyy" (day and month may lack their leading zero); invalid when it is no real date.
QDate leggiData(const QString& text);

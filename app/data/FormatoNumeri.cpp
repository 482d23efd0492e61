/*
 * Writes a number by the pattern syntax its header describes. It first turns an infinite or NaN
 * value into 0, then trims the optional decimals that are zero, then pads the integer part with
 * the leading zeros an ungrouped pattern asks for.
 */
#include "data/FormatoNumeri.h"

#include <cmath>

QString formattaNumero(double valore, const QString& modello, const QLocale& locale)
{
    if (!std::isfinite(valore))
        valore = 0;
    const qsizetype punto = modello.indexOf(QLatin1Char('.'));
    const QString intera = punto < 0 ? modello : modello.left(punto);
    const QString decimali = punto < 0 ? QString() : modello.mid(punto + 1);
    const int massimo = static_cast<int>(decimali.size());
    const int minimo = static_cast<int>(decimali.lastIndexOf(QLatin1Char('0')) + 1);
    const int cifreMinime = static_cast<int>(intera.count(QLatin1Char('0')));

    QLocale l = locale;
    l.setNumberOptions(intera.contains(QLatin1Char(',')) ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    QString testo = l.toString(valore, 'f', massimo);
    // Drop the optional decimals that are zero.
    if (massimo > minimo) {
        const QChar virgola = l.decimalPoint().front();
        const qsizetype pos = testo.lastIndexOf(virgola);
        if (pos >= 0) {
            qsizetype fine = testo.size();
            // Trailing zeros are cut back to minimo decimals: with "0.0#", 2.0 is formatted as
            // "2.00" and trimmed to "2.0". When no decimal is required and all of them are zero,
            // the point goes too.
            while (fine > pos + 1 + minimo && testo.at(fine - 1) == QLatin1Char('0'))
                --fine;
            if (fine == pos + 1)
                fine = pos; // no decimals left: no point either
            testo.truncate(fine);
        }
    }
    // Leading zeros of the integer part ("000000").
    if (cifreMinime > 1 && !intera.contains(QLatin1Char(','))) {
        const bool negativo = testo.startsWith(l.negativeSign());
        if (negativo)
            testo.remove(0, l.negativeSign().size());
        qsizetype cifre = testo.indexOf(l.decimalPoint());
        if (cifre < 0)
            cifre = testo.size();
        if (cifre < cifreMinime)
            testo.prepend(QString(cifreMinime - cifre, QLatin1Char('0')));
        if (negativo)
            testo.prepend(l.negativeSign());
    }
    return testo;
}

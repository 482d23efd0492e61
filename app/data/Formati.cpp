/*
 * Converts between numbers and dates and the text the program shows. formattaNumero writes a
 * number by a digit pattern in a given locale, leggiNumero reads a stored number and falls back to
 * valOf when the C locale rejects the text, and formatoData and leggiData write and read
 * day/month/year dates.
 */
#include "data/Formati.h"

#include "data/Database.h"

#include <QStringList>

#include <cmath>

QString formattaNumero(double valore, const QString& pattern, const QLocale& locale)
{
    const int punto = pattern.indexOf(QLatin1Char('.'));
    const QString intera = punto < 0 ? pattern : pattern.left(punto);
    const QString decimale = punto < 0 ? QString() : pattern.mid(punto + 1);

    // A "0" forces its place and every place before it: ".#0" always shows two decimals.
    const int massimo = static_cast<int>(decimale.size());
    // The fewest decimals shown is one past the last '0' after the point. With "###,##0.0#",
    // massimo is 2 and minimo 1, so 3.50 prints as "3.5" and 3.00 as "3.0".
    const int minimo = static_cast<int>(decimale.lastIndexOf(QLatin1Char('0'))) + 1;
    int cifreIntere = 0;
    for (const QChar c : intera)
        if (c == QLatin1Char('0'))
            ++cifreIntere;

    QLocale loc = locale;
    loc.setNumberOptions(intera.contains(QLatin1Char(',')) ? QLocale::NumberOptions()
                                                            : QLocale::OmitGroupSeparator);
    QString testo = loc.toString(valore, 'f', massimo);
    if (massimo > minimo) {
        const QString virgola = loc.decimalPoint();
        const qsizetype pv = testo.lastIndexOf(virgola);
        if (pv >= 0) {
            qsizetype fine = testo.size();
            while (fine > pv + virgola.size() + minimo && testo.at(fine - 1) == QLatin1Char('0'))
                --fine;
            if (fine == pv + virgola.size())
                fine = pv; // no decimals left: no decimal mark either
            testo.truncate(fine);
        }
    }
    // Leading zeros the pattern asks for ("000000"), after any sign.
    if (cifreIntere > 1) {
        const bool negativo = testo.startsWith(loc.negativeSign());
        QString corpo = negativo ? testo.mid(loc.negativeSign().size()) : testo;
        const QString virgola = loc.decimalPoint();
        qsizetype fineIntera = corpo.indexOf(virgola);
        if (fineIntera < 0)
            fineIntera = corpo.size();
        // No padding is added for grouped patterns. For "000000", cifreIntere is 6, so 42 becomes
        // "000042" and -42 becomes "-000042".
        if (fineIntera < cifreIntere && !intera.contains(QLatin1Char(',')))
            corpo.prepend(QString(cifreIntere - fineIntera, QLatin1Char('0')));
        testo = negativo ? loc.negativeSign() + corpo : corpo;
    }
    // A negative value that rounds to zero with no decimals prints as "-0" and is shown as "0";
    // for example -0.3 under "###,##0".
    if (testo == loc.negativeSign() + QLatin1Char('0'))
        testo = QStringLiteral("0");
    return testo;
}

double leggiNumero(const QString& testo)
{
    QString t = testo.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (ok)
        return v;
    // Without a point, each comma becomes the decimal point ("3,5" becomes "3.5"). With a point,
    // commas are dropped as grouping ("1,234.5" becomes "1234.5"). valOf then reads only the
    // numeric prefix.
    if (!t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    else
        t.remove(QLatin1Char(','));
    return valOf(t);
}

QString formatoData(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate leggiData(const QString& text)
{
    const QStringList parti = text.trimmed().split(QLatin1Char('/'));
    if (parti.size() != 3)
        return {};
    bool okG = false, okM = false, okA = false;
    const int g = parti[0].toInt(&okG);
    const int m = parti[1].toInt(&okM);
    const int a = parti[2].toInt(&okA);
    // Only a year part of 4 or 2 characters is accepted, and 2 digits add 2000, so "5/3/24" is 5
    // March 2024. QDate gives an invalid date for an impossible day such as 31/2/2024.
    if (!okG || !okM || !okA || (parti[2].size() != 4 && parti[2].size() != 2))
        return {};
    // A two-digit year is of this century, as the agent means it.
    return QDate(parti[2].size() == 2 ? 2000 + a : a, m, g);
}

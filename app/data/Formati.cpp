#include "data/Formati.h"

#include <QStringList>

#include <cmath>

QString formatoNumero(double value, const QString& pattern, bool inglese)
{
    const qsizetype punto = pattern.indexOf(QLatin1Char('.'));
    const QString intera = punto < 0 ? pattern : pattern.left(punto);
    const QString decimale = punto < 0 ? QString() : pattern.mid(punto + 1);
    const bool raggruppa = intera.contains(QLatin1Char(','));
    const int cifreMinime = static_cast<int>(intera.count(QLatin1Char('0')));
    const int decimali = static_cast<int>(decimale.size());
    // A decimal "0" forces every place up to it; trailing "#" places go when they are zero.
    const int decimaliMinimi = static_cast<int>(decimale.lastIndexOf(QLatin1Char('0')) + 1);

    const bool negativo = value < 0;
    const double scala = std::pow(10.0, decimali);
    const long long unita = std::llround(std::fabs(value) * scala);
    const long long parteIntera = decimali > 0 ? unita / static_cast<long long>(scala) : unita;
    long long frazione = decimali > 0 ? unita % static_cast<long long>(scala) : 0;

    QString cifre = parteIntera == 0 && cifreMinime == 0 ? QString() : QString::number(parteIntera);
    while (cifre.size() < cifreMinime)
        cifre.prepend(QLatin1Char('0'));
    if (raggruppa) {
        const QChar sep = inglese ? QLatin1Char(',') : QLatin1Char('.');
        for (qsizetype i = cifre.size() - 3; i > 0; i -= 3)
            cifre.insert(i, sep);
    }
    QString fraz = decimali > 0 ? QStringLiteral("%1").arg(frazione, decimali, 10, QLatin1Char('0')) : QString();
    while (fraz.size() > decimaliMinimi && fraz.endsWith(QLatin1Char('0')))
        fraz.chop(1);
    QString out = cifre;
    if (!fraz.isEmpty())
        out += (inglese ? QLatin1Char('.') : QLatin1Char(',')) + fraz;
    if (negativo && unita != 0)
        out.prepend(QLatin1Char('-'));
    return out;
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
    if (!okG || !okM || !okA || (parti[2].size() != 4 && parti[2].size() != 2))
        return {};
    // A two-digit year is of this century, as the agent means it.
    return QDate(parti[2].size() == 2 ? 2000 + a : a, m, g);
}

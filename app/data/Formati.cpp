#include "data/Formati.h"

#include <QStringList>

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

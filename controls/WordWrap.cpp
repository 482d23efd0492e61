#include "WordWrap.h"

#include <QPainter>

namespace Veneer {

QList<WrappedLine> spezzaStringa(const QFontMetrics& fm, const QString& s, int maxLines,
                                 int x, int y, int boxWidth, int boxHeight)
{
    // Leading blanks belong to the first word; inside the text any run of blanks is one separator.
    int lead = 0;
    while (lead < s.size() && s.at(lead) == QLatin1Char(' '))
        ++lead;
    const QString prefix = s.left(lead);
    QStringList words = s.mid(lead).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!words.isEmpty())
        words.first().prepend(prefix);

    // Cut words that are too wide: the character at which the part reaches the box width starts
    // a new word. Every part keeps at least one character so a very narrow box still ends.
    QStringList pieces;
    for (const QString& word : std::as_const(words)) {
        QString part;
        for (const QChar ch : word) {
            if (!part.isEmpty() && fm.horizontalAdvance(part + ch) >= boxWidth) {
                pieces << part;
                part.clear();
            }
            part += ch;
        }
        if (!part.isEmpty())
            pieces << part;
    }

    QStringList lines;
    QString current;
    bool started = false;
    for (const QString& piece : std::as_const(pieces)) {
        if (!started) {
            current = piece;
            started = true;
            continue;
        }
        const QString candidate = current + QLatin1Char(' ') + piece;
        if (fm.horizontalAdvance(candidate) < boxWidth) {
            current = candidate;
        } else {
            lines << current;
            current = piece;
        }
    }
    if (started)
        lines << current;

    int n = static_cast<int>(lines.size());
    if (n > maxLines) {
        lines = lines.mid(0, qMax(maxLines, 0));
        n = maxLines + 1;
    }
    const int lineHeight = fm.height() + 4;
    const int top = y + (boxHeight - n * lineHeight) / 2;
    QList<WrappedLine> out;
    for (int i = 0; i < lines.size(); ++i)
        out.append({lines.at(i), QPoint(x, top + i * lineHeight)});
    return out;
}

void printWrapped(QPainter& painter, const QList<WrappedLine>& lines)
{
    const QFontMetrics fm(painter.font());
    for (const WrappedLine& line : lines)
        painter.drawText(line.topLeft + QPoint(0, fm.ascent()), line.text);
}

} // namespace Veneer

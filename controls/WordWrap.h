#pragma once
#include "VeneerGlobal.h"

#include <QFontMetrics>
#include <QList>
#include <QPoint>
#include <QString>

class QPainter;

namespace Veneer {

struct WrappedLine {
    QString text;
    QPoint topLeft; // top of the text line, not its baseline
};

// Word wrap into a box of the tab and menu controls: runs of blanks shrink to one (leading
// blanks stay), words wider than the box are cut, at most maxLines lines are kept and the
// block is centred vertically in the box. When the text needed more lines than allowed the
// block is laid out as if it had one more line, so it sits half a line higher.
VENEER_EXPORT QList<WrappedLine> spezzaStringa(const QFontMetrics& fm, const QString& s, int maxLines,
                                               int x, int y, int boxWidth, int boxHeight);

// Prints the lines laid out by spezzaStringa with the painter's current pen and font.
VENEER_EXPORT void printWrapped(QPainter& painter, const QList<WrappedLine>& lines);

} // namespace Veneer

#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QSize>

class FlatButton;
class QWidget;

// The program's one look: colours, the window style sheet and the pictures of the flat buttons.
namespace Aspetto {

inline const QColor sfondo{247, 246, 240};       // window background
inline const QColor bordoPannello{200, 200, 180};
inline const QColor testoIntestazione{125, 125, 79};
inline const QColor intestazione{175, 175, 128};
inline const QColor testo{40, 40, 35};
// The button picture's ends: dark enough for a white caption at 4.5:1 in every state.
inline const QColor oliva{55, 55, 31};
inline const QColor ardesia{39, 49, 61};

// Style sheet and palette for a top-level window of the program.
void applica(QWidget* finestra);

// The muted olive-to-slate picture of a command button, drawn for the button's size and the
// screen's pixel ratio so it stays sharp at any scale.
QPixmap immagineBottone(const QSize& size, qreal dpr);

// Gives a flat button its picture, colours and the enabled state buttons start with.
void preparaBottone(FlatButton* b, const QColor& sfondoContenitore = QColor(Qt::white));

// The font to draw `testo` whole within `larghezza` pixels: `base` itself when it fits, else first
// without bold, then smaller, never below a size still readable at arm's length (7 pt). The caller
// elides what even that cannot hold.
QFont fontCheCi(const QFont& base, const QString& testo, int larghezza);

// A picture of the program's resources (an SVG) rendered sharp at the given logical size.
QPixmap immagine(const QString& nome, const QSize& size, qreal dpr);

}

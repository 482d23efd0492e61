#pragma once

#include <QList>
#include <QString>

#include <functional>

struct Globali;
class QWidget;

// The shell's way into the lookup dialog: every enterprise, agent and season choice of the start-up
// and settings windows goes through here. True when the agent confirmed a row, which is then in
// g.gValoreZoom (code) and g.gDescrizioneZoom (description).
namespace Ricerca {

// `articolo`: for the colour kinds, the article whose colours are listed.
bool scegli(Globali& g, QWidget* opener, const QString& kind, const QString& titoloIt, const QString& titoloEn,
            int larghezzaTwips, int altezzaTwips, const QString& articolo = QString());

// Test hooks, as for message boxes: with an answerer set no dialog opens; the answerer puts its
// choice into the globals and says whether it confirmed. Every opening is recorded.
struct Apertura {
    QString kind;
    QString titoloIt;
    QString titoloEn;
    int larghezzaTwips;
    int altezzaTwips;
    QString articolo = QString();
};
using Risponditore = std::function<bool(Globali& g, const Apertura& apertura)>;
void setRisponditore(Risponditore risponditore);
const QList<Apertura>& storia();
void pulisciStoria();

}

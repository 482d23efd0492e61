/*
 * Routes the lookup choices either to a test answerer or to a frmZoom dialog in Ricerca mode.
 * Every opening is recorded in a process-wide history, whichever of the two answers it.
 */
#include "ui/Ricerca.h"

#include "data/Globali.h"
#include "ui/frmZoom.h"

namespace {

struct Stato {
    Ricerca::Risponditore risponditore;
    QList<Ricerca::Apertura> storia;
};

Stato& stato()
{
    static Stato s;
    return s;
}

}

namespace Ricerca {

bool scegli(Globali& g, QWidget* opener, const QString& kind, const QString& titoloIt, const QString& titoloEn,
            int larghezzaTwips, int altezzaTwips, const QString& articolo)
{
    const Apertura a{kind, titoloIt, titoloEn, larghezzaTwips, altezzaTwips, articolo};
    // The opening is recorded before it is answered. pulisciStoria clears the history but leaves
    // the answerer set.
    stato().storia.append(a);
    if (stato().risponditore)
        return stato().risponditore(g, a);
    return frmZoom::scegli(g, opener, kind, titoloIt, titoloEn, larghezzaTwips, altezzaTwips, frmZoom::Modo::Ricerca,
                           articolo);
}

void setRisponditore(Risponditore risponditore) { stato().risponditore = std::move(risponditore); }
const QList<Apertura>& storia() { return stato().storia; }
void pulisciStoria() { stato().storia.clear(); }

}

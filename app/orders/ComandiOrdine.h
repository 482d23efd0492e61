#pragma once

#include "data/RegistraOrdine.h"
#include "data/RigheOrdine.h"

#include <QObject>

struct Globali;
class CorpoOrdine;
class FlatButton;
class OrdineInCorso;
class RiepilogoOrdine;
class ToolTipControl;
class OspiteOrdine;

// The commands of the order panels that work on the rows as a whole: the row-command strip and its
// keys in the grid (F2 copy from above, F4 duplicate, F5 select, Canc/Delete, F9 colour repeat),
// the row check before the summary, "Registra", the "Salva" copy and "Annulla".
class ComandiOrdine : public QObject
{
    Q_OBJECT
public:
    ComandiOrdine(Globali& g, OrdineInCorso* ordine);

    // F2 (`daGriglia`: the key, which also lets the row checks run while the copy settles).
    void copiaSotto(bool daGriglia);
    void duplica();              // F4
    void seleziona();            // F5
    void cancella();             // cmdf3: the hint, then the row selected
    void colori();               // F9
    bool eliminaSelezionate();   // Delete on selected rows; false when none is selected

    bool controlla();            // the row check behind cmdNote and "Salva"
    void registra();             // cmdRegistra
    void salvaCopia();           // cmdReset
    void annulla();              // cmdAnnullaOrdine
    // Nothing of the order changed since "Registra" stored it.
    bool invariatoDalSalvataggio();

    ToolTipControl* suggerimento() const { return m_tip; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RigaOrdine rigaDaGriglia(int riga) const;
    // The grid's rows on screen (the new-row line included) and the current row counted from the
    // first one shown.
    void posizione(int* visibili, int* indice) const;
    bool ammesso(ComandoRiga comando);
    bool solaLettura() const;
    bool controllaRighe(); // the check itself: message and failing row current when it fails
    void rileggiRighe(qint64 corrente = -1, int colonna = 0);
    DatiOrdine datiOrdine();
    bool scrivi();
    void avviso(const QString& testo, int icona);
    QString firma();

    Globali& m_g;
    OrdineInCorso* m_ordine;
    OspiteOrdine& m_ospite;
    CorpoOrdine* m_corpo;
    RiepilogoOrdine* m_riepilogo;
    ToolTipControl* m_tip = nullptr;
    QString m_firmaSalvata; // the order as "Registra" last stored it

};

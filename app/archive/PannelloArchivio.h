#pragma once

#include "archive/Archivio.h"

#include <QColor>
#include <QGroupBox>

#include <memory>

struct Globali;
namespace Ui { class PannelloArchivio; }

// The order archive of the archive window: which states to list, the list with each order's
// state, and the commands on the order selected in it. Details and duplication reach past the
// list, so the panel only asks for them and the window carries them out.
class PannelloArchivio : public QGroupBox
{
    Q_OBJECT
public:
    explicit PannelloArchivio(Globali& g, QWidget* parent = nullptr);
    ~PannelloArchivio() override;

    // "Mostra": the list read again for the states checked.
    void caricaLista();
    // How many times the list was read, to tell whether something read it meanwhile.
    int caricamenti() const { return m_caricamenti; }
    // The wait notice still up: a read was refused before the list came back.
    bool inAttesa() const;
    // Back to the header row with nothing selected and the order commands off.
    void svuota();

    // Selects a data row of the list as a click does.
    void selezionaRiga(int riga);
    int rigaSelezionata() const { return m_rigaSelezionata; }
    // The selected order as the list shows it.
    RigaArchivio rigaCorrente() const;
    QString numeroCorrente() const;

    // Delete, suspend and (again) send the selected order, each asking or refusing as it must.
    void cancella();
    void sospendi();
    void invia();

    // The four commands that need a selected order.
    void abilitaComandi(bool on);
    // Every command of the list, hidden while a copy is being prepared.
    void mostraComandi(bool on);

    void dimensionaColonne();

signals:
    void dettagliRichiesti();
    void duplicaRichiesta();

private:
    void intestazioni();
    bool riempiLista(const QString& query);
    bool ordineInviato() const;
    void operazione(const QString& codice);

    Globali& m_g;
    std::unique_ptr<Ui::PannelloArchivio> ui;
    int m_rigaSelezionata = 0;
    QColor m_coloreRiga;
    int m_caricamenti = 0;
};

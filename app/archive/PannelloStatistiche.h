#pragma once

#include "archive/StampaStatistiche.h"
#include "archive/Statistiche.h"

#include <QGroupBox>

#include <memory>

struct Globali;
class QCheckBox;
class QLineEdit;
namespace Ui { class PannelloStatistiche; }

// The statistics of the archive window: the filters, the ranking with its chart and totals, and
// the export. The report preview covers the whole window, so the panel only asks for it and
// hands over what it prints.
class PannelloStatistiche : public QGroupBox
{
    Q_OBJECT
public:
    explicit PannelloStatistiche(Globali& g, QWidget* parent = nullptr);
    ~PannelloStatistiche() override;

    // The opening: the first headings, zero totals, nothing read, the season and a period proposed.
    void apri();

    // "Articoli" and "Clienti".
    void calcola(ModoStatistica modo);
    bool ControllaFiltri();
    void CaricaStatistiche(const QString& colonna);
    void esportaCsv();

    // The ranking shown, for the chart, the export and the report.
    const RisultatoStatistica& risultato() const { return m_risultato; }
    int righeMostrate() const;
    // Something in the grid to print, and the report of it as the grid shows it.
    bool haRighe() const;
    DatiStampaStatistiche datiStampa() const;
    QString nomeStampa() const;

    void dimensionaColonne();

signals:
    void stampaRichiesta();

private:
    void intestazioni(bool iniziali);
    void mostraRisultato();
    void azzeraTotali();
    FiltriStatistica filtri() const;
    QStringList statoFiltri() const;
    void intestazione_Click(int col);
    void svuota();
    void accoppia(QCheckBox* a, QCheckBox* b, QLineEdit* codice = nullptr);

    Globali& m_g;
    std::unique_ptr<Ui::PannelloStatistiche> ui;
    ModoStatistica m_modo = ModoStatistica::Articolo;
    bool m_discendente = false;
    bool m_caricate = false;
    RisultatoStatistica m_risultato;
    QStringList m_filtriCaricati; // the panel as it was when m_risultato was read
};

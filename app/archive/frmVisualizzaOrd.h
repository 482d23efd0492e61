#pragma once

#include "archive/Statistiche.h"

#include <QWidget>

#include <functional>

struct Globali;
class RegistroFinestre;
class FlatButton;
class PannelloArchivio;
class PannelloDuplica;
class PannelloStatistiche;
class frmStampa;

// The archive and statistics window. It opens on the order archive or on the statistics and hides
// the main window until the agent leaves it. Its three panels (the list, the copy of an order,
// the statistics) do their own work; the window switches between them, carries out what reaches
// past them (an order opened in the main window, the report preview) and asks the agent.
class frmVisualizzaOrd : public QWidget
{
    Q_OBJECT
public:
    explicit frmVisualizzaOrd(Globali& g, RegistroFinestre* registro = nullptr, QWidget* parent = nullptr);

    // "Dettagli": the order shown in the main window, read-only; false when it cannot be read.
    void setMostraOrdine(std::function<bool(const QString& numero)> mostra);
    ~frmVisualizzaOrd() override;

    // The menu's "Mostra Ordine" and "Statistiche".
    void mostraArchivio();
    void mostraStatistiche();
    // Back to the main window.
    void esci();

    // The archive.
    void cmdMostra_Click();
    void cmdCancella_Click();
    void cmdSospendi_Click();
    void cmdInvia_Click();
    void cmdDettagli_Click();
    void cmdDuplicaOrdine_Click();
    void cmdAvviaDuplica_Click();
    void cmdEsciDuplicaOrdine_Click();
    // Selects a data row of the list as a click does.
    void selezionaRiga(int riga);

    // The statistics.
    void cmdStat_Click(ModoStatistica modo);
    bool ControllaFiltri();
    void CaricaStatistiche(const QString& colonna);
    void cmdEsportaCsv_Click();
    // The report of the ranking shown, previewed over the panel; FlatButton1 leaves it.
    void cmdStat_Stampa_Click();
    void chiudiAnteprima();
    frmStampa* anteprimaStatistiche() const { return m_vspStat; }
    // The ranking shown, for the chart, the export and the report.
    const RisultatoStatistica& risultato() const;
    int righeMostrate() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

signals:
    // The window takes the main window's place while open, and gives it back.
    void nascondiMenu();
    void mostraMenu();

private:
    void costruisci();
    void collega();

    Globali& m_g;
    RegistroFinestre* m_registro;
    std::function<bool(const QString&)> m_mostraOrdine;

    PannelloArchivio* m_archivio = nullptr;
    PannelloDuplica* m_duplica = nullptr;
    PannelloStatistiche* m_statistiche = nullptr;
    QWidget* m_corpo = nullptr;
    // The report preview's way out, shown only with the preview.
    FlatButton* m_esciAnteprima = nullptr;
    FlatButton* m_cmdEsci = nullptr;
    frmStampa* m_vspStat = nullptr;

    bool m_daDialogo = false;
};

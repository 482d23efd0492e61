#pragma once

#include "archive/Statistiche.h"

#include <QWidget>

#include <array>
#include <functional>

struct Globali;
class RegistroFinestre;
class FlatButton;
class FlexGrid;
class GraficoStatistiche;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class frmStampa;

// The archive and statistics window. It opens on the order archive or on the statistics and hides
// the main window until the agent leaves it. The work itself (list, state operations, copy,
// rankings) lives in archive/; this window shows it and asks the agent.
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
    const RisultatoStatistica& risultato() const { return m_risultato; }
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
    QWidget* costruisciArchivio();
    QWidget* costruisciDuplica();
    QWidget* costruisciStatistiche();
    void collega();
    void intestazioniArchivio();
    void dimensionaColonne();
    bool riempiLista(const QString& query);
    void abilitaComandiOrdine(bool on);
    void mostraComandiArchivio(bool on);
    void operazione(const QString& codice);
    bool ordineInviato() const;
    QString numeroCorrente() const;
    void intestazioniStatistiche(bool iniziali);
    void mostraRisultato();
    void azzeraTotali();
    FiltriStatistica filtri() const;
    QStringList statoFiltri() const;
    void intestazioneStatistiche_Click(int col);
    void svuotaStatistiche();
    void accoppia(QCheckBox* a, QCheckBox* b, QLineEdit* codice = nullptr);
    void avvisaErrore(const QString& dettaglio);

    Globali& m_g;
    RegistroFinestre* m_registro;
    std::function<bool(const QString&)> m_mostraOrdine;

    // Archive.
    QWidget* m_archivio = nullptr;
    std::array<QCheckBox*, 3> m_chkTipo{};
    FlatButton* m_cmdMostra = nullptr;
    FlexGrid* m_flxOrdini = nullptr;
    QLabel* m_attesaLista = nullptr;
    FlatButton* m_cmdCancella = nullptr;
    FlatButton* m_cmdSospendi = nullptr;
    FlatButton* m_cmdInvia = nullptr;
    FlatButton* m_cmdDettagli = nullptr;
    FlatButton* m_cmdDuplica = nullptr;
    FlatButton* m_cmdEsci = nullptr;
    QLabel* m_lblOpzioni = nullptr;
    int m_rigaSelezionata = 0;
    QColor m_coloreRiga;

    // Duplication.
    QGroupBox* m_frame1 = nullptr;
    QLineEdit* m_txtOrdineEsistente = nullptr;
    QLineEdit* m_text3 = nullptr;
    QLineEdit* m_text5 = nullptr;
    QLineEdit* m_text2 = nullptr;
    QLineEdit* m_txtOrdineNuovo = nullptr;
    QLineEdit* m_txtDataOrdineCopia = nullptr;
    QLineEdit* m_text6 = nullptr;
    QLineEdit* m_text4 = nullptr;
    QPlainTextEdit* m_txtNote = nullptr;
    FlatButton* m_cmdAvviaDuplica = nullptr;
    FlatButton* m_cmdEsciDuplica = nullptr;

    // Statistics.
    QGroupBox* m_statistiche = nullptr;
    QLineEdit* m_text1 = nullptr;
    QLineEdit* m_txtDataInizio = nullptr;
    QLineEdit* m_txtDataFine = nullptr;
    QCheckBox* m_check9 = nullptr; // Da Inviare
    QCheckBox* m_check7 = nullptr; // Inviati
    QCheckBox* m_check8 = nullptr; // Sospesi
    QCheckBox* m_check2 = nullptr; // Qta
    QCheckBox* m_check1 = nullptr; // Prezzo
    QCheckBox* m_check3 = nullptr; // products: Tutti
    QCheckBox* m_check4 = nullptr; // products: Solo
    QLineEdit* m_text7 = nullptr;
    QCheckBox* m_check5 = nullptr; // customers: Tutti
    QCheckBox* m_check6 = nullptr; // customers: Solo
    QLineEdit* m_text8 = nullptr;
    QCheckBox* m_check11 = nullptr; // colours: Tutti
    QCheckBox* m_check10 = nullptr; // colours: Solo
    QLineEdit* m_text12 = nullptr;
    QRadioButton* m_option1 = nullptr;
    QRadioButton* m_option2 = nullptr;
    QRadioButton* m_option3 = nullptr;
    FlexGrid* m_flxStatistiche = nullptr;
    QLabel* m_attesaStatistiche = nullptr;
    GraficoStatistiche* m_grafico = nullptr;
    QLineEdit* m_text9 = nullptr;
    QLineEdit* m_text10 = nullptr;
    QLineEdit* m_text11 = nullptr;
    QLabel* m_lblWait = nullptr;
    FlatButton* m_cmdStatArt = nullptr;
    FlatButton* m_cmdStatCli = nullptr;
    FlatButton* m_cmdStatStampa = nullptr;
    FlatButton* m_cmdEsportaCsv = nullptr;
    FlatButton* m_flatButton1 = nullptr;
    QWidget* m_corpo = nullptr;
    frmStampa* m_vspStat = nullptr;
    ModoStatistica m_modo = ModoStatistica::Articolo;
    bool m_discendente = false;
    bool m_statisticheCaricate = false;
    RisultatoStatistica m_risultato;
    QStringList m_filtriCaricati; // the panel as it was when m_risultato was read

    bool m_daDialogo = false;
    int m_caricamentiLista = 0; // loads of the list, to tell whether the opening's activation loaded it
};

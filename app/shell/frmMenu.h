#pragma once

#include "orders/OspiteOrdine.h"

#include <QWidget>

#include <memory>

struct Globali;
class Finestre;
class FlatButton;
class frmSettaggi;
class frmStampa;
class OrdineInCorso;
namespace Ui { class frmMenu; }

// The main window: a title strip that is also the drag handle, and panels stacked in one place of
// which the one in front is shown (the menu, settings, consultation and the order panels).
class frmMenu : public QWidget, public OspiteOrdine
{
    Q_OBJECT
public:
    // The load steps run here: menu panel in front, run state reset and settings read (which may
    // start the first run instead), English texts when the settings say so, then caricaload.
    explicit frmMenu(Globali& g, Finestre* finestre = nullptr, QWidget* parent = nullptr);
    ~frmMenu() override;

    // Lays out the order grids and fills the title strip with the agent and the season; only
    // when the first-run window is not showing.
    void caricaload();

    // Reads the settings ("settaggi") or a description ("ditta", "agente", "stagione") into the
    // settings panel and the title strip. With the flag false the season goes to the order header.
    void CaricaSettaggi(const QString& kind, bool flag);
    void InizializzaGlobali();

    // The settings panel, which the update run reads (update type and server options).
    frmSettaggi* settaggi() const { return m_settaggi; }
    QString tipoAggiornamento() const;
    bool compattaAnagrafica() const;
    bool attendiCreazioneAnagrafica() const;
    bool nonCancellaSuServer() const;

    // A panel by name (frmMostraMenu, frmSettaggi, frmConsulta, frmOrdineTestata, frmOrdineCorpo,
    // frmRegistra, frmStampa). The order panels are empty places with a layout for their content.
    QWidget* pannello(const QString& nome) const;
    // Makes a panel visible and brings it to the front.
    void mostraPannello(const QString& nome);

    // What order entry is given.
    QWidget* finestra() override { return this; }
    QWidget* pannello(Pannello p) const override;
    void mostraPannello(Pannello p) override;
    void inserisciBarra(QWidget* barra) override;
    QString primoNumero() const override;
    void ricaricaStagione() override;

    // The menu's commands.
    void apriSettaggi();
    void apriConsulta();
    // cmdStampa: the print panel in front with the stored order's document; false (the agent told)
    // when the order cannot be read.
    bool stampaOrdine(const QString& numero);
    frmStampa* stampa();
    void esci();
    void riduciNellaBarra();
    // The system menu bit the window carries while minimised.
    bool menuDiSistema() const { return m_menuDiSistema; }

    // The order in progress: toolbar and order panels (header, rows, summary).
    OrdineInCorso* ordine() const { return m_ordine; }

    // The title strip after a settings change.
    void aggiornaTitolo(const QString& agente, const QString& stagione);

signals:
    // The menu's "Nuovo Ordine": the order panels take over from here.
    void nuovoOrdine();
    // "Mostra ordini" (false) and "Statistiche" (true): the archive window in that mode.
    void archivioRichiesto(bool statistiche);
    // "Aggiornamento" and "Backup": the update window in that mode.
    void aggiornamentoRichiesto();
    void backupRichiesto();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void collegaMenu();
    void apriAltraFinestra(const QString& nome, int modo);
    void ripristinaStile();

    Globali& m_g;
    Finestre* m_finestre;
    std::unique_ptr<Ui::frmMenu> ui;
    frmSettaggi* m_settaggi = nullptr;
    QWidget* m_consulta = nullptr;
    frmStampa* m_stampa = nullptr;
    OrdineInCorso* m_ordine = nullptr;
    QPointF m_posizioneTrascinamento;
    bool m_riducendo = false;
    bool m_menuDiSistema = false;
    // What the title strip shows, without its separator.
    QString m_agenteTitolo, m_stagioneTitolo;
};

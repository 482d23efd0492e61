#pragma once

#include "data/Anagrafica.h"

#include <QGroupBox>

#include <memory>

struct Globali;
struct Settaggi;
namespace Ui { class frmSettaggi; }

// The settings panel of the main window: enterprise, agent and season (chosen through the lookup),
// the first order number, the update type, the server options and the language. Its controls are
// filled at start-up whether or not the panel is ever shown, since the update run reads them.
class frmSettaggi : public QGroupBox
{
    Q_OBJECT
public:
    explicit frmSettaggi(Globali& g, QWidget* parent = nullptr);
    ~frmSettaggi() override;

    // What the synchronisation reads: "A", "O" or "E" as the panel shows it ("E" when none is
    // selected), and the three server options.
    QString tipoAggiornamento() const;
    bool compattaAnagrafica() const;
    bool attendiCreazioneAnagrafica() const;
    bool nonCancellaSuServer() const;
    QString primoNumero() const;
    void setPrimoNumero(const QString& testo);

    // Puts a settings row into the panel (first number, options, update type, language) and sets
    // the language of the run from it.
    void mostraRiga(const Settaggi& s);
    // A description of kind "ditta", "agente" or "stagione" into its text box.
    void mostraDescrizione(const QString& kind, const QString& testo);
    QString descrizione(const QString& kind) const;

    // Opening from the menu: read-only, descriptions reloaded by the caller.
    void apriInLettura();

    // The panel's commands, also reachable from tests and the keyboard.
    void modifica();
    void scegliDitta();
    void scegliAgente();
    void scegliStagione();
    // False when a check or the write failed (the panel stays open).
    bool salva();
    bool annulla();
    void recuperaSpazio();

    // The panel's state written into the settings row; false (message shown) when it fails.
    bool ScriviSettaggi();

    // What the settings were when the panel opened, so that leaving without saving puts them back.
    struct Copie
    {
        QString gDittaPrec;
        QString gAgentePrec;
        QString gStagionePrec;
        QString gPrimoNumeroPrec;
    };
    Copie& copie() { return m_copie; }

signals:
    // Saved: the title strip shows the new agent and season.
    void salvato();
    // Closed with Annulla: the menu comes back to the front.
    void chiuso();

private:
    void sceltaLingua(int indice);
    void abilitaDipendenti(bool on);
    void selezionaTipo(const QString& tipo);
    bool apriRicerca(const QString& kind, const QString& it, const QString& en);

    Globali& m_g;
    Copie m_copie;
    std::unique_ptr<Ui::frmSettaggi> ui;
};

#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include "ui/RegistroFinestre.h"

#include <functional>

class QCloseEvent;
struct Globali;
class frmMenu;
class frmInstall;

// The program's windows by name. Each exists at most once; referring to a closed window creates
// it afresh, and its load steps run again (the run state in Globali survives). When the last
// window is gone the program ends. The windows of the subsystems are made by the factories the
// program's composition gives; the shell's own are made here.
class Finestre : public QObject, public RegistroFinestre
{
    Q_OBJECT
public:
    explicit Finestre(Globali& g, QObject* parent = nullptr);
    ~Finestre() override;

    Globali& globali() { return m_g; }

    // How a window is made and connected to the rest ("frmMenu", "frmVisualizzaOrd", "frmAggiorna");
    // without one, the main window and the first-run window are made plain and the others not at all.
    void setFabbrica(const QString& nome, std::function<QWidget*()> fabbrica);

    // Refer to a window: the loaded one, or a new one created hidden.
    frmMenu* menu();
    frmInstall* install();
    // By name: "frmMenu", "frmInstall", "frmVisualizzaOrd", "frmAggiorna", "frmZoom".
    // Null for an unknown name, or for a window whose own load is what asked.
    QWidget* riferisci(const QString& nome) override;

    // The loaded window, without creating it.
    QWidget* caricata(const QString& nome) const override;
    bool visibile(const QString& nome) const override;

    // A window made elsewhere (the lookup dialog opens its own) is known from now on under its name.
    void registra(const QString& nome, QWidget* finestra) override;

    // A window that has accepted its close calls this: from now on it is no longer loaded, even
    // before it is destroyed.
    void chiusa(QWidget* finestra) override;

    // Closes (and so unloads) the named windows that are loaded, in the given order. A window that
    // refuses to close stays.
    void chiudi(const QStringList& nomi) override;

    // For a window's closeEvent. A close that is not the program's own unloading (the window
    // manager's close button, Alt+F4) runs the window's exit command instead and the event is
    // ignored: the exit decides what happens (back to the main window, or nothing while a run is
    // going on). True when the close is the program's own and goes ahead.
    bool chiusuraDaAccettare(QWidget* finestra, QCloseEvent* event, const std::function<void()>& esci) override;

    // What ends the program once no window is left (the application's quit, in the program).
    void setAlTermine(std::function<void()> alTermine) { m_alTermine = std::move(alTermine); }
    // Ends the program now, whatever is loaded.
    void termina() override;
    bool terminato() const { return m_terminato; }

private:
    QWidget* crea(const QString& nome);
    void pianificaControllo();
    void controllaFine();

    Globali& m_g;
    QHash<QString, QPointer<QWidget>> m_finestre;
    QHash<QString, std::function<QWidget*()>> m_fabbriche;
    QSet<QString> m_inCreazione;
    QSet<QWidget*> m_inChiusura;
    std::function<void()> m_alTermine;
    bool m_terminato = false;
    bool m_controlloInAttesa = false;
};

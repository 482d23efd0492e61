#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

struct Globali;
class RegistroFinestre;
class Aggiornamento;
class Backup;
struct OpzioniAggiornamento;
namespace Ui { class frmAggiorna; }

// The update and backup window. It opens on one of its two frames and hides the main window until
// the agent leaves it; the runs themselves live in the synchronisation code, this window shows them.
class frmAggiorna : public QWidget
{
    Q_OBJECT
public:
    enum Modo { Aggiornamento = 0, Backup = 1 };

    explicit frmAggiorna(Globali& g, RegistroFinestre* registro = nullptr, QWidget* parent = nullptr);
    ~frmAggiorna() override;

    void apri(Modo modo);
    Modo modo() const { return m_modo; }
    // Back to the main window; refused while a run or a backup is going on.
    void esci();
    bool occupato() const { return m_occupato; }

    // The commands, also reachable from tests.
    bool trasmetti();
    void annulla();
    bool esporta();
    bool importa();

    // The progress display of a transfer.
    void RefreshSize(qint64 bytes, qint64 total, double seconds);

    // The update options as the agent sees them on screen (the settings panel), when shown;
    // otherwise the stored settings row counts.
    void setOpzioniMostrate(std::function<std::optional<OpzioniAggiornamento>()> opzioni);

signals:
    // The agent left: the main window comes back.
    void mostraMenu();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    OpzioniAggiornamento opzioni() const;
    bool backup(bool (::Backup::*operazione)());
    void occupa(bool on);

    Globali& m_g;
    RegistroFinestre* m_registro;
    std::function<std::optional<OpzioniAggiornamento>()> m_opzioniMostrate;
    std::unique_ptr<Ui::frmAggiorna> ui;
    Modo m_modo = Aggiornamento;
    bool m_occupato = false;
    QPointer<::Aggiornamento> m_run;
};

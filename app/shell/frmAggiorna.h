#pragma once

#include <QWidget>

#include <memory>

struct Globali;
namespace Ui { class frmAggiorna; }

// The update and backup window. It opens on one of its two frames and hides the main window until
// the agent leaves it; the runs themselves live in the synchronisation code.
class frmAggiorna : public QWidget
{
    Q_OBJECT
public:
    enum Modo { Aggiornamento = 0, Backup = 1 };

    explicit frmAggiorna(Globali& g, QWidget* parent = nullptr);
    ~frmAggiorna() override;

    void apri(Modo modo);
    Modo modo() const { return m_modo; }
    // Back to the main window.
    void esci();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Globali& m_g;
    std::unique_ptr<Ui::frmAggiorna> ui;
    Modo m_modo = Aggiornamento;
};

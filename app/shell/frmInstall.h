#pragma once

#include <QWidget>

#include <memory>

struct Globali;
class Finestre;
namespace Ui { class frmInstall; }

// The first-run window: the agent chooses who he is, once. Confirming reduces the local agent list
// to him and writes him into the settings; the main window then opens afresh.
class frmInstall : public QWidget
{
    Q_OBJECT
public:
    explicit frmInstall(Globali& g, Finestre* finestre = nullptr, QWidget* parent = nullptr);
    ~frmInstall() override;

    void scegliAgente();
    void inglese();
    // False when the window stays (no agent, agent not found, settings not written).
    bool continua();
    void esci();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Globali& m_g;
    Finestre* m_finestre;
    std::unique_ptr<Ui::frmInstall> ui;
};

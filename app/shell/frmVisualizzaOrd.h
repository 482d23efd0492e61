#pragma once

#include <QWidget>

#include <memory>

struct Globali;
namespace Ui { class frmVisualizzaOrd; }

// The archive and statistics window. It opens on the order archive or on the statistics and hides
// the main window until the agent leaves it.
class frmVisualizzaOrd : public QWidget
{
    Q_OBJECT
public:
    explicit frmVisualizzaOrd(Globali& g, QWidget* parent = nullptr);
    ~frmVisualizzaOrd() override;

    void mostraArchivio();
    void mostraStatistiche();
    // Back to the main window.
    void esci();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Globali& m_g;
    std::unique_ptr<Ui::frmVisualizzaOrd> ui;
};

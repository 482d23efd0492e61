#pragma once

#include <QWidget>

#include <memory>

struct Globali;

namespace Ui {
class frmConsulta;
}

// The consultation panel of the main window: browses articles, customers and price lists, and the
// colours of one article with its price in a chosen list and its sizes, all through the lookup
// dialog in its browsing mode. Nothing chosen there goes anywhere.
class frmConsulta : public QWidget
{
    Q_OBJECT
public:
    explicit frmConsulta(Globali& g, QWidget* parent = nullptr);
    ~frmConsulta() override;

    // The caption of the colour consultation: "Art. A   Prezzo € P" and the size list.
    QString didascaliaColori(const QString& articolo, const QString& listino);

signals:
    // The panel has hidden itself; the main window brings its menu panel back.
    void esciConsultazione();

private:
    void sfoglia(const QString& kind, const QString& titoloIt, const QString& titoloEn);
    void consultaColori();

    Globali& g;
    std::unique_ptr<Ui::frmConsulta> ui;
};

#pragma once

#include "archive/Statistiche.h"

#include <QWidget>

class QChart;
class QChartView;
class QBarSet;
class QLabel;
class QValueAxis;

// The ranking as horizontal bars, in the grid's order and with its Top choice: the first entry on
// top, olive bars, the grid's current entry in the accent colour, each value at the end of its bar.
// An empty ranking says so ("nessun dato" / "no data") instead of showing a blank box.
class GraficoStatistiche : public QWidget
{
    Q_OBJECT
public:
    // At most this many bars; a longer ranking shows its first entries.
    static constexpr int kMassimoBarre = 30;

    explicit GraficoStatistiche(QWidget* parent = nullptr);

    // `perValore` draws the values (€) instead of the quantities.
    void mostra(const RisultatoStatistica& r, int righe, bool perValore, bool inglese);
    void svuota();
    // The language of the empty notice; the next svuota() or mostra() uses it.
    void setInglese(bool inglese);
    // The entry of the grid's current row (0-based), -1 for none.
    void evidenzia(int indice);

    int barre() const { return m_barre; }
    // The bar of a ranking entry (0-based), and the entry drawn in the accent colour (-1: none).
    double valore(int indice) const;
    int evidenziata() const;
    QBarSet* insieme() const { return m_insieme; }
    QChart* grafico() const;
    // The notice shown while there is nothing to draw.
    QLabel* avvisoVuoto() const { return m_vuoto; }
    // The numbers under the bars, as the axis writes them.
    QStringList etichetteAsse() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void impostaAsseValori();

    QChartView* m_vista;
    QLabel* m_vuoto;
    QBarSet* m_insieme = nullptr;
    QValueAxis* m_asseX = nullptr;
    double m_massimo = 0;
    int m_barre = 0;
    bool m_inglese = false;
};

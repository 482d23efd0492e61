#include "archive/GraficoStatistiche.h"

#include "data/Formati.h"
#include "shell/Aspetto.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

GraficoStatistiche::GraficoStatistiche(QWidget* parent) : QWidget(parent), m_vista(new QChartView(this))
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_vista);
    m_vista->setObjectName(QStringLiteral("chrStatistiche"));
    m_vista->setRenderHint(QPainter::Antialiasing);
    svuota();
}

QChart* GraficoStatistiche::grafico() const
{
    return m_vista->chart();
}

void GraficoStatistiche::svuota()
{
    // A fresh chart each time: axes of the previous ranking never linger.
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    QChart* vecchio = m_vista->chart();
    m_vista->setChart(chart);
    delete vecchio;
    m_insieme = nullptr;
    m_barre = 0;
}

void GraficoStatistiche::mostra(const RisultatoStatistica& r, int righe, bool perValore, bool inglese)
{
    svuota();
    m_barre = std::min({righe, static_cast<int>(r.righe.size()), kMassimoBarre});
    if (m_barre == 0)
        return;
    QChart* chart = m_vista->chart();
    chart->setTitle(perValore ? QStringLiteral("€") : (inglese ? QStringLiteral("Qty") : QStringLiteral("Qta")));

    m_insieme = new QBarSet(QString());
    m_insieme->setColor(Aspetto::intestazione);
    m_insieme->setBorderColor(Aspetto::intestazione);
    m_insieme->setSelectedColor(Aspetto::testoIntestazione);
    m_insieme->setLabelColor(Aspetto::testo);
    QStringList categorie;
    double massimo = 0;
    // Bars are laid from the bottom up: the last of the ranking goes in first.
    for (int i = m_barre - 1; i >= 0; --i) {
        const RigaStatistica& x = r.righe[i];
        const double v = perValore ? std::round(x.valore * 100.0) / 100.0 : x.quantita;
        m_insieme->append(v);
        massimo = std::max(massimo, v);
        // The rank keeps two prices of one article apart.
        categorie << QStringLiteral("%1. %2").arg(i + 1).arg(x.codice);
    }
    auto* serie = new QHorizontalBarSeries;
    serie->append(m_insieme);
    serie->setBarWidth(0.7);
    serie->setLabelsVisible(true);
    serie->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    serie->setLabelsFormat(QStringLiteral("@value"));
    serie->setLabelsPrecision(perValore ? 12 : 10);
    chart->addSeries(serie);

    auto* asseY = new QBarCategoryAxis;
    asseY->append(categorie);
    asseY->setGridLineVisible(false);
    chart->addAxis(asseY, Qt::AlignLeft);
    serie->attachAxis(asseY);

    auto* asseX = new QValueAxis;
    // Room at the end of the longest bar for its value.
    asseX->setRange(0, massimo > 0 ? massimo * 1.18 : 1);
    asseX->applyNiceNumbers();
    asseX->setLabelFormat(QStringLiteral("%.0f"));
    asseX->setGridLineColor(QColor(230, 230, 220));
    chart->addAxis(asseX, Qt::AlignBottom);
    serie->attachAxis(asseX);
}

void GraficoStatistiche::evidenzia(int indice)
{
    if (!m_insieme)
        return;
    m_insieme->deselectAllBars();
    if (indice >= 0 && indice < m_barre)
        m_insieme->selectBar(m_barre - 1 - indice);
}

double GraficoStatistiche::valore(int indice) const
{
    return m_insieme && indice >= 0 && indice < m_barre ? m_insieme->at(m_barre - 1 - indice) : 0;
}

int GraficoStatistiche::evidenziata() const
{
    if (!m_insieme)
        return -1;
    const QList<int> sel = m_insieme->selectedBars();
    return sel.isEmpty() ? -1 : m_barre - 1 - sel.first();
}

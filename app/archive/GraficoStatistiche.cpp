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

GraficoStatistiche::GraficoStatistiche(QWidget* parent) : QWidget(parent), m_vista(new QChartView(this))
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_vista);
    m_vista->setObjectName(QStringLiteral("chrStatistiche"));
    m_vista->setRenderHint(QPainter::Antialiasing);
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    m_vista->setChart(chart);
}

QChart* GraficoStatistiche::grafico() const
{
    return m_vista->chart();
}

void GraficoStatistiche::svuota()
{
    QChart* chart = m_vista->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* a : chart->axes())
        chart->removeAxis(a);
    chart->setTitle(QString());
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
    for (int i = 0; i < m_barre; ++i) {
        const RigaStatistica& x = r.righe[i];
        const double v = perValore ? x.valore : x.quantita;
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
    asseY->setReverse(true); // the first of the ranking on top
    asseY->setGridLineVisible(false);
    chart->addAxis(asseY, Qt::AlignLeft);
    serie->attachAxis(asseY);

    auto* asseX = new QValueAxis;
    // Room at the end of the longest bar for its value.
    asseX->setRange(0, massimo > 0 ? massimo * 1.18 : 1);
    asseX->setLabelFormat(perValore ? QStringLiteral("%.0f") : QStringLiteral("%.0f"));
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
        m_insieme->selectBar(indice);
}

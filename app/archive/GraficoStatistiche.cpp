/*
 * Draws a statistics ranking as horizontal bars inside a widget that stacks a chart view and a "no
 * data" label. svuota replaces the whole chart and shows the label. mostra first calls svuota,
 * then builds one bar set, a category axis and a value axis, and hides the label. Because bars are
 * appended in reverse, a ranking index `i` from the top lives at bar-set index `m_barre - 1 - i`,
 * and evidenzia, valore and evidenziata all use that mapping. The value axis ticks are recomputed
 * from the widget width on every resize.
 */
#include "archive/GraficoStatistiche.h"

#include "data/Formati.h"
#include "ui/Aspetto.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QStackedLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// The smallest step of 1, 2 or 5 times a power of ten that is at least `minimo`.
double passoTondo(double minimo)
{
    // Example: for minimo 37 the power is 10; 10 and 20 are too small, so the result is 50.
    if (minimo <= 0)
        return 1;
    const double potenza = std::pow(10.0, std::floor(std::log10(minimo)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * potenza >= minimo)
            return m * potenza;
    return 10 * potenza;
}

} // namespace

GraficoStatistiche::GraficoStatistiche(QWidget* parent)
    : QWidget(parent), m_vista(new QChartView(this)), m_vuoto(new QLabel(this))
{
    auto* l = new QStackedLayout(this);
    // StackAll keeps the chart visible under the label, so raise and hide decide whether the
    // notice covers it.
    l->setStackingMode(QStackedLayout::StackAll);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_vista);
    l->addWidget(m_vuoto);
    m_vista->setObjectName(QStringLiteral("chrStatistiche"));
    m_vista->setRenderHint(QPainter::Antialiasing);
    m_vuoto->setObjectName(QStringLiteral("lblNessunDato"));
    m_vuoto->setAlignment(Qt::AlignCenter);
    m_vuoto->setStyleSheet(QStringLiteral("color: rgb(90,90,80); font-size: 12pt; background: white;"));
    // The widget starts out empty, with the notice showing.
    svuota();
}

QChart* GraficoStatistiche::grafico() const
{
    return m_vista->chart();
}

void GraficoStatistiche::setInglese(bool inglese)
{
    m_inglese = inglese;
    m_vuoto->setText(inglese ? QStringLiteral("no data") : QStringLiteral("nessun dato"));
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
    // setChart gives up ownership of the previous chart without freeing it, so it is deleted here.
    delete vecchio;
    // The set and the axis belonged to the deleted chart, so the pointers are cleared before
    // anything can use them.
    m_insieme = nullptr;
    m_asseX = nullptr;
    m_massimo = 0;
    m_barre = 0;
    // Reapplies the notice text in the current language.
    setInglese(m_inglese);
    m_vuoto->show();
    m_vuoto->raise();
}

void GraficoStatistiche::mostra(const RisultatoStatistica& r, int righe, bool perValore, bool inglese)
{
    m_inglese = inglese;
    svuota();
    // Example: a Top of 10 over a 4-entry ranking gives 4 bars; a Top of 50 over 40 entries is
    // capped at 30.
    m_barre = std::min({righe, static_cast<int>(r.righe.size()), kMassimoBarre});
    if (m_barre == 0)
        return;
    m_vuoto->hide();
    QChart* chart = m_vista->chart();
    // The grid's own word for the column drawn, in both languages.
    chart->setTitle(perValore ? QStringLiteral("€") : QStringLiteral("Qta"));

    m_insieme = new QBarSet(QString());
    m_insieme->setColor(Aspetto::intestazione);
    m_insieme->setBorderColor(Aspetto::intestazione);
    m_insieme->setSelectedColor(Aspetto::testoIntestazione);
    m_insieme->setLabelColor(Aspetto::testo);
    QStringList categorie;
    // Bars are laid from the bottom up: the last of the ranking goes in first.
    for (int i = m_barre - 1; i >= 0; --i) {
        const RigaStatistica& x = r.righe[i];
        // Values are rounded to cents before they are drawn and labelled.
        const double v = perValore ? std::round(x.valore * 100.0) / 100.0 : x.quantita;
        m_insieme->append(v);
        m_massimo = std::max(m_massimo, v);
        // The rank keeps two prices of one article apart.
        categorie << QStringLiteral("%1. %2").arg(i + 1).arg(x.codice);
    }
    auto* serie = new QHorizontalBarSeries;
    serie->append(m_insieme);
    serie->setBarWidth(0.7);
    serie->setLabelsVisible(true);
    serie->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    serie->setLabelsFormat(QStringLiteral("@value"));
    // A high precision keeps @value from switching large labels to exponent form.
    serie->setLabelsPrecision(perValore ? 12 : 10);
    chart->addSeries(serie);

    auto* asseY = new QBarCategoryAxis;
    asseY->append(categorie);
    asseY->setGridLineVisible(false);
    // The codes are what the agent reads: whole, the axis takes the room it needs.
    asseY->setTruncateLabels(false);
    chart->addAxis(asseY, Qt::AlignLeft);
    serie->attachAxis(asseY);

    m_asseX = new QValueAxis;
    m_asseX->setLabelFormat(QStringLiteral("%.0f"));
    m_asseX->setGridLineColor(QColor(230, 230, 220));
    m_asseX->setTruncateLabels(false);
    chart->addAxis(m_asseX, Qt::AlignBottom);
    serie->attachAxis(m_asseX);
    impostaAsseValori();
}

void GraficoStatistiche::impostaAsseValori()
{
    if (!m_asseX)
        return;
    // As many numbers as fit side by side with a gap, on round steps, with room at the end of the
    // longest bar for its value.
    const double fine = m_massimo > 0 ? m_massimo * 1.18 : 1;
    const QFontMetrics fm(m_asseX->labelsFont());
    // A number's width is the widest label plus four digits' worth of gap.
    const int larghezzaNumero = fm.horizontalAdvance(QString::number(std::ceil(fine), 'f', 0)) + fm.horizontalAdvance(QStringLiteral("0000"));
    // 160 px are kept for the category labels and margins, with at least 60 px left for numbers.
    const int spazio = std::max(60, width() - 160);
    // Example: a width of 760 leaves 600 px; with 50 px per number that is 12, clamped to 8. The
    // step is passoTondo(295/8 ≈ 36.9) = 50 and the range is 0 to 300.
    const int numeri = std::clamp(spazio / std::max(1, larghezzaNumero), 2, 8);
    const double passo = passoTondo(fine / numeri);
    m_asseX->setTickType(QValueAxis::TicksDynamic);
    m_asseX->setTickAnchor(0);
    m_asseX->setTickInterval(passo);
    m_asseX->setRange(0, std::ceil(fine / passo) * passo);
}

void GraficoStatistiche::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    impostaAsseValori();
}

QStringList GraficoStatistiche::etichetteAsse() const
{
    QStringList v;
    if (!m_asseX || m_asseX->tickInterval() <= 0)
        return v;
    // The extra half step absorbs floating-point drift, so the last tick is still listed.
    for (double x = m_asseX->min(); x <= m_asseX->max() + m_asseX->tickInterval() / 2; x += m_asseX->tickInterval())
        v << QString::number(x, 'f', 0);
    return v;
}

void GraficoStatistiche::evidenzia(int indice)
{
    if (!m_insieme)
        return;
    m_insieme->deselectAllBars();
    // The grid's index counts from the top, while bar-set indices count from the bottom.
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
    // Only the first selected bar is reported, mapped back to its index from the top.
    return sel.isEmpty() ? -1 : m_barre - 1 - sel.first();
}

// bench_zoom DATADIR: times opening the customer lookup of agent 001 on the Anagrafica.mdb in DATADIR
// (made by ordivo-demo --scale 26, about 50,000 customers) until its grid is filled and painted,
// the re-ordering by a heading click, and one more letter typed in the search box (list searched
// again and painted). Medians of several runs; the lines `lookup-customers-50k: N ms` and
// `lookup-typeahead-50k: N ms` carry the targets (exit status 1 when one is missed); beside them
// `lookup-customers-50k-first: N ms`, the first opening after start.
#include "data/Anagrafica.h"
#include "data/Globali.h"
#include "ui/FlexGrid.h"
#include "ui/frmZoom.h"

#include <QApplication>
#include "Misura.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double misura(const char* nome, int volte, double obiettivoMs, const std::function<int()>& op)
{
    double m = 0;
    banco::misura(nome, volte, obiettivoMs, op, "rows", 48, 1, false, &m);
    return m;
}

constexpr double kObiettivoMs = 50;
constexpr double kObiettivoDigitato = 50;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_zoom DATADIR\n");
        return 2;
    }
    Globali g;
    g.dataDir = QString::fromLocal8Bit(argv[1]);
    g.gDitta = QStringLiteral("01");
    g.gAgente = QStringLiteral("001");

    // The first lookup after start, before anything else has read the file in this process: what
    // the agent feels when he first opens it. Printed beside the median.
    double primaMs = 0;
    {
        QElapsedTimer t;
        t.start();
        frmZoom dlg(g);
        dlg.prepara(QStringLiteral("clienti"), QStringLiteral("   Clienti"), QStringLiteral("Customer"), 9025, 6000);
        dlg.show();
        const QPixmap shot = dlg.grab();
        primaMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    }
    misura("master data alone: CaricaZoom of the customers", 7, 300, [&] {
        CaricaZoom(g, QStringLiteral("clienti"), -1, QString());
        return g.gRsZoom.recordCount();
    });
    misura("customer lookup: open until the grid is filled", 7, 300, [&] {
        frmZoom dlg(g);
        dlg.prepara(QStringLiteral("clienti"), QStringLiteral("   Clienti"), QStringLiteral("Customer"), 9025, 6000);
        return dlg.findChild<FlexGrid*>(QStringLiteral("flxGridZoom"))->rows() - 1;
    });
    // The first screen painted; the rest of a long list is read right after, outside this figure.
    const double aperta = misura("customer lookup: open, filled and painted", 9, kObiettivoMs, [&] {
        frmZoom dlg(g);
        dlg.prepara(QStringLiteral("clienti"), QStringLiteral("   Clienti"), QStringLiteral("Customer"), 9025, 6000);
        dlg.show();
        const QPixmap shot = dlg.grab();
        return dlg.findChild<FlexGrid*>(QStringLiteral("flxGridZoom"))->rows() - 1;
    });
    int righe = 0;
    misura("customer lookup: the rest of the list read", 7, 300, [&] {
        frmZoom dlg(g);
        dlg.prepara(QStringLiteral("clienti"), QStringLiteral("   Clienti"), QStringLiteral("Customer"), 9025, 6000);
        dlg.show();
        QCoreApplication::processEvents();
        righe = dlg.findChild<FlexGrid*>(QStringLiteral("flxGridZoom"))->rows() - 1;
        return righe;
    });
    {
        frmZoom dlg(g);
        dlg.prepara(QStringLiteral("clienti"), QStringLiteral("   Clienti"), QStringLiteral("Customer"), 9025, 6000);
        dlg.show();
        auto* grid = dlg.findChild<FlexGrid*>(QStringLiteral("flxGridZoom"));
        QHeaderView* h = grid->horizontalHeader();
        misura("customer lookup: heading click (order by name)", 7, 300, [&] {
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, h->height() / 2));
            return grid->rows() - 1;
        });
        misura("customer lookup: one row down (highlight)", 15, 50, [&] {
            QTest::keyClick(grid, Qt::Key_Down);
            dlg.CheckRiga(0, 0, dlg.colonnaCorrente());
            return grid->row();
        });
    }
    double digitato = 0;
    int trovati = 0;
    {
        frmZoom dlg(g);
        dlg.prepara(QStringLiteral("clienti"), QStringLiteral("   Clienti"), QStringLiteral("Customer"), 9025, 6000);
        dlg.show();
        auto* grid = dlg.findChild<FlexGrid*>(QStringLiteral("flxGridZoom"));
        auto* txt = dlg.findChild<QLineEdit*>(QStringLiteral("txtCodice"));
        txt->setFocus();
        // Each run: the box holds one letter, the agent types the second; the pause's search runs
        // at once and the dialog is painted.
        std::vector<double> tempi;
        for (int volta = 0; volta < 12; ++volta) {
            txt->setText(QString(QLatin1Char("bcdfglmprstv"[volta])));
            dlg.cercaDigitato();
            dlg.grab();
            QElapsedTimer t;
            t.start();
            QTest::keyClick(txt, 'a');
            dlg.cercaDigitato();
            const QPixmap shot = dlg.grab();
            if (volta > 0) // the first pays for the cache
                tempi.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            trovati = grid->rows() - 1;
        }
        digitato = banco::mediana(tempi);
        std::printf("%-48s %9.1f ms  (min %.1f, target < %g ms, rows %d)%s\n", "customer lookup: one more letter typed",
                    digitato, *std::min_element(tempi.begin(), tempi.end()), kObiettivoDigitato, trovati,
                    digitato < kObiettivoDigitato ? "" : "  ** over target");
    }
    std::printf("lookup-customers-%dk: %.1f ms (median, target < %g ms)%s\n", (righe + 500) / 1000, aperta, kObiettivoMs,
                aperta < kObiettivoMs ? "" : "  ** over target");
    std::printf("lookup-customers-%dk-first: %.1f ms\n", (righe + 500) / 1000, primaMs);
    std::printf("lookup-typeahead-%dk: %.1f ms (median, target < %g ms)%s\n", (righe + 500) / 1000, digitato,
                kObiettivoDigitato, digitato < kObiettivoDigitato ? "" : "  ** over target");
    if (righe < 50000) {
        std::fprintf(stderr, "the lookup listed %d customers, expected about 50,300\n", righe);
        return 1;
    }
    return aperta < kObiettivoMs && digitato < kObiettivoDigitato ? 0 : 1;
}

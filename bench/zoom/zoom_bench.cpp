// bench_zoom DATADIR: times opening the customer lookup of agent 001 on the Anagrafica.mdb in DATADIR
// (made by ordivo-demo --scale 26, about 50,000 customers) until its grid is filled and painted,
// and the re-ordering by a heading click. Medians of several runs; the line
// `lookup-customers-50k: N ms` is the one with a target (exit status 1 when it is missed); beside it
// `lookup-customers-50k-first: N ms`, the first opening after start.
#include "data/Anagrafica.h"
#include "data/Globali.h"
#include "ui/FlexGrid.h"
#include "ui/frmZoom.h"

#include <QApplication>
#include "Misura.h"

#include <QElapsedTimer>
#include <QHeaderView>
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

constexpr double kObiettivoMs = 80;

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
    int righe = 0;
    const double aperta = misura("customer lookup: open, filled and painted", 9, kObiettivoMs, [&] {
        frmZoom dlg(g);
        dlg.prepara(QStringLiteral("clienti"), QStringLiteral("   Clienti"), QStringLiteral("Customer"), 9025, 6000);
        dlg.show();
        const QPixmap shot = dlg.grab();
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
    std::printf("lookup-customers-%dk: %.1f ms (median, target < %g ms)%s\n", (righe + 500) / 1000, aperta, kObiettivoMs,
                aperta < kObiettivoMs ? "" : "  ** over target");
    std::printf("lookup-customers-%dk-first: %.1f ms\n", (righe + 500) / 1000, primaMs);
    if (righe < 50000) {
        std::fprintf(stderr, "the lookup listed %d customers, expected about 50,300\n", righe);
        return 1;
    }
    return aperta < kObiettivoMs ? 0 : 1;
}

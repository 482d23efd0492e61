// bench_masterdata DATADIR: times the master-data questions the screens ask most, on the
// Anagrafica.mdb in DATADIR (made by ordivo-demo --scale). Each figure is the median of several runs,
// connection opening included, as the program pays it.
#include "data/Anagrafica.h"

#include <QCoreApplication>
#include "Misura.h"


#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Every figure has a target; the program's status says whether all of them were met.
bool tuttiEntro = true;

// Folds each figure's verdict into tuttiEntro with &=, so one missed target makes the exit status
// 1 while the later figures still run; the "result" label and the last two numbers are the same
// for every figure.
void misura(const char* nome, int volte, double obiettivoMs, const std::function<int()>& op)
{
    tuttiEntro &= banco::misura(nome, volte, obiettivoMs, op, "result", 52, 3);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_masterdata DATADIR\n");
        return 2;
    }
    // The zoom calls below read the data folder and these company, agent and season settings from
    // g; the agent code is the one named in the "customers of agent 001" line.
    Globali g;
    g.dataDir = QString::fromLocal8Bit(argv[1]);
    g.gDitta = QStringLiteral("01");
    g.gAgente = QStringLiteral("001");
    g.gStagione = QStringLiteral("PE27");

    QString msg;
    // One untimed opening first, so a missing or unreadable Anagrafica.mdb is reported with its
    // message and exit 1 before any figure is timed; the timed calls below drop the message.
    if (!ApriZoom(g, QStringLiteral("clienti"), QString(), &msg)) {
        std::fprintf(stderr, "bench_masterdata: %s\n", qPrintable(msg));
        return 1;
    }
    // The zoom calls leave their result in the shared g.gRsZoom, and each call replaces the
    // previous one, so every lambda reads the count right after its own call.
    std::printf("customers of agent 001: %d\n", g.gRsZoom.recordCount());

    misura("CaricaZoom clienti, whole list", 15, 100, [&] {
        ApriZoom(g, QStringLiteral("clienti"));
        return g.gRsZoom.recordCount();
    });
    misura("CaricaZoom clienti, ordered by name", 15, 100, [&] {
        CaricaZoom(g, QStringLiteral("clienti"), 1, QString());
        return g.gRsZoom.recordCount();
    });
    // Indexed prefix searches get more runs and a 10 ms target instead of 100 ms; by the labels,
    // the third argument picks the name column here (1) and the code column below (0).
    misura("CaricaZoom clienti, prefix search 'rossi m'", 31, 10, [&] {
        CaricaZoom(g, QStringLiteral("clienti"), 1, QStringLiteral("rossi m"));
        return g.gRsZoom.recordCount();
    });
    misura("CaricaZoom clienti, prefix search on code", 31, 10, [&] {
        CaricaZoom(g, QStringLiteral("clienti"), 0, QStringLiteral("1000"));
        return g.gRsZoom.recordCount();
    });
    misura("CaricaZoom clienti, search with accent (no index)", 15, 100, [&] {
        CaricaZoom(g, QStringLiteral("clienti"), 1, QStringLiteral("modehaus grün"));
        return g.gRsZoom.recordCount();
    });
    misura("CaricaZoom articolo, whole season", 15, 100, [&] {
        CaricaZoom(g, QStringLiteral("articolo"), 0, QString());
        return g.gRsZoom.recordCount();
    });
    misura("CaricaZoom listino (agent's lists)", 15, 100, [&] {
        CaricaZoom(g, QStringLiteral("listino"), 0, QString());
        return g.gRsZoom.recordCount();
    });
    // The price is scaled by 100 and cut to an int to fit the int result, so 120.5 comes out as
    // 12050 and any fraction of a cent is dropped.
    misura("LeggiPrezzo", 201, 1, [&] {
        return static_cast<int>(LeggiPrezzo(g, g.gDitta, QStringLiteral("GI27E0003"), QStringLiteral("0001"),
                                            g.gStagione, 1) * 100);
    });
    misura("CaricaTaglie", 201, 1, [&] {
        // Returns g.gPrimaTaglia when the size load succeeds and -1 when it fails, so a failure
        // shows up in the printed result.
        return CaricaTaglie(g, QStringLiteral("MA27E0004")).esito ? g.gPrimaTaglia : -1;
    });
    misura("LeggiDescrizione articolo", 201, 1, [&] {
        return LeggiDescrizione(g, QStringLiteral("GI27E0003"), QStringLiteral("articolo")).size();
    });
    return tuttiEntro ? 0 : 1;
}

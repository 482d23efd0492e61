// Order-number proposal and settings read on a full order database (10,000 orders, 300,000 rows).
// Each call opens its own connection, as the program does.
#include "data/Database.h"
#include "data/Ordini.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// Path of the filled order database; build sets it before any benchmark runs, and both benchmarks
// read it.
QString g_path;

void build(const QString& assets)
{
    // Static, so the folder and the database outlive build and last until the process exits.
    static QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("Ordini.mdb"));
    QFile::copy(assets + QStringLiteral("/Ordini.mdb"), g_path);
    QFile::setPermissions(g_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Database db(g_path);
    Database::Transaction tx(db);
    Statement testata = db.prepare(QStringLiteral(
        "INSERT INTO ORDNETT (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, InviaAVelmar, FlagParziale)"
        " VALUES ('01', ?1, 'PE27', ?2, ?3, ?4, 0)"));
    Statement riga = db.prepare(QStringLiteral(
        "INSERT INTO ORDNETC (Ditta, NETT_RIFORDINE, NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE, NETC_QTATAGLIE1, TOTALEQTA, Prezzo_Uni, NETC_PREZZO)"
        " VALUES ('01', ?1, ?2, ?3, '001', '2', '2', 25.5, 25.5)"));
    // 10,000 orders with 30 rows each give the 300,000 rows. For n = 3: order "000003", customer
    // "C3", the number 80003 padded to 8 digits, and the flag false, because every third order has
    // it off.
    for (int n = 1; n <= 10000; ++n) {
        const QString numero = formatoZeri(n, 6);
        testata.execute({QStringLiteral("C%1").arg(n % 400), numero, formatoZeri(80000 + n % 700, 8), n % 3 != 0});
        for (int r = 1; r <= 30; ++r)
            riga.execute({numero, formatoZeri(r, 4), QStringLiteral("ART%1").arg((n * 31 + r) % 900)});
    }
    tx.commit();
}

void proposal(benchmark::State& state)
{
    // DoNotOptimize keeps the proposed number in use, so the call is not optimised away.
    for (auto _ : state)
        benchmark::DoNotOptimize(NuovoNumeroOrdine(g_path, QStringLiteral("NUOVO"), QStringLiteral("1")));
}
BENCHMARK(proposal)->Name("order-number-proposal-10k")->Unit(benchmark::kMicrosecond);

void settingsRead(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(leggiSettaggi(g_path, QStringLiteral("IT")));
}
BENCHMARK(settingsRead)->Name("settings-read-10k")->Unit(benchmark::kMicrosecond);

// One `name: value unit` line per benchmark, the form every other figure of `make bench` takes,
// instead of Google Benchmark's table.
class Righe : public benchmark::BenchmarkReporter
{
public:
    // Returning true lets the runs go on without printing Google Benchmark's context header.
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            // A failed run is marked, so main returns 1 even when other benchmarks succeed.
            if (r.error_occurred) {
                std::printf("%s: %s  ** failed\n", r.benchmark_name().c_str(), r.error_message.c_str());
                m_fallito = true;
            } else {
                // The adjusted real time is the time per iteration in the benchmark's unit,
                // microseconds for both.
                std::printf("%s: %.1f %s\n", r.benchmark_name().c_str(), r.GetAdjustedRealTime(),
                            benchmark::GetTimeUnitString(r.time_unit));
            }
        }
        std::fflush(stdout);
    }
    bool fallito() const { return m_fallito; }

private:
    bool m_fallito = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The last argument is taken as the assets folder only when it does not start with '-', and
    // argc is reduced so benchmark::Initialize never sees it; options such as --benchmark_filter
    // still reach it.
    const QString assets = argc > 1 && argv[argc - 1][0] != '-' ? QString::fromLocal8Bit(argv[--argc])
                                                                 : QCoreApplication::applicationDirPath() + QStringLiteral("/../share/ordivo");
    build(assets);
    benchmark::Initialize(&argc, argv);
    Righe righe;
    const size_t fatti = benchmark::RunSpecifiedBenchmarks(&righe);
    // Exit 0 needs at least one benchmark run and no failed run.
    return fatti > 0 && !righe.fallito() ? 0 : 1;
}

// bench_letterhead runs|pictures ASSETDIR: a data folder filled from the installed assets gets a
// stored order of 20 rows, then
//   runs:     a conditions file of 40,000 runs in one paragraph ("\b x\b0 x", as a word processor
//             writes a paragraph whose formatting changes at every word); times the whole printout,
//             from the files to the PDF, as processor time (median of several runs);
//   pictures: a letterhead and a conditions file that are both 44 PNG pictures of 4000 x 4000
//             pixels; prints once and reports the process's peak memory.
// One line per figure; exits 1 when it misses its target.
#include "data/Database.h"
#include "data/Globali.h"
#include "print/StampaOrdine.h"

#include "Misura.h"
#include "OrdineProva.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr double kObiettivoMs = 1000;
constexpr double kObiettivoMib = 512;

double tempoCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

QByteArray moltiPezzi()
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\fs16 ";
    for (int i = 0; i < 20000; ++i)
        rtf += "\\b x\\b0 x";
    return rtf + "\\par}";
}

QByteArray molteImmagini()
{
    QImage img(4000, 4000, QImage::Format_RGB888);
    img.fill(0);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    const QByteArray pict = "{\\pict\\pngblip " + png.toHex() + "}";
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 44; ++i)
        rtf += pict;
    return rtf + "\\par}";
}

bool scrivi(const QString& path, const QByteArray& dati)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(dati) == dati.size();
}

bool prepara(const QString& asset, Globali& g)
{
    if (!banco::copiaDati(asset, g, {"Ordini.mdb", "Anagrafica.mdb", "ditta.rtf", "condizioni.rtf"}))
        return false;
    return banco::ordineDiProva(g);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QByteArray modo = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (argc < 3 || (modo != "runs" && modo != "pictures")) {
        std::fprintf(stderr, "usage: bench_letterhead runs|pictures ASSETDIR\n");
        return 2;
    }
    QTemporaryDir tmp;
    Globali g;
    g.dataDir = tmp.path();
    if (!prepara(QString::fromLocal8Bit(argv[2]), g))
        return 1;
    if (modo == "runs") {
        if (!scrivi(g.file(QStringLiteral("condizioni.rtf")), moltiPezzi()))
            return 1;
    } else {
        const QByteArray rtf = molteImmagini();
        if (!scrivi(g.file(QStringLiteral("ditta.rtf")), rtf) || !scrivi(g.file(QStringLiteral("condizioni.rtf")), rtf))
            return 1;
    }
    const std::optional<TestataStampa> testata = caricaTestataStampa(g, QStringLiteral("000020"));
    if (!testata)
        return 1;
    const QString pdf = tmp.filePath(QStringLiteral("ordine.pdf"));
    bool riuscito = true;
    int pagine = 0;
    auto stampa = [&] {
        QStringList avvisi;
        const auto doc = costruisciStampaOrdine(g, *testata, &avvisi, QPageSize(QPageSize::A4));
        riuscito = riuscito && doc && doc->scriviPdf(pdf);
        pagine = doc ? doc->numeroPagine() : 0;
    };

    if (modo == "pictures") {
        stampa();
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        const double mib = static_cast<double>(u.ru_maxrss) / 1024.0;
        const bool entro = riuscito && mib < kObiettivoMib;
        std::printf("print-pictures-44: %.0f mib (target < %.0f mib)%s\n", mib, kObiettivoMib, entro ? "" : "  ** over target");
        std::fprintf(stderr, "(%d pages%s)\n", pagine, riuscito ? "" : ", the printout failed");
        return entro ? 0 : 1;
    }

    stampa(); // warm-up: fonts, page cache
    std::vector<double> cpu;
    for (int i = 0; i < 3; ++i) {
        const double da = tempoCpu();
        stampa();
        cpu.push_back(tempoCpu() - da);
    }
    const double ms = banco::mediana(cpu);
    const bool entro = riuscito && ms < kObiettivoMs;
    std::printf("print-runs-40k: %.0f ms (target < %.0f ms)%s\n", ms, kObiettivoMs, entro ? "" : "  ** over target");
    std::fprintf(stderr, "(%d pages%s)\n", pagine, riuscito ? "" : ", the printout failed");
    return entro ? 0 : 1;
}

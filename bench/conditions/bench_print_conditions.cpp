// bench_print_conditions ASSETDIR: a data folder filled from the installed assets gets a stored order
// of 20 rows and a conditions file of 1 MiB of rich text (about 20,000 paragraphs of headings, indented
// clauses, accented letters and tabs, as a word processor writes them); then times the whole printout,
// from the files to the PDF, as processor time. Median of several runs; exits 1 when it misses the
// target.
#include "data/Database.h"
#include "data/Globali.h"
#include "print/StampaOrdine.h"

#include "Misura.h"
#include "OrdineProva.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr qint64 kDimensione = 1024 * 1024;
constexpr double kObiettivoMs = 2000;

// Processor time of this process, in milliseconds.
double tempoCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

QByteArray condizioni()
{
    static const char* parole[] = {"il", "cliente", "accetta", "che", "la", "merce", "viaggi", "a", "suo", "rischio",
                                   "perch\\'e8", "consegna", "entro", "termini", "pattuiti", "salvo", "cause", "di",
                                   "forza", "maggiore", "reclami", "scritti", "giorni", "dal", "ricevimento", "qualit\\'e0"};
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab708{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                     "{\\f1\\froman\\fcharset0 Times New Roman;}}{\\colortbl;\\red0\\green0\\blue0;\\red75\\green75\\blue47;}\n"
                     "\\pard\\qc\\b\\fs28 CONDIZIONI GENERALI DI VENDITA\\b0\\par\n";
    unsigned seme = 12345;
    auto caso = [&seme](unsigned n) {
        seme = seme * 1103515245u + 12345u;
        return (seme >> 16) % n;
    };
    int paragrafo = 0;
    while (rtf.size() < kDimensione - 200) {
        ++paragrafo;
        if (paragrafo % 40 == 1) {
            rtf += "\\pard\\sb120\\sa60\\keepn\\cf2\\b\\fs20 " + QByteArray::number(paragrafo / 40 + 1)
                   + ". Articolo\\b0\\cf1\\par\n";
            continue;
        }
        rtf += "\\pard\\li360\\fi-360\\sa20\\tx360\\fs16 " + QByteArray::number(paragrafo % 40) + ")\\tab ";
        const unsigned n = 3 + caso(9);
        for (unsigned w = 0; w < n; ++w) {
            if (w > 0)
                rtf += ' ';
            rtf += parole[caso(sizeof parole / sizeof *parole)];
        }
        rtf += ".\\par\n";
    }
    rtf += "\\pard\\fs16 Fine.\\par}";
    return rtf;
}

bool prepara(const QString& asset, Globali& g, int* paragrafi)
{
    if (!banco::copiaDati(asset, g, {"Ordini.mdb", "Anagrafica.mdb", "ditta.rtf"}))
        return false;
    const QByteArray rtf = condizioni();
    *paragrafi = static_cast<int>(rtf.count("\\par"));
    QFile f(g.file(QStringLiteral("condizioni.rtf")));
    if (!f.open(QIODevice::WriteOnly) || f.write(rtf) != rtf.size())
        return false;
    f.close();

    return banco::ordineDiProva(g);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_print_conditions ASSETDIR\n");
        return 2;
    }
    QTemporaryDir tmp;
    Globali g;
    g.dataDir = tmp.path();
    int paragrafi = 0;
    if (!prepara(QString::fromLocal8Bit(argv[1]), g, &paragrafi))
        return 1;
    const std::optional<TestataStampa> testata = caricaTestataStampa(g, QStringLiteral("000020"));
    if (!testata)
        return 1;

    const QString pdf = tmp.filePath(QStringLiteral("ordine.pdf"));
    int pagine = 0;
    bool riuscito = true;
    double costruzione = 0;
    auto stampa = [&] {
        QStringList avvisi;
        const double da = tempoCpu();
        const auto doc = costruisciStampaOrdine(g, *testata, &avvisi, QPageSize(QPageSize::A4));
        costruzione = tempoCpu() - da;
        riuscito = riuscito && doc && avvisi.isEmpty() && doc->scriviPdf(pdf);
        pagine = doc ? doc->numeroPagine() : 0;
    };
    stampa(); // warm-up: fonts, page cache
    // The work is on one thread: its processor time is what an idle machine shows as elapsed time,
    // and unlike the elapsed time it does not grow with whatever else the machine is running.
    std::vector<double> cpu, parete, costruzioni;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        const double da = tempoCpu();
        stampa();
        cpu.push_back(tempoCpu() - da);
        parete.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        costruzioni.push_back(costruzione);
    }
    if (!riuscito) {
        std::fprintf(stderr, "the printout failed\n");
        return 1;
    }
    const double ms = banco::mediana(cpu);
    const bool entro = ms < kObiettivoMs;
    std::printf("print-conditions-1mib: %.0f ms (target < %.0f ms)%s\n", ms, kObiettivoMs, entro ? "" : "  ** over target");
    std::fprintf(stderr, "(%d paragraphs, %d pages, %lld bytes of PDF; document %.0f ms, elapsed %.0f ms)\n", paragrafi,
                 pagine, static_cast<long long>(QFileInfo(pdf).size()), banco::mediana(costruzioni),
                 banco::mediana(parete));
    return entro ? 0 : 1;
}

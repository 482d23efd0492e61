#pragma once
// Timing shared by the benchmark programs: the median of several runs after one warm-up run,
// printed with the minimum and the target.
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace banco {

inline double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// `op` returns a count that shows the work was really done (rows read, a result), negative when
// it failed: a failed run misses the target whatever its time. `etichetta` names the count in the
// printed line, `decimali` sets the precision of the times. With `primaInclusa` the first run is
// timed as well (it pays for opening files and filling caches) and must meet the target too.
// Returns whether the target was met; `medianaMs` receives the median, `primaMs` the first run.
// A missed line ends in "** over target" (or "** failed"), which run-all.sh collects.
inline bool misura(const char* nome, int volte, double obiettivoMs, const std::function<int()>& op,
                   const char* etichetta, int larghezza, int decimali, bool primaInclusa = false,
                   double* medianaMs = nullptr, double* primaMs = nullptr)
{
    std::vector<double> tempi;
    int conteggio = 0;
    QElapsedTimer t0;
    t0.start();
    bool riuscito = op() >= 0; // warms the page cache unless it is counted
    const double prima = static_cast<double>(t0.nsecsElapsed()) / 1e6;
    if (primaMs)
        *primaMs = prima;
    for (int i = 0; i < volte; ++i) {
        QElapsedTimer t;
        t.start();
        conteggio = op();
        riuscito &= conteggio >= 0;
        tempi.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    const double m = mediana(tempi);
    if (medianaMs)
        *medianaMs = m;
    const bool entro = m < obiettivoMs && (!primaInclusa || prima < obiettivoMs);
    const bool ok = entro && riuscito;
    char primo[48] = "";
    if (primaInclusa)
        std::snprintf(primo, sizeof primo, "first %.*f, ", decimali, prima);
    std::printf("%-*s %9.*f ms  (%smin %.*f, target < %g ms, %s %d)%s\n", larghezza, nome, decimali, m, primo, decimali,
                *std::min_element(tempi.begin(), tempi.end()), obiettivoMs, etichetta, conteggio,
                !riuscito ? "  ** failed" : entro ? "" : "  ** over target");
    std::fflush(stdout);
    return ok;
}

}

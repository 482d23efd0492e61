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

// `op` returns a count that shows the work was really done (rows read, a result); `etichetta`
// names it in the printed line, `decimali` sets the precision of the times. Returns the median.
inline double misura(const char* nome, int volte, double obiettivoMs, const std::function<int()>& op,
                   const char* etichetta, int larghezza, int decimali)
{
    std::vector<double> tempi;
    int conteggio = 0;
    op(); // warm the page cache
    for (int i = 0; i < volte; ++i) {
        QElapsedTimer t;
        t.start();
        conteggio = op();
        tempi.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    const double m = mediana(tempi);
    std::printf("%-*s %9.*f ms  (min %.*f, target < %g ms, %s %d)%s\n", larghezza, nome, decimali, m, decimali,
                *std::min_element(tempi.begin(), tempi.end()), obiettivoMs, etichetta, conteggio,
                m < obiettivoMs ? "" : "  ** over target");
    return m;
}

}

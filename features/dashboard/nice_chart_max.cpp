#include "features/dashboard/nice_chart_max.h"

#include <cmath>

double niceChartMax(double x)
{
    if (!(x > 0) || std::isinf(x))
        return x > 0 ? x : 1.0;
    const double e = std::floor(std::log10(x));
    double p = 1;
    if (e >= 0) {
        for (int i = 0; i < int(e); ++i)
            p *= 10;
    } else {
        p = std::pow(10.0, e);
    }
    // log10 may land a hair below a power of ten: keep q inside (1, 10].
    double q = x / p;
    if (q > 10) {
        p *= 10;
        q = x / p;
    }
    const double factor = q <= 1 ? 1 : q <= 2 ? 2 : q <= 5 ? 5 : 10;
    return factor * p;
}

#pragma once
// Mean, fastest and slowest of a series of measured durations.

#include <algorithm>
#include <vector>

struct Timing {
    double meanMs = 0;
    double minMs = 0;
    double maxMs = 0;
};

inline Timing summarize(const std::vector<double>& ms)
{
    Timing t;
    if (ms.empty())
        return t;
    for (double m : ms)
        t.meanMs += m;
    t.meanMs /= double(ms.size());
    t.minMs = *std::min_element(ms.begin(), ms.end());
    t.maxMs = *std::max_element(ms.begin(), ms.end());
    return t;
}

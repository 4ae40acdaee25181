#pragma once
// The running mean of the last `window` samples, dividing by the window from
// the first sample on: the unfilled slots count as zeros, so a fresh mean
// ramps up from 0.

#include <cstddef>
#include <vector>

class MovingAverage {
public:
    // Stores `sample` and returns the mean over the window. A window other
    // than the last one (the link changed between USB and serial) starts a
    // fresh ring of that size; a window below 1 counts as 1.
    double add(double sample, int window);

    int window() const { return int(m_ring.size()); }

private:
    std::vector<double> m_ring;
    std::size_t m_next = 0;
};

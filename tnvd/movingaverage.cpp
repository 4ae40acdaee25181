/*
 * Overwrites the oldest ring slot and re-sums the ring each call; window 5 after samples 10 and 20
 * gives 6.
 */
#include "tnvd/movingaverage.h"

#include <algorithm>
#include <numeric>

double MovingAverage::add(double sample, int window)
{
    const size_t size = size_t(std::max(window, 1));
    if (m_ring.size() != size) {
        m_ring.assign(size, 0.0);
        m_next = 0;
    }
    m_ring[m_next] = sample;
    m_next = (m_next + 1) % size;
    return std::accumulate(m_ring.begin(), m_ring.end(), 0.0) / double(size);
}

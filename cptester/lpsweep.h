#pragma once
// One low-pressure regulator's check sweep: while it runs, the regulator is
// driven by duty, the duty rising a little at each refresh, and the measured
// current and flow are kept point by point for the plot.

#include <cmath>
#include <cstdint>
#include <vector>

struct LpSweep {
    bool active = false;
    std::vector<double> duty{0.0};      // %
    std::vector<double> current{0.0};   // A
    std::vector<double> flow{0.0};      // L/h

    // While the sweep runs, the request carries its last duty (whole
    // percent, cut toward zero) and duty regulation.
    void overrideRequest(uint16_t& requestDuty, uint16_t& requestMode) const
    {
        if (!active || duty.empty())
            return;
        requestDuty = uint16_t(std::trunc(duty.back()));
        requestMode = 0;
    }
};

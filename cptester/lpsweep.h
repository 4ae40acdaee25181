#pragma once
// One low-pressure regulator's check sweep: while it runs, the regulator is
// driven by duty, the duty rising a little at each refresh, and the measured
// current and flow are kept point by point for the plot of current (and
// flow, scaled onto the current's axis) against duty.

#include <cstdint>
#include <vector>

class LpSweep {
public:
    // The duty's rise per refresh: LP1 climbs 1 % a second at the panel's
    // ten refreshes a second, LP2 twice as fast.
    static constexpr double kLp1Increment = 0.1;   // %
    static constexpr double kLp2Increment = 0.2;   // %
    // A sweep ends at the refresh that finds more points than this...
    static constexpr int kPointLimit = 2000;
    // ...or at the one whose next duty would pass full duty.
    static constexpr double kFullDuty = 100;       // %
    // The current axis never closes to nothing, even while no current flows.
    static constexpr double kMinimumCurrentSpan = 0.1;   // A

    explicit LpSweep(double increment = kLp1Increment);

    // Switched on: every series starts again from the single point 0.
    void start();
    // Switched off: the duty and current series go back to the single point 0.
    void stop();
    bool isActive() const { return m_active; }
    double increment() const { return m_increment; }

    // While the sweep runs, the request carries its last duty (whole
    // percent, cut toward zero) and duty regulation.
    void overrideRequest(uint16_t& requestDuty, uint16_t& requestMode) const;

    // One refresh: the next duty with the current measured now (A) and the
    // flow read now (L/h; one that is no number counts 0). At the point
    // limit, or when the next duty would pass full duty, the sweep ends
    // here and the request goes back to duty 0 in current regulation; the
    // point is kept all the same.
    void refresh(double current, double flow, uint16_t& requestDuty, uint16_t& requestMode);

    const std::vector<double>& duty() const { return m_duty; }        // %
    const std::vector<double>& current() const { return m_current; }  // A
    const std::vector<double>& flow() const { return m_flow; }        // L/h

    // The current axis: 0.9 of the smallest to 1.1 of the largest current,
    // at least kMinimumCurrentSpan wide.
    struct Range {
        double lower = 0;
        double upper = 0;
    };
    Range currentRange() const;
    // The flows scaled so the largest meets the largest current; empty
    // while no flow above 0 has been read (there is nothing to scale by).
    std::vector<double> scaledFlow() const;

private:
    double nextDuty() const;

    double m_increment;
    bool m_active = false;
    std::vector<double> m_duty{0.0};
    std::vector<double> m_current{0.0};
    std::vector<double> m_flow{0.0};
};

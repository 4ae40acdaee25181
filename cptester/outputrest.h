#pragma once
// What each way of stopping takes to rest, in one place. Every rule takes
// the set points to 0: the HP set point and both LP currents and duties, in
// the request and in the controls that show them, so the panel never shows
// an output the board is not given. The flags say what else goes.
//
//                        sweeps  frequencies  current mode  bench stopped  speed 0
//   runStart               -         -             -              x            -
//   stepEnd                -         x             x              -            -
//   stop                   x         -             -              x            x
//   stand                  x         x             -              x            x
//
// A run's own stops keep the PWM frequencies for the next run; only leaving
// the stand (a panel switched off mid-run, the program ending) takes them
// too, so nothing of ours is left switching a regulator.

struct OutputRest {
    bool sweepsOff;           // the LP check sweeps stop driving their duties
    bool frequenciesOff;      // the HP and LP PWM frequencies to 0
    bool currentRegulation;   // both LP regulators shown in current regulation
    // The bench's motor stopped, its fuel pump off and both pressure
    // modules at their set point for no pressure.
    bool benchStopped;
    bool speedZero;           // the bench's speed set point 0
};

namespace rest {
// A run starts, or Previous and Next move it: the stand is brought down
// before the first step sets it up again.
constexpr OutputRest runStart{false, false, false, true, false};
// A step that does not hold its outputs ends.
constexpr OutputRest stepEnd{false, true, true, false, false};
// Stop (F1), the bench's stop button, "Stop test", and every end of a run:
// an error answered Ok, a Cancel at a step's end, the last step, a step
// that cannot run.
constexpr OutputRest stop{true, false, false, true, true};
// A panel switched off while a run is on, and every end of the program.
constexpr OutputRest stand{true, true, false, true, true};
} // namespace rest

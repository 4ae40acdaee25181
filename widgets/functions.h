#pragma once
// Helpers of the gauge widgets that need no widget: fitting a dial's scale to
// a range.

#include <QStringList>
#include <optional>

// A dial's scale: eight equal steps from `low` to `high`.
struct FittedScale {
    double low = 0;
    double high = 0;
    double step = 0;
};

// Fits an eight-step scale to minimum ... maximum. The step is a whole
// multiple of a base unit 5 * 10^k (the largest such unit, at most 5, of
// which eight fit in the range); the scale's ends are whole steps from 0 (or,
// for a range below zero, from a multiple of 8 near it) and cover the range.
// (0, 300) gives 0 ... 320 by 40; (0, 2.5) gives 0 ... 2.8 by 0.35.
//
// The bounds are taken as the decimals they print as (2.5, 0.1) and the work
// is done in whole counts of one decimal unit, so 0.35 * 8 is 2.8 and not a
// hair off. Every finite range gets its scale, in bounded time: a range with
// an end beyond 1e16 in magnitude is fitted divided by the power of ten that
// brings both ends within 1e16 (its base unit grows by that power), and
// digits finer than 1e-18 are rounded away from the range. Empty only when a
// bound is not finite, when maximum does not exceed minimum, or when an end
// of the fitted scale lies beyond the largest double.
std::optional<FittedScale> fitScaleRange(double minimum, double maximum);

// The nine labels of an eight-step scale from `low` to `high`, as the dial
// writes them: six significant digits in the shorter form ("0", "0.35",
// "320"); a label within a millionth of zero reads "0", not "-1.2e-17".
QStringList scaleLabels(double low, double high);

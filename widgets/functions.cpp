#include "widgets/functions.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Every number of a fit is a whole count of one unit, 10^unitExponent, so
// nothing is ever rounded. The ranges a gauge can have keep those counts
// far inside 128 bits: ends within 1e16 in magnitude, written with digits no
// finer than 10^-18. Anything else is refused.
using Units = __int128;
constexpr double kLargestEnd = 1e16;
constexpr int kFinestExponent = -18;
// A fit that takes more tries than this is refused (none of the ranges
// above comes near it).
constexpr int kMostRounds = 10000;

Units pow10(int k)
{
    Units value = 1;
    while (k-- > 0)
        value *= 10;
    return value;
}

// value = mantissa * 10^exponent: the shortest decimal that reads back as
// the double, so 2.5 is 25e-1 and 0.1 is 1e-1.
struct Decimal {
    int64_t mantissa = 0;
    int exponent = 0;
};

Decimal decimalOf(double value)
{
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    Decimal d;
    bool negative = false;
    bool afterPoint = false;
    for (const char* c = text; c < written.ptr; ++c) {
        if (*c == '-') {
            negative = true;
        } else if (*c == '.') {
            afterPoint = true;
        } else if (*c == 'e') {
            const char* digits = c[1] == '+' ? c + 2 : c + 1;
            int power = 0;
            std::from_chars(digits, written.ptr, power);
            d.exponent += power;
            break;
        } else {
            d.mantissa = d.mantissa * 10 + (*c - '0');
            if (afterPoint)
                --d.exponent;
        }
    }
    if (negative)
        d.mantissa = -d.mantissa;
    return d;
}

Units inUnits(const Decimal& d, int unitExponent)
{
    return Units(d.mantissa) * pow10(d.exponent - unitExponent);
}

// Quotients rounded down and up, for any signs of a and b > 0.
Units floorDiv(Units a, Units b)
{
    const Units q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
Units ceilDiv(Units a, Units b)
{
    const Units q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

std::optional<double> toDouble(Units units, int unitExponent)
{
    const bool negative = units < 0;
    std::string digits;
    for (Units rest = negative ? -units : units; rest != 0 || digits.empty(); rest /= 10)
        digits.insert(digits.begin(), char('0' + int(rest % 10)));
    const std::string text = (negative ? "-" : "") + digits + "e" + std::to_string(unitExponent);
    double value = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The exponent k of the base unit 5 * 10^k: starting from 5, a tenth at a
// time while eight units exceed the range (`range` counted in 10^unit).
int baseUnitExponent(Units range, int unit)
{
    int k = 0;
    for (;; --k) {
        // 40 * 10^k <= range * 10^unit; below the unit the range is at least
        // one unit, so two places down always hold.
        const bool fits = k >= unit ? Units(40) * pow10(k - unit) <= range : range * pow10(unit - k) >= 40;
        if (fits)
            return k;
    }
}

} // namespace

std::optional<FittedScale> fitScaleRange(double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(maximum > minimum))
        return std::nullopt;
    if (std::fabs(minimum) > kLargestEnd || std::fabs(maximum) > kLargestEnd)
        return std::nullopt;
    const Decimal low = decimalOf(minimum);
    const Decimal high = decimalOf(maximum);
    const int finest = std::min(low.exponent, high.exponent);
    if (finest < kFinestExponent)
        return std::nullopt;
    const int baseExponent = baseUnitExponent(inUnits(high, finest) - inUnits(low, finest), finest);
    const int unit = std::min(finest, baseExponent);
    if (unit < kFinestExponent)
        return std::nullopt;

    const Units lo = inUnits(low, unit);
    const Units hi = inUnits(high, unit);
    const Units base = 5 * pow10(baseExponent - unit);
    const Units one = pow10(-unit);
    // A value cut toward zero to a whole multiple of 8.
    const auto towardZeroToEight = [one](Units value) {
        const Units whole = value / one;
        return (whole - whole % 8) * one;
    };

    // The least whole step with eight steps over the range; the top starts
    // at 0, or below zero near the range's bottom.
    Units step = ceilDiv(hi - lo, 8 * base) * base;
    Units start = hi >= 0 ? 0 : towardZeroToEight(lo);
    for (int round = 0; round < kMostRounds; ++round) {
        const Units top = hi > start ? start + step * ceilDiv(hi - start, step) : start;
        const Units bottom = top - 8 * step;
        if (lo >= bottom) {
            // As high as the scale can sit while the range starts within its
            // first step.
            const Units lift = step * floorDiv(lo - bottom, step);
            const auto l = toDouble(bottom + lift, unit);
            const auto h = toDouble(top + lift, unit);
            const auto s = toDouble(step, unit);
            if (!l || !h || !s)
                return std::nullopt;
            return FittedScale{*l, *h, *s};
        }
        // With the top at the start, the start stays while the bottom lies
        // within 8 of it: the tries that only widen the step by one base
        // unit each are taken in one go, up to the one that reaches down.
        if (top == start) {
            Units wanted = ceilDiv(start - lo, 8 * base) * base;
            if (start < 0)
                wanted = std::min(wanted, ceilDiv(one, base) * base);
            step = std::max(step + base, wanted);
        } else {
            step += base;
        }
        start = top >= 0 ? 0 : towardZeroToEight(bottom);
    }
    return std::nullopt;
}

QStringList scaleLabels(double low, double high)
{
    QStringList labels;
    for (int i = 0; i <= 8; ++i) {
        double label = low + (high - low) * i * 0.125;
        if (std::fabs(label) < 0.000001)
            label = 0;
        labels << QString::number(label);
    }
    return labels;
}

#include "widgets/functions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Every number of a fit is a whole count of one unit, 10^unitExponent, so
// nothing is ever rounded. With ends within 10^16 in magnitude and no digit
// finer than 10^-18 those counts stay far inside 128 bits.
using Units = __int128;
constexpr int kLargestEndDigits = 16;
constexpr int kFinestExponent = -18;
// 10^38 no longer fits: a division by it leaves nothing but the sign.
constexpr int kWidestPower = 38;

Units pow10(int k)
{
    Units value = 1;
    while (k-- > 0)
        value *= 10;
    return value;
}

// value = mantissa * 10^exponent: the decimal the double prints as, so 2.5
// is 25e-1 and 0.1 is 1e-1. A large whole double prints in full when that is
// no longer than its exponent form (73786976294838206464 for 2^66): up to
// 22 digits, past what 64 bits hold, so the mantissa has 128.
struct Decimal {
    Units mantissa = 0;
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

// |d| < 10^magnitude(d).
int magnitude(const Decimal& d)
{
    int digits = 1;
    for (Units rest = d.mantissa < 0 ? -d.mantissa : d.mantissa; rest >= 10; rest /= 10)
        ++digits;
    return digits + d.exponent;
}

Units inUnits(const Decimal& d, int unitExponent)
{
    return d.mantissa * pow10(d.exponent - unitExponent);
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

// The decimal in whole 10^exponent, rounded down or up; as it is when it
// has no finer digits.
Decimal roundedTo(const Decimal& d, int exponent, bool up)
{
    if (d.exponent >= exponent)
        return d;
    const int shift = exponent - d.exponent;
    const Units m = d.mantissa;
    Units whole = 0;
    if (shift < kWidestPower)
        whole = up ? ceilDiv(m, pow10(shift)) : floorDiv(m, pow10(shift));
    else if (m != 0)
        whole = up ? (m > 0 ? 1 : 0) : (m < 0 ? -1 : 0);
    return Decimal{whole, exponent};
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

// Where the fitting stops: its step, the scale's top then, and whether the
// scale reached down to the range's bottom (else its top reached zero from
// a start below zero).
struct Stop {
    Units step = 0;
    Units top = 0;
    bool reachesDown = true;
};

// The fitting's walk over the steps first, first + base, ...: at each the
// top rises from `start` by whole steps until it is at or above the range's
// top, and the walk stops at the first step whose eight steps below that top
// reach the range's bottom - or, from a start below zero, whose top reaches
// zero. The start stays put all the while: a start below zero is the
// range's bottom cut toward zero to a multiple of 8, and every bottom that
// falls short lies between the range's bottom and the start, so cutting it
// again gives the same start.
struct Walk {
    Units lo = 0;
    Units hi = 0;
    Units base = 0;
    Units start = 0;

    // The least whole multiple of the base at or above num / den (den > 0).
    Units stepAtLeast(Units num, Units den) const { return base * ceilDiv(num, den * base); }

    std::optional<Stop> stopAt(Units step) const
    {
        const Units top = hi > start ? start + step * ceilDiv(hi - start, step) : start;
        if (top - 8 * step <= lo)
            return Stop{step, top, true};
        if (start < 0 && top >= 0)
            return Stop{step, top, false};
        return std::nullopt;
    }

    // The first stop among the walk's steps (from `first` on) that need n
    // steps to raise the top from the start over the range's top: those in
    // [rise / n, rise / (n - 1)). Within such a block the scale's bottom is
    // start - (8 - n) * step and its top start + n * step, so where the walk
    // stops in it is a matter of one division each.
    std::optional<Stop> firstStopInBlock(Units n, Units first) const
    {
        const Units rise = hi - start;
        const Units from = std::max(first, stepAtLeast(rise, n));
        const auto inBlock = [&](Units step) { return n == 1 || step * (n - 1) < rise; };
        if (!inBlock(from))
            return std::nullopt;
        const Units shortfall = start - lo;   // how far below the start the bottom must reach
        std::optional<Units> reaches;
        if (n < 8)   // the bottom sinks as the step grows
            reaches = std::max(from, stepAtLeast(shortfall, 8 - n));
        else if (n == 8 ? shortfall <= 0 : from * (n - 8) <= -shortfall)
            reaches = from;   // the bottom stays at the start, or climbs with the step: the first or none
        if (reaches && !inBlock(*reaches))
            reaches.reset();
        std::optional<Units> zero;
        if (start < 0) {
            const Units atZero = std::max(from, stepAtLeast(-start, n));
            if (inBlock(atZero))
                zero = atZero;
        }
        if (reaches && (!zero || *reaches <= *zero))
            return Stop{*reaches, start + n * *reaches, true};
        if (zero)
            return Stop{*zero, start + n * *zero, false};
        return std::nullopt;
    }

    // Two searches for the same stop, side by side, so the fit takes the
    // shorter: one step at a time (few steps when the range is narrow) and
    // one block at a time (few blocks when the range is wide against its
    // distance from zero). Each is exact; whichever finds it first has it.
    // Both end: eight steps of a seventh of the range or more always cover
    // it, and block 1 holds every larger step. With ends within 1e16 that is
    // a handful of turns as a rule, some thousands at worst in practice, and
    // never more than some millions.
    Stop firstStop(Units first) const
    {
        if (hi <= start)   // the top never rises
            return Stop{std::max(first, stepAtLeast(start - lo, 8)), start, true};
        Units step = first;
        for (Units n = ceilDiv(hi - start, first);; --n) {
            if (const std::optional<Stop> stop = stopAt(step))
                return *stop;
            step += base;
            if (const std::optional<Stop> stop = firstStopInBlock(n, first))
                return *stop;
        }
    }
};

} // namespace

std::optional<FittedScale> fitScaleRange(double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(maximum > minimum))
        return std::nullopt;
    Decimal low = decimalOf(minimum);
    Decimal high = decimalOf(maximum);
    // Far out, the range is fitted a power of ten smaller and scaled back.
    const int shift = std::max(0, std::max(magnitude(low), magnitude(high)) - kLargestEndDigits);
    low.exponent -= shift;
    high.exponent -= shift;
    low = roundedTo(low, kFinestExponent, false);
    high = roundedTo(high, kFinestExponent, true);

    const int finest = std::min(low.exponent, high.exponent);
    const int baseExponent = baseUnitExponent(inUnits(high, finest) - inUnits(low, finest), finest);
    const int unit = std::min(finest, baseExponent);
    const Units lo = inUnits(low, unit);
    const Units hi = inUnits(high, unit);
    const Units base = 5 * pow10(baseExponent - unit);
    const Units one = pow10(-unit);

    // A value cut toward zero to a whole multiple of 8.
    const auto towardZeroToEight = [one](Units value) {
        const Units whole = value / one;
        return (whole - whole % 8) * one;
    };
    Walk walk{lo, hi, base, maximum >= 0 ? Units(0) : towardZeroToEight(lo)};
    // The least whole step with eight steps over the range.
    Stop stop = walk.firstStop(base * ceilDiv(hi - lo, 8 * base));
    if (!stop.reachesDown) {
        // From a top at zero the start is zero for good, and a range below
        // zero never raises the top above it.
        walk.start = 0;
        stop = walk.firstStop(stop.step + base);
    }
    // As high as the scale can sit while the range starts within its first step.
    const Units bottom = stop.top - 8 * stop.step;
    const Units lift = stop.step * floorDiv(lo - bottom, stop.step);
    const auto l = toDouble(bottom + lift, unit + shift);
    const auto h = toDouble(stop.top + lift, unit + shift);
    const auto s = toDouble(stop.step, unit + shift);
    if (!l || !h || !s)
        return std::nullopt;
    return FittedScale{*l, *h, *s};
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

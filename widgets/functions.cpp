#include "widgets/functions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Whole numbers of any size, as much of them as exact decimal scales need:
// add, subtract, multiply, compare, and divide by small numbers and by
// powers of ten. Magnitudes are kept in base 10^9, least significant limb
// first, so powers of ten are cheap and printing is plain.
class BigInt {
public:
    BigInt() = default;
    BigInt(int64_t value)   // NOLINT: small constants read best as themselves
    {
        m_negative = value < 0;
        uint64_t magnitude = m_negative ? 0 - uint64_t(value) : uint64_t(value);
        while (magnitude != 0) {
            m_limbs.push_back(uint32_t(magnitude % kBase));
            magnitude /= kBase;
        }
    }

    // `digits` holds decimal digits only.
    static BigInt fromDigits(const std::string& digits, bool negative)
    {
        BigInt result;
        for (int end = int(digits.size()); end > 0; end -= 9) {
            const int begin = std::max(0, end - 9);
            result.m_limbs.push_back(uint32_t(std::stoul(digits.substr(begin, end - begin))));
        }
        result.m_negative = negative;
        result.trim();
        return result;
    }

    static BigInt pow10(int k) { return BigInt(1).timesPow10(k); }

    int sign() const { return m_limbs.empty() ? 0 : (m_negative ? -1 : 1); }

    BigInt operator-() const
    {
        BigInt result = *this;
        result.m_negative = !m_negative;
        result.trim();
        return result;
    }

    // k >= 0.
    BigInt timesPow10(int k) const
    {
        if (sign() == 0)
            return *this;
        BigInt result = *this;
        result.m_limbs.insert(result.m_limbs.begin(), size_t(k / 9), 0u);
        result.multiplyBySmall(smallPow10(k % 9));
        return result;
    }

    // Division truncating toward zero; `*dropped` becomes true when a
    // remainder was left (it is never reset).
    BigInt dividedBySmall(uint32_t divisor, bool* dropped) const
    {
        BigInt result = *this;
        uint64_t remainder = 0;
        for (size_t i = result.m_limbs.size(); i-- > 0;) {
            const uint64_t current = remainder * kBase + result.m_limbs[i];
            result.m_limbs[i] = uint32_t(current / divisor);
            remainder = current % divisor;
        }
        if (remainder != 0)
            *dropped = true;
        result.trim();
        return result;
    }

    // k >= 0; truncating toward zero, as dividedBySmall.
    BigInt dividedByPow10(int k, bool* dropped) const
    {
        BigInt result = *this;
        const size_t whole = std::min(result.m_limbs.size(), size_t(k / 9));
        for (size_t i = 0; i < whole; ++i) {
            if (result.m_limbs[i] != 0)
                *dropped = true;
        }
        result.m_limbs.erase(result.m_limbs.begin(), result.m_limbs.begin() + long(whole));
        return result.dividedBySmall(smallPow10(k % 9), dropped);
    }

    uint32_t magnitudeModulo(uint32_t divisor) const
    {
        bool dropped = false;
        BigInt magnitude = *this;
        magnitude.m_negative = false;
        const BigInt quotient = magnitude.dividedBySmall(divisor, &dropped);
        return uint32_t(int64ValueOf(magnitude - quotient * BigInt(int64_t(divisor))));
    }

    long double toLongDouble() const
    {
        long double value = 0;
        for (size_t i = m_limbs.size(); i-- > 0;)
            value = value * kBase + m_limbs[i];
        return m_negative ? -value : value;
    }

    std::string toText() const
    {
        if (m_limbs.empty())
            return "0";
        std::string text = m_negative ? "-" : "";
        text += std::to_string(m_limbs.back());
        for (size_t i = m_limbs.size() - 1; i-- > 0;) {
            const std::string limb = std::to_string(m_limbs[i]);
            text += std::string(9 - limb.size(), '0') + limb;
        }
        return text;
    }

    friend BigInt operator+(const BigInt& a, const BigInt& b)
    {
        BigInt result;
        if (a.m_negative == b.m_negative) {
            result.m_limbs = addMagnitudes(a.m_limbs, b.m_limbs);
            result.m_negative = a.m_negative;
        } else if (compareMagnitudes(a.m_limbs, b.m_limbs) >= 0) {
            result.m_limbs = subtractMagnitudes(a.m_limbs, b.m_limbs);
            result.m_negative = a.m_negative;
        } else {
            result.m_limbs = subtractMagnitudes(b.m_limbs, a.m_limbs);
            result.m_negative = b.m_negative;
        }
        result.trim();
        return result;
    }
    friend BigInt operator-(const BigInt& a, const BigInt& b) { return a + (-b); }

    friend BigInt operator*(const BigInt& a, const BigInt& b)
    {
        BigInt result;
        if (a.sign() == 0 || b.sign() == 0)
            return result;
        result.m_limbs.assign(a.m_limbs.size() + b.m_limbs.size(), 0u);
        for (size_t i = 0; i < a.m_limbs.size(); ++i) {
            uint64_t carry = 0;
            for (size_t j = 0; j < b.m_limbs.size() || carry != 0; ++j) {
                const uint64_t product = j < b.m_limbs.size() ? uint64_t(a.m_limbs[i]) * b.m_limbs[j] : 0;
                const uint64_t current = result.m_limbs[i + j] + product + carry;
                result.m_limbs[i + j] = uint32_t(current % kBase);
                carry = current / kBase;
            }
        }
        result.m_negative = a.m_negative != b.m_negative;
        result.trim();
        return result;
    }

    friend int compare(const BigInt& a, const BigInt& b)
    {
        if (a.sign() != b.sign())
            return a.sign() < b.sign() ? -1 : 1;
        const int magnitudes = compareMagnitudes(a.m_limbs, b.m_limbs);
        return a.m_negative ? -magnitudes : magnitudes;
    }
    friend bool operator<(const BigInt& a, const BigInt& b) { return compare(a, b) < 0; }
    friend bool operator>(const BigInt& a, const BigInt& b) { return compare(a, b) > 0; }
    friend bool operator<=(const BigInt& a, const BigInt& b) { return compare(a, b) <= 0; }
    friend bool operator>=(const BigInt& a, const BigInt& b) { return compare(a, b) >= 0; }

private:
    static constexpr uint64_t kBase = 1000000000u;

    static uint32_t smallPow10(int k)
    {
        uint32_t value = 1;
        while (k-- > 0)
            value *= 10;
        return value;
    }

    // For magnitudes known to be small.
    static int64_t int64ValueOf(const BigInt& value)
    {
        int64_t result = 0;
        for (size_t i = value.m_limbs.size(); i-- > 0;)
            result = result * int64_t(kBase) + value.m_limbs[i];
        return value.m_negative ? -result : result;
    }

    void multiplyBySmall(uint32_t factor)
    {
        uint64_t carry = 0;
        for (uint32_t& limb : m_limbs) {
            const uint64_t current = uint64_t(limb) * factor + carry;
            limb = uint32_t(current % kBase);
            carry = current / kBase;
        }
        if (carry != 0)
            m_limbs.push_back(uint32_t(carry));
        trim();
    }

    static int compareMagnitudes(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        for (size_t i = a.size(); i-- > 0;) {
            if (a[i] != b[i])
                return a[i] < b[i] ? -1 : 1;
        }
        return 0;
    }

    static std::vector<uint32_t> addMagnitudes(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        std::vector<uint32_t> sum;
        uint64_t carry = 0;
        for (size_t i = 0; i < std::max(a.size(), b.size()) || carry != 0; ++i) {
            const uint64_t current = carry + (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
            sum.push_back(uint32_t(current % kBase));
            carry = current / kBase;
        }
        return sum;
    }

    // |a| >= |b|.
    static std::vector<uint32_t> subtractMagnitudes(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        std::vector<uint32_t> difference(a);
        int64_t borrow = 0;
        for (size_t i = 0; i < difference.size(); ++i) {
            int64_t current = int64_t(difference[i]) - borrow - (i < b.size() ? int64_t(b[i]) : 0);
            borrow = current < 0 ? 1 : 0;
            if (current < 0)
                current += int64_t(kBase);
            difference[i] = uint32_t(current);
        }
        return difference;
    }

    void trim()
    {
        while (!m_limbs.empty() && m_limbs.back() == 0)
            m_limbs.pop_back();
        if (m_limbs.empty())
            m_negative = false;
    }

    bool m_negative = false;
    std::vector<uint32_t> m_limbs;
};

// mantissa * 10^exponent.
struct Decimal {
    BigInt mantissa;
    int exponent = 0;

    BigInt inUnitsOf10To(int unitExponent) const { return mantissa.timesPow10(exponent - unitExponent); }
};

// The shortest decimal that reads back as `value`: what the caller wrote.
Decimal decimalOf(double value)
{
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    const std::string shortest(text, written.ptr);

    const bool negative = !shortest.empty() && shortest[0] == '-';
    std::string digits;
    int exponent = 0;
    bool afterPoint = false;
    for (size_t i = negative ? 1 : 0; i < shortest.size(); ++i) {
        const char c = shortest[i];
        if (c == '.') {
            afterPoint = true;
        } else if (c == 'e') {
            exponent += std::stoi(shortest.substr(i + 1));
            break;
        } else {
            digits += c;
            if (afterPoint)
                --exponent;
        }
    }
    return Decimal{BigInt::fromDigits(digits, negative), exponent};
}

std::optional<double> toDouble(const BigInt& units, int unitExponent)
{
    const std::string text = units.toText() + "e" + std::to_string(unitExponent);
    double value = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The exponent k of the base unit 5 * 10^k: starting from 5, a tenth at a
// time while eight units exceed the range, at most 324 times.
int baseUnitExponent(const BigInt& range, int rangeExponent)
{
    constexpr int kMostDivisions = 324;
    for (int k = 0; k > -kMostDivisions; --k) {
        const int common = std::min(k, rangeExponent);
        const BigInt eightUnits = BigInt(40).timesPow10(k - common);
        if (eightUnits <= range.timesPow10(rangeExponent - common))
            return k;
    }
    return -kMostDivisions;
}

// The fitting itself. Every number is a whole count of 10^unitExponent, so
// nothing is ever rounded.
class ScaleFit {
public:
    ScaleFit(const Decimal& minimum, const Decimal& maximum, int baseExponent, int unitExponent)
        : m_low(minimum.inUnitsOf10To(unitExponent))
        , m_high(maximum.inUnitsOf10To(unitExponent))
        , m_unitExponent(unitExponent)
        , m_baseShift(baseExponent - unitExponent)
        , m_base(BigInt(5).timesPow10(m_baseShift))
    {
    }

    std::optional<FittedScale> run()
    {
        const BigInt range = m_high - m_low;
        BigInt step = ceilDivide(range, 40) * m_base;   // the least whole step with 8 steps >= range
        BigInt start = m_high.sign() >= 0 ? BigInt() : towardZeroToEight(m_low);
        for (int round = 0;; ++round) {
            if (round == kMostRounds)
                step = std::max(step, coveringStep());
            else if (start >= m_high)
                step = skipRoundsWithSameStart(start, step);

            BigInt top = start;
            if (m_high > top)
                top = start + step * BigInt(ceilQuotient(m_high - start, step));
            BigInt bottom = top - step * BigInt(8);
            if (m_low >= bottom) {
                // The scale sits as high as it can: move it up while the
                // range still starts a whole step above its bottom.
                const BigInt lift = step * BigInt(floorQuotient(m_low - bottom, step));
                return finished(bottom + lift, top + lift, step);
            }
            step = step + m_base;
            start = top.sign() >= 0 ? BigInt() : towardZeroToEight(bottom);
        }
    }

private:
    // A range whose fit would take more tries than this is absurd for a
    // dial; it gets the first step that surely covers it.
    static constexpr int kMostRounds = 1000;

    std::optional<FittedScale> finished(const BigInt& bottom, const BigInt& top, const BigInt& step) const
    {
        const auto low = toDouble(bottom, m_unitExponent);
        const auto high = toDouble(top, m_unitExponent);
        const auto stepValue = toDouble(step, m_unitExponent);
        if (!low || !high || !stepValue)
            return std::nullopt;
        return FittedScale{*low, *high, *stepValue};
    }

    // ceil(value / (divisor * base / 5)) for value >= 0: the count of
    // base units (divisor 5) or of eight base units (divisor 40).
    BigInt ceilDivide(const BigInt& value, uint32_t divisor) const
    {
        if (value.sign() <= 0)
            return BigInt();
        bool dropped = false;
        BigInt quotient = value.dividedByPow10(m_baseShift, &dropped).dividedBySmall(divisor, &dropped);
        return dropped ? quotient + BigInt(1) : quotient;
    }

    // The number 8 and the number 1, counted in units.
    BigInt one() const { return BigInt::pow10(-m_unitExponent); }

    // `value` cut toward zero to a multiple of 8.
    BigInt towardZeroToEight(const BigInt& value) const
    {
        bool dropped = false;
        const BigInt whole = value.dividedByPow10(-m_unitExponent, &dropped);
        const BigInt remainder = BigInt(int64_t(whole.magnitudeModulo(8)) * whole.sign());
        return (whole - remainder).timesPow10(-m_unitExponent);
    }

    // While the start lies at or above the top of the range, the scale's top
    // is the start itself and each failed try only widens the step by one
    // base unit, keeping the start as long as the bottom stays within 8 of
    // it (a step below 1). Those tries are skipped in one go.
    BigInt skipRoundsWithSameStart(const BigInt& start, const BigInt& step) const
    {
        const BigInt needed = start - m_low - step * BigInt(8);
        BigInt tries = ceilDivide(needed, 40);
        if (start.sign() < 0)
            tries = std::min(tries, ceilDivide(one() - step, 5));
        return step + tries * m_base;
    }

    // A step with which any start gives a scale that covers the range: seven
    // steps span it, and eight reach from zero down to the minimum.
    BigInt coveringStep() const
    {
        BigInt step = std::max(ceilDivide((m_high - m_low), 35), BigInt(1)) * m_base;
        if (m_low.sign() < 0)
            step = std::max(step, ceilDivide(-m_low, 40) * m_base);
        return step;
    }

    // Quotients of the scale's own positions, which stay small: the top is
    // at most 8 * |maximum| / range steps from zero, and a double's
    // neighbours are never closer than 2^-53 of it.
    static int64_t floorQuotient(const BigInt& numerator, const BigInt& denominator)
    {
        const long double estimate = std::floor(numerator.toLongDouble() / denominator.toLongDouble());
        int64_t quotient = int64_t(std::clamp<long double>(estimate, 0, 4.0e18L));
        for (int fix = 0; fix < 64 && BigInt(quotient) * denominator > numerator && quotient > 0; ++fix)
            --quotient;
        for (int fix = 0; fix < 64 && BigInt(quotient + 1) * denominator <= numerator; ++fix)
            ++quotient;
        return quotient;
    }
    static int64_t ceilQuotient(const BigInt& numerator, const BigInt& denominator)
    {
        const int64_t quotient = floorQuotient(numerator, denominator);
        return BigInt(quotient) * denominator < numerator ? quotient + 1 : quotient;
    }

    BigInt m_low;
    BigInt m_high;
    int m_unitExponent;
    int m_baseShift;   // base unit exponent minus unit exponent
    BigInt m_base;     // the base unit, in units
};

} // namespace

std::optional<FittedScale> fitScaleRange(double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(maximum > minimum))
        return std::nullopt;
    const Decimal low = decimalOf(minimum);
    const Decimal high = decimalOf(maximum);
    const int finest = std::min(low.exponent, high.exponent);
    const int baseExponent =
        baseUnitExponent(high.inUnitsOf10To(finest) - low.inUnitsOf10To(finest), finest);
    return ScaleFit(low, high, baseExponent, std::min(finest, baseExponent)).run();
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

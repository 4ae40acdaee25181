/*
 * Simulates the pump tester. answer tells graph-page requests from control blocks, and both kinds
 * advance the rail and LP currents toward the set points of the last control block kept in
 * m_request. A control block also stores calibration when its write field is 1 and acknowledged,
 * and gets a 41-byte status that the fault inputs can drop, zero, corrupt or truncate. Graph pages
 * sample the rail with a sine ripple, or a counting ramp. answerReport repacks a page into the USB
 * reply layout and passes any other report to the base class.
 */
#include "cptesterboard.h"

#include "../simcrc.h"
#include "boardbytes.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Where the HP regulator's duty starts and how many bar one percent more buys.
constexpr double kHpDutyOffsetPercent = 20;
constexpr double kBarPerHpPercent = 25;
// Samples of one ripple period in the pressure curve.
constexpr double kRippleSamples = 50;

uint32_t get32(const Bytes& b, size_t at)
{
    // The low half is read at `at` and the high half at `at + 2`.
    return uint32_t(get16(b, at)) | uint32_t(get16(b, at + 2)) << 16;
}

// Moves `now` toward `target` over `seconds` with time constant `lag`.
double follow(double now, double target, double seconds, double lag)
{
    if (lag <= 0)
        return target;
    // First-order lag: after one time constant the value covers 1 - e^-1, about 63 % of the gap.
    // Example: now 0, target 100, 0.4 s with lag 0.4 gives 63.2.
    return now + (target - now) * (1 - std::exp(-seconds / lag));
}

} // namespace

CPTesterBoard::CPTesterBoard()
{
    m_inputs = {
        {"rpm", 0},
        {"baseline", 5},
        {"lag", 0.4},
        {"lpFullCurrent", 3},
        {"ripple", 30},
        {"ramp", 0},
        {"acknowledge", 1},
        {"silent", 0},
        {"zeroed", 0},
        {"badCrc8", 0},
        {"statusBytes", 0},
        {"pageSamples", kSamplesPerPage},
        {"railShortfall", 0},
        {"lp1Offset", 0},
        {"lp2Offset", 0},
    };
    // The factory calibration: two points each for the pressure and the two
    // regulator currents.
    m_stored = {100, 100, 2000, 2000, 50, 50, 300, 300, 50, 50, 300, 300};
}

CPTesterBoard::Request CPTesterBoard::decodeRequest(const Bytes& b)
{
    Request r;
    // Offsets: hpPressure 0, hpPwm 2..5, LP1 at 6..15, LP2 at 16..25, flags 26, write request 28,
    // then the 12 words from 30, the last at 52..53, filling the 54-byte block.
    r.hpPressure = get16(b, 0);
    r.hpPwm = get32(b, 2);
    r.lp1Pwm = get32(b, 6);
    r.lp1Duty = get16(b, 10);
    r.lp1Current = get16(b, 12);
    r.lp1Mode = get16(b, 14);
    r.lp2Pwm = get32(b, 16);
    r.lp2Duty = get16(b, 20);
    r.lp2Current = get16(b, 22);
    r.lp2Mode = get16(b, 24);
    r.flags = get16(b, 26);
    r.calibrationWrite = get16(b, 28);
    for (size_t i = 0; i < r.calibration.size(); ++i)
        r.calibration[i] = get16(b, 30 + 2 * i);
    return r;
}

bool CPTesterBoard::isGraphRequest(const Bytes& request)
{
    if (get8(request, 0) != 0xFF || get8(request, 1) != 0x02)
        return false;
    // An exact 5-byte frame is the serial page request.
    if (request.size() == kGraphRequestSize)
        return true;
    // A USB report is padded with zeros: a control block that merely starts
    // with FF 02 (an HP set point of 767 bar) carries more than zeros.
    for (size_t at = kGraphRequestSize; at < kRequestSize; ++at)
        if (get8(request, at) != 0)
            return false;
    // Any longer block counts only if bytes 5..53 are all zero. A request shorter than the 5-byte
    // frame is never a page request.
    return request.size() > kGraphRequestSize;
}

void CPTesterBoard::advance(double seconds)
{
    const double lag = m_inputs.at("lag");
    const bool turning = m_inputs.at("rpm") > 0;
    const double baseline = std::max(1.0, m_inputs.at("baseline"));
    // A worn pump falls short of the set point by "railShortfall" bar.
    const double hpTarget = double(m_request.hpPressure) - m_inputs.at("railShortfall");
    // Example: set point 800 with shortfall 50 and baseline 5 gives a target of 750. A set point
    // of 0 while turning still holds the baseline, and a standing pump targets 0.
    const double railTarget = turning ? std::max(baseline, hpTarget) : 0;
    m_rail = follow(m_rail, railTarget, seconds, lag);

    // A regulator out of trim misses its current by its offset (A).
    const double full = m_inputs.at("lpFullCurrent") * 100;
    const auto lpTarget = [full](uint16_t mode, uint16_t current, uint16_t duty, double offsetAmps) {
        // Mode 1 uses the requested current directly. Any other mode scales the duty, capped at
        // 100, so duty 50 with full 300 targets 150. The offset is also converted to 0.01 A (-0.2
        // A gives -20), and the result never goes below 0.
        const double target = mode == 1 ? double(current) : std::min(double(duty), 100.0) * full / 100;
        return std::max(0.0, target + offsetAmps * 100);
    };
    m_lp1Current = follow(m_lp1Current,
                          lpTarget(m_request.lp1Mode, m_request.lp1Current, m_request.lp1Duty, m_inputs.at("lp1Offset")),
                          seconds, lag);
    m_lp2Current = follow(m_lp2Current,
                          lpTarget(m_request.lp2Mode, m_request.lp2Current, m_request.lp2Duty, m_inputs.at("lp2Offset")),
                          seconds, lag);
}

Bytes CPTesterBoard::answer(const Bytes& request)
{
    // Elapsed time is read once, so whichever branch runs advances the physics by the full
    // interval since the previous call.
    const double seconds = secondsSinceLastCall();
    if (isGraphRequest(request)) {
        ++m_graphRequests;
        m_graphPage = get8(request, 4);
        // The speed comes big-endian from bytes 2 and 3, so 05 DC reads 1500.
        m_graphRpm = get8(request, 2) << 8 | get8(request, 3);
        advance(seconds);
        // Silence is checked after counting and advancing, so the state still moves while the
        // board gives no answer.
        if (input("silent"))
            return {};
        const Bytes samples = pageSamples(m_graphPage);
        // The count byte is the number of samples, half the sample bytes: 250 bytes give 125.
        Bytes page{0x02, uint8_t(m_graphPage), uint8_t(samples.size() / 2)};
        page.insert(page.end(), samples.begin(), samples.end());
        return page;
    }
    ++m_exchanges;
    m_request = decodeRequest(request);
    advance(seconds);
    const bool write = m_request.calibrationWrite == 1 && input("acknowledge");
    if (write) {
        m_stored = m_request.calibration;
        ++m_writes;
    }
    if (input("silent"))
        return {};
    Bytes s = status(write);
    // A negative "statusBytes" acts as 0. A value of 20 keeps bytes 0..19 and drops the CRC, and
    // any value of 41 or more leaves the status whole.
    const auto keep = size_t(std::max(0.0, m_inputs.at("statusBytes")));
    if (keep > 0 && keep < s.size())
        s.resize(keep);
    return s;
}

Bytes CPTesterBoard::answerReport(const Bytes& report)
{
    // The request is whatever follows the report's first three bytes. A report of three bytes or
    // fewer yields an empty request, which is not a page request.
    const Bytes request(report.size() > 3 ? report.begin() + 3 : report.end(), report.end());
    if (!isGraphRequest(request))
        return Board::answerReport(report);
    const Bytes page = answer(request);
    Bytes reply(kReportSize, 0);
    reply[1] = 0x01;
    if (page.empty()) {
        // With no page, the reply keeps only its 0x01 marker and m_lastStatusSize records 0.
        m_lastStatusSize = 0;
        return reply;
    }
    // USB puts one byte more before the samples than a serial frame does.
    std::copy_n(page.begin(), 3, reply.begin() + 2);
    const size_t samples = page.size() - 3;
    std::copy_n(page.begin() + 3, samples, reply.begin() + 6);
    // Example: 125 samples are 250 bytes, placed at 6..255, and m_lastStatusSize becomes 254.
    m_lastStatusSize = 4 + samples;
    return reply;
}

Bytes CPTesterBoard::pageSamples(int page) const
{
    // The sample count is held to 0..125, so any other value never overruns a page.
    const int count = std::clamp(int(m_inputs.at("pageSamples")), 0, kSamplesPerPage);
    Bytes out(size_t(count) * 2, 0);
    for (int k = 0; k < count; ++k) {
        // The index runs on across pages, so the ripple stays continuous. Page 1's first sample is
        // index 125, which is 2.5 ripple periods in.
        const int index = page * kSamplesPerPage + k;
        double sample = 0;
        if (input("ramp"))
            sample = page * 1000 + k;
        else
            sample = m_rail + m_inputs.at("ripple") * std::sin(2 * kPi * index / kRippleSamples);
        put16(out, size_t(2 * k), int(std::lround(std::clamp(sample, 0.0, 65535.0))));
    }
    return out;
}

Bytes CPTesterBoard::status(bool acknowledged) const
{
    Bytes s(kStatusSize, 0);
    // A zeroed status returns before the CRC is written, so the CRC byte is 0 too.
    if (input("zeroed"))
        return s;
    const double rpm = std::clamp(m_inputs.at("rpm"), 0.0, 65535.0);
    put16(s, 0, int(std::lround(rpm)));
    put16(s, 2, int(std::lround(m_rail)));
    if (rpm > 0 && m_request.hpPressure > 0) {
        // The HP duty is reported only while turning with a non-zero set point. Rail 500 gives 20
        // + 20 = 40 %, sent as 7200. Rail 2000 or more caps at 100 %, sent as 18000.
        const double percent = std::min(100.0, kHpDutyOffsetPercent + m_rail / kBarPerHpPercent);
        put16(s, 4, int(std::lround(percent * 180)));
    }
    put16(s, 6, int(std::lround(m_lp1Current)));
    // The requested duty is echoed in 0.1 %: 50 becomes 500.
    put16(s, 8, m_request.lp1Duty * 10);
    put16(s, 10, int(std::lround(m_lp2Current)));
    put16(s, 12, m_request.lp2Duty * 10);
    put16(s, 14, acknowledged ? 1 : 0);
    for (size_t i = 0; i < m_stored.size(); ++i)
        put16(s, 16 + 2 * i, m_stored[i]);
    // The CRC covers bytes 0..39. The last kept word ends at 39.
    s[40] = crc8(s.data(), 40);
    if (input("badCrc8"))
        s[40] ^= 0xFF;
    return s;
}

bool CPTesterBoard::value(const std::string& name, double& out) const
{
    // The table is rebuilt on each call, so it always shows the current state.
    const std::map<std::string, double> values = {
        {"exchanges", m_exchanges},
        {"graphRequests", m_graphRequests},
        {"graphPage", m_graphPage},
        {"graphRpm", m_graphRpm},
        {"writes", m_writes},
        {"railPressure", m_rail},
        {"lp1CurrentNow", m_lp1Current},
        {"lp2CurrentNow", m_lp2Current},
        {"hpPressure", m_request.hpPressure},
        {"hpPwm", m_request.hpPwm},
        {"lp1Pwm", m_request.lp1Pwm},
        {"lp1Duty", m_request.lp1Duty},
        {"lp1Current", m_request.lp1Current},
        {"lp1Mode", m_request.lp1Mode},
        {"lp2Pwm", m_request.lp2Pwm},
        {"lp2Duty", m_request.lp2Duty},
        {"lp2Current", m_request.lp2Current},
        {"lp2Mode", m_request.lp2Mode},
        {"flags", m_request.flags},
        {"calibrationWrite", m_request.calibrationWrite},
    };
    if (const auto it = values.find(name); it != values.end()) {
        out = it->second;
        return true;
    }
    if (calibrationValue(name, m_request.calibration, m_stored, out))
        return true;
    return Board::value(name, out);
}

} // namespace sim

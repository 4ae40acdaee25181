/*
 * Simulates the flow meter controller. Each answer decodes the request and advances the drift
 * clock. It stores the calibration words when command 1 meets a non-zero "acknowledge", then
 * builds a fresh 48-byte status from the inputs, the drift and the kept words. m_seconds grows
 * across calls and drives a sine drift on each flow, with a different phase per flow so they do
 * not move in step. The kept words can also be set through "storedN" inputs, and value reports the
 * counters, the last request and the kept words.
 */
#include "cpfmboard.h"

#include "../simcrc.h"
#include "boardbytes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sim {

namespace {

// How long one swing of the drift takes.
constexpr double kDriftPeriodSeconds = 7.0;
constexpr double kPi = 3.14159265358979323846;

} // namespace

CPFmBoard::CPFmBoard()
{
    m_inputs = {
        {"flow1", 1500},
        {"flow1Second", 1480},
        {"flow2", 800},
        {"temperature1", 23.5},
        {"temperature2", 24.1},
        {"sensor", 0},
        {"noise", 4},
        {"acknowledge", 1},
    };
    // The meter leaves the factory with these: 500 for every point, 1000 for
    // the switch-over value.
    m_stored.fill(500);
    m_stored[kCalibrationWords - 1] = 1000;
}

CPFmBoard::Request CPFmBoard::decodeRequest(const Bytes& b)
{
    Request r;
    // The command word sits at bytes 0..1 and calibration word i at 2 + 2i, so word 12 ends at
    // byte 27, the last byte of a 28-byte request.
    r.command = get16(b, 0);
    for (size_t i = 0; i < r.calibration.size(); ++i)
        r.calibration[i] = get16(b, 2 + 2 * i);
    return r;
}

Bytes CPFmBoard::answer(const Bytes& request)
{
    ++m_exchanges;
    // Elapsed time is added before the status is built, so the drift phase follows real time
    // between exchanges rather than the exchange count.
    m_seconds += secondsSinceLastCall();
    m_request = decodeRequest(request);
    // When the command is not 1 or "acknowledge" is 0, the kept words stay untouched and the
    // status reports 0 in the acknowledge field.
    const bool write = m_request.command == 1 && m_inputs.at("acknowledge") != 0;
    if (write) {
        m_stored = m_request.calibration;
        ++m_writes;
    }
    return status(write);
}

uint32_t CPFmBoard::flowNow(const char* input, double phaseShift) const
{
    // Example: noise 4 at m_seconds 1.75 (a quarter of the 7 s period) with phase shift 0 gives
    // sin(pi/2) = 1, a swing of +4, so a flow1 of 1500 reads 1504.
    const double swing = m_inputs.at("noise") * std::sin(2 * kPi * m_seconds / kDriftPeriodSeconds + phaseShift);
    const double flow = m_inputs.at(input) + swing;
    // The counter saturates: a flow beyond it reads as its largest value.
    constexpr double kLargest = std::numeric_limits<uint32_t>::max();
    // A drift that pushes a small flow below zero reads 0 rather than a wrapped value.
    if (flow <= 0)
        return 0;
    return flow >= kLargest ? uint32_t(kLargest) : uint32_t(std::llround(flow));
}

int CPFmBoard::hundredthsNow(const char* input) const
{
    // Example: 23.5 degC becomes 2350, while 400 degC would be 40000 and is held at 32767.
    const double hundredths = std::round(m_inputs.at(input) * 100);
    return int(std::clamp<double>(hundredths, std::numeric_limits<int16_t>::min(),
                                  std::numeric_limits<int16_t>::max()));
}

bool CPFmBoard::setInput(const std::string& name, double value)
{
    // The kept words can be set like a meter calibrated elsewhere.
    size_t word = 0;
    if (storedWord(name, word)) {
        // The value is clamped to the word's range and then truncated, so 12.7 stores 12 and -3
        // stores 0.
        m_stored[word] = uint16_t(std::clamp(value, 0.0, 65535.0));
        return true;
    }
    return Board::setInput(name, value);
}

bool CPFmBoard::storedWord(const std::string& name, size_t& word)
{
    return indexedName(name, "stored", kCalibrationWords, word);
}

Bytes CPFmBoard::status(bool acknowledged) const
{
    Bytes s(kStatusSize, 0);
    // Layout: temperature1 at 0..1, flow1 at 2..5, temperature2 at 6..7, flow2 at 8..11, filler at
    // 12..13, flow1Second at 14..17, sensor at 18, acknowledge at 19..20, the 13 kept words at
    // 21..46, and the CRC at 47.
    put16(s, 0, hundredthsNow("temperature1"));
    put32(s, 2, flowNow("flow1", 0));
    put16(s, 6, hundredthsNow("temperature2"));
    // Each flow uses its own phase shift (0, 2.1 and 1.3 rad), so the three drift apart instead of
    // together.
    put32(s, 8, flowNow("flow2", 2.1));
    // Two bytes the host never reads; not zero, so a misread shows.
    s[12] = 0xA5;
    s[13] = 0x5A;
    put32(s, 14, flowNow("flow1Second", 1.3));
    s[18] = uint8_t(int(m_inputs.at("sensor")));
    put16(s, 19, acknowledged ? 1 : 0);
    for (size_t i = 0; i < m_stored.size(); ++i)
        put16(s, 21 + 2 * i, m_stored[i]);
    // The CRC covers bytes 0..46, everything before it.
    s[47] = crc8(s.data(), 47);
    return s;
}

bool CPFmBoard::value(const std::string& name, double& out) const
{
    if (name == "exchanges") {
        out = m_exchanges;
        return true;
    }
    if (name == "writes") {
        out = m_writes;
        return true;
    }
    if (name == "command") {
        out = m_request.command;
        return true;
    }
    // Names not matched above fall through to the calibration names, then to the base class.
    if (calibrationValue(name, m_request.calibration, m_stored, out))
        return true;
    return Board::value(name, out);
}

} // namespace sim

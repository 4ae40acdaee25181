/*
 * Simulates a board with a driven shaft (speed, angle, shield cycle counting), a temperature
 * controller, and seven kept calibration words. Each answer first advances the physics by the
 * elapsed time under the previous request's set points. It then decodes the new request and
 * applies its one-shot actions (calibration write, angle zero, shield open and close) and builds
 * the status, CRC-8 last. The speed and temperature move at fixed rates from inputs. "temperature"
 * and "angle" set state directly instead of inputs.
 */
#include "tnvdboard.h"

#include "../simcrc.h"
#include "boardbytes.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

double moveToward(double now, double target, double step)
{
    // The step never overshoots: now 100, target 150 and step 80 give 150.
    if (now < target)
        return std::min(now + step, target);
    return std::max(now - step, target);
}

} // namespace

TnvdBoard::TnvdBoard()
{
    m_inputs = {
        {"stop", 0},
        {"tankMinimum", 0},
        {"rpmRate", 2000},
        {"temperatureRate", 0.5},
        {"module1Temperature", 250},
        {"module2Temperature", 250},
        {"acknowledge", 1},
    };
    for (int channel = 1; channel <= 12; ++channel)
        m_inputs["PZ" + std::to_string(channel)] = 1000 + 10 * channel;
}

TnvdBoard::Request TnvdBoard::decodeRequest(const Bytes& b)
{
    Request r;
    r.run = get8(b, 0);
    r.direction = get8(b, 1);
    r.rpm = get16(b, 2);
    r.shieldOpen = get8(b, 4);
    r.shieldClose = get8(b, 5);
    r.cycles = get16(b, 6);
    r.temperature = get16(b, 8);
    r.angleZero = get8(b, 10);
    r.fuelPump = get8(b, 11);
    r.pressure1 = get16(b, 12);
    r.pressure2 = get16(b, 14);
    r.calibrationWrite = get16(b, 16);
    for (size_t i = 0; i < r.calibration.size(); ++i)
        r.calibration[i] = get16(b, 18 + 2 * i);
    // The copy follows the seven calibration words at bytes 18..31.
    r.temperatureCopy = get16(b, 32);
    return r;
}

Bytes TnvdBoard::answer(const Bytes& request)
{
    ++m_exchanges;
    // Advancing before decoding means the elapsed interval runs under the old set points, and a
    // new speed or temperature takes effect from the next exchange.
    advance(secondsSinceLastCall());
    // The previous request is kept so that only a rising edge of shieldOpen reloads the cycle
    // count.
    const Request previous = m_request;
    m_request = decodeRequest(request);
    m_temperatureSetPoint = m_request.temperature;
    // A board told not to acknowledge takes no calibration write either.
    m_acknowledging = m_inputs["acknowledge"] != 0;
    if (m_request.calibrationWrite == 1 && m_acknowledging)
        m_stored = m_request.calibration;
    if (m_request.angleZero == 1)
        m_angle = 0;
    // Holding shieldOpen at 1 does not restart the count. When a request sets both open and close,
    // close is applied after open, so counting ends up stopped.
    if (m_request.shieldOpen == 1 && previous.shieldOpen != 1) {
        m_counting = true;
        m_cyclesLeft = m_request.cycles;
    }
    if (m_request.shieldClose == 1)
        m_counting = false;
    return status();
}

void TnvdBoard::advance(double seconds)
{
    const double target = m_request.run == 1 ? m_request.rpm : 0;
    const double before = m_rpm;
    m_rpm = moveToward(m_rpm, target, m_inputs["rpmRate"] * seconds);
    // Turns use the average speed over the interval. Going from 0 to 1000 rpm in 1 s gives 500 /
    // 60, about 8.33 turns, or 3000 degrees, leaving the angle at 120.
    const double turns = (before + m_rpm) / 2 / 60 * seconds;
    m_angle = std::fmod(m_angle + turns * 360, 360);
    if (m_counting) {
        // Fractional turns are subtracted and the count stops at 0, which ends counting.
        m_cyclesLeft = std::max(0.0, m_cyclesLeft - turns);
        if (m_cyclesLeft == 0)
            m_counting = false;
    }
    // The temperature moves "temperatureRate" per second toward the set point from the last
    // request: at 0.5, 4 s moves it 2.
    m_temperature = moveToward(m_temperature, m_temperatureSetPoint, m_inputs["temperatureRate"] * seconds);
}

Bytes TnvdBoard::status() const
{
    Bytes s(kStatusSize, 0);
    const auto input = [this](const char* name) { return m_inputs.at(name); };
    s[0] = m_request.run;
    s[1] = m_request.direction;
    put16(s, 2, int(std::lround(m_rpm)));
    s[4] = m_request.shieldOpen;
    // Cycles left are rounded up (2.3 reads 3) and read 0 when not counting.
    put16(s, 5, m_counting ? int(std::ceil(m_cyclesLeft)) : 0);
    put16(s, 7, int(std::lround(m_temperature * 10)));
    put16(s, 9, m_request.pressure1);
    put16(s, 11, int(input("module1Temperature")));
    put16(s, 15, m_request.pressure2);
    put16(s, 17, int(input("module2Temperature")));
    s[19] = m_request.angleZero;
    // PZ1 lands at bytes 21..22 and PZ12 at 43..44.
    for (int channel = 1; channel <= 12; ++channel)
        put16(s, size_t(19 + 2 * channel), int(m_inputs.at("PZ" + std::to_string(channel))));
    // These two flags are inverted: a non-zero input sends 0.
    s[57] = input("tankMinimum") != 0 ? 0 : 1;
    s[58] = input("stop") != 0 ? 0 : 1;
    s[59] = 1;
    // The angle goes in hundredths of a degree. The modulo folds a rounding up to 36000, as from
    // 359.996, back to 0.
    put16(s, 63, int(std::lround(m_angle * 100)) % 36000);
    // Stored word 6 is the hysteresis. Bit 1 is heat, set below set point minus hysteresis, and
    // bit 2 is cool, set above set point plus hysteresis. Example: set point 60 with hysteresis 2
    // at 57 gives 1, and 59 gives 0.
    const int hysteresis = m_stored[6];
    uint32_t heatCool = 0;
    if (m_temperature < m_temperatureSetPoint - hysteresis)
        heatCool |= 1u;
    if (m_temperature > m_temperatureSetPoint + hysteresis)
        heatCool |= 2u;
    put32(s, 67, heatCool);
    put16(s, 71, m_acknowledging ? m_request.calibrationWrite : 0);
    for (size_t i = 0; i < m_stored.size(); ++i)
        put16(s, 73 + 2 * i, m_stored[i]);
    put16(s, 87, m_temperatureSetPoint);
    // The CRC covers bytes 0..88.
    s[89] = crc8(s.data(), 89);
    return s;
}

bool TnvdBoard::setInput(const std::string& name, double value)
{
    if (name == "temperature") {
        m_temperature = value;
        return true;
    }
    if (name == "angle") {
        // The input is in hundredths of a degree: 4500 sets 45 degrees.
        m_angle = std::fmod(value / 100, 360);
        return true;
    }
    // Only the names stored0 to stored6 match, one digit each.
    if (name.size() == 7 && name.compare(0, 6, "stored") == 0 && name[6] >= '0' && name[6] <= '6') {
        m_stored[size_t(name[6] - '0')] = uint16_t(value);
        return true;
    }
    return Board::setInput(name, value);
}

bool TnvdBoard::value(const std::string& name, double& out) const
{
    // The angle is reported in hundredths of a degree, matching the status.
    const std::map<std::string, double> values = {
        {"exchanges", m_exchanges},
        {"rpm", m_rpm},
        {"angle", std::lround(m_angle * 100) % 36000},
        {"temperature", m_temperature},
        {"run", m_request.run},
        {"direction", m_request.direction},
        {"rpmSetpoint", m_request.rpm},
        {"shieldOpen", m_request.shieldOpen},
        {"shieldClose", m_request.shieldClose},
        {"cycles", m_request.cycles},
        {"temperatureSetpoint", m_request.temperature},
        {"angleZero", m_request.angleZero},
        {"fuelPump", m_request.fuelPump},
        {"pressure1", m_request.pressure1},
        {"pressure2", m_request.pressure2},
        {"calibrationWrite", m_request.calibrationWrite},
        {"requestTemperatureCopy", m_request.temperatureCopy},
    };
    if (const auto it = values.find(name); it != values.end()) {
        out = it->second;
        return true;
    }
    if (name.size() == 7 && name.compare(0, 6, "stored") == 0 && name[6] >= '0' && name[6] <= '6') {
        out = m_stored[size_t(name[6] - '0')];
        return true;
    }
    return Board::value(name, out);
}

} // namespace sim

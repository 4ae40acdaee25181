#pragma once
// The pump test bench controller: an inverter-driven motor whose speed
// follows its set point while it runs, a shaft encoder, a temperature
// controller drifting toward its set point, two pressure modules, twelve
// injection-angle channels, the tank-level and stop inputs, and the
// calibration words it keeps. Request 34 bytes, status 90 bytes (CRC-8 last).
//
// Inputs (setInput): "stop" (1 the stop button is pressed), "tankMinimum"
// (1 the tank is at its minimum level), "temperature" (degC, measured now),
// "rpmRate" (rev/min per second the speed moves, default 2000),
// "temperatureRate" (degC per second of drift, default 0.5), "PZ1".."PZ12"
// (injection angles, 0.01 deg), "module1Temperature", "module2Temperature",
// "angle" (the shaft angle now, 0.01 deg), "stored0".."stored6" (the kept
// calibration words), "acknowledge" (1 by default; 0: calibration writes are
// neither taken nor acknowledged, as a board busy elsewhere).
// Values (value): the inputs above, "exchanges", "rpm" (measured), "angle"
// (0.01 deg), and what the last request held: "run", "direction",
// "rpmSetpoint", "shieldOpen", "shieldClose", "cycles", "temperatureSetpoint",
// "angleZero", "fuelPump", "pressure1", "pressure2", "calibrationWrite",
// "requestTemperatureCopy", and "stored0".."stored6" (the kept calibration).

#include "../board.h"

#include <array>
#include <map>

namespace sim {

class TnvdBoard : public Board {
public:
    static constexpr size_t kRequestSize = 34;
    static constexpr size_t kStatusSize = 90;

    TnvdBoard();

    Bytes answer(const Bytes& request) override;
    bool setInput(const std::string& name, double value) override;
    bool value(const std::string& name, double& out) const override;

private:
    struct Request {
        uint8_t run = 0;
        uint8_t direction = 0;
        uint16_t rpm = 0;
        uint8_t shieldOpen = 0;
        uint8_t shieldClose = 0;
        uint16_t cycles = 0;
        uint16_t temperature = 0;
        uint8_t angleZero = 0;
        uint8_t fuelPump = 0;
        uint16_t pressure1 = 0;
        uint16_t pressure2 = 0;
        uint16_t calibrationWrite = 0;
        std::array<uint16_t, 7> calibration{};
        uint16_t temperatureCopy = 0;
    };
    static Request decodeRequest(const Bytes& bytes);
    void advance(double seconds);
    Bytes status() const;

    Request m_request;
    unsigned m_exchanges = 0;
    double m_rpm = 0;
    double m_angle = 0;            // degrees, 0..360
    double m_temperature = 20;     // degC
    int m_temperatureSetPoint = 40;
    double m_cyclesLeft = 0;
    bool m_counting = false;
    std::array<uint16_t, 7> m_stored{};
    bool m_acknowledging = true;
};

} // namespace sim

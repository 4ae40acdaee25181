#pragma once
// The flow meter controller: two flow channels in mL/min (channel 1 measured
// by two sensors, one of them reported as active), two temperatures, and the
// 13 calibration words it keeps. Request 28 bytes (a command word, then the
// 13 words), status 48 bytes (CRC-8 last). A request with command 1 makes it
// store the words and acknowledge them in its answer.
//
// Inputs (setInput): "flow1" (mL/min, first sensor of channel 1), "flow1Second"
// (mL/min, second sensor), "flow2" (mL/min), "temperature1", "temperature2"
// (degC), "sensor" (the active-sensor byte as sent, 0 the first sensor),
// "noise" (mL/min: each flow drifts this far around its input, slowly; 0 for
// exact values), "acknowledge" (1 takes calibration writes, 0 ignores them).
// "stored0".."stored12" set the kept calibration words, as if the meter had
// been calibrated elsewhere. Flows beyond the 32-bit counter read as its
// largest value, temperatures beyond the 16-bit field as its ends.
// Values (value): the inputs above, "exchanges", "writes" (calibration writes
// taken), what the last request held: "command", "request0".."request12", and
// "stored0".."stored12" (the kept calibration).

#include "../board.h"

#include <array>
#include <map>

namespace sim {

class CPFmBoard : public Board {
public:
    static constexpr size_t kRequestSize = 28;
    static constexpr size_t kStatusSize = 48;
    static constexpr size_t kCalibrationWords = 13;

    CPFmBoard();

    Bytes answer(const Bytes& request) override;
    bool setInput(const std::string& name, double value) override;
    bool value(const std::string& name, double& out) const override;

private:
    struct Request {
        uint16_t command = 0;
        std::array<uint16_t, kCalibrationWords> calibration{};
    };
    static Request decodeRequest(const Bytes& bytes);
    uint32_t flowNow(const char* input, double phaseShift) const;
    int hundredthsNow(const char* input) const;
    // The word `name` names after `prefix` ("stored7": 7), if any.
    static bool storedWord(const std::string& name, size_t& word);
    Bytes status(bool acknowledged) const;

    Request m_request;
    unsigned m_exchanges = 0;
    unsigned m_writes = 0;
    double m_seconds = 0;          // time the meter has run, for the drift
    std::array<uint16_t, kCalibrationWords> m_stored{};
};

} // namespace sim

#pragma once
// The common-rail pump tester controller: the high-pressure regulator that
// builds the rail pressure, two low-pressure regulators (LP1, LP2) driven by
// current or by duty, the pump speed it measures, and the 12 calibration
// words it keeps. Request 54 bytes, status 41 bytes (CRC-8 last). It also
// hands out the rail-pressure curve in pages: a request FF 02 rpmHi rpmLo
// page (5 bytes on serial; on USB FF 02 with the rest of a request's bytes
// zero) is answered with up to 125 little-endian sample words, from byte 6
// of the USB report (00 01 02 page count 00 before them) or byte 5 of the
// serial frame (FF 01 02 page count before them).
//
// Physics: while the pump turns (input "rpm" above 0) the rail pressure
// moves toward the HP set point, but never below "baseline" (at least 1 bar);
// standing, it falls toward 0. The LP currents follow their set points in
// current mode and duty x "lpFullCurrent" / 100 in duty mode. Both move with
// the time constant "lag" (seconds; 0 jumps at once). The LP duties echo the
// request in 0.1 %. A request with its calibration write request 1 makes the
// board store the words and acknowledge them in that answer.
//
// Inputs (setInput): "rpm" (pump speed now), "baseline" (bar), "lag" (s),
// "lpFullCurrent" (A at 100 % duty), "ripple" (bar of the curve's ripple),
// "ramp" (1: curve samples count up from page x 1000, to show their order),
// "acknowledge" (1 takes calibration writes), the faults of a worn stand
// that make a test-plan step fail its checks: "railShortfall" (bar the rail
// stays below its set point), "lp1Offset" and "lp2Offset" (A by which a
// regulator's current misses its set point), and faults until set back:
// "silent" (no answer at all), "zeroed" (an all-zero status), "badCrc8"
// (the status' CRC-8 inverted), "statusBytes" (only this many status bytes;
// 0 all), "pageSamples" (samples per graph page, 0 to 125).
// Values (value): the inputs above, "exchanges", "graphRequests",
// "graphPage" and "graphRpm" (of the last page request), "writes",
// "railPressure" and "lp1CurrentNow", "lp2CurrentNow" (0.01 A), every field
// of the last request by name ("hpPressure", "hpPwm", "lp1Pwm", "lp1Duty",
// "lp1Current", "lp1Mode", "lp2Pwm", "lp2Duty", "lp2Current", "lp2Mode",
// "flags", "calibrationWrite", "request0".."request11") and
// "stored0".."stored11" (the kept calibration).

#include "../board.h"

#include <array>

namespace sim {

class CPTesterBoard : public Board {
public:
    static constexpr size_t kRequestSize = 54;
    static constexpr size_t kStatusSize = 41;
    static constexpr size_t kCalibrationWords = 12;
    static constexpr size_t kGraphRequestSize = 5;
    static constexpr int kSamplesPerPage = 125;

    CPTesterBoard();

    Bytes answer(const Bytes& request) override;
    Bytes answerReport(const Bytes& report) override;
    bool value(const std::string& name, double& out) const override;

private:
    struct Request {
        uint16_t hpPressure = 0;
        uint32_t hpPwm = 0;
        uint32_t lp1Pwm = 0;
        uint16_t lp1Duty = 0;
        uint16_t lp1Current = 0;
        uint16_t lp1Mode = 0;
        uint32_t lp2Pwm = 0;
        uint16_t lp2Duty = 0;
        uint16_t lp2Current = 0;
        uint16_t lp2Mode = 0;
        uint16_t flags = 0;
        uint16_t calibrationWrite = 0;
        std::array<uint16_t, kCalibrationWords> calibration{};
    };
    static Request decodeRequest(const Bytes& bytes);
    static bool isGraphRequest(const Bytes& request);

    bool input(const char* name) const { return m_inputs.at(name) != 0; }
    void advance(double seconds);
    Bytes status(bool acknowledged) const;
    // The samples of one page, little-endian, as many as "pageSamples" says.
    Bytes pageSamples(int page) const;

    Request m_request;
    unsigned m_exchanges = 0;
    unsigned m_graphRequests = 0;
    unsigned m_writes = 0;
    int m_graphPage = -1;
    int m_graphRpm = 0;
    double m_rail = 0;          // bar
    double m_lp1Current = 0;    // 0.01 A
    double m_lp2Current = 0;
    std::array<uint16_t, kCalibrationWords> m_stored{};
};

} // namespace sim

#pragma once
// A simulated controller board: it takes a request payload and gives its
// status payload, exactly as the real board does on either link. The USB
// library and the serial peer wrap these payloads in their own framing.
//
// A new board is one small class deriving from Board plus one line in the
// table of boards.cpp (see README.md).

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sim {

using Bytes = std::vector<uint8_t>;

// Size of every HID feature report the boards send and receive.
constexpr size_t kReportSize = 256;

class Board {
public:
    virtual ~Board() = default;

    // One exchange: the request payload in, the status payload out. An empty
    // status means the board does not answer.
    virtual Bytes answer(const Bytes& request) = 0;

    // One exchange on USB: the feature report the host sent, the report the
    // host reads back (kReportSize bytes). The default takes the request
    // from byte 3 on (after report ID 00 and the lead bytes FF 01) and puts
    // the status from byte 2 on, behind report ID 00 and the byte 01.
    // A board that speaks its own report layout (the bootloader) overrides it.
    virtual Bytes answerReport(const Bytes& report);

    // Inputs a test or a person sets (a button, a level switch, a sensor),
    // and values they read back (a set point the host sent). Unknown names
    // give false. By default both reach the board's named inputs.
    virtual bool setInput(const std::string& name, double value);
    virtual bool value(const std::string& name, double& out) const;

    // False while the board is off the bus (restarting): it is not listed
    // and its open handles fail, though it stays plugged.
    virtual bool onBus() const { return true; }

    // The bus lists the board under a new path from now on (hidraw gave it
    // a new node, as after a restart).
    virtual void movedToNewPath() {}

    // Length of the status inside the last report answerReport gave (0 when
    // the board speaks a layout of its own): where faults find the CRC-8.
    size_t lastStatusSize() const { return m_lastStatusSize; }

protected:
    size_t m_lastStatusSize = 0;

    // The board's named inputs with their present values; a board lists
    // every name it knows when it is made.
    std::map<std::string, double> m_inputs;

    // Seconds since the previous call (0 at the first), for boards whose
    // physics advance between exchanges.
    double secondsSinceLastCall();

private:
    std::chrono::steady_clock::time_point m_lastCall{};
    bool m_called = false;
};

// One kind of board the stand knows: its name, the USB IDs it has on the
// stand (0/0 when it has none of its own) and how to make one.
struct BoardType {
    std::string kind;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::function<std::unique_ptr<Board>()> make;
};

// Every kind, in the order of the table in boards.cpp.
const std::vector<BoardType>& boardTypes();
const BoardType* findBoardType(const std::string& kind);
const BoardType* findBoardTypeByIds(uint16_t vendorId, uint16_t productId);
// A new board of `kind`, or null for an unknown kind.
std::unique_ptr<Board> makeBoard(const std::string& kind);

// The serial frame around a payload: FF 01, payload, CRC-16 high byte first.
Bytes serialFrame(const Bytes& payload);

} // namespace sim

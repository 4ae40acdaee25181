#pragma once
// A board in its bootloader, as korvflash meets it on USB. It takes the
// flasher's commands in feature reports of its own layout (report ID 0,
// command, argument or block index, 250 data bytes) and keeps the image it
// is sent:
//
//   FF 01   poll             FF 04   start (leave the application)
//   06 00   ready query      09 00   prepare (erase)
//   03 lo hi + 250 bytes     one data block, index little-endian
//   05 00   finish
//
// After a start it answers "not ready" to a chosen number of ready queries
// (input "ready_after", -1 for never), then the readiness answer at bytes
// 4..6. As a real board restarting into its bootloader, it can drop off the
// bus for "restart_ms" milliseconds after the start command (0 by default):
// meanwhile it is not listed and every transfer to it fails. Input
// "in_bootloader" 1 has it in its bootloader already, as if started: it
// answers the ready queries without a start command of its own. Input
// "ready_after_move" n has it restart into its bootloader whenever the bus
// lists it under a new path, then answer "not ready" to n ready queries
// there (-1: never); a start command after that counts "ready_after" again.
//
// It checks what it receives and counts each fault in "protocol_errors": a
// report that is not 256 bytes or whose report ID is not 0, a non-zero byte
// where the flasher leaves zeros (bytes 3..254 of a command, byte 254 of a
// data block), a block index that does not follow the last one, and a
// command out of order (a ready query before a start, a prepare before the
// ready answer, a block or the finish before a prepare). Every reply echoes the command bytes 1..3 and carries at byte 255 a
// counter of the reports received, so a test sees which reply the host read
// last. Pages of 512 bytes arrive as three blocks of 250, 250 and 12 bytes.
//
// Values: "reports", "starts", "ready_queries", "prepares", "blocks",
// "finishes", "polls", "protocol_errors" (a command out of order),
// "last_index", "flash_size" (the bytes the blocks cover, to the end of the
// last one), "flash_byte:<offset>", "report_time:<i>" (seconds since the
// board was plugged, for the i-th report it received, from 0).

#include "../board.h"

#include <chrono>
#include <map>
#include <optional>

namespace sim {

class BootloaderBoard : public Board {
public:
    BootloaderBoard();

    Bytes answer(const Bytes& request) override;
    Bytes answerReport(const Bytes& report) override;
    bool setInput(const std::string& name, double value) override;
    bool value(const std::string& name, double& out) const override;
    bool onBus() const override;
    void movedToNewPath() override;

    // The flash as the blocks have written it: each block's bytes at its
    // place in its page, up to the end of the last block.
    Bytes flash() const;

private:
    enum class Phase { Application, Started, Ready, Prepared, Finished };

    void takeBlock(const Bytes& report);
    void checkLayout(const Bytes& report);
    static size_t blockOffset(unsigned index);
    static size_t blockLength(unsigned index);

    std::chrono::steady_clock::time_point m_plugged;
    std::vector<double> m_reportTimes;
    Phase m_phase = Phase::Application;
    int m_readyAfter = 2;
    std::optional<int> m_readyAfterMove;
    bool m_restartedByMove = false;   // counts m_readyAfterMove till the next start
    int m_restartMs = 0;
    std::chrono::steady_clock::time_point m_backOnBus{};
    int m_readyQueriesSinceStart = 0;
    // The flash the blocks since the last prepare wrote, to the end of the
    // furthest one: kept flat so that a test reads it back byte by byte
    // without the board rebuilding it at every byte.
    Bytes m_flash;
    bool m_anyBlock = false;
    unsigned m_lastIndex = 0;
    double m_starts = 0, m_readyQueries = 0, m_prepares = 0, m_blocksTaken = 0;
    double m_finishes = 0, m_polls = 0, m_protocolErrors = 0;
};

} // namespace sim

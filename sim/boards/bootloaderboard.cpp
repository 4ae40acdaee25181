/*
 * Simulates a board running its bootloader, which speaks only USB feature reports. answerReport
 * reads the command byte and steps a phase machine: start (FF 04) leads to Started, readiness
 * queries (06) lead to Ready after a set number of them, prepare (09) clears the flash image,
 * blocks (03) are written into it, and finish (05) ends the run. A command that arrives out of
 * order, a malformed report or an unknown command is still handled, but it raises
 * m_protocolErrors. Tests tune the timings through setInput and read the counters, report times
 * and flash bytes back through value.
 */
#include "bootloaderboard.h"

#include "../../korvflash/readiness.h"   // the one readiness answer, shared with the flasher

#include <algorithm>
#include <cstdlib>

namespace sim {

namespace {

// Block data follows the report ID, the command and the two index bytes.
constexpr size_t kDataOffset = 4;
// Three blocks fill one 512-byte page: 250 + 250 + 12 bytes.
constexpr size_t kChunk = 250;
constexpr size_t kPage = 512;

} // namespace

BootloaderBoard::BootloaderBoard()
    : m_plugged(std::chrono::steady_clock::now())
{
}

// The bootloader speaks only USB.
Bytes BootloaderBoard::answer(const Bytes&)
{
    // An empty status means the board does not answer.
    return {};
}

Bytes BootloaderBoard::answerReport(const Bytes& report)
{
    // Zero tells faults there is no CRC-8 to find in this layout.
    m_lastStatusSize = 0;
    // Seconds since the board was made, recorded for every report, malformed ones included.
    m_reportTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - m_plugged).count());
    Bytes reply(kReportSize, 0);
    checkLayout(report);
    // A report this short gets an all-zero reply, and no command is counted.
    if (report.size() < kDataOffset)
        return reply;
    // Echoes the command and its two argument bytes back.
    std::copy_n(report.begin() + 1, 3, reply.begin() + 1);
    // The last byte counts reports modulo 256: the 300th reply carries 44.
    reply[kReportSize - 1] = uint8_t(m_reportTimes.size() & 0xFF);

    const uint8_t command = report[1];
    const uint8_t argument = report[2];
    if (command == 0xFF && argument == 0x01) {
        ++m_polls;
    } else if (command == 0xFF && argument == 0x04) {
        ++m_starts;
        m_phase = Phase::Started;
        m_readyQueriesSinceStart = 0;
        m_restartedByMove = false;
        // The board stays off the bus for restart_ms after a start.
        m_backOnBus = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_restartMs);
    } else if (command == 0x06) {
        ++m_readyQueries;
        if (m_phase == Phase::Application || m_phase == Phase::Finished)
            ++m_protocolErrors;
        // m_restartedByMove is set only when m_readyAfterMove holds a value.
        const int readyAfter = m_restartedByMove ? *m_readyAfterMove : m_readyAfter;
        // Post-increment: with readyAfter 2, the first two queries see 0 and 1, and the third sees
        // 2 and turns Ready. A value of 0 makes the first query ready; a negative value never
        // does.
        if (m_phase == Phase::Started && readyAfter >= 0 && m_readyQueriesSinceStart++ >= readyAfter)
            m_phase = Phase::Ready;
        if (m_phase == Phase::Ready)
            std::copy(std::begin(korvflash::kReadinessAnswer), std::end(korvflash::kReadinessAnswer),
                      reply.begin() + korvflash::kReadinessOffset);
    } else if (command == 0x09) {
        ++m_prepares;
        if (m_phase != Phase::Ready)
            ++m_protocolErrors;
        // Each prepare starts a fresh, empty image.
        m_flash.clear();
        m_anyBlock = false;
        m_phase = Phase::Prepared;
    } else if (command == 0x03) {
        if (m_phase != Phase::Prepared)
            ++m_protocolErrors;
        // The block is stored even when it arrives out of phase; only the error count shows it.
        takeBlock(report);
    } else if (command == 0x05) {
        ++m_finishes;
        if (m_phase != Phase::Prepared)
            ++m_protocolErrors;
        m_phase = Phase::Finished;
    } else {
        ++m_protocolErrors;
    }
    return reply;
}

void BootloaderBoard::checkLayout(const Bytes& report)
{
    // A report must be exactly 256 bytes and start with report ID 0.
    if (report.size() != kReportSize || report[0] != 0) {
        ++m_protocolErrors;
        return;
    }
    // Byte 255 carries over from the last reply; the rest of what the
    // command does not use is zero.
    const bool block = report[1] == 0x03;
    // A block uses bytes up to 253; other commands use only bytes 0 to 2. Byte 255 is never
    // checked.
    const size_t firstUnused = block ? kDataOffset + kChunk : 3;
    if (std::any_of(report.begin() + long(firstUnused), report.end() - 1, [](uint8_t b) { return b != 0; }))
        ++m_protocolErrors;
}

void BootloaderBoard::movedToNewPath()
{
    // Without ready_after_move set, a move leaves the phase unchanged.
    if (!m_readyAfterMove)
        return;
    m_phase = Phase::Started;
    m_readyQueriesSinceStart = 0;
    m_restartedByMove = true;
}

bool BootloaderBoard::onBus() const
{
    return std::chrono::steady_clock::now() >= m_backOnBus;
}

void BootloaderBoard::takeBlock(const Bytes& report)
{
    // The block index is little-endian in bytes 2 and 3.
    const unsigned index = unsigned(report[2]) | unsigned(report[3]) << 8;
    // Blocks come in order from 0; anything else is a lost or repeated block.
    if (index != (m_anyBlock ? m_lastIndex + 1 : 0u))
        ++m_protocolErrors;
    // Each block writes its own part of its page: 250, 250 or 12 bytes.
    const size_t offset = blockOffset(index);
    // For example, index 5 is page 1, slot 2: offset 512 + 500 = 1012, length 12, ending at 1024.
    const size_t length = blockLength(index);
    if (m_flash.size() < offset + length)
        m_flash.resize(offset + length, 0);
    // Zeroed first, so a short report leaves zeros where its data is missing.
    std::fill_n(m_flash.begin() + long(offset), length, uint8_t(0));
    // answerReport has already made sure the report holds at least kDataOffset bytes.
    const size_t available = report.size() > kDataOffset ? std::min(length, report.size() - kDataOffset) : 0;
    std::copy_n(report.begin() + kDataOffset, available, m_flash.begin() + long(offset));
    m_anyBlock = true;
    m_lastIndex = index;
    ++m_blocksTaken;
}

size_t BootloaderBoard::blockOffset(unsigned index)
{
    return size_t(index / 3) * kPage + size_t(index % 3) * kChunk;
}

size_t BootloaderBoard::blockLength(unsigned index)
{
    return index % 3 == 2 ? kPage - 2 * kChunk : kChunk;
}

Bytes BootloaderBoard::flash() const
{
    return m_flash;
}

bool BootloaderBoard::setInput(const std::string& name, double value)
{
    if (name == "ready_after") {
        m_readyAfter = int(value);
        return true;
    }
    // A board whose firmware is gone, or one started by someone else, comes
    // up in its bootloader: it is as if it had had the start command.
    if (name == "in_bootloader") {
        // A zero value leaves the phase as it is.
        if (value != 0) {
            m_phase = Phase::Started;
            m_readyQueriesSinceStart = 0;
            m_restartedByMove = false;
        }
        return true;
    }
    if (name == "ready_after_move") {
        m_readyAfterMove = int(value);
        return true;
    }
    if (name == "restart_ms") {
        m_restartMs = int(value);
        return true;
    }
    return false;
}

bool BootloaderBoard::value(const std::string& name, double& out) const
{
    const std::string timePrefix = "report_time:";
    if (name.compare(0, timePrefix.size(), timePrefix) == 0) {
        // Text that is not a number parses as 0 and reads entry 0.
        const long at = std::strtol(name.c_str() + timePrefix.size(), nullptr, 10);
        if (at < 0 || size_t(at) >= m_reportTimes.size())
            return false;
        out = m_reportTimes[size_t(at)];
        return true;
    }
    const std::string bytePrefix = "flash_byte:";
    if (name.compare(0, bytePrefix.size(), bytePrefix) == 0) {
        const long at = std::strtol(name.c_str() + bytePrefix.size(), nullptr, 10);
        if (at < 0 || size_t(at) >= m_flash.size())
            return false;
        out = m_flash[size_t(at)];
        return true;
    }
    if (name == "flash_size") {
        out = double(m_flash.size());
        return true;
    }
    // Built anew on each call; last_index reads 0 before any block arrives.
    const std::map<std::string, double> counters = {
        {"reports", double(m_reportTimes.size())}, {"starts", m_starts}, {"ready_queries", m_readyQueries},
        {"prepares", m_prepares}, {"blocks", m_blocksTaken}, {"finishes", m_finishes}, {"polls", m_polls},
        {"protocol_errors", m_protocolErrors}, {"last_index", double(m_lastIndex)},
    };
    const auto found = counters.find(name);
    if (found == counters.end())
        return false;
    out = found->second;
    return true;
}

} // namespace sim

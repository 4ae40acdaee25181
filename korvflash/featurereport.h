#pragma once
// The flasher's feature report: one 256-byte buffer that every command goes
// out in and every reply comes back in.
//
//   byte 0       report ID, always 0
//   byte 1       command
//   byte 2       argument, or the low byte of a data block's index
//   byte 3       high byte of the block index (0 for other commands)
//   bytes 4..253 the 250 image bytes of a data block, zero otherwise
//   byte 254     0
//   byte 255     whatever the previous transfer left there
//
// Bytes 0..254 are cleared before every transfer, sent or received; byte 255
// is never touched by the flasher, so it carries over from the last reply.

#include <QtGlobal>
#include <array>

namespace korvflash {

constexpr int kReportSize = 256;
constexpr int kChunkSize = 250;
constexpr int kDataOffset = 4;

using ReportBytes = std::array<quint8, kReportSize>;
using ChunkBytes = std::array<quint8, kChunkSize>;

// What the next enumeration does to the chosen board (the values are the
// form's `PendingOp`).
enum class Operation {
    Poll = 1,
    ReadyQuery = 3,
    Start = 4,
    Finish = 5,
    DataBlock = 6,
    Prepare = 7,
};

class FeatureReport {
public:
    // Zeroes bytes 0..254 and leaves byte 255 as it was.
    static void clearForTransfer(ReportBytes& report);
    // Writes the command bytes of `op` into a cleared report; a data block
    // also gets its 16-bit little-endian index and the whole chunk.
    static void fillRequest(ReportBytes& report, Operation op, quint16 blockIndex, const ChunkBytes& chunk);
    // True when a reply of `replyLength` bytes carries the readiness answer.
    static bool hasReadinessAnswer(const ReportBytes& reply, int replyLength);
    // The length of a transfer for a device whose feature reports are
    // `featureLength` bytes long: never more than the buffer holds.
    static int transferLength(int featureLength);
};

} // namespace korvflash

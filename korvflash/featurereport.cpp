/*
 * Fills and reads the flasher's 256-byte feature report: each operation maps to a command and
 * argument byte pair, and a data block writes its index and chunk over the argument bytes.
 */
#include "featurereport.h"

#include "readiness.h"

#include <algorithm>

namespace korvflash {

namespace {

struct CommandBytes {
    quint8 command;
    quint8 argument;
};

CommandBytes commandBytes(Operation op)
{
    switch (op) {
    case Operation::Poll: return {0xFF, 0x01};
    case Operation::Start: return {0xFF, 0x04};
    case Operation::ReadyQuery: return {0x06, 0x00};
    case Operation::Prepare: return {0x09, 0x00};
    case Operation::DataBlock: return {0x03, 0x00};
    case Operation::Finish: return {0x05, 0x00};
    }
    return {0x00, 0x00};
}

} // namespace

void FeatureReport::clearForTransfer(ReportBytes& report)
{
    // end() - 1 stops short of byte 255, so whatever the last reply left there survives.
    std::fill(report.begin(), report.end() - 1, quint8(0));
}

void FeatureReport::fillRequest(ReportBytes& report, Operation op, quint16 blockIndex, const ChunkBytes& chunk)
{
    const CommandBytes bytes = commandBytes(op);
    report[0] = 0;
    report[1] = bytes.command;
    report[2] = bytes.argument;
    report[3] = 0;
    if (op != Operation::DataBlock)
        return;
    // Index 0x1234 gives byte 2 = 0x34 and byte 3 = 0x12, replacing the argument set above.
    report[2] = quint8(blockIndex & 0xFF);
    report[3] = quint8(blockIndex >> 8);
    std::copy(chunk.begin(), chunk.end(), report.begin() + kDataOffset);
}

bool FeatureReport::hasReadinessAnswer(const ReportBytes& reply, int replyLength)
{
    // Any reply under 7 bytes (offset 4 plus the three answer bytes) cannot hold the answer.
    if (replyLength < kReadinessOffset + int(sizeof kReadinessAnswer))
        return false;
    return std::equal(std::begin(kReadinessAnswer), std::end(kReadinessAnswer), reply.begin() + kReadinessOffset);
}

int FeatureReport::transferLength(int featureLength)
{
    // A negative length gives 0, and one over 256 gives 256.
    return std::clamp(featureLength, 0, kReportSize);
}

} // namespace korvflash

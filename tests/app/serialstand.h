#pragma once
// The bench and the CP tester on serial lines whose far ends the test holds,
// and how to read what each board received there: the tests that end
// Korvane while it drives the stand read the boards' last requests after the
// program has gone.

#include "boards/cptesterboard.h"
#include "boards/tnvdboard.h"
#include "cptester/cptesterblocks.h"
#include "serialpeer.h"
#include "tnvd/tnvdblocks.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>

namespace korvanetest {

inline QByteArray wireBytes(const sim::Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

// The payloads a board received on its serial line, in order (the frame
// without its lead bytes and CRC-16).
inline QList<QByteArray> payloads(const sim::SerialPeer& line)
{
    QList<QByteArray> out;
    for (const sim::Bytes& frame : line.frames())
        out << wireBytes(frame).mid(2, int(frame.size()) - 4);
    return out;
}

// The request a board received in a USB report: it follows the report ID
// and the two bytes the link puts before it.
inline QByteArray benchUsbRequest(const QByteArray& report)
{
    return report.mid(3, TnvdRequest::size);
}
inline QByteArray testerUsbRequest(const QByteArray& report)
{
    return report.mid(3, CPTesterRequest::size);
}

inline int word(const QByteArray& request, int at)
{
    return uint8_t(request.at(at)) | uint8_t(request.at(at + 1)) << 8;
}

// Whether a request drives the bench (its motor run, byte 0, or a speed set
// point, bytes 2 and 3) and the CP tester (an HP set point, bytes 0 and 1,
// or an LP current or duty, 10 to 13 and 20 to 23).
inline bool benchDrives(const QByteArray& request)
{
    return request.at(0) != 0 || word(request, 2) != 0;
}
inline bool testerDrives(const QByteArray& request)
{
    return word(request, 0) != 0 || word(request, 10) != 0 || word(request, 12) != 0 || word(request, 20) != 0
        || word(request, 22) != 0;
}

// What the bench drives: run (byte 0), speed set point (bytes 2, 3), fuel
// pump (11) and the two pressure modules' set points (12 to 15).
inline QByteArray benchDrive(const QByteArray& request)
{
    return request.left(1) + request.mid(2, 2) + request.mid(11, 5);
}

// The bench as every stop leaves it: the motor stopped with no speed set
// point, the fuel pump off, both pressure modules at 100, their set point
// for no pressure.
inline const QByteArray kBenchAtRest = QByteArray::fromHex("000000" "00" "6400" "6400");

// The CP tester's outputs: HP set point and PWM (bytes 0 to 5), LP1 PWM,
// duty and current (6 to 13), LP2 PWM, duty and current (16 to 23).
inline QByteArray testerDrive(const QByteArray& request)
{
    return request.mid(0, 14) + request.mid(16, 8);
}

// The CP tester with every output off.
inline const QByteArray kTesterAtRest = QByteArray(22, '\0');

// Where each board's request asks it to store the calibration words that
// come with it (a 16-bit 1).
constexpr int kBenchCalibrationWrite = 16;
constexpr int kTesterCalibrationWrite = 28;

// The bench's line silent for a moment, then answering again: 0.6 s and
// three requests at least go unanswered, unless `movedElsewhere` holds
// first (the link has gone to another bench meanwhile). False when neither
// came within `limitMs`.
inline bool silenceAMoment(sim::SerialPeer& bench, const std::function<bool()>& movedElsewhere, int limitMs)
{
    const int before = bench.frameCount();
    bench.setReply(sim::SerialPeer::Reply::Silent, -1);
    QElapsedTimer silence;
    silence.start();
    const bool silenced = QTest::qWaitFor(
        [&] { return silence.elapsed() >= 600 && (bench.frameCount() >= before + 3 || movedElsewhere()); }, limitMs);
    bench.setReply(sim::SerialPeer::Reply::Normal);
    return silenced;
}

// config.ini of a stand with the bench and the CP tester on serial lines.
inline QByteArray serialStandConfig(const QString& benchLine, const QString& testerLine)
{
    return "[TNVD]\nCHECKBOX_USB_OR_COM_1=true\nCHECKBOX_USB_OR_COM_2=false\n"
           "CHECKBOX_USB_OR_COM_3=true\nCHECKBOX_COM_TNVD=" + benchLine.toUtf8() +
           "\nCHECKBOX_COM_CPTESTER=" + testerLine.toUtf8() + "\n";
}

// The bench and the CP tester on serial lines whose far ends this process
// holds. The bench takes its speed at once; the CP tester's pump turns, so
// the rail shows pressure at once and takes its set point.
struct SerialStand {
    // `benchConfirms` false: the bench ignores calibration writes and never
    // confirms one.
    explicit SerialStand(bool benchConfirms = true)
        : bench(benchBoard(benchConfirms))
    {
    }

    sim::SerialPeer bench;
    sim::SerialPeer tester{testerBoard()};

    bool start() { return bench.start() && tester.start(); }
    QString benchLine() const { return QString::fromStdString(bench.slavePath()); }
    QString testerLine() const { return QString::fromStdString(tester.slavePath()); }

    static std::unique_ptr<sim::Board> benchBoard(bool confirms = true)
    {
        auto board = std::make_unique<sim::TnvdBoard>();
        board->setInput("rpmRate", 1e9);
        board->setInput("acknowledge", confirms ? 1 : 0);
        return board;
    }
    static std::unique_ptr<sim::Board> testerBoard()
    {
        auto board = std::make_unique<sim::CPTesterBoard>();
        board->setInput("lag", 0);
        board->setInput("ripple", 0);
        board->setInput("rpm", 1500);
        board->setInput("baseline", 100);
        return board;
    }
};

} // namespace korvanetest

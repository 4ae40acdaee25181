#pragma once
// The far end of a serial link: a pseudo-terminal pair whose master side is
// served by a thread of its own. It takes the host's frames (FF 01, payload,
// CRC-16), hands the payloads to a board and sends the board's status back
// in a frame - or, when told, a damaged, short, split, late or no reply.
// Korvane opens slavePath() as its serial port.

#include "board.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct termios;

namespace sim {

class SerialPeer {
public:
    enum class Reply {
        Normal,
        BadCrcHigh,   // the CRC's high byte inverted
        BadCrcLow,    // the CRC's low byte inverted
        Truncated,    // only the first `param` bytes of the frame
        Split,        // the first `param` bytes now, the rest held back
        Late,         // the whole frame held back
        Silent,       // nothing at all
        Pieces,       // `param` pieces: the first now, each next one the
                      // hold time (setHoldMs) after the one before, as a
                      // USB-serial adapter delivers a frame
        Vanish,       // no reply: the far end goes away for good as the
                      // request arrives (an adapter pulled out mid-exchange);
                      // the host's port then reads a hang-up
    };

    // Without a board the peer answers as an EchoBoard.
    explicit SerialPeer(std::unique_ptr<Board> board = nullptr);
    ~SerialPeer();
    SerialPeer(const SerialPeer&) = delete;
    SerialPeer& operator=(const SerialPeer&) = delete;

    // Makes the pair and starts serving; false when no pseudo-terminal could
    // be made.
    bool start();
    void stop();
    std::string slavePath() const { return m_slavePath; }

    // The next `times` replies (a negative count: all, until set again).
    void setReply(Reply mode, int times = 1, int param = 0);
    // What is held back (split rest, late frame, later pieces) goes out
    // after `ms`; a negative value (the default) holds it until
    // releaseHeld(), so a test decides exactly when it arrives.
    void setHoldMs(int ms);
    void releaseHeld();
    bool holding() const;

    // The next reply is these bytes as they stand (any length, no framing),
    // or this status inside a good frame. Both queue in order and go before
    // the board's own answer; the board still sees the request.
    void queueRaw(const Bytes& wire);
    void queueStatus(const Bytes& status);
    // Bytes out at once, outside any exchange.
    void sendNow(const Bytes& wire);

    // Frames received from the host, whole (lead bytes and CRC included).
    std::vector<Bytes> frames() const;
    int frameCount() const;
    // Requests handled: the reply (or its first part) is on its way, or
    // deliberately withheld. Tests wait for this before reading, so the reply
    // is in the port's buffer whatever the machine's load.
    int answered() const;
    // Bytes that never formed a frame with a good CRC.
    Bytes garbage() const;
    // Whether the far end went away (Reply::Vanish); a peer that vanished
    // stays gone, a new one takes its place.
    bool vanished() const;
    // When the last bytes went into the port: a test judges by it whether
    // a reply's pieces came within a read's window on a loaded machine.
    std::chrono::steady_clock::time_point lastWriteTime() const;

    Board& board() { return *m_board; }
    // The line settings the host left on the port (speed, bits, parity,
    // flow control); false before start().
    bool lineSettings(struct termios& settings) const;

private:
    void serve();
    void takeBytes(const Bytes& bytes);
    void answerFrame(const Bytes& frame);
    void writeAll(const Bytes& bytes);
    void wake();
    void hangUp();

    std::unique_ptr<Board> m_board;
    int m_master = -1;
    int m_slave = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::string m_slavePath;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    bool m_stopping = false;
    Reply m_mode = Reply::Normal;
    int m_modeTimes = 0;
    int m_modeParam = 0;
    int m_holdMs = -1;
    std::deque<Bytes> m_held;   // front first, each due m_holdMs after the one before
    std::chrono::steady_clock::time_point m_heldDue{};
    bool m_releaseNow = false;
    std::vector<Bytes> m_queued;   // front first; raw wire bytes
    std::vector<Bytes> m_outgoing; // sendNow bytes for the thread to write
    Bytes m_incoming;
    std::vector<Bytes> m_frames;
    Bytes m_garbage;
    int m_answered = 0;
    bool m_vanishing = false;
    bool m_vanished = false;
    std::chrono::steady_clock::time_point m_lastWrite{};
};

} // namespace sim

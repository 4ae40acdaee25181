/*
 * Serves the host's side of a pseudo-terminal pair from one thread. start() opens the pair with
 * raw 9600 7E2 settings, skipping terminal numbers whose lock files name a living process, then
 * makes a wake pipe and starts serve(). serve() polls the master and the pipe, passes incoming
 * bytes to takeBytes(), which cuts them into frames and hands each to answerFrame(). answerFrame()
 * asks the board, replaces or bends the reply, writes its first part and leaves the rest in m_held
 * for serve() to send when due. Every field the test thread and serve() share is read and written
 * under m_mutex, and each change the thread must notice at once is followed by wake().
 */
#include "serialpeer.h"

#include "boards/echoboard.h"
#include "simcrc.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <utility>
#include <vector>

namespace sim {

namespace {
// Two lead bytes, at most 255 payload bytes and two CRC bytes; a buffer longer than this with no
// good frame in it cannot start one.
constexpr size_t kLongestFrame = 2 + 255 + 2;

// Whether a living process holds the serial lock file of the terminal at
// `path` ("LCK..pts_5" for /dev/pts/5, in one of the folders hosts keep
// them in). One that still has the port of an earlier terminal of this
// number open, whose far end has gone, would keep the host from opening
// ours.
bool lockedByAnother(const std::string& path)
{
    const std::string prefix = "/dev/";
    std::string name = path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
    for (char& c : name)
        if (c == '/')
            c = '_';
    for (const char* folder : {"/var/lock", "/run/lock", "/tmp", "/var/tmp"}) {
        std::ifstream lock(std::string(folder) + "/LCK.." + name);
        long pid = 0;
        // Signal 0 only tests whether the process exists: success or EPERM (it exists but belongs
        // to another user) both mean alive, while our own pid, a non-positive number or an
        // unreadable file count as no lock.
        if (lock >> pid && pid > 0 && pid != long(getpid()) && (kill(pid_t(pid), 0) == 0 || errno == EPERM))
            return true;
    }
    return false;
}

bool goodFrame(const Bytes& bytes, size_t length)
{
    // Fewer than four bytes cannot hold both lead bytes and the CRC.
    if (length < 4 || bytes[0] != 0xFF || bytes[1] != 0x01)
        return false;
    // The CRC covers the lead bytes and the payload and is sent high byte first.
    const uint16_t crc = crc16(bytes.data(), length - 2);
    return bytes[length - 2] == uint8_t(crc >> 8) && bytes[length - 1] == uint8_t(crc & 0xFF);
}
}

// A null board falls back to an EchoBoard, so m_board is never null afterwards.
SerialPeer::SerialPeer(std::unique_ptr<Board> board)
    : m_board(board ? std::move(board) : std::make_unique<EchoBoard>())
{
}

SerialPeer::~SerialPeer()
{
    stop();
}

bool SerialPeer::start()
{
    // A second start while the thread runs keeps the existing pair and reports success.
    if (m_thread.joinable())
        return true;
    // Raw, so nothing is echoed or translated, but at 9600 7E2 with hardware
    // flow control: whatever the host finds here once it opened the port, it
    // set itself.
    termios raw{};
    cfmakeraw(&raw);
    // CSIZE is cleared first because cfmakeraw sets CS8, and ORing CS7 into it would leave eight
    // bits.
    raw.c_cflag = (raw.c_cflag & ~tcflag_t(CSIZE)) | CS7 | PARENB | CSTOPB | CRTSCTS;
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    char name[256] = {};
    // A terminal whose number another process's lock still names is kept
    // open while the next is taken, so the same number does not come back.
    std::vector<std::pair<int, int>> passedOver;
    const auto closePassedOver = [&passedOver] {
        for (const auto& [master, slave] : passedOver) {
            ::close(master);
            ::close(slave);
        }
    };
    for (;;) {
        if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
            closePassedOver();
            return false;
        }
        // At most 16 terminals are passed over: after 16 have been pushed, the 17th opened is kept
        // even if a lock names it.
        if (passedOver.size() >= 16 || !lockedByAnother(name))
            break;
        passedOver.emplace_back(m_master, m_slave);
    }
    // Every path out of the loop closes the passed-over pairs, the failing one included, so none
    // of their descriptors outlive start.
    closePassedOver();
    // The slave stays open on our side too, so the master never sees a
    // hang-up while the host has the port closed.
    m_slavePath = name;
    int pipeFds[2];
    // Non-blocking, so wake() never stalls on a full pipe and serve can drain it until read fails;
    // on failure stop() closes the pair already opened.
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        stop();
        return false;
    }
    m_wakeRead = pipeFds[0];
    m_wakeWrite = pipeFds[1];
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    // Reset so a peer that was stopped can be started again.
    m_stopping = false;
    m_thread = std::thread(&SerialPeer::serve, this);
    return true;
}

void SerialPeer::stop()
{
    {
        // Set under the mutex because serve reads it there at the top of each pass; wake() then
        // interrupts a poll that has no timeout, so the join returns.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    wake();
    if (m_thread.joinable())
        m_thread.join();
    // Closed only after the join, since serve polls and writes these; each is set to -1 so stop
    // from the destructor after an earlier stop closes nothing twice.
    for (int* fd : {&m_master, &m_slave, &m_wakeRead, &m_wakeWrite}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool SerialPeer::lineSettings(termios& settings) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Reads the terminal's current settings, which the host's own tcsetattr changes; false once
    // stop or hangUp has closed the slave.
    return m_slave >= 0 && tcgetattr(m_slave, &settings) == 0;
}

bool SerialPeer::vanished() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vanished;
}

// Both ends of the pair close on our side: the host's port, still open on
// the slave, reads a hang-up from now on.
void SerialPeer::hangUp()
{
    // Runs on the serve thread, which returns right after, so nothing polls the closed
    // descriptors.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int* fd : {&m_master, &m_slave}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    m_vanished = true;
}

void SerialPeer::wake()
{
    // One byte is enough: poll only needs the pipe readable, and serve drains whatever has piled
    // up; a write that fails on a full pipe changes nothing, as the pipe is already readable.
    if (m_wakeWrite >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t ignored = ::write(m_wakeWrite, &byte, 1);
    }
}

void SerialPeer::setReply(Reply mode, int times, int param)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mode = mode;
    // A negative count never reaches zero in answerFrame's countdown, so the mode holds until set
    // again; Normal stores zero so no countdown runs.
    m_modeTimes = mode == Reply::Normal ? 0 : times;
    m_modeParam = param;
}

void SerialPeer::setHoldMs(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holdMs = ms;
}

void SerialPeer::releaseHeld()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // On its next pass serve sends every held piece in one write, whatever the hold time.
        m_releaseNow = true;
    }
    wake();
}

bool SerialPeer::holding() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_held.empty();
}

void SerialPeer::queueRaw(const Bytes& wire)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queued.push_back(wire);
}

void SerialPeer::queueStatus(const Bytes& status)
{
    // The status is framed now, so it goes out as a fixed wire reply however the board answers
    // that request.
    queueRaw(serialFrame(status));
}

void SerialPeer::sendNow(const Bytes& wire)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Written by the serve thread, not here, so these bytes never interleave with a reply
        // being written.
        m_outgoing.push_back(wire);
    }
    wake();
}

std::vector<Bytes> SerialPeer::frames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

int SerialPeer::frameCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_frames.size());
}

int SerialPeer::answered() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_answered;
}

std::chrono::steady_clock::time_point SerialPeer::lastWriteTime() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastWrite;
}

Bytes SerialPeer::garbage() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_garbage;
}

void SerialPeer::writeAll(const Bytes& bytes)
{
    // Retries on EINTR and EAGAIN until every byte is in; any other error ends the write and
    // leaves the last write time as it was. An empty write does not count as a write either.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return;
        }
    }
    if (bytes.empty())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastWrite = std::chrono::steady_clock::now();
}

void SerialPeer::serve()
{
    for (;;) {
        // Minus one makes poll wait for input or a wake; a deadline is set only while held pieces
        // remain after this pass and a hold time is set.
        int timeoutMs = -1;
        Bytes dueNow;
        size_t takenHeld = 0;
        std::vector<Bytes> outgoing;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                return;
            outgoing.swap(m_outgoing);
            const auto now = std::chrono::steady_clock::now();
            // Example: Pieces with 3 and a hold of 50 ms sends the first piece with the answer,
            // the second once m_heldDue passes, 50 ms later, and the third 50 ms after that, as
            // each taken piece moves the deadline on.
            if (m_releaseNow) {
                for (const Bytes& piece : m_held)
                    dueNow.insert(dueNow.end(), piece.begin(), piece.end());
                takenHeld = m_held.size();
            } else if (!m_held.empty() && m_holdMs >= 0 && now >= m_heldDue) {
                dueNow = m_held.front();
                takenHeld = 1;
                m_heldDue = now + std::chrono::milliseconds(m_holdMs);
            }
            if (m_held.size() > takenHeld && m_holdMs >= 0)
                timeoutMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(m_heldDue - now).count()) + 1;
            m_releaseNow = false;
        }
        // Written outside the lock, so a slow port does not block the test thread's calls.
        for (const Bytes& bytes : outgoing)
            writeAll(bytes);
        if (!dueNow.empty())
            writeAll(dueNow);
        // Held bytes count as held until they are in the port. Only this
        // thread adds to or takes from the held pieces.
        if (takenHeld > 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held.erase(m_held.begin(), m_held.begin() + long(takenHeld));
        }

        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        // EINTR just starts another pass; any other poll failure ends the thread and leaves
        // closing to stop.
        if (::poll(fds, 2, timeoutMs) < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN) {
            char drain[64];
            // Drained fully so one wake does not make every later poll return at once.
            while (::read(m_wakeRead, drain, sizeof drain) > 0) {
            }
        }
        if (fds[0].revents & POLLIN) {
            uint8_t buffer[512];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0)
                takeBytes(Bytes(buffer, buffer + n));
        }
        bool vanishing = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Checked after the read, so the Vanish request was taken, recorded and counted before
            // both ends close.
            vanishing = m_vanishing;
        }
        if (vanishing) {
            hangUp();
            return;
        }
    }
}

// The host writes a frame in one go, but the bytes may come in pieces. A frame
// ends where the shortest prefix starting with FF 01 closes with a good CRC
// and the next byte (if any) starts a new frame.
void SerialPeer::takeBytes(const Bytes& bytes)
{
    std::vector<Bytes> complete;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_incoming.insert(m_incoming.end(), bytes.begin(), bytes.end());
        for (;;) {
            // Nothing but FF can begin a frame, so leading bytes move to garbage one at a time.
            while (!m_incoming.empty() && m_incoming[0] != 0xFF) {
                m_garbage.push_back(m_incoming[0]);
                m_incoming.erase(m_incoming.begin());
            }
            size_t length = 0;
            // The shortest good candidate wins only when the buffer ends there or an FF follows; a
            // CRC that matches by chance in the middle of a longer frame is passed over. Example:
            // nine buffered bytes, FF 01, three payload bytes, a good CRC, then FF 01, give a
            // frame of 7.
            for (size_t n = 4; n <= std::min(m_incoming.size(), kLongestFrame); ++n) {
                if (goodFrame(m_incoming, n) && (n == m_incoming.size() || m_incoming[n] == 0xFF)) {
                    length = n;
                    break;
                }
            }
            if (length == 0) {
                // With no frame found, the bytes wait for more unless there are already more than
                // the longest frame; then the lead FF is dropped and the search runs again from
                // the next FF.
                if (m_incoming.size() > kLongestFrame) {
                    m_garbage.push_back(m_incoming[0]);
                    m_incoming.erase(m_incoming.begin());
                    continue;
                }
                break;
            }
            complete.emplace_back(m_incoming.begin(), m_incoming.begin() + long(length));
            m_incoming.erase(m_incoming.begin(), m_incoming.begin() + long(length));
            // Answers run after the lock is released because answerFrame takes the same mutex,
            // which is not recursive.
            m_frames.push_back(complete.back());
        }
    }
    for (const Bytes& frame : complete)
        answerFrame(frame);
}

void SerialPeer::answerFrame(const Bytes& frame)
{
    // Strips the lead bytes and the CRC, so the board sees only the payload.
    const Bytes request(frame.begin() + 2, frame.end() - 2);
    const Bytes status = m_board->answer(request);
    // An empty status from the board means no reply at all.
    Bytes reply = status.empty() ? Bytes() : serialFrame(status);

    Bytes now;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A queued reply replaces the board's, but the board has already answered, so its state
        // moves on as for any request.
        if (!m_queued.empty()) {
            reply = m_queued.front();
            m_queued.erase(m_queued.begin());
        }
        Reply mode = Reply::Normal;
        if (m_modeTimes != 0) {
            mode = m_mode;
            if (m_modeTimes > 0 && --m_modeTimes == 0)
                m_mode = Reply::Normal;
        }
        // A negative param counts as zero, so Truncated or Split without a param send nothing at
        // first.
        const size_t param = size_t(std::max(0, m_modeParam));
        switch (mode) {
        case Reply::Normal:
            now = reply;
            break;
        case Reply::BadCrcHigh:
        case Reply::BadCrcLow:
            now = reply;
            if (now.size() >= 2)
                now[now.size() - (mode == Reply::BadCrcHigh ? 2 : 1)] ^= 0xFF;
            break;
        case Reply::Truncated:
            now.assign(reply.begin(), reply.begin() + long(std::min(param, reply.size())));
            break;
        case Reply::Split:
            now.assign(reply.begin(), reply.begin() + long(std::min(param, reply.size())));
            if (now.size() < reply.size())
                m_held.emplace_back(reply.begin() + long(now.size()), reply.end());
            break;
        case Reply::Late:
            if (!reply.empty())
                m_held.push_back(reply);
            break;
        case Reply::Pieces: {
            const size_t pieces = std::max<size_t>(1, param);
            // Rounded up, so fewer pieces than asked may come out: a 12-byte reply in 5 pieces
            // gives pieces of 3 bytes starting at 0, 3, 6 and 9, only four.
            const size_t each = (reply.size() + pieces - 1) / pieces;
            for (size_t at = 0; at < reply.size(); at += each) {
                Bytes piece(reply.begin() + long(at), reply.begin() + long(std::min(at + each, reply.size())));
                if (at == 0)
                    now = std::move(piece);
                else
                    m_held.push_back(std::move(piece));
            }
            break;
        }
        case Reply::Silent:
            break;
        case Reply::Vanish:
            // Nothing is written; serve closes both ends once this pass has read the request.
            m_vanishing = true;
            break;
        }
        // Any held bytes, earlier leftovers included, get a fresh deadline from now; with a
        // negative hold time serve ignores the deadline and waits for releaseHeld.
        if (!m_held.empty())
            m_heldDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, m_holdMs));
    }
    writeAll(now);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_answered;
    }
}

} // namespace sim

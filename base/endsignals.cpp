#include "base/endsignals.h"

#include <QtGlobal>

#ifndef Q_OS_WIN

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kSignalCount = int(sizeof kEndSignals / sizeof kEndSignals[0]);

// Made once and kept open for the process: a handler still running in
// another thread while the last EndSignals goes never writes into a closed
// (or reused) descriptor. [0] is written by the handler, [1] read.
int g_pair[2] = {-1, -1};
bool g_taken = false;
struct sigaction g_earlier[kSignalCount];
bool g_installed[kSignalCount] = {};
struct sigaction g_earlierPipe;
bool g_pipeIgnored = false;

bool makePair()
{
    if (g_pair[0] >= 0)
        return true;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return false;
    // Never blocking: a handler must not wait, and a full socket already
    // holds a request. Not inherited by the flasher or any other program
    // started from here.
    for (int fd : pair) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    g_pair[0] = pair[0];
    g_pair[1] = pair[1];
    return true;
}

// Everything read from the socket: the signals' numbers, oldest first.
QByteArray drain()
{
    QByteArray numbers;
    char buffer[64];
    for (;;) {
        const ssize_t got = ::read(g_pair[1], buffer, sizeof buffer);
        if (got > 0) {
            numbers.append(buffer, int(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return numbers;
    }
}

extern "C" void onEndSignal(int number)
{
    const int savedErrno = errno;
    const char byte = char(number);
    const ssize_t written = ::write(g_pair[0], &byte, 1);
    (void)written;
    errno = savedErrno;
}

} // namespace

EndSignals::EndSignals(QObject* parent)
    : QObject(parent)
{
    if (g_taken || !makePair())
        return;
    g_taken = true;
    m_catching = true;
    // What an earlier EndSignals caught and nobody read belongs to it.
    drain();
    m_notifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::readSignals);
    install();
}

EndSignals::~EndSignals()
{
    if (!m_catching)
        return;
    restore();
    g_taken = false;
}

void EndSignals::install()
{
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction earlier = {};
        if (::sigaction(kEndSignals[i], nullptr, &earlier) != 0 || earlier.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = onEndSignal;
        sigemptyset(&action.sa_mask);
        // A read or write the signal interrupts goes on, as the program's
        // exchanges expect.
        action.sa_flags = SA_RESTART;
        if (::sigaction(kEndSignals[i], &action, &g_earlier[i]) == 0)
            g_installed[i] = true;
    }
    // A write into a pipe or socket whose reader has gone fails instead of
    // ending the program where it stands: the debug log's pipe after Ctrl+C
    // has ended its reader too (korvane | tee), the X server's connection
    // as the display goes.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    g_pipeIgnored = ::sigaction(SIGPIPE, &ignore, &g_earlierPipe) == 0;
}

void EndSignals::restore()
{
    for (int i = 0; i < kSignalCount; ++i) {
        if (g_installed[i])
            ::sigaction(kEndSignals[i], &g_earlier[i], nullptr);
        g_installed[i] = false;
    }
    if (g_pipeIgnored)
        ::sigaction(SIGPIPE, &g_earlierPipe, nullptr);
    g_pipeIgnored = false;
}

void EndSignals::readSignals()
{
    const QByteArray numbers = drain();
    if (numbers.isEmpty() || m_requested)
        return;
    m_requested = true;
    emit endRequested(int(uchar(numbers.at(0))));
}

#else

EndSignals::EndSignals(QObject* parent)
    : QObject(parent)
{
}

EndSignals::~EndSignals() = default;

void EndSignals::readSignals() {}
void EndSignals::install() {}
void EndSignals::restore() {}

#endif

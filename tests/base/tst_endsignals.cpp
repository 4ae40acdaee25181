// The system's end signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT) while an
// EndSignals lives: each is caught and reported from the event loop with
// its number, the first one only; a signal ignored when it began (nohup)
// stays ignored; SIGPIPE is ignored meanwhile; the signals' earlier actions
// come back when it goes. The signals are raised in this process, where
// one not caught ends the test.

#include "support/testsupport.h"

#include "base/endsignals.h"

#include <QSignalSpy>
#include <csignal>
#include <signal.h>
#include <sys/resource.h>

namespace {

constexpr int kWaitMs = 30000;

volatile std::sig_atomic_t g_earlierHandlerRan = 0;

extern "C" void earlierHandler(int)
{
    g_earlierHandlerRan = 1;
}

// Sets the action of `number` while it lives, and puts back the one before.
class SignalAction {
public:
    SignalAction(int number, void (*handler)(int))
        : m_number(number)
    {
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(number, &action, &m_before);
    }
    ~SignalAction() { sigaction(m_number, &m_before, nullptr); }

private:
    int m_number;
    struct sigaction m_before = {};
};

} // namespace

class TestEndSignals : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A signal not caught ends this test, and leaves no core file.
        const rlimit noCore{0, 0};
        QCOMPARE(setrlimit(RLIMIT_CORE, &noCore), 0);
    }

    void theFirstSignalIsReportedFromTheEventLoop_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
        // Ctrl+\ in a terminal: by default it dumps a core where the
        // program stands.
        QTest::newRow("SIGQUIT") << int(SIGQUIT);
    }
    void theFirstSignalIsReportedFromTheEventLoop()
    {
        QFETCH(int, number);
        EndSignals endSignals;
        QVERIFY(endSignals.isCatching());
        QSignalSpy reported(&endSignals, &EndSignals::endRequested);

        std::raise(number);
        // A second one before the first was read.
        std::raise(SIGTERM);
        // Nothing of the program runs inside the handler.
        QCOMPARE(reported.count(), 0);

        QVERIFY(reported.wait(kWaitMs));
        QCOMPARE(reported.count(), 1);
        QCOMPARE(reported.at(0).at(0).toInt(), number);
        // Nor is a later one reported: the program is already ending.
        std::raise(number);
        QCoreApplication::processEvents();
        QCOMPARE(reported.count(), 1);
    }

    void aSignalIgnoredAtTheStartStaysIgnored()
    {
        const SignalAction nohup(SIGHUP, SIG_IGN);
        EndSignals endSignals;
        QSignalSpy reported(&endSignals, &EndSignals::endRequested);
        std::raise(SIGHUP);
        std::raise(SIGINT);
        QVERIFY(reported.wait(kWaitMs));
        QCOMPARE(reported.at(0).at(0).toInt(), int(SIGINT));
    }

    void theEarlierActionsComeBack()
    {
        const SignalAction earlierTerm(SIGTERM, earlierHandler);
        const SignalAction earlierPipe(SIGPIPE, earlierHandler);
        g_earlierHandlerRan = 0;
        {
            EndSignals endSignals;
            QVERIFY(endSignals.isCatching());
            // One catches them at a time.
            EndSignals another;
            QVERIFY(!another.isCatching());
            // A write whose reader has gone ends nothing meanwhile.
            std::raise(SIGPIPE);
            QCOMPARE(int(g_earlierHandlerRan), 0);
        }
        std::raise(SIGTERM);
        QCOMPARE(int(g_earlierHandlerRan), 1);
        g_earlierHandlerRan = 0;
        std::raise(SIGPIPE);
        QCOMPARE(int(g_earlierHandlerRan), 1);
    }
};

KORVANE_TEST_MAIN(TestEndSignals)

#include "tst_endsignals.moc"

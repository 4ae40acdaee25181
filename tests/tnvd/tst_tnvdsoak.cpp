// A minute of polling the simulated bench at the default exchange period:
// every tick exchanges, nothing is logged as wrong, and the heap in use does
// not grow.

#include "support/simstand.h"
#include "support/testsupport.h"

#include "link/deviceconfig.h"
#include "tnvd/tnvd.h"

#include <QElapsedTimer>
#include <QTimer>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// From the AddressSanitizer runtime (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

using namespace korvanetest;

namespace {

size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Lines that say something went wrong: Qt's warnings and the bench's own.
QStringList& troubles()
{
    static QStringList lines;
    return lines;
}

QtMessageHandler g_previous = nullptr;

void watchForTrouble(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        troubles() << text;
    else if (text.contains("ERR") || text.contains("WARN") || text.contains("ERROR") || text.contains("CLOSED"))
        troubles() << text;
    if (g_previous && qEnvironmentVariableIsSet("KORVANE_TEST_LOG"))
        g_previous(type, context, text);
}

void waitMs(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QTest::qWait(100);
}

} // namespace

class TestTnvdSoak : public QObject {
    Q_OBJECT
private slots:
    void aMinuteOfPolling()
    {
        sharedDeviceConfig() = DeviceConfig{};
        TempAppDir dir;
        SimStand stand(dir);
        QVERIFY2(stand.isValid(), qPrintable(stand.errorString()));
        const int board = stand.plug(Tnvd::vendorId, Tnvd::productId);
        troubles().clear();
        g_previous = qInstallMessageHandler(watchForTrouble);

        Tnvd bench;
        QVERIFY(bench.isConnected());
        QCOMPARE(bench.exchangeTimer()->interval(), 150);
        int ticks = 0;
        connect(bench.exchangeTimer(), &QTimer::timeout, this, [&ticks] { ++ticks; });

        // Qt and the stand settle their own buffers in the first seconds.
        waitMs(10000);
        stand.clearLog(board);
        const size_t heapBefore = heapInUse();
        const int ticksBefore = ticks;
        for (int i = 0; i < 10; ++i) {
            waitMs(5000);
            stand.clearLog(board);
        }
        const size_t heapAfter = heapInUse();
        bench.exchangeTimer()->stop();
        qInstallMessageHandler(g_previous);

        const int exchanges = int(stand.value(board, "exchanges").value_or(-1));
        QCOMPARE(exchanges, ticks);
        QVERIFY2(ticks - ticksBefore > 10, qPrintable(QString::number(ticks)));
        QVERIFY2(troubles().isEmpty(), qPrintable(troubles().join('|')));
        QVERIFY(bench.isConnected());
        QVERIFY(bench.dataValid);
        const long long growth = (long long)heapAfter - (long long)heapBefore;
        qInfo("%d ticks; heap in use %zu bytes before, %zu after", ticks - ticksBefore, heapBefore, heapAfter);
        // A leak of a report per tick would be some 80 kB by now; the heap
        // itself wanders by a few kB.
        QVERIFY2(growth < 32 * 1024, qPrintable(QString::number(growth)));
    }
};

KORVANE_TEST_MAIN(TestTnvdSoak)
#include "tst_tnvdsoak.moc"

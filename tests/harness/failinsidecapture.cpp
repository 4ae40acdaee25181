// A test that fails on purpose while its standard output is captured, as
// the USB link's tests capture it. tst_testsupport runs it and reads what
// it printed: the failure must be named there all the same.

#include "support/stdoutcapture.h"

#include <QtTest>

class FailInsideCapture : public QObject {
    Q_OBJECT

private slots:
    void failsWhileCaptured()
    {
        korvanetest::StdoutCapture out;
        std::printf("USB connected\n");
        QCOMPARE(1 + 1, 3);
    }

    // A capture that ends before the failure prints nothing twice.
    void failsAfterTheCapture()
    {
        korvanetest::StdoutCapture out;
        std::printf("NO USB\n");
        QCOMPARE(out.text(), QByteArray("USB connected\n"));
    }

    // A capture in a test that passes stays quiet.
    void passesWhileCaptured()
    {
        korvanetest::StdoutCapture out;
        std::printf("quiet line\n");
        QVERIFY(true);
    }
};

QTEST_APPLESS_MAIN(FailInsideCapture)
#include "failinsidecapture.moc"

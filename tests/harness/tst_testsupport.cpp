// What the shared test support promises every test: a modal hook acts only
// while it is kept and only in the test function and data row that armed
// it, gives up after a time (not after a count of its polls, which a loaded
// machine slows), the scripted boxes' hooks and answers never reach
// another test function, and a check that fails while the standard output
// is captured is still named.

#include "support/testsupport.h"

#include <QDialog>
#include <QProcess>
#include <QThread>

using namespace korvanetest;

namespace {

// How often a hook acted where it must not. A plain counter outside any
// test function's frame: a hook that wrongly acts leaves a number to check,
// not an overwritten stack.
int strayActions = 0;

ModalHook strayHook(int timeoutMs = 30000)
{
    return whenModal<QDialog>([](QDialog* dialog) {
        ++strayActions;
        dialog->reject();
    }, timeoutMs);
}

// Shows a dialog modally; a hook of this call closes it unless another
// hook did first. Returns whether the call's own hook closed it.
bool showDialog()
{
    QDialog dialog;
    const ModalHook closer = whenModal<QDialog>([](QDialog* shown) { shown->accept(); });
    dialog.exec();
    return closer.hasActed();
}

} // namespace

class TestTestSupport : public QObject {
    Q_OBJECT

    // A hook kept past the function that armed it, as a test could by
    // mistake.
    ModalHook m_kept;

private slots:
    void init() { strayActions = 0; }

    void hookGoesWithItsBlock()
    {
        {
            const ModalHook hook = strayHook();
            QVERIFY(hook.isArmed());
        }
        QVERIFY(showDialog());
        QCOMPARE(strayActions, 0);
    }

    void hookKeptPastItsFunction_arms()
    {
        m_kept = strayHook();
        QVERIFY(m_kept.isArmed());
    }
    void hookKeptPastItsFunction_staysQuietInTheNext()
    {
        QVERIFY(showDialog());
        QCOMPARE(strayActions, 0);
        QVERIFY(!m_kept.isArmed());
        m_kept.disarm();
    }

    void hookKeptPastItsDataRow_data()
    {
        QTest::addColumn<bool>("arm");
        QTest::newRow("the row that arms") << true;
        QTest::newRow("the next row") << false;
    }
    void hookKeptPastItsDataRow()
    {
        QFETCH(bool, arm);
        if (arm) {
            m_kept = strayHook();
            return;
        }
        QVERIFY(showDialog());
        QCOMPARE(strayActions, 0);
        m_kept.disarm();
    }

    // The GUI thread held up, as a loaded machine holds it: the hook's
    // limit passes with only a poll or two counted.
    void timeLimitIsATime()
    {
        const ModalHook hook = strayHook(200);
        QThread::msleep(400);
        QVERIFY(showDialog());
        QCOMPARE(strayActions, 0);
        QVERIFY(!hook.isArmed());
    }

    void boxScript_written()
    {
        boxes().queueAnswer(QMessageBox::No);
        boxes().decide = [](const ShownBox&) -> std::optional<int> { return QMessageBox::Cancel; };
        boxes().onShow = [](const ShownBox&) { ++strayActions; };
        msg::information(nullptr, QStringLiteral("first"), QStringLiteral("box"));
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(strayActions, 1);
    }
    void boxScript_goneInTheNextFunction()
    {
        const QMessageBox::StandardButton answer =
            msg::question(nullptr, QStringLiteral("second"), QStringLiteral("box"), QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::Yes);
        QCOMPARE(answer, QMessageBox::Yes);
        QCOMPARE(strayActions, 0);
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().request.title, QStringLiteral("second"));
    }

    // A check that fails while the standard output is captured still names
    // its function in the test's output, with what the capture held; a
    // capture that ended before the failure, or one in a passing function,
    // adds nothing.
    void aFailureInsideACaptureIsNamed()
    {
        QProcess child;
        child.start(QStringLiteral(KORVANE_FAIL_INSIDE_CAPTURE), QStringList());
        QVERIFY(child.waitForFinished(300000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 2);   // QtTest's count of failed functions
        QVERIFY2(out.contains("FAIL!  : FailInsideCapture::failsWhileCaptured() Compared values are not the same"),
                 qPrintable(out));
        QVERIFY2(out.contains("\nUSB connected\n"), qPrintable(out));
        QCOMPARE(out.count("FAIL!  : FailInsideCapture::failsAfterTheCapture()"), 1);
        QVERIFY2(!out.contains("\nNO USB\n"), qPrintable(out));
        QVERIFY2(out.contains("PASS   : FailInsideCapture::passesWhileCaptured()"), qPrintable(out));
        QVERIFY2(!out.contains("quiet line"), qPrintable(out));
    }
};

KORVANE_TEST_MAIN(TestTestSupport)
#include "tst_testsupport.moc"

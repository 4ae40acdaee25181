// Boxes while nobody may be at the screen (the program ending for an end
// signal, or its display gone): none is shown or waits; each goes to the
// log as one line, and is answered as closing it would answer it, so a
// question asked on the way out never takes the bolder choice.

#include "support/testsupport.h"

#include "base/messagebox.h"

using namespace korvanetest;

namespace {

// Sets the mode while it lives.
class NobodyAtTheScreen {
public:
    NobodyAtTheScreen() { setNobodyAtTheScreen(true); }
    ~NobodyAtTheScreen() { setNobodyAtTheScreen(false); }
};

} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT

private slots:
    void init() { boxes().clear(); }

    void aBoxGoesToTheLogAndIsAnsweredAsClosingIt_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes, No") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::Yes)
                                 << int(QMessageBox::No);
        QTest::newRow("Yes, No, Cancel") << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                         << int(QMessageBox::Yes) << int(QMessageBox::Cancel);
        QTest::newRow("Ok, Cancel") << int(QMessageBox::Ok | QMessageBox::Cancel) << int(QMessageBox::Ok)
                                    << int(QMessageBox::Cancel);
        QTest::newRow("Ok") << int(QMessageBox::Ok) << int(QMessageBox::NoButton) << int(QMessageBox::Ok);
        QTest::newRow("Retry, Abort, default Retry") << int(QMessageBox::Retry | QMessageBox::Abort)
                                                     << int(QMessageBox::Retry) << int(QMessageBox::Retry);
    }
    void aBoxGoesToTheLogAndIsAnsweredAsClosingIt()
    {
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, answer);
        const NobodyAtTheScreen nobody;
        LogCapture log;
        const int given = msg::question(nullptr, "Report", "Print the report?\nIt is ready.",
                                        QMessageBox::StandardButtons(buttons),
                                        QMessageBox::StandardButton(defaultButton));
        QCOMPARE(given, answer);
        QCOMPARE(log.lines(), QStringList{"[BOX] Report: Print the report? It is ready."});
        // The test's own recorder never saw it: nothing was shown.
        QVERIFY(boxes().shown.isEmpty());
    }

    void customButtonsAndTheTextUnder()
    {
        const NobodyAtTheScreen nobody;
        LogCapture log;
        QCOMPARE(msg::choose(nullptr, QMessageBox::Question, "Step", "Go on?", {"Next", "Repeat"}), -1);
        MessageRequest box;
        box.title = "Configuration";
        box.text = "Cannot write config.ini";
        box.informativeText = "No space left on device";
        messageBoxes().show(nullptr, box);
        QCOMPARE(log.lines(), (QStringList{"[BOX] Step: Go on?",
                                           "[BOX] Configuration: Cannot write config.ini No space left on device"}));
        QVERIFY(boxes().shown.isEmpty());
    }

    // Set back, the boxes are shown again.
    void shownAgainOnceSomebodyIsThere()
    {
        setNobodyAtTheScreen(true);
        setNobodyAtTheScreen(false);
        msg::information(nullptr, "Title", "Text");
        QCOMPARE(boxes().shown.size(), 1);
    }
};

KORVANE_TEST_MAIN(TestMessageBox)

#include "tst_messagebox.moc"

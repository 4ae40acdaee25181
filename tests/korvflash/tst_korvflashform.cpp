// The flasher's window as built, and its enumeration handler with
// hand-made devices: which device it talks to and how much it reads.

#include "support/testsupport.h"

#include "flashtestsupport.h"
#include "readiness.h"
#include "unit1.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QTabWidget>

using namespace flashtest;

// Each test builds its own TForm1 with a hidapi path that does not exist, so the only devices it
// ever sees are the ones a test hands to the enumeration handler.
class TestKorvflashForm : public QObject {
    Q_OBJECT

    // No hidapi there: the form finds no device at all.
    static QString noHidapi() { return QDir::tempPath() + "/korvflash-no-such-folder/hidapi"; }

private slots:
    // Runs once before every test; the application name and the installed font family checked in
    // the next test come from this setup.
    void initTestCase() { korvflash::prepareApplication(); }

    void applicationTitleAndFont()
    {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("boorloader V1.0"));
        QVERIFY(QFontDatabase().families().contains(QStringLiteral("MS Sans Serif")));
    }

    // Fixed numbers the form must meet: a 534 by 335 window, one tab whose text is 163 dashes, and
    // a 154 pixel square image with alpha to the right of the device group.
    void formAsDesigned()
    {
        TForm1 form(noHidapi());
        FormWidgets w(&form);
        QCOMPARE(form.objectName(), QStringLiteral("Form1"));
        QCOMPARE(form.size(), QSize(534, 335));
        QCOMPARE(form.windowTitle(), QStringLiteral("bootloader V1.0"));
        QCOMPARE(form.font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(form.font().pointSize(), 8);
        // QFontInfo checks the font that was actually resolved, not only the one requested, so the
        // family must be installed (see the test above).
        QCOMPARE(QFontInfo(form.font()).family(), QStringLiteral("MS Sans Serif"));

        QCOMPARE(w.Label60->text(), QStringLiteral("NOT CONNECTED"));
        auto* pages = form.findChild<QTabWidget*>("PageControl1");
        QVERIFY(pages);
        QCOMPARE(pages->count(), 1);
        QCOMPARE(pages->widget(0)->objectName(), QStringLiteral("TabSheet1"));
        QCOMPARE(pages->tabText(0), QString(163, '-'));

        auto* group = form.findChild<QGroupBox*>("GroupBox1");
        QCOMPARE(group->title(), QStringLiteral("Device"));
        QCOMPARE(w.RadioButton2->text(), QStringLiteral("Work Bench"));
        QCOMPARE(w.RadioButton1->text(), QStringLiteral("CP FM"));
        QCOMPARE(w.RadioButton3->text(), QStringLiteral("CP TESTER"));
        // All three start unchecked, so the enumeration handler matches no device until one is
        // picked (see onlyTheChosenTypeIsTalkedTo).
        for (QRadioButton* radio : {w.RadioButton2, w.RadioButton1, w.RadioButton3}) {
            QCOMPARE(radio->parentWidget(), static_cast<QWidget*>(group));
            QVERIFY(!radio->isChecked());
        }
        QVERIFY(w.RadioButton2->y() < w.RadioButton1->y());
        QVERIFY(w.RadioButton1->y() < w.RadioButton3->y());

        auto* image = form.findChild<QLabel*>("Image1");
        const QPixmap chip = image->pixmap(Qt::ReturnByValue);
        QCOMPARE(chip.size(), QSize(154, 154));
        QVERIFY(chip.hasAlphaChannel());
        QVERIFY(image->x() > group->x() + group->width());

        QCOMPARE(w.Label2->text(), QStringLiteral("WAIT"));
        QCOMPARE(w.Label2->font().pixelSize(), 19);
        QCOMPARE(QFontInfo(w.Label2->font()).pixelSize(), 19);
        // The WAIT label starts hidden and lies below the image; the reflash button sits lower
        // still.
        QVERIFY(w.Label2->isHidden());
        QVERIFY(w.Label2->y() > image->y() + image->height() - 1);
        QCOMPARE(w.Button8->text(), QStringLiteral("reflash"));
        QVERIFY(w.Button8->y() > w.Label2->y());
        auto* warning = form.findChild<QLabel*>("Label1");
        QCOMPARE(warning->text(), QStringLiteral("#WARNING: Only the correct bin files"));

        // The poll timer runs from construction, once a second.
        QCOMPARE(w.Timer1->interval(), 1000);
        QVERIFY(w.Timer1->isActive());
        QVERIFY(form.findChild<QObject*>("JvHidDeviceController1"));
    }

    void nothingPluggedReadsNotConnected()
    {
        TForm1 form(noHidapi());
        FormWidgets w(&form);
        BoxRecorder boxes;
        w.RadioButton1->setChecked(true);
        // Calling Timer1Timer directly runs one poll without waiting the 1000 ms; it still finds
        // nothing, so the label keeps NOT CONNECTED.
        form.Timer1Timer();
        QCOMPARE(w.Label60->text(), QStringLiteral("NOT CONNECTED"));
        // Reflash without a connection raises exactly one Error box with the same NOT CONNECTED
        // text and leaves the form idle.
        form.Button8Click();
        QCOMPARE(boxes.texts(), QStringList{"NOT CONNECTED"});
        QCOMPARE(boxes.shown[0].title, QStringLiteral("Error"));
        QVERIFY(w.idle());
    }

    // Without hidapi no board is ever found: the operator is told once where
    // it was looked for, not only in a warning on the console.
    void aMissingHidapiIsToldOnce()
    {
        // The recorder is made before the form, so any box the form raises from its construction
        // on is counted.
        BoxRecorder boxes;
        TForm1 form(noHidapi());
        FormWidgets w(&form);
        form.show();
        w.RadioButton1->setChecked(true);
        QTRY_COMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].title, QStringLiteral("Error"));
        // The box names libhidapi.so in the folder of the given path:
        // ".../korvflash-no-such-folder/hidapi" becomes
        // ".../korvflash-no-such-folder/libhidapi.so".
        QVERIFY2(boxes.shown[0].text.contains(QDir::tempPath() + "/korvflash-no-such-folder/libhidapi.so"),
                 qPrintable(boxes.shown[0].text));
        // Three more polls and a 50 ms wait give a repeated box the chance to appear; the count
        // must stay at one.
        for (int poll = 0; poll < 3; ++poll)
            form.Timer1Timer();
        QTest::qWait(50);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(w.Label60->text(), QStringLiteral("NOT CONNECTED"));
    }

    void onlyTheChosenTypeIsTalkedTo()
    {
        TForm1 form(noHidapi());
        FormWidgets w(&form);
        // The meter's pair is the one the CP FM choice accepts; the bench's pair belongs to Work
        // Bench.
        auto bench = std::make_shared<FakeDevice>(0xC251, 0x1701);
        auto meter = std::make_shared<FakeDevice>(0x1251, 0x5201);

        // No choice: no device matches.
        QVERIFY(form.JvHidDeviceController1Enumerate(bench, 0));
        // The handler returns true for a device it skips as well as for one it talks to.
        QVERIFY(form.JvHidDeviceController1Enumerate(meter, 1));
        QVERIFY(bench->sent.isEmpty() && meter->sent.isEmpty());

        w.RadioButton1->setChecked(true);   // CP FM
        QVERIFY(form.JvHidDeviceController1Enumerate(bench, 0));
        QVERIFY(form.JvHidDeviceController1Enumerate(meter, 1));
        QVERIFY(bench->sent.isEmpty());
        QCOMPARE(meter->sent.size(), 1);
        // The matched device gets one report and one read of 256 bytes.
        QCOMPARE(meter->readLengths, QList<int>{256});
    }

    void aLongerFeatureReportIsNeverReadPastTheBuffer()
    {
        TForm1 form(noHidapi());
        FormWidgets w(&form);
        w.RadioButton3->setChecked(true);
        // Built with 300, more than the 256 bytes the form reads per report; its IDs match the CP
        // TESTER choice.
        auto tester = std::make_shared<FakeDevice>(0x5631, 0x5346, 300);
        tester->reply = 0xCD;

        // Two enumerations of the same device: the second report shows what the first read left
        // behind in the form's buffer.
        form.JvHidDeviceController1Enumerate(tester, 0);
        form.JvHidDeviceController1Enumerate(tester, 0);

        // Each read is capped at 256 bytes although the device offers 300, and each report sent is
        // 256 bytes long.
        QCOMPARE(tester->readLengths, (QList<int>{256, 256}));
        QCOMPARE(tester->sent.size(), 2);
        QCOMPARE(tester->sent[1].size(), 256);
        // The byte past the cleared part carries over from the last reply.
        QCOMPARE(quint8(tester->sent[1][255]), quint8(0xCD));
        QCOMPARE(w.Label60->text(), QStringLiteral("CONNECTED"));
    }
};

KORVANE_TEST_MAIN(TestKorvflashForm)
#include "tst_korvflashform.moc"

// The bench's configuration reader: the style, the interface, the periods
// with their range checks made on the number as stored, the sensor type and
// the encoder count, from a real config.ini in a temporary application
// folder; the box for a missing file and the log line.

#include "support/testsupport.h"

#include "app/mainwindow.h"
#include "cpfm/cpfm.h"
#include "link/deviceconfig.h"
#include "tnvd/tnvd.h"
#include "tnvd/tnvdconfig.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

using namespace korvanetest;

class TestTnvdConfig : public QObject {
    Q_OBJECT

    // What the record holds, in a line the tables compare.
    static QString record(const DeviceConfig& c)
    {
        // The fields in the order of the expected strings: interface, status bar, send, connect
        // check, press repeat, sensor type, encoder count.
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
            .arg(c.tnvdInterface)
            .arg(c.statusBarTimeout)
            .arg(c.sendTimeout)
            .arg(c.connectCheckTimeout)
            .arg(c.pressButtTimeout)
            .arg(c.termoSensorType)
            .arg(c.encoderImpulseCnt);
    }

private slots:
    // Each test starts with no recorded message boxes.
    void init() { boxes().clear(); }

    void keysIntoTheRecord_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("expected");
        const QString defaults = "USB 6000 150 5000 150 0 1024";
        QTest::newRow("no TNVD group") << QByteArray("STYLE=Fusion\n[CPFM]\nX=1\n") << defaults;
        QTest::newRow("empty group") << QByteArray("[TNVD]\n") << defaults;
        // SEND_TIMEOUT is taken only from 1 to 64000. Zero, larger, negative and non-numeric
        // values give the default 150.
        QTest::newRow("SEND_TIMEOUT 0") << QByteArray("[TNVD]\nSEND_TIMEOUT=0\n") << "USB 6000 150 5000 150 0 1024";
        QTest::newRow("SEND_TIMEOUT 1") << QByteArray("[TNVD]\nSEND_TIMEOUT=1\n") << "USB 6000 1 5000 150 0 1024";
        QTest::newRow("SEND_TIMEOUT 64000") << QByteArray("[TNVD]\nSEND_TIMEOUT=64000\n") << "USB 6000 64000 5000 150 0 1024";
        QTest::newRow("SEND_TIMEOUT 64001") << QByteArray("[TNVD]\nSEND_TIMEOUT=64001\n") << defaults;
        QTest::newRow("SEND_TIMEOUT 70000") << QByteArray("[TNVD]\nSEND_TIMEOUT=70000\n") << defaults;
        // 65537 cut to 16 bits first would read as a period of 1 ms.
        QTest::newRow("SEND_TIMEOUT 65537") << QByteArray("[TNVD]\nSEND_TIMEOUT=65537\n") << defaults;
        QTest::newRow("SEND_TIMEOUT negative") << QByteArray("[TNVD]\nSEND_TIMEOUT=-5\n") << defaults;
        QTest::newRow("SEND_TIMEOUT not a number") << QByteArray("[TNVD]\nSEND_TIMEOUT=fast\n") << defaults;
        // PRESS_BUTT_TIMEOUT 65636 is out of range and gives 150, not the 100 that its low 16 bits
        // would give.
        QTest::newRow("the other periods")
            << QByteArray("[TNVD]\nSTATUSBAR_TIMEOUT=2500\nCONNECT_CHECK_TIMEOUT=2000\nPRESS_BUTT_TIMEOUT=65636\n")
            << "USB 2500 150 2000 150 0 1024";
        QTest::newRow("TERMO_SENSOR_TYPE 1") << QByteArray("[TNVD]\nTERMO_SENSOR_TYPE=1\n") << "USB 6000 150 5000 150 1 1024";
        QTest::newRow("TERMO_SENSOR_TYPE 2") << QByteArray("[TNVD]\nTERMO_SENSOR_TYPE=2\n") << defaults;
        // 257 cut to 8 bits first would read as 1.
        QTest::newRow("TERMO_SENSOR_TYPE 257") << QByteArray("[TNVD]\nTERMO_SENSOR_TYPE=257\n") << defaults;
        // The encoder count is not range-checked but cut to its low 16 bits: 67584 is 0x10800,
        // which reads as 0x0800 = 2048.
        QTest::newRow("ENCODER_IMPULSE_CNT low 16 bits")
            << QByteArray("[TNVD]\nENCODER_IMPULSE_CNT=67584\n") << "USB 6000 150 5000 150 0 2048";
        // An object the reader cannot take makes the whole group fall back to the defaults, so
        // INTERFACE and SEND_TIMEOUT in the same file are ignored.
        QTest::newRow("a stored object QSettings cannot read")
            << QByteArray("[TNVD]\nINTERFACE=COM\nSEND_TIMEOUT=100\n") + unreadableIniLine() << defaults;
        // The same object, its '@' made by a hex or an octal escape.
        QTest::newRow("a stored object behind a hex escape")
            << QByteArray("[TNVD]\nSEND_TIMEOUT=100\nX=\\x40Variant(\\0\\0\\0\\t\\x7f\\0\\0\\0)\n") << defaults;
        QTest::newRow("a stored object behind an octal escape")
            << QByteArray("[TNVD]\nSEND_TIMEOUT=100\nX=\"\\100Variant(\\0\\0\\0\\t\\x7f\\0\\0\\0)\"\n") << defaults;
        // The tab escape is decoded and then trimmed, and the interface name is upper-cased, so
        // the value reads COM.
        QTest::newRow("other escapes are read") << QByteArray("[TNVD]\nINTERFACE=\\tcom\nSEND_TIMEOUT=100\n")
                                                << "COM 6000 100 5000 150 0 1024";
        QTest::newRow("INTERFACE com with a blank") << QByteArray("[TNVD]\nINTERFACE=\"com \"\n")
                                                    << "COM 6000 150 5000 150 0 1024";
    }
    void keysIntoTheRecord()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, expected);
        TempAppDir dir;
        dir.write("config.ini", ini);
        DeviceConfig config;
        // Setting a field beforehand shows that the reader overwrites it.
        config.sendTimeout = 7;   // every field is read, none kept from before
        readConfig("./config.ini", config);
        QCOMPARE(record(config), expected);
        // Neither a good file nor a malformed value raises any box.
        QVERIFY(boxes().shown.isEmpty());
    }

    void logsThePeriods()
    {
        TempAppDir dir;
        // CONNECT_CHECK_TIMEOUT=0 is logged as 5000, so the log line shows each period after its
        // range check.
        dir.write("config.ini", "[TNVD]\nSTATUSBAR_TIMEOUT=2500\nSEND_TIMEOUT=100\nCONNECT_CHECK_TIMEOUT=0\n"
                                "PRESS_BUTT_TIMEOUT=300\n");
        LogCapture log;
        DeviceConfig config;
        readConfig("./config.ini", config);
        QVERIFY2(log.contains("status_bar=2500 100 5000 300"), qPrintable(log.lines().join('|')));
    }

    void missingFileIsToldAndGivesTheDefaults()
    {
        TempAppDir dir;
        DeviceConfig config;
        config.sendTimeout = 7;
        readConfig("./config.ini", config);
        QCOMPARE(record(config), QStringLiteral("USB 6000 150 5000 150 0 1024"));
        // A missing file raises one information box with no parent and only an OK button. The
        // reader leaves the file uncreated.
        QCOMPARE(boxes().shown.size(), 1);
        const ShownBox box = boxes().shown.first();
        QCOMPARE(box.parent, nullptr);
        QCOMPARE(box.request.icon, QMessageBox::Information);
        QCOMPARE(box.request.title, QStringLiteral("Конфигурация"));
        QCOMPARE(box.request.text, QStringLiteral("Отсутствует файл конфигурации  ./config.ini"));
        QCOMPARE(box.request.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(!dir.exists("config.ini"));
    }

    void style_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("applied");
        QTest::addColumn<int>("warnings");
        // The stored name is trimmed but keeps its case; the applied style's object name is
        // compared in lower case.
        QTest::newRow("Fusion with blanks") << QByteArray("STYLE=\"  Fusion  \"\n") << "Fusion" << "fusion" << 0;
        QTest::newRow("Windows") << QByteArray("STYLE=Windows\n") << "Windows" << "windows" << 0;
        // Without the key: the platform's own style, without a box.
        QTest::newRow("missing") << QByteArray("[TNVD]\n") << "Fusion" << "fusion" << 0;
        // An unknown name is kept in the record, the application keeps its Windows style, and one
        // Warning box with no parent is shown.
        QTest::newRow("unknown") << QByteArray("STYLE=NoSuchStyle\n") << "NoSuchStyle" << "windows" << 1;
    }
    void style()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, stored);
        QFETCH(QString, applied);
        QFETCH(int, warnings);
        // Each row starts from the Windows style, so a style that did not change can be told apart
        // from one that did.
        QApplication::setStyle(QStyleFactory::create("Windows"));
        TempAppDir dir;
        dir.write("config.ini", ini);
        DeviceConfig config;
        readConfig("./config.ini", config);
        QCOMPARE(config.style, stored);
        QCOMPARE(QApplication::style()->objectName().toLower(), applied);
        QCOMPARE(boxes().shown.size(), warnings);
        if (warnings) {
            QCOMPARE(boxes().shown.first().parent, nullptr);
            QCOMPARE(boxes().shown.first().request.title, QStringLiteral("Warning"));
            QCOMPARE(boxes().shown.first().request.text, QStringLiteral("Невозможно установить выбранный стиль!"));
        }
    }

    // The bench reads the file while the main window builds its panels, and
    // every panel takes its periods from what it read.
    void thePeriodsReachEveryPanel()
    {
        TempAppDir dir;
        // An empty style sheet and the stand files let the main window build its panels from this
        // folder.
        dir.write("style.css", "");
        dir.write("config.ini", "[TNVD]\nSEND_TIMEOUT=120\nCONNECT_CHECK_TIMEOUT=2000\nPRESS_BUTT_TIMEOUT=90\n");
        dir.addStandFiles();
        MainWindow window;
        QCOMPARE(window.tnvdPanel()->exchangeTimer()->interval(), 120);
        QCOMPARE(window.tnvdPanel()->pressRepeatTimer()->interval(), 90);
        QCOMPARE(window.tnvdPanel()->linkCheckTimer()->interval(), 2000);
        // The CPFM panel takes the link-check period read from the TNVD group.
        QCOMPARE(window.cpfmPanel()->linkCheckTimer()->interval(), 2000);
        QVERIFY(boxes().shown.isEmpty());
    }

    // The record's own default is a style this platform has: passing it on
    // raises no box at start-up.
    void theRecordsDefaultStyleExists()
    {
        // The name is compared case-insensitively, as the style factory's keys may differ in case
        // from the stored name.
        QVERIFY(QStyleFactory::keys().contains(DeviceConfig{}.style, Qt::CaseInsensitive));
    }
};

KORVANE_TEST_MAIN(TestTnvdConfig)
#include "tst_tnvdconfig.moc"

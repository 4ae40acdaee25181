// The connection dialog "Con": its form, the three interface rows (only the
// Connection's own row moves its link), the port lists that keep the chosen
// ports through a scan and a save, the bench's values with the "default"
// button over real tnvd.ini files, and its texts in three languages.

#include "support/testsupport.h"

#include "link/connection.h"
#include "serialpeer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QWheelEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>

using namespace korvanetest;

namespace {

std::unique_ptr<Connection> benchConnection()
{
    auto link = std::make_unique<Connection>(nullptr, 0xC251, 0x1701, 0);
    link->setDeviceIndex(1);
    link->setInterface(true);
    link->loadSettings("./config.ini");
    return link;
}

// Finds a descendant by object name and type. findChild searches recursively, so widgets nested in
// frames and group boxes are found too. A missing name or a wrong type yields nullptr, and callers
// dereference the result directly, so every name passed must exist in the form.
template <class T>
T* child(Connection& link, const char* name)
{
    return link.findChild<T*>(QString::fromLatin1(name));
}

// Group boxes keep their caption in title(). Labels, buttons and check or radio buttons expose it
// as the "text" property. A widget without that property gives an invalid QVariant, which reads as
// an empty string.
QString caption(Connection& link, const char* name)
{
    QWidget* w = child<QWidget>(link, name);
    if (auto* group = qobject_cast<QGroupBox*>(w))
        return group->title();
    return w->property("text").toString();
}

// The block's calibration fields and what the dialog shows for them.
QList<int> blockValues(Connection& link)
{
    // The order is point p1, point p2, value p1, value p2, hysteresis, encoder impulses, the same
    // order as shownValues(). This lets one QCOMPARE pair each block field with its widget.
    const TnvdSettings& s = *link.settings();
    return {s.calPoint1, s.calPoint2, s.calValue1, s.calValue2, s.tempHysteresis, s.encoderImpulses};
}

QList<int> shownValues(Connection& link)
{
    // The hysteresis is cast to int, which loses nothing because the spin box has no decimals. The
    // encoder count is parsed from the combo's text, so a text that is not a number would read as
    // 0.
    return {child<QSpinBox>(link, "cal_dot_p1")->value(),  child<QSpinBox>(link, "cal_dot_p2")->value(),
            child<QSpinBox>(link, "cal_data_p1")->value(), child<QSpinBox>(link, "cal_data_p2")->value(),
            int(child<QDoubleSpinBox>(link, "doubleSpinBox")->value()),
            child<QComboBox>(link, "cb_enc_imp_cnt")->currentText().toInt()};
}

// Reads the file saveSettings() wrote, straight from the temporary folder, under group TNVD. A key
// that was never written comes back as an empty string.
QString savedKey(const TempAppDir& dir, const QString& key)
{
    QSettings ini(dir.filePath("config.ini"), QSettings::IniFormat);
    return ini.value("TNVD/" + key).toString();
}

} // namespace

// Every test gets a fresh temporary application folder and an empty record of message boxes. Files
// and boxes from one test therefore never reach the next.
class TestConnectionDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<TempAppDir> dir;

private slots:
    void init()
    {
        dir = std::make_unique<TempAppDir>();
        // boxes() records the message boxes the dialog asks for. Clearing it lets
        // missingTnvdIniIsTold expect exactly one box and defaultsFromTnvdIni expect none.
        boxes().clear();
    }
    // Dropping the folder after each test removes every config.ini and tnvd.ini the test wrote.
    void cleanup() { dir.reset(); }

    // One row per widget: its object name, which also serves as the row tag, its expected class,
    // and its expected caption. An empty caption means only presence and class are checked.
    void formObjects_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        // Captions are given as UTF-8 literals because several are Cyrillic, and fromUtf8 keeps
        // them intact for the comparison.
        auto row = [](const char* name, const char* kind, const char* text) {
            QTest::newRow(name) << name << kind << QString::fromUtf8(text);
        };
        row("groupBox", "QGroupBox", "Тип подключения");
        row("label_3", "QLabel", "Test Bench");
        row("label_6", "QLabel", "CP FM");
        row("label_7", "QLabel", "CP TESTER");
        for (const char* f : {"frame", "frame_2", "frame_3", "frame_4"})
            row(f, "QFrame", "");
        for (const char* usb : {"rb_USB_1", "rb_USB_2", "rb_USB_3"})
            row(usb, "QRadioButton", "USB");
        for (const char* serial : {"rb_rs232_1", "rb_rs232_2", "rb_rs232_3"})
            row(serial, "QRadioButton", "RS232");
        for (const char* list : {"portBox_tnvd", "portBox_cpfm", "portBox_cp_tester", "cb_enc_imp_cnt"})
            row(list, "QComboBox", "");
        row("portLabel", "QLabel", "");
        row("pButt_scan_ports", "QPushButton", "Scan ports");
        row("groupBox_2", "QGroupBox", "Тип термодатчика");
        row("rb_NTC", "QRadioButton", "NTC");
        row("rb_PTC", "QRadioButton", "PTC");
        row("label_8", "QLabel", "Hist");
        row("doubleSpinBox", "QDoubleSpinBox", "");
        row("label", "QLabel", "Нижняя калиб. точка p1");
        row("label_4", "QLabel", "Значение калиб-ки p1");
        row("label_2", "QLabel", "Нижняя калиб. точка p2");
        row("label_5", "QLabel", "Значение калиб-ки p2");
        for (const char* spin : {"cal_dot_p1", "cal_data_p1", "cal_dot_p2", "cal_data_p2"})
            row(spin, "QSpinBox", "");
        row("pushButton_default", "QPushButton", "default");
        row("groupBox_3", "QGroupBox", "Кол-во импульсов энкодера");
        row("checkBox_angle", "QCheckBox", "Углы");
        row("checkBox_pump", "QCheckBox", "Насос подкачки");
        row("checkBox_cycles", "QCheckBox", "Циклы");
        row("pButt_close", "QPushButton", "Close");
    }
    void formObjects()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        auto link = benchConnection();
        QWidget* w = link->findChild<QWidget*>(name);
        QVERIFY(w);
        // inherits() walks the class chain, so a subclass of the expected kind also passes. On
        // failure the message names the widget's actual class.
        QVERIFY2(w->inherits(qPrintable(kind)), w->metaObject()->className());
        // Frames, lists, spin boxes and portLabel have no caption to check.
        if (!text.isEmpty())
            QCOMPARE(caption(*link, qPrintable(name)), text);
    }

    void formAsBuilt()
    {
        auto link = benchConnection();
        QCOMPARE(link->windowTitle(), QStringLiteral("Con"));
        QCOMPARE(link->size(), QSize(508, 623));
        // The rows' pairs lie in their own frames, so each row is a choice of its own.
        for (int row = 1; row <= 3; ++row) {
            // Row r sits in frame_(r+1): row 1 in frame_2, row 3 in frame_4.
            const QString frame = QStringLiteral("frame_%1").arg(row + 1);
            QCOMPARE(child<QWidget>(*link, qPrintable(QStringLiteral("rb_USB_%1").arg(row)))->parentWidget()->objectName(), frame);
            QCOMPARE(child<QWidget>(*link, qPrintable(QStringLiteral("rb_rs232_%1").arg(row)))->parentWidget()->objectName(), frame);
        }
        // Each calibration field carries the whole 16-bit word.
        for (const char* spin : {"cal_dot_p1", "cal_data_p1", "cal_dot_p2", "cal_data_p2"}) {
            QCOMPARE(child<QSpinBox>(*link, spin)->minimum(), 0);
            QCOMPARE(child<QSpinBox>(*link, spin)->maximum(), 65535);
        }
        // The hysteresis box takes whole steps up to 20. That maximum is why a block hysteresis of
        // 30 shows as 20 in the default and editing tests.
        auto* hysteresis = child<QDoubleSpinBox>(*link, "doubleSpinBox");
        QCOMPARE(hysteresis->decimals(), 0);
        QCOMPARE(hysteresis->maximum(), 20.0);
        QCOMPARE(hysteresis->singleStep(), 1.0);
        auto* encoder = child<QComboBox>(*link, "cb_enc_imp_cnt");
        QStringList entries;
        for (int i = 0; i < encoder->count(); ++i)
            entries << encoder->itemText(i);
        // The list is compared in order. It has no 1023, which the "beyond the widgets" row of
        // defaultsFromTnvdIni relies on.
        QCOMPARE(entries, (QStringList{"32", "50", "96", "100", "192", "200", "250", "256", "360", "400", "500", "512",
                                       "540", "720", "900", "1000", "1024", "1250", "2000", "2048", "2500", "4000",
                                       "4096", "5000"}));
        QCOMPARE(encoder->currentText(), QStringLiteral("1024"));
        // The pump and cycles boxes are hidden but still exist. The cycles box is checked, and its
        // caption is still translated in texts().
        QVERIFY(child<QCheckBox>(*link, "checkBox_pump")->isHidden());
        QVERIFY(child<QCheckBox>(*link, "checkBox_cycles")->isHidden());
        QVERIFY(child<QCheckBox>(*link, "checkBox_cycles")->isChecked());
        // The first row starts on USB, matching interfaceName() reporting USB before any click in
        // onlyTheBenchsRowMovesItsLink.
        QVERIFY(child<QRadioButton>(*link, "rb_USB_1")->isChecked());
    }

    // Each row is a language index passed to setLanguage() and the ten captions in the order
    // texts() reads them. The strings are compared exactly, including case and spelling.
    void texts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("English") << 0
                                 << QStringList{"Connetion type", "Thermosensor type", "Low calib point p1",
                                                "Low calib point p2", "Calib value p1", "Calib value p2",
                                                "Encoder imp count", "Angles", "Pump", "Cycles"};
        QTest::newRow("Russian") << 1
                                 << QStringList{"тип подключения", "тип термодатчика", "Нижняя калиб. точка p1",
                                                "нижняя калиб. точка p2", "значение калибр-ки p1",
                                                "значение калибр-ки p2", "кол-во импульсов энкодера", "углы",
                                                "насос подкачки", "циклы"};
        QTest::newRow("Italian") << 2
                                 << QStringList{"Tipo di connessione", "Tipo di termosensore",
                                                "Punto più basso di calibrazione 1", "Punto più basso di calibrazione 2",
                                                "Valore di calibrazione 1", "Valore di calibrazione 2",
                                                "Conteggio degli impulsi dell'encoder", "Angoli", "Pompa", "Cicli"};
    }
    // Only the captions listed are translated. The scan button keeps "Scan ports" in every
    // language, which the last comparison checks.
    void texts()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        auto link = benchConnection();
        link->setLanguage(language);
        QStringList shown;
        for (const char* name : {"groupBox", "groupBox_2", "label", "label_2", "label_4", "label_5", "groupBox_3",
                                 "checkBox_angle", "checkBox_pump", "checkBox_cycles"})
            shown << caption(*link, name);
        QCOMPARE(shown, texts);
        QCOMPARE(caption(*link, "pButt_scan_ports"), QStringLiteral("Scan ports"));
    }

    // Italian is set first so the captions differ from the form's own. Index 7 then leaves them
    // Italian: an index outside 0 to 2 changes nothing rather than falling back to another
    // language.
    void anUnknownLanguageKeepsTheTexts()
    {
        auto link = benchConnection();
        link->setLanguage(2);
        link->setLanguage(7);
        QCOMPARE(caption(*link, "groupBox"), QStringLiteral("Tipo di connessione"));
        QCOMPARE(caption(*link, "checkBox_cycles"), QStringLiteral("Cicli"));
    }

    // ---- interface rows ------------------------------------------------------------

    void onlyTheBenchsRowMovesItsLink()
    {
        // LogCapture starts collecting when it is constructed, so only lines logged by the clicks
        // below are seen.
        auto link = benchConnection();
        LogCapture log;
        // Each click logs two lines: the row ("Interface2") and the chosen kind with the device it
        // serves ("COM fm"). Rows 2 and 3 log their change but leave the link on USB.
        child<QRadioButton>(*link, "rb_rs232_2")->click();
        child<QRadioButton>(*link, "rb_rs232_3")->click();
        QCOMPARE(link->interfaceName(), QStringLiteral("USB"));
        QCOMPARE(log.lines(), (QStringList{"Interface2", "COM fm", "Interface3", "COM cp tester"}));
        // Cleared so the next expected list begins with the row-1 click.
        log.clear();
        child<QRadioButton>(*link, "rb_rs232_1")->click();
        QCOMPARE(link->interfaceName(), QStringLiteral("COM"));
        // Row 2 going back to USB leaves the link on COM, which row 1 chose.
        child<QRadioButton>(*link, "rb_USB_2")->click();
        QCOMPARE(link->interfaceName(), QStringLiteral("COM"));
        child<QRadioButton>(*link, "rb_USB_1")->click();
        QCOMPARE(link->interfaceName(), QStringLiteral("USB"));
        QCOMPARE(log.lines(), (QStringList{"Interface1", "COM test bench", "Interface2", "USB fm", "Interface1",
                                           "USB test bench"}));
        // The rows' choices are saved for the other panels all the same.
        QVERIFY(link->saveSettings("./config.ini"));
        // Rows 1 and 2 ended on USB and save "false". Row 3 last chose RS232 and saves "true".
        QCOMPARE(savedKey(*dir, "CHECKBOX_USB_OR_COM_1"), QStringLiteral("false"));
        QCOMPARE(savedKey(*dir, "CHECKBOX_USB_OR_COM_2"), QStringLiteral("false"));
        QCOMPARE(savedKey(*dir, "CHECKBOX_USB_OR_COM_3"), QStringLiteral("true"));
    }

    // ---- ports ---------------------------------------------------------------------

    // A pseudo-terminal is never among the scanned ports: a scan and a save
    // keep it, and the lists show it.
    void scanThenSaveKeepsThePortsChosen()
    {
        // The peer must start before its slave path exists. That path is a real device name a port
        // scan does not list.
        sim::SerialPeer peer;
        QVERIFY(peer.start());
        const QString pty = QString::fromStdString(peer.slavePath());
        // The temporary QSettings is destroyed at the end of the statement and writes the file
        // then. The key is therefore on disk before benchConnection() loads it.
        QSettings(dir->filePath("config.ini"), QSettings::IniFormat).setValue("TNVD/CHECKBOX_COM_TNVD", pty);
        auto link = benchConnection();
        QCOMPARE(child<QComboBox>(*link, "portBox_tnvd")->currentText(), pty);
        LogCapture log;
        QTest::mouseClick(child<QPushButton>(*link, "pButt_scan_ports"), Qt::LeftButton);
        // front() needs at least one line; the scan's first log line reports the count of ports
        // found.
        QVERIFY(log.lines().front().startsWith("ports cnt: "));
        QCOMPARE(child<QComboBox>(*link, "portBox_tnvd")->currentText(), pty);
        // The flow meter's list has no choice yet but offers COM2. This matches the extras that
        // portListEntries adds, as in the "flow meter's extras" row.
        QCOMPARE(child<QComboBox>(*link, "portBox_cpfm")->currentText(), QString());
        QVERIFY(child<QComboBox>(*link, "portBox_cpfm")->findText("COM2") >= 0);
        QVERIFY(link->saveSettings("./config.ini"));
        QCOMPARE(savedKey(*dir, "CHECKBOX_COM_TNVD"), pty);
        QCOMPARE(savedKey(*dir, "CHECKBOX_COM_CPFM"), QString());
        QCOMPARE(savedKey(*dir, "CHECKBOX_COM_CPTESTER"), QString());
        // The next run reads it back.
        auto next = benchConnection();
        QCOMPARE(next->comPortTnvd(), pty);
    }

    // The entries come out as the scanned ports, an empty entry, the extras, then the chosen port
    // if not already listed. For example, ttyS0 with chosen ttyUSB3 gives ttyS0, "", ttyUSB3. A
    // chosen ttyUSB0 that was scanned gives ttyS0, ttyUSB0, "" with no duplicate.
    void portListEntries_data()
    {
        QTest::addColumn<QStringList>("scanned");
        QTest::addColumn<QStringList>("extras");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("nothing scanned") << QStringList() << QStringList() << QString() << QStringList{""};
        QTest::newRow("flow meter's extras") << QStringList{"ttyS0"} << QStringList{"COM1", "COM2"} << "COM2"
                                             << QStringList{"ttyS0", "", "COM1", "COM2"};
        QTest::newRow("chosen among them") << QStringList{"ttyS0", "ttyUSB0"} << QStringList() << "ttyUSB0"
                                           << QStringList{"ttyS0", "ttyUSB0", ""};
        QTest::newRow("chosen unplugged") << QStringList{"ttyS0"} << QStringList() << "ttyUSB3"
                                          << QStringList{"ttyS0", "", "ttyUSB3"};
    }
    void portListEntries()
    {
        QFETCH(QStringList, scanned);
        QFETCH(QStringList, extras);
        QFETCH(QString, chosen);
        QFETCH(QStringList, entries);
        // The leading :: reaches the free function, whose name this slot shares.
        QCOMPARE(::portListEntries(scanned, extras, chosen), entries);
    }

    // ---- the bench's values ------------------------------------------------------

    void defaultsFromTnvdIni_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QList<int>>("block");
        QTest::addColumn<QList<int>>("shown");
        // Before: points 11, 12, values 13, 14, hysteresis 5, encoder 2048.
        QTest::newRow("every key") << QByteArray("[TNVD]\nCDOT_P1=100\nCDOT_P2=200\nCDATA_P1=300\nCDATA_P2=400\n"
                                                 "DIFF_TEMP=3\nENC_CNT=500\n")
                                   << QList<int>{100, 200, 300, 400, 3, 500} << QList<int>{100, 200, 300, 400, 3, 500};
        // Only CDOT_P2 is present, so only point p2 moves, from 12 to 200.
        QTest::newRow("missing keys keep their values")
            << QByteArray("[TNVD]\nCDOT_P2=200\n") << QList<int>{11, 200, 13, 14, 5, 2048}
            << QList<int>{11, 200, 13, 14, 5, 2048};
        // Keys outside the TNVD group are ignored, so nothing changes and calibrationEdited()
        // stays false.
        QTest::newRow("no group") << QByteArray("[OTHER]\nCDOT_P1=1\n") << QList<int>{11, 12, 13, 14, 5, 2048}
                                  << QList<int>{11, 12, 13, 14, 5, 2048};
        // CDOT_P1=abc and an empty ENC_CNT are skipped while DIFF_TEMP=4 is taken. A bad key does
        // not spoil the rest of the file.
        QTest::newRow("not numbers keep their values")
            << QByteArray("[TNVD]\nCDOT_P1=abc\nENC_CNT=\nDIFF_TEMP=4\n") << QList<int>{11, 12, 13, 14, 4, 2048}
            << QList<int>{11, 12, 13, 14, 4, 2048};
        // 65000 fits in 16 bits. 70000 wraps to 70000 − 65536 = 4464, both in the block and in the
        // box.
        QTest::newRow("kept in 16 bits") << QByteArray("[TNVD]\nCDOT_P1=65000\nCDATA_P1=70000\n")
                                         << QList<int>{65000, 12, 4464, 14, 5, 2048}
                                         << QList<int>{65000, 12, 4464, 14, 5, 2048};
        // The list has no 1023 and keeps its choice; the spin box shows 20
        // at most; the block keeps what was read.
        QTest::newRow("beyond the widgets") << QByteArray("[TNVD]\nENC_CNT=1023\nDIFF_TEMP=30\n")
                                            << QList<int>{11, 12, 13, 14, 30, 1023}
                                            << QList<int>{11, 12, 13, 14, 20, 2048};
    }
    // Write tnvd.ini, build the dialog, set the block, reload so the boxes start from it, clear
    // the edit flag, then press "default". The flag afterwards then reflects only the button.
    void defaultsFromTnvdIni()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QList<int>, block);
        QFETCH(QList<int>, shown);
        dir->write("tnvd.ini", ini);
        auto link = benchConnection();
        // The words run: encoder 2048, sensor type 1, point p1 11, value p1 13, point p2 12, value
        // p2 14, hysteresis 5. blockValues() lists these as 11, 12, 13, 14, 5, 2048.
        link->settings()->setCalibrationWords({2048, 1, 11, 13, 12, 14, 5});
        link->loadSettings("./config.ini");
        link->clearCalibrationEdited();
        LogCapture log;
        QTest::mouseClick(child<QPushButton>(*link, "pushButton_default"), Qt::LeftButton);
        QVERIFY(log.contains("tnvd.ini opened"));
        QCOMPARE(blockValues(*link), block);
        QCOMPARE(shownValues(*link), shown);
        // The flag is set exactly when the file changed a value. "every key" gives true, while "no
        // group" and "not numbers" with DIFF_TEMP 4 differ accordingly.
        QCOMPARE(link->calibrationEdited(), block != QList<int>({11, 12, 13, 14, 5, 2048}));
        // A file that was read raises no message box.
        QVERIFY(boxes().shown.isEmpty());
    }

    void missingTnvdIniIsTold_data()
    {
        // A null QByteArray means no file is written at all. The unreadable row appends a line the
        // ini reader cannot parse.
        QTest::addColumn<QByteArray>("ini");   // null: no file
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("unreadable") << QByteArray("[TNVD]\nCDOT_P1=100\n") + unreadableIniLine();
    }
    // Both cases raise one information box with a fixed Russian title and text. The block keeps
    // all its values: the readable CDOT_P1=100 in the unreadable file is not applied either.
    void missingTnvdIniIsTold()
    {
        QFETCH(QByteArray, ini);
        if (!ini.isNull())
            dir->write("tnvd.ini", ini);
        auto link = benchConnection();
        link->settings()->setCalibrationWords({2048, 1, 11, 13, 12, 14, 5});
        link->loadSettings("./config.ini");
        QTest::mouseClick(child<QPushButton>(*link, "pushButton_default"), Qt::LeftButton);
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().request.icon, QMessageBox::Information);
        QCOMPARE(boxes().shown.first().request.title, QStringLiteral("Конфигурация"));
        QCOMPARE(boxes().shown.first().request.text, QStringLiteral("Ошибка чтения файла конфигурации: tnvd.ini"));
        QCOMPARE(blockValues(*link), (QList<int>{11, 12, 13, 14, 5, 2048}));
        QVERIFY(!link->calibrationEdited());
    }

    // The block starts with sensor word 1, which shows as NTC. PTC writes 0 and counts as an edit.
    // The encoder combo and the angle box update the block at once. The hysteresis is taken only
    // when editing ends, hence the emitted editingFinished.
    void theOperatorsEdits()
    {
        auto link = benchConnection();
        link->settings()->setCalibrationWords({1024, 1, 0, 0, 0, 0, 0});
        link->loadSettings("./config.ini");
        QVERIFY(child<QRadioButton>(*link, "rb_NTC")->isChecked());
        child<QRadioButton>(*link, "rb_PTC")->click();
        QCOMPARE(link->settings()->sensorType, uint8_t(0));
        QVERIFY(link->calibrationEdited());
        link->clearCalibrationEdited();
        child<QRadioButton>(*link, "rb_NTC")->click();
        QCOMPARE(link->settings()->sensorType, uint8_t(1));
        child<QComboBox>(*link, "cb_enc_imp_cnt")->setCurrentText("4096");
        QCOMPARE(link->settings()->encoderImpulses, uint16_t(4096));
        auto* hysteresis = child<QDoubleSpinBox>(*link, "doubleSpinBox");
        hysteresis->setValue(7);
        emit hysteresis->editingFinished();
        QCOMPARE(link->settings()->tempHysteresis, uint16_t(7));
        child<QCheckBox>(*link, "checkBox_angle")->setChecked(true);
        QVERIFY(link->settings()->angleOn);
        QVERIFY(link->saveSettings("./config.ini"));
        // The angle choice is saved as "true" under CHECKBOX_ANGLE_ON.
        QCOMPARE(savedKey(*dir, "CHECKBOX_ANGLE_ON"), QStringLiteral("true"));
    }

    // Three boxes × five actions. The word column is the box's block word after the test, and
    // edited is whether calibrationEdited() reports a change.
    void aBoxSetsItsWordOnlyWhenTheOperatorChangesIt_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("word");      // the box's word afterwards
        QTest::addColumn<bool>("edited");   // calibrationEdited()
        // The block: points 11, 12, values 13, 14, hysteresis 30 (shown as 20).
        for (const char* box : {"cal_dot_p1", "cal_data_p2", "doubleSpinBox"}) {
            const bool hysteresis = QByteArray(box) == "doubleSpinBox";
            // Block words are 11 for cal_dot_p1, 14 for cal_data_p2 and 30 for the hysteresis. The
            // hysteresis box can show only 20, so "type 20" sets 20 and "step" sets 19. Tabbing
            // away alone keeps 30 even though the box displays 20.
            const int word = hysteresis ? 30 : QByteArray(box) == "cal_dot_p1" ? 11 : 14;
            const int shown = hysteresis ? 20 : word;
            const QString shownText = QString::number(shown);
            QTest::addRow("%s: the focus moves on", box) << box << "tab" << word << false;
            QTest::addRow("%s: the shown value typed", box) << box << "type " + shownText << shown << true;
            QTest::addRow("%s: another value typed", box) << box << "type 7" << 7 << true;
            QTest::addRow("%s: stepped down", box) << box << "step" << shown - 1 << true;
            QTest::addRow("%s: the wheel turned down", box) << box << "wheel" << shown - 1 << true;
        }
    }
    // The end of editing a box reports when the focus leaves it says nothing
    // of the operator's wish: only a change he made to the box sets its word
    // (and counts as an edit of the calibration), typing the value the box
    // shows included.
    void aBoxSetsItsWordOnlyWhenTheOperatorChangesIt()
    {
        QFETCH(QString, box);
        QFETCH(QString, action);
        QFETCH(int, word);
        QFETCH(bool, edited);
        auto link = benchConnection();
        // Hysteresis 30 lies beyond the box's maximum of 20, so the box and the block disagree
        // from the start.
        link->settings()->setCalibrationWords({2048, 1, 11, 13, 12, 14, 30});
        link->loadSettings("./config.ini");
        link->clearCalibrationEdited();
        // Focus and key events need a real, active window, so the dialog is shown and waited on.
        link->show();
        // Hidden before it goes: its boxes must not report to a dialog
        // half destroyed.
        const auto hideAtEnd = qScopeGuard([&link] { link->hide(); });
        link->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(link.get()));
        // QAbstractSpinBox covers both the integer boxes and the hysteresis QDoubleSpinBox.
        auto* spin = child<QAbstractSpinBox>(*link, box.toLatin1().constData());
        spin->setFocus();
        QVERIFY(spin->hasFocus());
        if (action.startsWith("type ")) {
            // Selecting everything first makes the typed digits replace the shown value instead of
            // adding to it.
            spin->selectAll();
            QTest::keyClicks(spin, action.mid(5));
        } else if (action == "step") {
            QTest::keyClick(spin, Qt::Key_Down);
        } else if (action == "wheel") {
            const QPoint at = spin->rect().center();
            // A vertical delta of −120 is one notch down, which steps the box down by one: 20
            // becomes 19 for the hysteresis.
            QWheelEvent wheel(QPointF(at), QPointF(spin->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(spin, &wheel);
        }
        // Tab moves the focus away, which ends editing. That is the moment the dialog may take the
        // box's value.
        QTest::keyClick(spin, Qt::Key_Tab);
        QVERIFY(!spin->hasFocus());

        const QList<int> block = blockValues(*link);
        // The index into blockValues(): 0 for point p1, 3 for value p2, 4 for the hysteresis.
        const int at = box == "cal_dot_p1" ? 0 : box == "cal_data_p2" ? 3 : 4;
        QList<int> expected{11, 12, 13, 14, 30, 2048};
        expected[at] = word;
        QCOMPARE(block, expected);
        QCOMPARE(link->calibrationEdited(), edited);
    }

    void aSaveThatCannotBeWrittenSaysSo()
    {
        auto link = benchConnection();
        // A folder where the file should be: no rights let it be written.
        QVERIFY(QDir().mkpath(dir->filePath("config.ini")));
        // saveSettings() reports the failed write through its return value.
        QVERIFY(!link->saveSettings("./config.ini"));
    }
};

// The test class is declared in this source file, so its meta-object code comes from the
// tst_connectiondialog.moc included below.
KORVANE_TEST_MAIN(TestConnectionDialog)
#include "tst_connectiondialog.moc"

// The TEST BENCH panel on its simulated board: the form as built, its texts
// in three languages, the refresh from accepted statuses, the controls and
// their F-keys, the CP tester's set points, the shield, the measuring
// glasses, the readings when the data is no longer current, and the resize.

#include "support/simstand.h"
#include "support/testsupport.h"
#include "tnvdfixtures.h"

#include "base/windowtexts.h"
#include "link/connection.h"
#include "link/deviceconfig.h"
#include "tnvd/limb.h"
#include "tnvd/tnvd.h"
#include "tnvd/tnvdview.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <limits>

using namespace korvanetest;
using tnvdfixture::StatusBytes;

namespace {

// The bench panel on its simulated USB board, with what the tests read of it.
struct Bench : tnvdfixture::BenchRig {

    // `times` exchanges that each bring `status`.
    void refresh(const StatusBytes& status, int times = 1)
    {
        // Each pass queues one reply and then runs one exchange, so the handler picks up exactly
        // this block; queuing after the call would leave the exchange without the new status.
        for (int i = 0; i < times; ++i) {
            stand->queueReply(board, status.bytes());
            panel->RxTxHandler();
        }
    }
    // Enough exchanges with `status` for the speed's mean to settle on it.
    void settle(const StatusBytes& status) { refresh(status, 25); }

    // Looks the widget up by object name anywhere under the panel. On a miss it logs the name and
    // returns null, so the test then fails on a null widget.
    template <class T>
    T* find(const char* name) const
    {
        T* w = panel->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qWarning("no %s", name);
        return w;
    }
    // Hands find's result, null included, to captionOf, so labels, tool buttons and push buttons
    // are all read through the same call.
    QString text(const char* name) const { return captionOf(find<QWidget>(name)); }
    // A typed shortcut over find; it returns null with a warning when the name is absent or the
    // widget is not a QSpinBox.
    QSpinBox* spin(const char* name) const { return find<QSpinBox>(name); }
    QToolButton* tool(const char* name) const { return find<QToolButton>(name); }
    // Takes the last report sent to the board, drops its first three bytes and keeps the next 34.
    // The byte offsets used in setPoints (2, 8, 12, 14, 32) count from this cut, and
    // theStopInputStopsTheMotor expects 0 at byte 0 once the motor is stopped.
    QByteArray lastRequest() { return stand->reports(board).last().mid(3, 34); }
};

// Reads a little-endian 16-bit value: the low byte sits at `at` and the high byte at `at + 1`. For
// example, bytes 0xDC, 0x05 give 0x05DC = 1500. The casts to uint8_t stop a byte such as 0xDC from
// sign-extending as a negative char before the OR.
int u16(const QByteArray& block, int at)
{
    return uint8_t(block.at(at)) | uint8_t(block.at(at + 1)) << 8;
}

} // namespace

// Each private slot runs against a fresh Bench, so no widget or request state carries over from
// one test function to the next.
class TestTnvdPanel : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before every test function. It empties boxes() and exitCodes() so that
    // checks like exitCodes() == {0} see only the current test, and it sets the reconnect pause to
    // 0 so no test waits on a reconnect.
    void init()
    {
        boxes().clear();
        exitCodes().clear();
        DevicePanel::setReconnectPauseMs(0);
    }

    // ---- the form -------------------------------------------------------------

    void formObjects_data()
    {
        // Seven columns per widget. In `points`, -1 means the point size is not checked
        // (formObjects compares it only when it is above 0), and an empty `text` means the caption
        // is not checked.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("text");
        // Every row is named after its object, so a failure report names the widget. The caption
        // goes through fromUtf8 so the Cyrillic texts compare as written.
        auto row = [](const char* name, const char* kind, const char* parent, const char* family, int points,
                      bool bold, const char* text) {
            QTest::newRow(name) << name << kind << parent << family << points << bold << QString::fromUtf8(text);
        };
        row("buttConnect", "QToolButton", "frame", "Tahoma", -1, true, "Test Bench");
        row("buttConnect_2", "QToolButton", "frame", "Tahoma", -1, true, "Flow Meter");
        row("buttConnect_3", "QToolButton", "frame", "Tahoma", -1, true, "Cp Tester");
        // butt_fuel is hidden at construction (see formAsBuilt), but its font and caption are
        // still checked here.
        row("butt_fuel", "QToolButton", "frame", "Tahoma", -1, true, "Насос\nподкачки");
        row("label_22", "QLabel", "frame", "Tahoma", -1, false, "");
        row("toolButton_Stop", "QToolButton", "frame_f_buttons", "Tahoma", 8, false, "Стоп\n(F1)");
        row("toolButton_Start", "QToolButton", "frame_f_buttons", "Tahoma", 8, false, "Старт\n(F2)");
        row("toolButton_Direct", "QToolButton", "frame_f_buttons", "Tahoma", 8, false, "Направление\n(F3)");
        row("toolButton_RpmInc", "QToolButton", "frame_f_buttons", "Tahoma", 8, false, "Обороты +\n(F4)");
        row("toolButton_RpmDec", "QToolButton", "frame_f_buttons", "Tahoma", 8, false, "Обороты -\n(F5)");
        row("toolButton_StartCnt", "QToolButton", "frame_f_buttons", "Tahoma", 8, false, "Старт Счетчик\n(F6)");
        row("toolButton_StopCnt", "QToolButton", "frame_f_buttons", "Tahoma", 8, false, "Стоп Счетчик\n(F7)");
        row("toolButton_CyclInc", "QToolButton", "frame_f_buttons", "Tahoma", 8, false, "Циклы +\n(F8)");
        row("toolButton_CyclDec", "QToolButton", "frame_f_buttons", "Tahoma", 8, false, "Циклы -\n(F9)");
        row("toolButton_Calibrate", "QToolButton", "frame_f_buttons", "Tahoma", 8, false, "Калибровать\nугол");
        row("toolButton_Limb", "QToolButton", "frame_f_buttons", "Tahoma", 8, false, "Лимб\n(F11)");
        row("toolButton_Settings", "QToolButton", "frame_f_buttons", "Tahoma", 8, false, "Настройки\n(F12)");
        row("label", "QLabel", "frame_turns", "Tahoma", 13, true, "Обороты");
        row("label_rpm", "QLabel", "frame_turns", "Tahoma", 19, true, "--");
        row("label_direction", "QLabel", "frame_turns", "Tahoma", -1, false, "");
        // The three spin boxes sit directly in frame_tnvd rather than in the frames that hold
        // their labels.
        row("spinBox_Rpm", "QSpinBox", "frame_tnvd", "Tahoma", 28, false, "");
        row("label_5", "QLabel", "frame_angle", "Tahoma", 13, true, "");
        row("label_angle", "QLabel", "frame_angle", "Tahoma", 19, true, "--");
        row("toolButton_CalibrateClone", "QToolButton", "frame_tnvd", "Tahoma", -1, true, "...");
        row("label_3", "QLabel", "frame_2", "Tahoma", 13, true, "Циклы");
        row("label_cycles", "QLabel", "frame_2", "Tahoma", 19, true, "--");
        row("spinBox_Cycles", "QSpinBox", "frame_tnvd", "Tahoma", 28, false, "");
        row("label_33", "QLabel", "frame_temperature", "Tahoma", 13, true, "Температура");
        row("label_temperat", "QLabel", "frame_temperature", "Tahoma", 17, true, "");
        row("spinBox_Temperat", "QSpinBox", "frame_tnvd", "Tahoma", 28, false, "");
        // label_tank_empty is the only row in Verdana. groupBox_angles below is the only row in
        // Sans.
        row("label_tank_empty", "QLabel", "frame_tnvd", "Verdana", 13, true, "---");
        row("label_tank_cold", "QLabel", "frame_temperature_2", "Tahoma", -1, false, "");
        row("label_tank_heat", "QLabel", "frame_temperature_2", "Tahoma", -1, false, "");
        row("label_cooling", "QLabel", "frame_temperature_2", "Tahoma", 10, true, "Cooling");
        row("label_heat", "QLabel", "frame_temperature_2", "Tahoma", 10, true, "Heat");
        row("label_21", "QLabel", "frame_menz", "Tahoma", 12, false, "Измеренные значения");
        row("pushButton_stopAngles", "QPushButton", "frame_tnvd", "Tahoma", 10, false, "Стоп \nугол");
        row("groupBox_angles", "QGroupBox", "frame_tnvd", "Sans", 12, false, "");
        row("label_20", "QLabel", "groupBox_angles", "Tahoma", 12, false, "Угол впрыска:");
        // Order matters: the i-th name must show i + 1, so label_7 shows "1", label_11 shows "3"
        // and label_15 shows "12".
        const char* numbers[] = {"label_7",  "label_8",  "label_11", "label_10", "label_13", "label_12",
                                 "label_16", "label_14", "label_19", "label_17", "label_18", "label_15"};
        for (int i = 0; i < 12; ++i)
            QTest::newRow(numbers[i]) << numbers[i] << "QLabel" << "frame_tnvd" << "Tahoma" << 16 << true
                                      << QString::number(i + 1);
    }
    // Runs once per row of formObjects_data, with every value fetched from that row.
    void formObjects()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, parent);
        QFETCH(QString, family);
        QFETCH(int, points);
        QFETCH(bool, bold);
        QFETCH(QString, text);
        Bench bench;
        // Searches by name under the whole panel. The QVERIFY on the next line stops the test
        // before a null widget is used.
        auto* w = bench.panel->findChild<QWidget*>(name);
        QVERIFY(w);
        // inherits() lets a subclass of the expected kind pass. The failure message gives the
        // class actually found.
        QVERIFY2(w->inherits(qPrintable(kind)), w->metaObject()->className());
        // Checks the direct parent only, not any ancestor, so moving a widget into a nested frame
        // makes this row fail.
        QCOMPARE(w->parentWidget()->objectName(), parent);
        QCOMPARE(w->font().family(), family);
        if (points > 0)
            QCOMPARE(w->font().pointSize(), points);
        QCOMPARE(w->font().bold(), bold);
        if (!text.isEmpty())
            QCOMPARE(captionOf(w), text);
    }

    // Checks the constructed form as a whole: sizes, ranges, checkable buttons, the twelve
    // glass/angle groups, the starting enable state and the timer intervals.
    void formAsBuilt()
    {
        Bench bench;
        Tnvd& panel = *bench.panel;
        QCOMPARE(panel.objectName(), QStringLiteral("Tnvd"));
        QCOMPARE(panel.windowTitle(), QStringLiteral("Form"));
        auto* frame = bench.find<QFrame>("frame");
        QCOMPARE(frame->minimumSize(), QSize(1206, 621));
        QCOMPARE(frame->frameShape(), QFrame::StyledPanel);
        QCOMPARE(frame->frameShadow(), QFrame::Raised);
        // The stylesheet is compared character for character, so its spacing must match exactly.
        for (const char* spin : {"spinBox_Rpm", "spinBox_Cycles", "spinBox_Temperat"})
            QCOMPARE(bench.spin(spin)->styleSheet(),
                     QStringLiteral("QSpinBox::up-arrow {  width: 15px;  height: 20px; }QSpinBox::down-arrow {  width: "
                                    "15px;  height: 20px; }"));
        // Upper limits that setPoints and stepButtons rely on: speed clamps at 8000, cycles at
        // 5000, and temperature stays within 5..60 starting from 40.
        QCOMPARE(bench.spin("spinBox_Rpm")->maximum(), 8000);
        QCOMPARE(bench.spin("spinBox_Cycles")->maximum(), 5000);
        QCOMPARE(bench.spin("spinBox_Temperat")->minimum(), 5);
        QCOMPARE(bench.spin("spinBox_Temperat")->maximum(), 60);
        QCOMPARE(bench.spin("spinBox_Temperat")->value(), 40);
        for (const char* b : {"buttConnect", "buttConnect_2", "buttConnect_3"}) {
            QVERIFY(bench.tool(b)->isCheckable());
            QVERIFY(!bench.tool(b)->isChecked());
            QCOMPARE(bench.tool(b)->iconSize(), QSize(32, 32));
        }
        QVERIFY(bench.tool("toolButton_Calibrate")->isCheckable());
        QVERIFY(bench.tool("toolButton_CalibrateClone")->isCheckable());
        QCOMPARE(bench.tool("toolButton_CalibrateClone")->iconSize(), QSize(23, 23));
        QVERIFY(bench.find<QPushButton>("pushButton_stopAngles")->isCheckable());
        QCOMPARE(bench.tool("toolButton_Settings")->size(), QSize(89, 74));
        QCOMPARE(bench.tool("toolButton_Settings")->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        // Progress bars and line edits use two-digit numbers (1 gives "01"), while the angle
        // labels do not (label_angle1). Both spellings are built from the same i.
        for (int i = 1; i <= 12; ++i) {
            const QString n = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            auto* bar = panel.findChild<QProgressBar*>("progressBar_" + n);
            QVERIFY(bar && bar->parentWidget()->objectName() == "frame_menz");
            QCOMPARE(bar->orientation(), Qt::Vertical);
            QCOMPARE(bar->maximum(), 260);
            QVERIFY(!bar->isTextVisible());
            // Only a lower bound is put on the bar height.
            QVERIFY(bar->minimumSize().height() >= 241);
            auto* edit = panel.findChild<QLineEdit*>("lineEdit_" + n);
            QVERIFY(edit && edit->text().isEmpty());
            QCOMPARE(edit->alignment(), Qt::AlignCenter);
            auto* angle = panel.findChild<QLabel*>(QStringLiteral("label_angle%1").arg(i));
            QVERIFY(angle && angle->parentWidget()->objectName() == "groupBox_angles");
            QCOMPARE(angle->text(), QStringLiteral("0.0"));
            QCOMPARE(angle->font().pointSize(), 14);
        }
        // What the constructor leaves: motor stopped, direction 0 shown "L".
        QVERIFY(bench.tool("toolButton_Start")->isEnabled());
        // The stop-side controls are disabled at the start, and cycles and temperature can be
        // edited before the motor runs.
        QVERIFY(!bench.tool("toolButton_Stop")->isEnabled());
        QVERIFY(!bench.tool("toolButton_StopCnt")->isEnabled());
        QVERIFY(bench.spin("spinBox_Cycles")->isEnabled());
        QVERIFY(bench.spin("spinBox_Temperat")->isEnabled());
        // The request starts with direction 0, and label_dir shows "L" for it (compare
        // direction(), where 1 shows "R").
        QCOMPARE(panel.request().direction, uint8_t(0));
        QCOMPARE(bench.text("label_dir"), QStringLiteral("L"));
        // These widgets are hidden at construction. stateSignals shows the tank heat/cold labels
        // appearing later from a status block.
        for (const char* hidden : {"butt_fuel", "label_22", "label_tank_heat", "label_tank_cold", "label_cooling",
                                   "label_heat"})
            QVERIFY2(bench.find<QWidget>(hidden)->isHidden(), hidden);
        // Without CHECKBOX_ANGLE_ON the injection angles are hidden; the
        // cycles are always shown.
        QVERIFY(bench.find<QWidget>("label_angle1")->isHidden());
        QVERIFY(bench.find<QWidget>("pushButton_stopAngles")->isHidden());
        QVERIFY(!bench.find<QWidget>("frame_2")->isHidden());
        // 150 ms is the press-and-hold repeat period, and 5000 ms is the interval of the timer
        // that marks data as no longer current (shortened in readingsGoWhenTheDataIsNotCurrent).
        QCOMPARE(panel.pressRepeatTimer()->interval(), 150);
        QCOMPARE(panel.linkCheckTimer()->interval(), 5000);
    }

    // Language codes: 0 is English, 1 Russian, 2 Italian. texts() uses the same code to index the
    // expected checkbox_angle caption.
    void texts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");
        // label, label_3, label_5, label_33, butt_fuel, label_tank_empty,
        // pushButton_stopAngles, label_21, label_20, then the twelve buttons.
        QTest::newRow("English") << 0
                                 << QStringList{"RPM", "Cycles", "Shaft\nposition", "Temperature", "Fuel\npump", "---",
                                                "Stop\nangle", "Measuared volume", "Injection angle", "Stop", "Start",
                                                "Direction", "RPM +", "RPM -", "Start\nCounter", "Stop\nCounter",
                                                "Cycle +", "Cycle -", "Angle Zero", "Limb", "Settings"};
        // Russian row, language code 1, in the same 21-item order as the English row.
        QTest::newRow("Russian") << 1
                                 << QStringList{"Обороты", "Циклы", "Положение\nугла вала", "Температура",
                                                "Насос\nподкачки", "---", "Остановить\nугол", "Измеренный объем",
                                                "Углы впрыска", "Стоп", "Старт", "Направление", "Обороты +",
                                                "Обороты -", "Старт\nСчетчик", "Стоп\nСчетчик", "Циклы +", "Циклы -",
                                                "Ноль Угла", "Лимб", "Настройки"};
        // Italian row, language code 2. Its two counter captions end in a trailing space, and the
        // comparison keeps that space.
        QTest::newRow("Italian") << 2
                                 << QStringList{"Giri", "Cicli", "Posizione\ndell'albero", "Temperatura",
                                                "Pompa\ncarburante", "---", "Fermare\nl'angolazione",
                                                "Volume misurato", "Angolo di iniezione", "Stop", "Start",
                                                "Direzione", "Giri +", "Giri -", "Start\ncontatore ",
                                                "Stop\ncontatore ", "Cicli +", "Cicli -", "Zero angolo", "Limb",
                                                "Impostazioni"};
    }
    // Switches the language on a fresh panel, then reads all 21 captions in one list so a mismatch
    // shows every text side by side.
    void texts()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        // Adding an object here means adding a text at the same position in each of the three rows
        // of texts_data.
        const char* objects[] = {"label", "label_3", "label_5", "label_33", "butt_fuel", "label_tank_empty",
                                 "pushButton_stopAngles", "label_21", "label_20", "toolButton_Stop",
                                 "toolButton_Start", "toolButton_Direct", "toolButton_RpmInc", "toolButton_RpmDec",
                                 "toolButton_StartCnt", "toolButton_StopCnt", "toolButton_CyclInc",
                                 "toolButton_CyclDec", "toolButton_Calibrate", "toolButton_Limb",
                                 "toolButton_Settings"};
        Bench bench;
        // The code read back on the next line must equal the one set, so languageCode() reports
        // the stored value.
        bench.panel->setLanguage(language);
        QCOMPARE(bench.panel->languageCode(), language);
        QStringList shown;
        for (const char* name : objects)
            shown << bench.text(name);
        QCOMPARE(shown, texts);
        // The dialog takes the language too.
        QCOMPARE(bench.panel->connection()->findChild<QWidget*>("checkBox_angle")->property("text").toString(),
                 (QStringList{"Angles", "углы", "Angoli"}.at(language)));
    }

    // An unknown code is stored but changes no caption. Italian is set first so the check can tell
    // that it stayed: "Stop" is also English, so "Giri" is what proves Italian was kept.
    void unknownLanguageChangesNoText()
    {
        Bench bench;
        bench.panel->setLanguage(2);
        bench.panel->setLanguage(3);
        // The stored code is 3 even though no texts exist for it.
        QCOMPARE(bench.panel->languageCode(), 3);
        QCOMPARE(bench.text("toolButton_Stop"), QStringLiteral("Stop"));
        QCOMPARE(bench.text("label"), QStringLiteral("Giri"));
        // The tank keeps its text at the next block, and still takes its colour.
        bench.refresh(StatusBytes().tank(0));
        QCOMPARE(bench.text("label_tank_empty"), QStringLiteral("---"));
        // The colour for an empty tank is applied even under code 3.
        QVERIFY(bench.find<QLabel>("label_tank_empty")->styleSheet().contains("241, 0, 0"));
    }

    // ---- the refresh ------------------------------------------------------------

    void refresh_data()
    {
        // `tenths` is the raw temperature field. `object` names the one widget checked and `shown`
        // its expected caption.
        QTest::addColumn<int>("rpm");
        QTest::addColumn<int>("tenths");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("shown");
        QTest::newRow("speed") << 1234 << 200 << "label_rpm" << "1234";
        // 149 and 150 mark the edge: the shaft angle label shows a value below 150 rpm and "--"
        // from 150 rpm up.
        QTest::newRow("149 rpm shows the angle") << 149 << 200 << "label_angle" << "123";
        QTest::newRow("150 rpm hides the angle") << 150 << 200 << "label_angle" << "--";
        // Both temperature rows fit division by ten truncated toward zero: -15 gives -1, 255 gives
        // 25.
        QTest::newRow("-15 tenths") << 0 << -15 << "label_temperat" << "-1";
        QTest::newRow("255 tenths") << 0 << 255 << "label_temperat" << "25";
        // Injection angles are shown in hundredths rounded to one decimal: 1234 gives 12.3, 5
        // gives 0.1.
        QTest::newRow("injection angle 1234") << 0 << 200 << "label_angle3" << "12.3";
        QTest::newRow("injection angle 5") << 0 << 200 << "label_angle12" << "0.1";
        QTest::newRow("cycles") << 0 << 200 << "label_cycles" << "42";
    }
    // Every row sends the same full block and then checks a single widget, so each row isolates
    // one reading.
    void refresh()
    {
        QFETCH(int, rpm);
        QFETCH(int, tenths);
        QFETCH(QString, object);
        QFETCH(QString, shown);
        Bench bench;
        QSignalSpy temperatures(bench.panel.get(), &Tnvd::temp_real);
        QSignalSpy speeds(bench.panel.get(), &Tnvd::rpm_setpoint);
        // settle sends the block 25 times so the averaged speed reaches rpm. The shaft angle 12345
        // then reads 123, both on label_angle below 150 rpm and on the dial.
        bench.settle(StatusBytes()
                         .rpm(rpm)
                         .temperatureTenths(tenths)
                         .shaftAngle(12345)
                         .injectionAngle(3, 1234)
                         .injectionAngle(12, 5)
                         .cycles(42));
        QCOMPARE(bench.text(qPrintable(object)), shown);
        // Compared with tnvdview::temperatureDegrees rather than a literal, so the panel's signal
        // and the view helper must agree.
        QCOMPARE(temperatures.last().at(0).toInt(), tnvdview::temperatureDegrees(tenths));
        QCOMPARE(speeds.last().at(0).toInt(), rpm);
        // The dial follows the shaft at every speed.
        QCOMPARE(bench.panel->limb()->circle()->angle(), uint16_t(123));
        QCOMPARE(bench.panel->limb()->rule()->angle(), uint16_t(123));
        // The direction button is enabled only at 0 rpm; every other row here runs at 149, 150 or
        // 1234.
        QCOMPARE(bench.tool("toolButton_Direct")->isEnabled(), rpm == 0);
    }

    // The raw heat/cool word and both modules' pressure and temperature are forwarded unchanged as
    // unsigned values, and the heat/cool word also picks which tank label is visible.
    void stateSignals()
    {
        Bench bench;
        Tnvd* panel = bench.panel.get();
        QSignalSpy heatCool(panel, &Tnvd::hot_cold_state);
        QSignalSpy temp1(panel, &Tnvd::t_temp1_state);
        QSignalSpy press1(panel, &Tnvd::t_press1_state);
        QSignalSpy temp2(panel, &Tnvd::t_temp2_state);
        QSignalSpy press2(panel, &Tnvd::t_press2_state);
        // With heatCool 0x10001 the heat label shows and the cold label hides. With heatCool 2
        // (below) it is the other way round.
        bench.refresh(StatusBytes().heatCool(0x10001).module1(1111, 2222).module2(3333, 4444));
        QCOMPARE(heatCool.last().at(0).toUInt(), 0x10001u);
        QCOMPARE(press1.last().at(0).toUInt(), 1111u);
        QCOMPARE(temp1.last().at(0).toUInt(), 2222u);
        QCOMPARE(press2.last().at(0).toUInt(), 3333u);
        QCOMPARE(temp2.last().at(0).toUInt(), 4444u);
        QVERIFY(!bench.find<QWidget>("label_tank_heat")->isHidden());
        QVERIFY(bench.find<QWidget>("label_tank_cold")->isHidden());
        // This block carries only the heat/cool change. The labels switch on this single exchange,
        // with no settling.
        bench.refresh(StatusBytes().heatCool(2));
        QVERIFY(bench.find<QWidget>("label_tank_heat")->isHidden());
        QVERIFY(!bench.find<QWidget>("label_tank_cold")->isHidden());
    }

    // The angles are switched on first because without CHECKBOX_ANGLE_ON they are hidden
    // (formAsBuilt). Holding is read both from the log line and from the label keeping 12.3 while
    // 20.00 arrives.
    void heldAnglesStay()
    {
        Bench bench;
        bench.panel->on_checkBox_angle_ok_toggled(true);
        bench.refresh(StatusBytes().injectionAngle(3, 1234));
        LogCapture log;
        bench.find<QPushButton>("pushButton_stopAngles")->click();
        // The log text is matched literally, including its spelling, so changing that message
        // breaks this check.
        QVERIFY(log.contains("hold_angels = true"));
        bench.refresh(StatusBytes().injectionAngle(3, 2000));
        QCOMPARE(bench.text("label_angle3"), QStringLiteral("12.3"));
        bench.find<QPushButton>("pushButton_stopAngles")->click();
        QVERIFY(log.contains("hold_angels = false"));
        bench.refresh(StatusBytes().injectionAngle(3, 2000));
        // After the second click, the same 2000 that was ignored before is shown as 20.0.
        QCOMPARE(bench.text("label_angle3"), QStringLiteral("20.0"));
    }

    // Starts the motor and sets 1500 rpm first, so the stop input has running state to clear.
    void theStopInputStopsTheMotor()
    {
        Bench bench;
        bench.panel->startInvertor();
        bench.spin("spinBox_Rpm")->setValue(1500);
        QSignalSpy stops(bench.panel.get(), &Tnvd::stop_inv);
        // A block with the stop input at 0 triggers exactly one stop_inv(true). It zeroes the
        // speed spin box and the request's run and rpm, and returns the buttons to their stopped
        // state.
        bench.refresh(StatusBytes().stopInput(0));
        QCOMPARE(stops.size(), 1);
        QCOMPARE(stops.first().at(0).toBool(), true);
        QCOMPARE(bench.spin("spinBox_Rpm")->value(), 0);
        QCOMPARE(bench.panel->request().run, uint8_t(0));
        QCOMPARE(bench.panel->request().rpm, uint16_t(0));
        QVERIFY(bench.tool("toolButton_Start")->isEnabled());
        QVERIFY(!bench.tool("toolButton_RpmInc")->isEnabled());
        // A default block brings no second stop_inv.
        bench.refresh(StatusBytes());
        QCOMPARE(stops.size(), 1);
        // The board is told at the next exchange.
        QCOMPARE(int(bench.lastRequest().at(0)), 0);
    }

    // The StartCnt click opens the shield and sets a countdown of 5. Each block, here with the
    // cycle count at 0, keeps it open for five exchanges, and the sixth closes it and swaps the
    // counter buttons back.
    void theShieldClosesAtTheSixthRefresh()
    {
        Bench bench;
        bench.tool("toolButton_StartCnt")->click();
        QCOMPARE(bench.panel->shieldCountdown(), 5);
        QCOMPARE(bench.panel->request().shieldOpen, uint8_t(1));
        QCOMPARE(bench.panel->request().shieldClose, uint8_t(0));
        for (int refresh = 1; refresh <= 5; ++refresh) {
            bench.refresh(StatusBytes().cycles(0));
            QCOMPARE(bench.panel->request().shieldOpen, uint8_t(1));
            QVERIFY(bench.tool("toolButton_StopCnt")->isEnabled());
        }
        bench.refresh(StatusBytes().cycles(0));
        QCOMPARE(bench.panel->request().shieldOpen, uint8_t(0));
        QCOMPARE(bench.panel->request().shieldClose, uint8_t(1));
        QVERIFY(bench.tool("toolButton_StartCnt")->isEnabled());
        QVERIFY(!bench.tool("toolButton_StopCnt")->isEnabled());
    }

    // The simulated bench counts the cycles down while the shield is open,
    // and the panel closes the shield once the count has run out.
    void aCountRunsOutOnTheBoard()
    {
        // A high rpmRate makes the simulated board reach 6000 rpm quickly, so counting starts
        // within the 400 exchanges allowed.
        Bench bench;
        QVERIFY(bench.stand->setInput(bench.board, "rpmRate", 100000));
        bench.panel->startInvertor();
        bench.panel->setRpm(6000);
        bench.spin("spinBox_Cycles")->setValue(20);
        // One exchange before the count starts, so the board already has the run state, speed and
        // cycle set points when the shield opens.
        bench.panel->RxTxHandler();
        bench.tool("toolButton_StartCnt")->click();
        int counted = 0;
        // The loop ends once the panel has asked to close the shield, or after 400 exchanges.
        // `counted` keeps the highest count the board reported along the way.
        for (int tick = 0; tick < 400 && bench.panel->request().shieldClose == 0; ++tick) {
            bench.panel->RxTxHandler();
            counted = std::max(counted, int(bench.panel->status().cycles));
        }
        // The count must have been seen and never above the 20 that were set. The message shows
        // the value reached.
        QVERIFY2(counted > 0 && counted <= 20, qPrintable(QString::number(counted)));
        QCOMPARE(bench.panel->request().shieldClose, uint8_t(1));
        // The close came with the board's count back at 0.
        QCOMPARE(bench.panel->status().cycles, uint16_t(0));
    }

    // ---- data no longer current -----------------------------------------------

    void readingsGoWhenTheDataIsNotCurrent()
    {
        Bench bench;
        bench.settle(StatusBytes().rpm(100).temperatureTenths(300).shaftAngle(4500).cycles(7));
        for (const char* reading : {"label_rpm", "label_cycles", "label_angle", "label_temperat"})
            QVERIFY2(bench.text(reading) != "--", reading);
        bench.panel->linkCheckTimer()->setInterval(100);
        bench.panel->linkCheckTimer()->start();
        QTRY_COMPARE_WITH_TIMEOUT(bench.text("label_rpm"), QStringLiteral("--"), 5000);
        for (const char* reading : {"label_cycles", "label_angle", "label_temperat"})
            QCOMPARE(bench.text(reading), QStringLiteral("--"));
        QVERIFY(!bench.panel->dataValid);
        // A single fresh block is enough to bring a reading back, with no settling.
        bench.refresh(StatusBytes().rpm(100).temperatureTenths(300));
        QCOMPARE(bench.text("label_temperat"), QStringLiteral("30"));

        // Disconnecting clears the same four readings again.
        bench.panel->disconnectLink();
        for (const char* reading : {"label_rpm", "label_cycles", "label_angle", "label_temperat"})
            QCOMPARE(bench.text(reading), QStringLiteral("--"));
    }

    // ---- the CP tester's set points ---------------------------------------------

    void setPoints_data()
    {
        // `offset` is the byte position in lastRequest(), `sent` the value the board receives
        // after clamping, and `spin` the spin box that must follow it (empty for the pressure set
        // points, which have none).
        QTest::addColumn<QString>("call");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("spin");
        QTest::addColumn<int>("shown");
        QTest::newRow("setRpm 1500") << "setRpm" << 1500.0 << 2 << 1500 << "spinBox_Rpm" << 1500;
        // Speeds are clamped to 0..8000, as shown by 9000 and -5.
        QTest::newRow("setRpm 9000") << "setRpm" << 9000.0 << 2 << 8000 << "spinBox_Rpm" << 8000;
        QTest::newRow("setRpm -5") << "setRpm" << -5.0 << 2 << 0 << "spinBox_Rpm" << 0;
        // cpt_temp truncates (45.9 gives 45) and clamps to 5..60. A NaN leaves the starting value
        // 40 in both the request and the spin box.
        QTest::newRow("cpt_temp 45.9") << "cpt_temp" << 45.9 << 8 << 45 << "spinBox_Temperat" << 45;
        QTest::newRow("cpt_temp 300") << "cpt_temp" << 300.0 << 8 << 60 << "spinBox_Temperat" << 60;
        QTest::newRow("cpt_temp -40") << "cpt_temp" << -40.0 << 8 << 5 << "spinBox_Temperat" << 5;
        QTest::newRow("cpt_temp NaN") << "cpt_temp" << std::numeric_limits<double>::quiet_NaN() << 8 << 40
                                      << "spinBox_Temperat" << 40;
        // Both pressure set points are clamped to 0..8000, whatever value comes in.
        QTest::newRow("t_press_set 2500") << "t_press_set" << 2500.0 << 12 << 2500 << "" << 0;
        QTest::newRow("t_press_set 9000") << "t_press_set" << 9000.0 << 12 << 8000 << "" << 0;
        QTest::newRow("t_press_set2 70000") << "t_press_set2" << 70000.0 << 14 << 8000 << "" << 0;
        QTest::newRow("t_press_set2 -1") << "t_press_set2" << -1.0 << 14 << 0 << "" << 0;
    }
    void setPoints()
    {
        QFETCH(QString, call);
        QFETCH(double, value);
        QFETCH(int, offset);
        QFETCH(int, sent);
        QFETCH(QString, spin);
        QFETCH(int, shown);
        Bench bench;
        bench.panel->RxTxHandler();   // the connect's temperature set point is in place
        Tnvd& panel = *bench.panel;
        // Maps each row's call name to the panel method. The double is cut to int for every call
        // except cpt_temp.
        const QMap<QString, std::function<void()>> calls = {
            {"setRpm", [&] { panel.setRpm(int(value)); }},
            {"cpt_temp", [&] { panel.cpt_temp(value); }},
            {"t_press_set", [&] { panel.t_press_set(int(value)); }},
            {"t_press_set2", [&] { panel.t_press_set2(int(value)); }},
        };
        // The set point is applied, and then one exchange carries it to the board, where
        // lastRequest() reads it.
        calls.value(call)();
        panel.RxTxHandler();
        const QByteArray request = bench.lastRequest();
        QCOMPARE(u16(request, offset), sent);
        // The temperature set point appears twice in the request, at offsets 8 and 32, and both
        // must carry the clamped value.
        if (offset == 8)
            QCOMPARE(u16(request, 32), sent);
        if (!spin.isEmpty())
            QCOMPARE(bench.spin(qPrintable(spin))->value(), shown);
    }

    // cpt_direction_r takes the flag inverted: false gives direction 1 shown "R", and true gives 0
    // shown "L". Starting the motor keeps the chosen direction. cpt_pump maps straight to
    // fuelPump.
    void direction()
    {
        Bench bench;
        bench.panel->cpt_direction_r(false);
        QCOMPARE(bench.panel->request().direction, uint8_t(1));
        QCOMPARE(bench.text("label_dir"), QStringLiteral("R"));
        bench.panel->startInvertor();
        QCOMPARE(bench.panel->request().direction, uint8_t(1));
        bench.panel->cpt_direction_r(true);
        QCOMPARE(bench.panel->request().direction, uint8_t(0));
        QCOMPARE(bench.text("label_dir"), QStringLiteral("L"));
        bench.panel->cpt_pump(true);
        QCOMPARE(bench.panel->request().fuelPump, uint8_t(1));
        bench.panel->cpt_pump(false);
        QCOMPARE(bench.panel->request().fuelPump, uint8_t(0));
    }

    // ---- buttons and keys ---------------------------------------------------------

    void stepButtons_data()
    {
        // Each click steps by 10 and clamps at the spin box limits: 7995 goes to 8000 and 4 goes
        // to 0. `told` marks that only speed steps emit rpmChanged.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("spin");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("told");
        QTest::newRow("RpmInc") << "toolButton_RpmInc" << "spinBox_Rpm" << 100 << 110 << true;
        QTest::newRow("RpmDec") << "toolButton_RpmDec" << "spinBox_Rpm" << 100 << 90 << true;
        QTest::newRow("RpmInc at the top") << "toolButton_RpmInc" << "spinBox_Rpm" << 7995 << 8000 << true;
        QTest::newRow("CyclInc") << "toolButton_CyclInc" << "spinBox_Cycles" << 100 << 110 << false;
        QTest::newRow("CyclDec at the bottom") << "toolButton_CyclDec" << "spinBox_Cycles" << 4 << 0 << false;
    }
    void stepButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, spin);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, told);
        Bench bench;
        // Started first, since the speed step buttons are disabled while stopped (see
        // theStopInputStopsTheMotor).
        bench.panel->startInvertor();
        bench.spin(qPrintable(spin))->setValue(from);
        // The spy is attached after setValue, so only the click's own change is counted.
        QSignalSpy rpm(bench.panel.get(), &Tnvd::rpmChanged);
        bench.tool(qPrintable(button))->click();
        QCOMPARE(bench.spin(qPrintable(spin))->value(), to);
        const TnvdRequest& request = bench.panel->request();
        // The request field matching the spin box must hold the same stepped value.
        QCOMPARE(int(spin == "spinBox_Rpm" ? request.rpm : request.cycles), to);
        QCOMPARE(rpm.size(), told ? 1 : 0);
        if (told)
            QCOMPARE(rpm.first().at(0).toInt(), to);
    }

    // A press starts the 150 ms repeat timer and a release stops it. Released at once, the button
    // gives one step: 0 to 10.
    void pressAndHoldRunsTheRepeatTimer()
    {
        Bench bench;
        bench.panel->startInvertor();
        QToolButton* inc = bench.tool("toolButton_RpmInc");
        QTest::mousePress(inc, Qt::LeftButton);
        QVERIFY(bench.panel->pressRepeatTimer()->isActive());
        QTest::mouseRelease(inc, Qt::LeftButton);
        QVERIFY(!bench.panel->pressRepeatTimer()->isActive());
        QCOMPARE(bench.spin("spinBox_Rpm")->value(), 10);
    }

    // setValue updates the request at once, while editingFinished is what logs the speed and emits
    // rpmChanged a single time.
    void speedTyped()
    {
        Bench bench;
        bench.panel->startInvertor();
        QSignalSpy rpm(bench.panel.get(), &Tnvd::rpmChanged);
        LogCapture log;
        QSpinBox* speed = bench.spin("spinBox_Rpm");
        speed->setValue(2500);
        QCOMPARE(bench.panel->request().rpm, uint16_t(2500));
        emit speed->editingFinished();
        QVERIFY(log.contains("INV_RPM = 2500"));
        QCOMPARE(rpm.size(), 1);
        QCOMPARE(rpm.first().at(0).toInt(), 2500);
    }

    // Works with the motor stopped. The value reaches the request as an integer and is emitted
    // through temp_setpoint as a double.
    void temperatureTyped()
    {
        Bench bench;
        QSignalSpy told(bench.panel.get(), &Tnvd::temp_setpoint);
        bench.spin("spinBox_Temperat")->setValue(55);
        QCOMPARE(bench.panel->request().temperature, uint16_t(55));
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().at(0).toDouble(), 55.0);
    }

    // One row per function key, named F1 to F12.
    void functionKeys_data()
    {
        QTest::addColumn<int>("key");
        for (int f = 1; f <= 12; ++f)
            QTest::newRow(qPrintable(QStringLiteral("F%1").arg(f))) << f;
    }
    // The panel is shown and made the active window so the key shortcuts reach it. One refresh
    // first gives it a status.
    void functionKeys()
    {
        QFETCH(int, key);
        Bench bench;
        Tnvd& panel = *bench.panel;
        panel.resize(1224, 670);
        panel.show();
        QApplication::setActiveWindow(&panel);
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        bench.refresh(StatusBytes());
        const TnvdRequest& request = panel.request();
        // A button's shortcut clicks it the way a press shows: held down
        // for a moment, then clicked and let up.
        const QList<QAbstractButton*> buttons = panel.findChildren<QAbstractButton*>();
        // Clicks the key, then waits up to 10 s until no button is drawn as pressed, so the
        // delayed click has landed before the request is checked.
        auto press = [&](int f) {
            QTest::keyClick(&panel, Qt::Key(Qt::Key_F1 + f - 1));
            QTRY_VERIFY_WITH_TIMEOUT(std::none_of(buttons.cbegin(), buttons.cend(),
                                                  [](QAbstractButton* b) { return b->isDown(); }),
                                     10000);
        };
        switch (key) {
        // F1 is tested after F2, since Stop does nothing to show until the motor runs.
        case 1:
            press(2);
            QCOMPARE(request.run, uint8_t(1));
            press(1);
            QCOMPARE(request.run, uint8_t(0));
            break;
        case 2:
            press(2);
            QCOMPARE(request.run, uint8_t(1));
            QVERIFY(!bench.tool("toolButton_Start")->isEnabled());
            break;
        case 3:
            press(3);
            QCOMPARE(request.direction, uint8_t(1));
            QCOMPARE(bench.text("label_dir"), QStringLiteral("R"));
            break;
        // F4 needs the motor started. One step from 0 gives 10.
        case 4:
            press(2);
            press(4);
            QCOMPARE(request.rpm, uint16_t(10));
            break;
        case 5:
            press(2);
            bench.spin("spinBox_Rpm")->setValue(100);
            press(5);
            QCOMPARE(request.rpm, uint16_t(90));
            break;
        case 6:
            press(6);
            QCOMPARE(request.shieldOpen, uint8_t(1));
            break;
        // F7 after F6 closes the shield at once: open goes to 0 and close goes to 1.
        case 7:
            press(6);
            press(7);
            QCOMPARE(request.shieldOpen, uint8_t(0));
            QCOMPARE(request.shieldClose, uint8_t(1));
            break;
        case 8:
            press(8);
            QCOMPARE(request.cycles, uint16_t(10));
            break;
        case 9:
            bench.spin("spinBox_Cycles")->setValue(30);
            press(9);
            QCOMPARE(request.cycles, uint16_t(20));
            break;
        case 10:
            press(10);
            QCOMPARE(request.angleZero, uint8_t(1));
            break;
        // The hook closes the modal Limb and records whether it was the panel's own instance.
        case 11: {
            bool shown = false;
            const ModalHook hook = whenModal<Limb>([&](Limb* dialog) {
                shown = dialog == panel.limb();
                dialog->close();
            });
            press(11);
            QVERIFY(shown);
            break;
        }
        // F12 opens the panel's Connection dialog. A 50 ms exchange period lets the bench answer
        // the calibration write while the dialog is open, and the only recorded exit code must be
        // 0.
        case 12: {
            // The bench answers the calibration write at once.
            panel.exchangeTimer()->setInterval(50);
            bool shown = false;
            const ModalHook hook = whenModal<Connection>([&](Connection* dialog) {
                shown = dialog == panel.connection();
                dialog->close();
            });
            press(12);
            QVERIFY(shown);
            QCOMPARE(exitCodes(), QList<int>{0});
            break;
        }
        }
    }

    // ---- measuring glasses -----------------------------------------------------------

    void glasses_data()
    {
        // Each row writes one glass's line edit and gives the bar level expected. Empty,
        // non-numeric, above-260 and negative texts all give 0.
        QTest::addColumn<int>("glass");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("level");
        QTest::newRow("123") << 1 << "123" << 123;
        QTest::newRow("260") << 12 << "260" << 260;
        QTest::newRow("empty") << 5 << "" << 0;
        QTest::newRow("not a number") << 7 << "abc" << 0;
        QTest::newRow("too much") << 9 << "999" << 0;
        QTest::newRow("negative") << 3 << "-4" << 0;
    }
    void glasses()
    {
        QFETCH(int, glass);
        QFETCH(QString, text);
        QFETCH(int, level);
        Bench bench;
        const QString n = QStringLiteral("%1").arg(glass, 2, 10, QLatin1Char('0'));
        auto* edit = bench.panel->findChild<QLineEdit*>("lineEdit_" + n);
        auto* bar = bench.panel->findChild<QProgressBar*>("progressBar_" + n);
        // "100" is written first so the bar holds a non-zero value. A 0 for a bad text then shows
        // that the bar was reset, not left untouched.
        edit->setText("100");
        edit->setText(text);
        QCOMPARE(bar->value(), level);
        // Each edit drives only its own bar, so all eleven other bars stay at 0.
        for (QProgressBar* other : bench.panel->findChildren<QProgressBar*>())
            if (other != bar)
                QCOMPARE(other->value(), 0);
    }

    // The typed keys go through the edit's own input checks: only digits stay, so "2a5-x0" becomes
    // "250", and the bar follows at 250.
    void glassesTakeOnlyWholeNumbers()
    {
        Bench bench;
        auto* edit = bench.panel->findChild<QLineEdit*>("lineEdit_04");
        QTest::keyClicks(edit, "2a5-x0");
        QCOMPARE(edit->text(), QStringLiteral("250"));
        QCOMPARE(bench.panel->findChild<QProgressBar*>("progressBar_04")->value(), 250);
    }

    // ---- resize -------------------------------------------------------------------

    void resize_data()
    {
        // Expected positions from the pure layout function. The buttons row is centred across the
        // width: (1224 - 1100) / 2 = 62 and (1920 - 1100) / 2 = 410. The bench frame shifts by the
        // same 348.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("buttons");
        QTest::addColumn<QPoint>("benchFrame");
        QTest::newRow("as designed") << QSize(1224, 670) << QPoint(62, 514) << QPoint(154, 0);
        // Going from 670 to 1000 pixels high moves the row down by the 330 extra pixels, from 514
        // to 844.
        QTest::newRow("full HD") << QSize(1920, 1000) << QPoint(410, 844) << QPoint(502, 0);
        // So low that the row would cover the injection angles: it goes
        // right under them.
        QTest::newRow("very low") << QSize(1224, 500) << QPoint(62, 504) << QPoint(154, 0);
    }
    // Checks tnvdview::benchLayout on its own, then checks the shown panel against it at the size
    // it actually took.
    void resize()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, buttons);
        QFETCH(QPoint, benchFrame);
        // These three sizes equal the form as built (checked below), so the pure call and the live
        // panel use the same inputs.
        const QSize buttonRow(1100, 78);
        const QSize frame(1015, 508);
        const QRect angles(100, 458, 910, 46);
        // At a height of 500 the row would sit above 504, the bottom of the angles (458 + 46), so
        // it is placed at 504 instead.
        const tnvdview::BenchLayout layout = tnvdview::benchLayout(size, buttonRow, frame, angles);
        QCOMPARE(layout.buttons, buttons);
        QCOMPARE(layout.benchFrame, benchFrame);

        Bench bench;
        QCOMPARE(bench.find<QWidget>("frame_f_buttons")->size(), buttonRow);
        QCOMPARE(bench.find<QWidget>("frame_tnvd")->size(), frame);
        QCOMPARE(bench.find<QWidget>("groupBox_angles")->geometry(), angles);
        bench.panel->resize(size);
        bench.panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(bench.panel.get()));
        QWidget* row = bench.find<QWidget>("frame_f_buttons");
        QWidget* box = bench.find<QWidget>("groupBox_angles");
        QWidget* panelFrame = bench.find<QWidget>("frame");
        // row->geometry() is in its parent's coordinates. The angles box is mapped into "frame" so
        // the two rectangles are compared in one space.
        const QRect anglesInFrame(box->mapTo(panelFrame, QPoint(0, 0)), box->size());
        QVERIFY(!row->geometry().intersects(anglesInFrame));
        // Uses the panel's real size after show(), which may differ from the size requested.
        QCOMPARE(row->pos(), tnvdview::benchLayout(bench.panel->size(), buttonRow, frame, angles).buttons);
    }
};

// Provides main() for this test class, and the moc file is included because the class uses
// Q_OBJECT.
KORVANE_TEST_MAIN(TestTnvdPanel)
#include "tst_tnvdpanel.moc"

// The CP tester window as its form builds it: every object under its name,
// class and parent, the ranges, steps and defaults of the set-point widgets,
// the checkable buttons, the form's own texts and icons, the top-level
// groups in their places and stacking order; and where the layout puts the
// groups for a screen, without a screen.

#include "panels/panelchecks.h"
#include "support/testsupport.h"

#include "cptester/cptesterlayout.h"
#include "cptester/teststep.h"
#include "ui_cptester.h"

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QLCDNumber>
#include <QProgressBar>
#include <QSlider>
#include <QSpinBox>

using namespace panelcheck;

namespace {

// Every object, its class and the object it stands in.
struct Placed {
    const char* name;
    const char* className;
    const char* parent;
};

const Placed kObjects[] = {
    {"frame_buttons", "QWidget", "CPTester"},
    {"cp_tester_frame", "QWidget", "CPTester"},
    {"frame_f_buttons", "QFrame", "CPTester"},
    {"frame_tp", "QFrame", "CPTester"},
    {"frame_t", "QFrame", "CPTester"},
    // left column
    {"buttConnect_2", "QToolButton", "frame_buttons"},
    {"buttConnect_3", "QToolButton", "frame_buttons"},
    {"buttConnect", "QToolButton", "frame_buttons"},
    {"frame_tank", "QFrame", "frame_buttons"},
    {"frame_rpm", "QFrame", "frame_buttons"},
    {"label_14", "QLabel", "frame_buttons"},
    {"label_tank", "QLabel", "frame_tank"},
    {"label_tank_cold", "QLabel", "frame_tank"},
    {"label_tank_heat", "QLabel", "frame_tank"},
    {"label_cooling", "QLabel", "frame_tank"},
    {"label_heat", "QLabel", "frame_tank"},
    {"frame_temperature", "QFrame", "frame_tank"},
    {"doubleSpinBox_temp_tnvd", "QDoubleSpinBox", "frame_tank"},
    {"label_tank_empty", "QLabel", "frame_tank"},
    {"label_33", "QLabel", "frame_temperature"},
    {"label_9", "QLabel", "frame_temperature"},
    {"label_temperat_2", "QLabel", "frame_temperature"},
    {"label_temperat", "QLabel", "frame_temperature"},
    {"label_34", "QLabel", "frame_rpm"},
    {"frame_turns", "QFrame", "frame_rpm"},
    {"rpm", "QSpinBox", "frame_rpm"},
    {"label_11", "QLabel", "frame_turns"},
    {"label_direction_3", "QLabel", "frame_turns"},
    {"label_dir_2", "QLabel", "frame_turns"},
    {"label_rpms", "QLabel", "frame_turns"},
    // centre column
    {"flow_frames", "QFrame", "cp_tester_frame"},
    {"frame", "QFrame", "cp_tester_frame"},
    {"widget_2", "QWidget", "cp_tester_frame"},
    {"frame_angle", "QFrame", "frame"},
    {"frame_flow1", "QFrame", "flow_frames"},
    {"frame_flow2", "QFrame", "flow_frames"},
    {"label_flow1", "QLabel", "frame_flow1"},
    {"fl1_resetButton", "QPushButton", "frame_flow1"},
    {"progressBar_flow1", "QProgressBar", "frame_flow1"},
    {"frame_angle_7", "QFrame", "frame_flow1"},
    {"label", "QLabel", "frame_angle_7"},
    {"fl1_flow_in", "QLabel", "frame_angle_7"},
    {"label_2", "QLabel", "frame_angle_7"},
    {"fl1_middleflow_in", "QLabel", "frame_angle_7"},
    {"label_7", "QLabel", "frame_angle_7"},
    {"fl1_flow_in_2", "QLabel", "frame_angle_7"},
    {"label_3", "QLabel", "frame_flow1"},
    {"fl1_middleflow_in_2", "QLabel", "frame_angle_7"},
    {"line", "QFrame", "frame_angle_7"},
    {"line_2", "QFrame", "frame_angle_7"},
    {"line_4", "QFrame", "frame_flow1"},
    {"label_flow2", "QLabel", "frame_flow2"},
    {"fl2_resetButton", "QPushButton", "frame_flow2"},
    {"progressBar_flow2", "QProgressBar", "frame_flow2"},
    {"frame_angle_6", "QFrame", "frame_flow2"},
    {"label_4", "QLabel", "frame_angle_6"},
    {"fl2_flow_in", "QLabel", "frame_angle_6"},
    {"label_5", "QLabel", "frame_angle_6"},
    {"fl2_middleflow_in", "QLabel", "frame_angle_6"},
    {"label_8", "QLabel", "frame_angle_6"},
    {"fl2_flow_in_2", "QLabel", "frame_angle_6"},
    {"label_6", "QLabel", "frame_angle_6"},
    {"fl2_middleflow_in_2", "QLabel", "frame_angle_6"},
    {"line_3", "QFrame", "frame_angle_6"},
    {"line_5", "QFrame", "frame_angle_6"},
    {"line_6", "QFrame", "frame_angle_6"},
    {"label_angle_9", "QLabel", "frame_angle"},
    {"hp_pressure_in", "QLabel", "frame_angle"},
    {"label_angle_3", "QLabel", "frame_angle"},
    {"hp_skvaj_in", "QLabel", "frame_angle"},
    {"label_angle_8", "QLabel", "frame_angle"},
    {"hp_pressure_out", "QSpinBox", "frame_angle"},
    {"pushButton", "QPushButton", "frame_angle"},
    {"frame_angle_2", "QFrame", "widget_2"},
    {"widget_volt", "QWidget", "widget_2"},
    {"frame_angle_3", "QFrame", "widget_2"},
    {"label_angle_36", "QLabel", "frame_angle_2"},
    {"pushButton_check_lp1", "QPushButton", "frame_angle_2"},
    {"plot_lp1", "QCustomPlot", "frame_angle_2"},
    {"label_angle_4", "QLabel", "frame_angle_2"},
    {"lp1_current_in", "QLabel", "frame_angle_2"},
    {"label_angle_5", "QLabel", "frame_angle_2"},
    {"lp1_skvaj_in", "QLabel", "frame_angle_2"},
    {"lp1_current_radioButt", "QRadioButton", "frame_angle_2"},
    {"lp1_current_out", "QSlider", "frame_angle_2"},
    {"label_angle_10", "QLabel", "frame_angle_2"},
    {"label_angle_11", "QLabel", "frame_angle_2"},
    {"lp1_currentLcdNum", "QLCDNumber", "frame_angle_2"},
    {"lp1_skvaj_radioButt", "QRadioButton", "frame_angle_2"},
    {"lp1_skvaj_out", "QSlider", "frame_angle_2"},
    {"label_angle_12", "QLabel", "frame_angle_2"},
    {"label_angle_13", "QLabel", "frame_angle_2"},
    {"lp1_skvajLcdNum", "QLCDNumber", "frame_angle_2"},
    {"label_angle_44", "QLabel", "frame_angle_3"},
    {"pushButton_check_lp2", "QPushButton", "frame_angle_3"},
    {"plot_lp2", "QCustomPlot", "frame_angle_3"},
    {"label_angle_16", "QLabel", "frame_angle_3"},
    {"lp2_current_in", "QLabel", "frame_angle_3"},
    {"label_angle_18", "QLabel", "frame_angle_3"},
    {"lp2_skvaj_in", "QLabel", "frame_angle_3"},
    {"lp2_current_radioButt", "QRadioButton", "frame_angle_3"},
    {"lp2_current_out", "QSlider", "frame_angle_3"},
    {"label_angle_14", "QLabel", "frame_angle_3"},
    {"label_angle_17", "QLabel", "frame_angle_3"},
    {"lp2_currentLcdNum", "QLCDNumber", "frame_angle_3"},
    {"lp2_skvaj_radioButt", "QRadioButton", "frame_angle_3"},
    {"lp2_skvaj_out", "QSlider", "frame_angle_3"},
    {"label_angle_19", "QLabel", "frame_angle_3"},
    {"label_angle_20", "QLabel", "frame_angle_3"},
    {"lp2_skvajLcdNum", "QLCDNumber", "frame_angle_3"},
    {"rb_12", "QRadioButton", "widget_volt"},
    {"rb_24", "QRadioButton", "widget_volt"},
    {"frame_rpm_2", "QFrame", "widget_volt"},
    {"label_13", "QLabel", "widget_volt"},
    {"edit_freq", "QSpinBox", "widget_volt"},
    {"label_12", "QLabel", "frame_rpm_2"},
    {"frame_rpm_3", "QFrame", "frame_rpm_2"},
    {"label_rp2", "QLabel", "frame_rpm_3"},
    {"checkBox_hp0", "QCheckBox", "frame_rpm_2"},
    {"label_angl", "QLabel", "frame_rpm_2"},
    {"label_angl2", "QLabel", "frame_rpm_2"},
    // function keys
    {"toolButton_Stop", "QToolButton", "frame_f_buttons"},
    {"toolButton_Start", "QToolButton", "frame_f_buttons"},
    {"toolButton_Direct", "QToolButton", "frame_f_buttons"},
    {"toolButton_RpmInc", "QToolButton", "frame_f_buttons"},
    {"toolButton_RpmDec", "QToolButton", "frame_f_buttons"},
    {"toolButton_HP_Inc", "QToolButton", "frame_f_buttons"},
    {"toolButton_HP_Dec", "QToolButton", "frame_f_buttons"},
    // test-plan column
    {"pushButton_open_tp", "QPushButton", "frame_tp"},
    {"pushButton_close_tp", "QPushButton", "frame_tp"},
    {"pushButton_prot_tp", "QPushButton", "frame_tp"},
    {"pushButton_data_client", "QPushButton", "frame_tp"},
    {"pushButton_start_tp", "QPushButton", "frame_tp"},
    {"pushButton_stop_tp", "QPushButton", "frame_tp"},
    {"pushButton_tp_prev", "QPushButton", "frame_tp"},
    {"pushButton_tp_next", "QPushButton", "frame_tp"},
    {"checkBox_autotest", "QCheckBox", "frame_tp"},
    {"label_tp_back_time", "QLabel", "frame_tp"},
    {"spinBox_tp_timer", "QSpinBox", "frame_tp"},
    {"checkBox_print_graph", "QCheckBox", "frame_tp"},
    {"label_test_plan", "QLabel", "frame_tp"},
    {"plainTextEdit", "QPlainTextEdit", "frame_tp"},
    {"tableWidget_tp_steps", "QTableWidget", "frame_tp"},
    {"plainTextEdit_prot_tp", "QPlainTextEdit", "frame_tp"},
    {"plainTextEdit_client", "QPlainTextEdit", "frame_tp"},
    // fuel group
    {"label_t_in", "QLabel", "frame_t"},
    {"label_t_out", "QLabel", "frame_t"},
    {"frame_t_press1", "QFrame", "frame_t"},
    {"frame_t_temp1", "QFrame", "frame_t"},
    {"frame_t_temp2", "QFrame", "frame_t"},
    {"frame_t_press2", "QFrame", "frame_t"},
    {"doubleSpinBox_t_temp1", "QDoubleSpinBox", "frame_t"},
    {"doubleSpinBox_t_temp2", "QDoubleSpinBox", "frame_t"},
    {"label_10", "QLabel", "frame_t"},
    {"butt_fuel", "QToolButton", "frame_t"},
    {"label_39", "QLabel", "frame_t_press1"},
    {"label_t_press1", "QLabel", "frame_t_press1"},
    {"label_temperat_13", "QLabel", "frame_t_press1"},
    {"label_37", "QLabel", "frame_t_temp1"},
    {"label_t_temp1", "QLabel", "frame_t_temp1"},
    {"label_temperat_9", "QLabel", "frame_t_temp1"},
    {"label_15", "QLabel", "frame_t_temp1"},
    {"label_44", "QLabel", "frame_t_temp2"},
    {"label_t_temp2", "QLabel", "frame_t_temp2"},
    {"label_temperat_23", "QLabel", "frame_t_temp2"},
    {"label_19", "QLabel", "frame_t_temp2"},
    {"label_42", "QLabel", "frame_t_press2"},
    {"label_t_press2", "QLabel", "frame_t_press2"},
    {"label_temperat_19", "QLabel", "frame_t_press2"},
};

const QString kRichDash = QStringLiteral("<html><head/><body><p>-.-</p></body></html>");

// The form's own texts (the rest are set by the language switch).
const std::pair<const char*, const char*> kFormTexts[] = {
    {"buttConnect_2", "Test Bench"}, {"buttConnect_3", "Flow Meter"}, {"buttConnect", "Cp Tester"},
    {"label_cooling", "Cooling"}, {"label_heat", "Heat"}, {"label_dir_2", "L"}, {"label_rpms", "--"},
    {"fl1_resetButton", "(0)"}, {"fl2_resetButton", "(0)"},
    {"fl1_flow_in", "----"}, {"fl1_middleflow_in", "----"}, {"fl1_flow_in_2", "----"},
    {"fl1_middleflow_in_2", "----"}, {"fl2_flow_in", "----"}, {"fl2_middleflow_in", "----"},
    {"fl2_flow_in_2", "----"}, {"fl2_middleflow_in_2", "----"},
    {"label_7", "MIN"}, {"label_3", "MAX"}, {"label_8", "MIN"}, {"label_6", "MAX"},
    {"hp_pressure_in", "-------"}, {"hp_skvaj_in", "-------"}, {"label_angle_8", "HP"},
    {"label_angle_36", "LP1"}, {"label_angle_44", "LP2"},
    {"pushButton_check_lp1", "Check"}, {"pushButton_check_lp2", "Check"},
    {"lp1_current_in", "-------"}, {"lp1_skvaj_in", "-------"}, {"lp2_current_in", "-------"},
    {"lp2_skvaj_in", "-------"},
    {"label_angle_10", "0"}, {"label_angle_11", "5"}, {"label_angle_12", "0"}, {"label_angle_13", "100"},
    {"label_angle_14", "0"}, {"label_angle_17", "5"}, {"label_angle_19", "0"}, {"label_angle_20", "100"},
    {"rb_12", "12V"}, {"rb_24", "24V"}, {"label_rp2", "--"}, {"checkBox_hp0", "Hp0"}, {"label_angl2", "--"},
    {"label_13", "F"}, {"checkBox_autotest", "auto\ntest"}, {"label_tp_back_time", "timer"},
    {"checkBox_print_graph", "Print Graph"}, {"label_test_plan", "Test Plan steps"},
    {"label_temperat_2", "<html><head/><body><p>-.-</p></body></html>"},
    {"label_t_press1", "<html><head/><body><p>-.-</p></body></html>"},
    {"label_t_temp1", "<html><head/><body><p>-.-</p></body></html>"},
    {"label_t_temp2", "<html><head/><body><p>-.-</p></body></html>"},
    {"label_t_press2", "<html><head/><body><p>-.-</p></body></html>"},
};

// A null widget, as findChild returns for an unknown name, fails both casts and yields an empty
// string, so formTexts then fails on the compare: every expected text in kFormTexts is non-empty.
QString textOf(QWidget* w)
{
    // For a label whose text is markup, text() returns the raw html, which is why the html rows in
    // kFormTexts are compared character for character rather than as the displayed -.-.
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    // QAbstractButton covers QPushButton, QToolButton, QRadioButton and QCheckBox alike, which is
    // how texts such as "(0)", "12V" and "auto\ntest" are read through one branch.
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    return QString();
}

} // namespace

// One root widget is filled once by setupUi and shared by every test function; QtTest runs private
// slots in declaration order, so a test that changes widget state must put it back before it ends.
class TestCPTesterForm : public QObject {
    Q_OBJECT

    QWidget root;
    // The tests look widgets up by object name rather than through these generated members, so
    // they check the names the form assigns.
    Ui::CPTester ui;

    // Searches root's whole subtree, since findChild is recursive by default, and returns the
    // first object of type T with that name, or null when none matches or the object is not a T.
    template <class T = QWidget>
    T* find(const char* name)
    {
        return root.findChild<T*>(QLatin1String(name));
    }

private slots:
    // QtTest calls initTestCase once before the first test function, so the form exists for all of
    // them; root is never shown, so every geometry checked is the one setupUi assigned.
    void initTestCase()
    {
        ui.setupUi(&root);
    }

    void topLevel()
    {
        QCOMPARE(root.objectName(), QStringLiteral("CPTester"));
        QCOMPARE(root.size(), QSize(1276, 1008));
        // children() lists sibling widgets in stacking order, bottom first, because raise() and
        // lower() reorder it; collecting the widget children therefore gives the order they are
        // painted in.
        QStringList stacked;
        // Non-widget children such as layouts are not painted and must not count toward the
        // stacking order.
        for (QObject* child : root.children())
            if (child->isWidgetType())
                stacked << child->objectName();
        // Bottom first: the fuel group lies over everything.
        QCOMPARE(stacked, (QStringList{"cp_tester_frame", "frame_buttons", "frame_f_buttons", "frame_tp", "frame_t"}));
        // frame_buttons spans rows 9 to 859 (9 + 851 - 1), ending below the fuel group's last row
        // 790 but above the function keys' first row 820.
        QCOMPARE(find("frame_buttons")->geometry(), QRect(9, 9, 151, 851));
        QCOMPARE(find("cp_tester_frame")->geometry(), QRect(170, 10, 601, 581));
        QCOMPARE(find("frame_f_buttons")->geometry(), QRect(160, 820, 631, 81));
        // A y of -20 puts the test-plan column's first 20 rows above root's top edge; its last row
        // is 530.
        QCOMPARE(find("frame_tp")->geometry(), QRect(790, -20, 411, 551));
        QCOMPARE(find("frame_t")->geometry(), QRect(170, 600, 601, 191));
        QCOMPARE(find<QFrame>("frame_f_buttons")->frameShape(), QFrame::NoFrame);
        QCOMPARE(find<QFrame>("frame_tp")->frameShape(), QFrame::StyledPanel);
        QCOMPARE(find<QFrame>("frame_tp")->lineWidth(), 2);
        QCOMPARE(find<QFrame>("frame_t")->frameShape(), QFrame::Box);

        // Unlike the top-level scan, this takes every child without filtering, so any extra object
        // on cp_tester_frame would break the three-name list.
        QStringList centre;
        for (QObject* child : find("cp_tester_frame")->children())
            centre << child->objectName();
        // Bottom first: frame covers rows 160 to 330, sharing row 160 with flow_frames (rows 0 to
        // 160) and row 330 with widget_2 (rows 330 to 580), and being topmost it is drawn over
        // both.
        QCOMPARE(centre, (QStringList{"widget_2", "flow_frames", "frame"}));
        QCOMPARE(find("flow_frames")->geometry(), QRect(1, 0, 601, 161));
        QCOMPARE(find("frame")->geometry(), QRect(0, 160, 601, 171));
        QCOMPARE(find("frame_angle")->geometry(), QRect(0, 0, 601, 171));
        QCOMPARE(find("widget_2")->geometry(), QRect(0, 330, 601, 251));
        // Inside widget_2 the three panels run left to right: frame_angle_2 ends at column 256,
        // widget_volt covers 263 to 333 and frame_angle_3 starts at 340.
        QCOMPARE(find("frame_angle_2")->geometry(), QRect(1, 0, 256, 244));
        QCOMPARE(find("widget_volt")->geometry(), QRect(263, 1, 71, 241));
        QCOMPARE(find("frame_angle_3")->geometry(), QRect(340, 1, 261, 244));
        // Minimum sizes are pinned apart from geometry: frame_angle_3 is 261 wide but may shrink
        // to 256, the width of frame_angle_2.
        QCOMPARE(find("frame_angle_3")->minimumSize(), QSize(256, 244));
        QCOMPARE(find("widget_volt")->minimumSize(), QSize(70, 58));
        // frame_flow1's minimum height of 187 and frame_flow2's maximum of 188 both exceed
        // flow_frames' height of 161; the test fixes them as the form sets them.
        QCOMPARE(find("frame_flow1")->minimumHeight(), 187);
        QCOMPARE(find("frame_flow2")->maximumHeight(), 188);
    }

    // One data row per kObjects entry, tagged with the object name so a failing row names its
    // object.
    void everyObject_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parent");
        for (const Placed& o : kObjects)
            QTest::newRow(o.name) << o.name << o.className << o.parent;
    }
    void everyObject()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, parent);
        // findChildren searches all of root's descendants, so a size of 1 shows the name occurs
        // exactly once in the whole tree; on a mismatch QCOMPARE returns before first() is
        // reached.
        const QList<QWidget*> found = root.findChildren<QWidget*>(name);
        QCOMPARE(found.size(), 1);
        // metaObject() gives the most-derived class, so a QLCDNumber would not pass as "QFrame"
        // even though it derives from QFrame.
        QCOMPARE(QString::fromLatin1(found.first()->metaObject()->className()), className);
        // Only the direct parent counts: a label inside frame_temperature must list
        // frame_temperature, not frame_tank.
        QCOMPARE(found.first()->parentWidget()->objectName(), parent);
    }

    // Every column is double so one table holds integer widgets (QSpinBox, QSlider) and
    // QDoubleSpinBox alike; the integers are converted before comparing, which is exact for these
    // whole numbers.
    void rangesAndDefaults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("value");
        // The speed set point takes the bench's range only.
        QTest::newRow("rpm") << "rpm" << 0.0 << 8000.0 << 1.0 << 0.0;
        QTest::newRow("hp_pressure_out") << "hp_pressure_out" << 0.0 << 65000.0 << 1.0 << 0.0;
        QTest::newRow("edit_freq") << "edit_freq" << 0.0 << 65000.0 << 1.0 << 0.0;
        QTest::newRow("spinBox_tp_timer") << "spinBox_tp_timer" << 0.0 << 65000.0 << 1.0 << 0.0;
        QTest::newRow("doubleSpinBox_t_temp1") << "doubleSpinBox_t_temp1" << 0.0 << 1000.0 << 1.0 << 0.0;
        QTest::newRow("doubleSpinBox_t_temp2") << "doubleSpinBox_t_temp2" << 0.0 << 1000.0 << 1.0 << 0.0;
        // The bench's temperature set points: the box shows what is sent.
        QTest::newRow("doubleSpinBox_temp_tnvd") << "doubleSpinBox_temp_tnvd" << 5.0 << 60.0 << 1.0 << 40.0;
        // The current sliders run 0 to 500 in steps of 50, eleven positions in all; the labels
        // beside lp1's slider, label_angle_10 and label_angle_11, read 0 and 5.
        QTest::newRow("lp1_current_out") << "lp1_current_out" << 0.0 << 500.0 << 50.0 << 0.0;
        QTest::newRow("lp2_current_out") << "lp2_current_out" << 0.0 << 500.0 << 50.0 << 0.0;
        // The duty sliders run 0 to 100 in steps of 1, matching their end labels 0 and 100
        // (label_angle_12 and label_angle_13).
        QTest::newRow("lp1_skvaj_out") << "lp1_skvaj_out" << 0.0 << 100.0 << 1.0 << 0.0;
        QTest::newRow("lp2_skvaj_out") << "lp2_skvaj_out" << 0.0 << 100.0 << 1.0 << 0.0;
    }
    void rangesAndDefaults()
    {
        QFETCH(QString, name);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, step);
        QFETCH(double, value);
        QWidget* w = root.findChild<QWidget*>(name);
        QVERIFY(w);
        // QSpinBox and QDoubleSpinBox are separate QAbstractSpinBox subclasses, so at most one
        // cast succeeds and the branch order does not matter; anything else must be a slider, or
        // the row fails at QVERIFY.
        if (auto* box = qobject_cast<QSpinBox*>(w)) {
            QCOMPARE(double(box->minimum()), minimum);
            QCOMPARE(double(box->maximum()), maximum);
            QCOMPARE(double(box->singleStep()), step);
            QCOMPARE(double(box->value()), value);
        } else if (auto* decimal = qobject_cast<QDoubleSpinBox*>(w)) {
            // Zero decimals makes the double boxes show whole numbers, like the integer ones.
            QCOMPARE(decimal->decimals(), 0);
            QCOMPARE(decimal->minimum(), minimum);
            QCOMPARE(decimal->maximum(), maximum);
            QCOMPARE(decimal->singleStep(), step);
            QCOMPARE(decimal->value(), value);
        } else {
            auto* slider = qobject_cast<QSlider*>(w);
            QVERIFY(slider);
            QCOMPARE(double(slider->minimum()), minimum);
            QCOMPARE(double(slider->maximum()), maximum);
            QCOMPARE(double(slider->singleStep()), step);
            QCOMPARE(double(slider->value()), value);
            // Orientation and ticks are checked only in the slider branch and apply to all four
            // slider rows.
            QCOMPARE(slider->orientation(), Qt::Horizontal);
            QCOMPARE(slider->tickPosition(), QSlider::TicksAbove);
        }
    }

    // A run refuses a step whose set points lie outside these boxes, so
    // the ranges it holds a step to are theirs.
    void theRunsRangesAreTheBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        // rangesAndDefaults pins these same boxes to literals, so both tests pass only if, for
        // example, speedMax is 8000, temperatureMin is 5 and temperatureMax is 60.
        QTest::newRow("rpm") << "rpm" << 0 << StandRange::speedMax;
        QTest::newRow("doubleSpinBox_temp_tnvd") << "doubleSpinBox_temp_tnvd" << StandRange::temperatureMin
                                                 << StandRange::temperatureMax;
        QTest::newRow("edit_freq") << "edit_freq" << 0 << StandRange::frequencyMax;
        // Both current sliders are held to one constant and both duty sliders to another, so lp1
        // and lp2 cannot differ without a failure; with rangesAndDefaults, currentMaxHundredths
        // must be 500.
        for (const char* name : {"lp1_current_out", "lp2_current_out"})
            QTest::newRow(name) << name << 0 << StandRange::currentMaxHundredths;
        for (const char* name : {"lp1_skvaj_out", "lp2_skvaj_out"})
            QTest::newRow(name) << name << 0 << StandRange::dutyMax;
        // With rangesAndDefaults, highPressureMaxBar must equal 65000, the upper limit of
        // hp_pressure_out.
        QTest::newRow("hp_pressure_out") << "hp_pressure_out" << 0 << StandRange::highPressureMaxBar;
        // The two doubleSpinBox_t_temp rows are held to modulePressureMax, which with
        // rangesAndDefaults means 1000.
        for (const char* name : {"doubleSpinBox_t_temp1", "doubleSpinBox_t_temp2"})
            QTest::newRow(name) << name << 0 << StandRange::modulePressureMax;
    }
    void theRunsRangesAreTheBoxes()
    {
        QFETCH(QString, name);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QWidget* w = root.findChild<QWidget*>(name);
        QVERIFY(w);
        // These columns are int, so a double box's limits are compared against the int converted
        // to double.
        if (auto* decimal = qobject_cast<QDoubleSpinBox*>(w)) {
            QCOMPARE(decimal->minimum(), double(minimum));
            QCOMPARE(decimal->maximum(), double(maximum));
        } else if (auto* box = qobject_cast<QSpinBox*>(w)) {
            QCOMPARE(box->minimum(), minimum);
            QCOMPARE(box->maximum(), maximum);
        } else {
            auto* slider = qobject_cast<QSlider*>(w);
            QVERIFY(slider);
            QCOMPARE(slider->minimum(), minimum);
            QCOMPARE(slider->maximum(), maximum);
        }
    }

    // pageStep 1 against singleStep 50: from 100, an arrow key moves the slider to 150, while Page
    // Up moves it to 101.
    void currentSlidersPageByOne()
    {
        QCOMPARE(find<QSlider>("lp1_current_out")->pageStep(), 1);
        QCOMPARE(find<QSlider>("lp2_current_out")->pageStep(), 1);
    }

    // Of the rows, only pushButton_prot_tp and butt_fuel are not checkable, so clicking them
    // leaves no checked state; each radio pair starts with exactly one member checked.
    void checkableAndChecked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("checked");
        QTest::newRow("buttConnect") << "buttConnect" << true << false;
        QTest::newRow("buttConnect_2") << "buttConnect_2" << true << false;
        QTest::newRow("buttConnect_3") << "buttConnect_3" << true << false;
        QTest::newRow("pushButton_check_lp1") << "pushButton_check_lp1" << true << false;
        QTest::newRow("pushButton_check_lp2") << "pushButton_check_lp2" << true << false;
        QTest::newRow("pushButton_data_client") << "pushButton_data_client" << true << false;
        QTest::newRow("pushButton_prot_tp") << "pushButton_prot_tp" << false << false;
        QTest::newRow("butt_fuel") << "butt_fuel" << false << false;
        QTest::newRow("lp1_current_radioButt") << "lp1_current_radioButt" << true << true;
        QTest::newRow("lp1_skvaj_radioButt") << "lp1_skvaj_radioButt" << true << false;
        QTest::newRow("lp2_current_radioButt") << "lp2_current_radioButt" << true << true;
        QTest::newRow("lp2_skvaj_radioButt") << "lp2_skvaj_radioButt" << true << false;
        QTest::newRow("rb_12") << "rb_12" << true << true;
        QTest::newRow("rb_24") << "rb_24" << true << false;
        QTest::newRow("checkBox_hp0") << "checkBox_hp0" << true << false;
        QTest::newRow("checkBox_autotest") << "checkBox_autotest" << true << false;
        QTest::newRow("checkBox_print_graph") << "checkBox_print_graph" << true << false;
    }
    void checkableAndChecked()
    {
        QFETCH(QString, name);
        QFETCH(bool, checkable);
        QFETCH(bool, checked);
        // QAbstractButton covers push, tool and radio buttons and check boxes, so one lookup
        // serves every row.
        auto* button = root.findChild<QAbstractButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->isCheckable(), checkable);
        QCOMPARE(button->isChecked(), checked);
    }

    // Each pair of radio buttons excludes the other; the groups do not.
    void radioGroupsAreIndependent()
    {
        // Radio buttons are auto-exclusive among siblings of one parent: lp1's pair lives in
        // frame_angle_2, lp2's in frame_angle_3 and rb_12/rb_24 in widget_volt, so this unchecks
        // only lp1_current_radioButt.
        find<QRadioButton>("lp1_skvaj_radioButt")->setChecked(true);
        QVERIFY(!find<QRadioButton>("lp1_current_radioButt")->isChecked());
        QVERIFY(find<QRadioButton>("lp2_current_radioButt")->isChecked());
        QVERIFY(find<QRadioButton>("rb_12")->isChecked());
        // Restores the default setupUi left, because root is shared with the test functions that
        // run later; by the same exclusivity this unchecks lp1_skvaj_radioButt again.
        find<QRadioButton>("lp1_current_radioButt")->setChecked(true);
    }

    void formTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // Each row is tagged with the object name, and its expected text is converted from the
        // UTF-8 literal.
        for (const auto& t : kFormTexts)
            QTest::newRow(t.first) << t.first << QString::fromUtf8(t.second);
    }
    void formTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(textOf(root.findChild<QWidget*>(name)), text);
    }

    void richTexts()
    {
        // With AutoText, QLabel renders rich text exactly when Qt::mightBeRichText accepts the
        // text, which the next line confirms for the empty-tank label.
        QCOMPARE(find<QLabel>("label_tank_empty")->textFormat(), Qt::AutoText);
        QVERIFY(Qt::mightBeRichText(find<QLabel>("label_tank_empty")->text()));
        QVERIFY(find<QLabel>("label_tank_empty")->text().contains(QStringLiteral(">---<")));
        // Only fragments are matched, so the surrounding html may vary; each fragment fixes the
        // 12pt size and the visible word.
        QVERIFY(find<QLabel>("label_flow1")->text().contains(QStringLiteral("font-size:12pt;\">Flow1<")));
        QVERIFY(find<QLabel>("label_flow2")->text().contains(QStringLiteral("font-size:12pt;\">Flow2<")));
        // QVERIFY2 reports the failing label's name; each unit label's html puts the 0 in a
        // superscript span directly before the C.
        for (const char* unit : {"label_temperat", "label_temperat_9", "label_temperat_23"})
            QVERIFY2(find<QLabel>(unit)->text().contains(QStringLiteral("vertical-align:super;\">0</span>C")), unit);
        // The expected text ends in a newline, so the edit must hold exactly three dashes and a
        // line break.
        QCOMPARE(find<QPlainTextEdit>("plainTextEdit")->toPlainText(), QStringLiteral("---\n"));
        // plainTextEdit is read-only, while the client and protocol edits accept typing.
        QVERIFY(find<QPlainTextEdit>("plainTextEdit")->isReadOnly());
        QVERIFY(!find<QPlainTextEdit>("plainTextEdit_client")->isReadOnly());
        QVERIFY(!find<QPlainTextEdit>("plainTextEdit_prot_tp")->isReadOnly());
    }

    void icons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("side");
        // Every icon path is built under this resource prefix; the rows differ only in file name
        // and icon side.
        const QString pics = QStringLiteral(":/new/icon/pics/");
        // The four link buttons share one icon at 32 pixels.
        for (const char* link : {"buttConnect", "buttConnect_2", "buttConnect_3", "butt_fuel"})
            QTest::newRow(link) << link << pics + "power_off.png" << 32;
        // Stop's icon is 31 pixels square, one less than each of the other function keys.
        QTest::newRow("toolButton_Stop") << "toolButton_Stop" << pics + "stop_signal.png" << 31;
        QTest::newRow("toolButton_Start") << "toolButton_Start" << pics + "forward_arrow_back_redo.png" << 32;
        QTest::newRow("toolButton_Direct") << "toolButton_Direct" << pics + "rotate.png" << 32;
        QTest::newRow("toolButton_RpmInc") << "toolButton_RpmInc" << pics + "add_64x64.png" << 32;
        QTest::newRow("toolButton_RpmDec") << "toolButton_RpmDec" << pics + "minus__64x64.png" << 32;
        QTest::newRow("toolButton_HP_Inc") << "toolButton_HP_Inc" << pics + "add_2_64x64.png" << 32;
        QTest::newRow("toolButton_HP_Dec") << "toolButton_HP_Dec" << pics + "minus_2_64x64.png" << 32;
    }
    void icons()
    {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(int, side);
        auto* button = root.findChild<QToolButton*>(name);
        QVERIFY(button);
        // The icon file and the drawn icon size are checked separately, since a button can show
        // the right file at any size.
        QVERIFY(showsIcon(button, icon));
        QCOMPARE(button->iconSize(), QSize(side, side));
        // The toolButton_ prefix marks the seven function keys, which share one size,
        // text-under-icon style and font; for the link buttons only the style is checked.
        if (name.startsWith("toolButton_")) {
            QCOMPARE(button->size(), QSize(89, 74));
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QCOMPARE(button->font().family(), QStringLiteral("Tahoma"));
            QCOMPARE(button->font().pointSize(), 9);
        } else {
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        }
    }

    void sunkenLinesSeparateTheFlowRows()
    {
        // Each line is a QFrame (see kObjects): line_4 lies in frame_flow1, line and line_2 in
        // frame_angle_7, and the rest in frame_angle_6.
        for (const char* name : {"line", "line_2", "line_3", "line_4", "line_5", "line_6"}) {
            auto* line = find<QFrame>(name);
            QCOMPARE(line->frameShape(), QFrame::HLine);
            QCOMPARE(line->frameShadow(), QFrame::Sunken);
        }
    }

    void functionKeysSideBySide()
    {
        // Starting at -89 means the first key needs x >= 0.
        int lastX = -89;
        for (const char* key : {"toolButton_Stop", "toolButton_Start", "toolButton_Direct", "toolButton_RpmInc",
                                "toolButton_RpmDec", "toolButton_HP_Inc", "toolButton_HP_Dec"}) {
            QWidget* w = find(key);
            // Each key must start at least 89 pixels, the width checked in icons, after the
            // previous one, so keys in this order never overlap.
            QVERIFY2(w->x() >= lastX + 89, key);
            // right() is x + width - 1, so a key must end within frame_f_buttons' 631 columns;
            // seven keys of 89 take 623, leaving 8 pixels of play.
            QVERIFY(w->geometry().right() < 631);
            lastX = w->x();
        }
    }

    void displays()
    {
        auto* bar = find<QProgressBar>("progressBar_flow1");
        QCOMPARE(bar->orientation(), Qt::Vertical);
        QCOMPARE(bar->size(), QSize(20, 121));
        QCOMPARE(bar->value(), 0);
        QVERIFY(bar->isTextVisible());
        // The %p format shows only the percentage number, without a % sign.
        QCOMPARE(bar->format(), QStringLiteral("%p"));
        QCOMPARE(find<QProgressBar>("progressBar_flow2")->orientation(), Qt::Vertical);
        for (const char* lcd : {"lp1_currentLcdNum", "lp2_currentLcdNum", "lp1_skvajLcdNum", "lp2_skvajLcdNum"}) {
            auto* number = find<QLCDNumber>(lcd);
            QCOMPARE(number->segmentStyle(), QLCDNumber::Flat);
            QCOMPARE(number->frameShadow(), QFrame::Sunken);
            QCOMPARE(number->lineWidth(), 2);
        }
        // Only lp1's current display has its digit count checked, and only lp2's its font.
        QCOMPARE(find<QLCDNumber>("lp1_currentLcdNum")->digitCount(), 5);
        QCOMPARE(find<QLCDNumber>("lp2_currentLcdNum")->font().family(), QStringLiteral("MS Gothic"));
        auto* table = find<QTableWidget>("tableWidget_tp_steps");
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(table->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(find("plot_lp1")->minimumSize(), QSize(10, 10));
        // hp_pressure_out spans rows 30 to 100; the HP label above it covers rows 0 to 30, and
        // pushButton starts at row 120 with the same x and width as the box.
        QCOMPARE(find("hp_pressure_out")->geometry(), QRect(430, 30, 151, 71));
        QCOMPARE(find("label_angle_8")->geometry(), QRect(470, 0, 41, 31));
        QCOMPARE(find("pushButton")->geometry(), QRect(430, 120, 151, 41));
    }

    // ---- layout ------------------------------------------------------------

    void layoutOnTheWorkedExample()
    {
        // The inputs repeat the form's own values from topLevel: frame_buttons' geometry, then the
        // sizes of frame_tp, cp_tester_frame, frame_t and frame_f_buttons, on a 1920x1080 screen.
        const CPTesterLayout l = layOutCPTester({QSize(1920, 1080), QRect(9, 9, 151, 851), QSize(411, 551),
                                                 QSize(601, 581), QSize(601, 191), QSize(631, 81)});
        // frameTp.x is the screen width minus frame_tp's width minus 50: 1920 - 411 - 50 = 1459; y
        // is 20.
        QCOMPARE(l.frameTp, QPoint(1459, 20));
        // cp_tester_frame is centred between frame_buttons' right edge, 9 + 151 = 160, and 1459:
        // (160 + 1459) / 2 = 809 in integer division, minus 601 / 2 = 300, gives 509.
        QCOMPARE(l.cpTesterFrame, QPoint(509, 10));
        // frame_t keeps cp_tester_frame's x and starts 5 rows above its bottom: 10 + 581 - 5 =
        // 586.
        QCOMPARE(l.frameT, QPoint(509, 586));
        // The keys start 5 rows below frame_t, 586 + 191 + 5 = 782, and are centred on it: 509 -
        // (631 - 601) / 2 = 494.
        QCOMPARE(l.frameFButtons, QPoint(494, 782));
        QVERIFY(!l.compact);
    }

    // The keys' bottom edge is 863 with the form's sizes: a screen whose
    // last 49 pixels begin at or above it gets the compact layout.
    void compactThreshold_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("compact");
        // 1080 - 49 = 1031 lies below 863, so the full layout is kept.
        QTest::newRow("1920x1080") << QSize(1920, 1080) << false;
        // 913 is the smallest height that is not compact: 913 - 49 = 864 is past 863, while 912 -
        // 49 = 863 is compact.
        QTest::newRow("1280x913") << QSize(1280, 913) << false;
        QTest::newRow("1280x912") << QSize(1280, 912) << true;
        QTest::newRow("1366x768") << QSize(1366, 768) << true;
        QTest::newRow("800x600") << QSize(800, 600) << true;
    }
    void compactThreshold()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, compact);
        const CPTesterLayout l = layOutCPTester({screen, QRect(9, 9, 151, 851), QSize(411, 551), QSize(601, 581),
                                                 QSize(601, 191), QSize(631, 81)});
        QCOMPARE(l.compact, compact);
        // The positions do not depend on the flag: in every row frame_tp sits at width - 411 - 50,
        // and the keys stay at 782.
        QCOMPARE(l.frameTp.x(), screen.width() - 461);
        QCOMPARE(l.frameFButtons.y(), 782);
    }

    // Centred in the gap between the left column and the test-plan column,
    // whatever their sizes; the keys centred under the fuel group.
    void centring()
    {
        // These sizes differ from the form's: frame_buttons ends at 20 + 100 = 120, and frame_tp
        // is 300 wide.
        const CPTesterLayout l = layOutCPTester({QSize(1600, 1200), QRect(20, 9, 100, 851), QSize(300, 551),
                                                 QSize(500, 400), QSize(480, 100), QSize(700, 81)});
        // 1600 - 300 - 50 = 1250.
        QCOMPARE(l.frameTp, QPoint(1250, 20));
        // (120 + 1250) / 2 = 685, minus 500 / 2 = 250, gives x = 435.
        QCOMPARE(l.cpTesterFrame, QPoint((120 + 1250) / 2 - 250, 10));
        // 10 + 400 - 5 = 405; frame_t, though narrower than cp_tester_frame, still takes its x.
        QCOMPARE(l.frameT, QPoint(l.cpTesterFrame.x(), 405));
        // The keys are 220 wider than frame_t, so they start 110 to its left, at 325; their row is
        // 405 + 100 + 5 = 510.
        QCOMPARE(l.frameFButtons, QPoint(l.frameT.x() - 110, 510));
    }
};

// The moc file included below is needed because TestCPTesterForm declares Q_OBJECT inside this
// .cpp.
KORVANE_TEST_MAIN(TestCPTesterForm)
#include "tst_cptesterform.moc"

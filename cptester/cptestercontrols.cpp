// The operator's manual controls of the CP tester panel: the HP and LP set
// points, regulation modes, PWM frequency, supply and HP0 switches, the
// bench's speed, direction, start and stop, the fuel pump, the flow
// resets, a plan step picked in the step table, and the LP check sweeps
// with their plots. Each writes a field of the request, which goes out with
// the next exchange, or tells the test bench or the flow meter through a
// signal.

#include "cptester/cptester.h"
#include "ui_cptester.h"

#include "base/log.h"
#include "cptester/cptestersettings.h"
#include "cptester/lpcontrols.h"
#include "link/devicepanel.h"

#include <QIcon>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

namespace {

// What one press of a + or - tool button moves a set point by.
constexpr int kRpmStep = 10;    // rev/min
constexpr int kHpStep = 10;     // bar

// The check plot as the Check button shows it, over the regulator's controls.
const QSize kSweepPlotSize(240, 200);

// One per program: the Direct button alternates from what it sent last,
// whichever panel sent it.
bool g_directionLeft = false;

QPen sweepPen(Qt::GlobalColor colour)
{
    return QPen(QBrush(colour), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QVector<double> asVector(const std::vector<double>& values)
{
    return QVector<double>(values.begin(), values.end());
}

// `value` as the slider holds it.
int withinRange(const QSlider* slider, double value)
{
    return int(std::clamp<double>(value, slider->minimum(), slider->maximum()));
}

} // namespace

bool takeStepSetPoint(const LpControls& lp, double current, int duty)
{
    // A step carries either a current or a duty (the duty rules of a plan
    // clear the current), so which is tried first makes no difference.
    if (current != 0) {
        // The hundredths of the decimal the plan holds: 0.29 A goes out as 29.
        const int hundredths = withinRange(lp.currentOut, cutDecimal(current, 2));
        lp.requestCurrent = uint16_t(hundredths);
        lp.currentLcd->display(hundredths / 100.0);
        lp.currentOut->setValue(hundredths);
        lp.currentRadio->setChecked(true);
        return false;
    }
    if (duty == 0)
        return false;
    const int percent = withinRange(lp.dutyOut, duty);
    lp.requestDuty = uint16_t(percent);
    lp.dutyOut->setValue(percent);
    lp.dutyLcd->display(percent);
    // Unchecking the current button of an exclusive pair does nothing:
    // the duty button is the one to check.
    lp.dutyRadio->setChecked(true);
    return true;
}

bool CPTester::directionLeft()
{
    return g_directionLeft;
}

LpControls CPTester::lpControls(int regulator)
{
    if (regulator == 1)
        return {ui->lp1_current_out, ui->lp1_currentLcdNum, ui->lp1_current_radioButt,
                ui->lp1_skvaj_out,   ui->lp1_skvajLcdNum,   ui->lp1_skvaj_radioButt,
                ui->pushButton_check_lp1, ui->plot_lp1,     m_lp1Sweep,
                m_request.lp1Duty,   m_request.lp1Current,  m_request.lp1Mode};
    return {ui->lp2_current_out, ui->lp2_currentLcdNum, ui->lp2_current_radioButt,
            ui->lp2_skvaj_out,   ui->lp2_skvajLcdNum,   ui->lp2_skvaj_radioButt,
            ui->pushButton_check_lp2, ui->plot_lp2,     m_lp2Sweep,
            m_request.lp2Duty,   m_request.lp2Current,  m_request.lp2Mode};
}

void CPTester::connectManualControls()
{
    connect(ui->hp_pressure_out, &QSpinBox::editingFinished, this, &CPTester::hpPressureChanged);
    connect(ui->lp1_current_out, &QSlider::valueChanged, this, &CPTester::lp1CurrentChanged);
    connect(ui->lp2_current_out, &QSlider::valueChanged, this, &CPTester::lp2CurrentChanged);
    connect(ui->lp1_skvaj_out, &QSlider::valueChanged, this, &CPTester::lp1SkvajChanged);
    connect(ui->lp1_skvaj_out, &QSlider::valueChanged, ui->lp1_skvajLcdNum,
            qOverload<int>(&QLCDNumber::display));
    connect(ui->lp2_skvaj_out, &QSlider::valueChanged, this, &CPTester::lp2SkvajChanged);
    connect(ui->lp2_skvaj_out, &QSlider::valueChanged, ui->lp2_skvajLcdNum,
            qOverload<int>(&QLCDNumber::display));
    for (QRadioButton* radio : {ui->lp1_current_radioButt, ui->lp1_skvaj_radioButt})
        connect(radio, &QRadioButton::clicked, this, &CPTester::source1Changed);
    for (QRadioButton* radio : {ui->lp2_current_radioButt, ui->lp2_skvaj_radioButt})
        connect(radio, &QRadioButton::clicked, this, &CPTester::source2Changed);
    for (QRadioButton* radio : {ui->rb_12, ui->rb_24})
        connect(radio, &QRadioButton::clicked, this, &CPTester::onPowerChanged);
    // A plan or the run checks the supply buttons too: the supply sent is
    // always the one shown, not only after a click.
    connect(ui->rb_24, &QRadioButton::toggled, this, &CPTester::onPowerChanged);
    for (QPushButton* reset : {ui->fl1_resetButton, ui->fl2_resetButton})
        connect(reset, &QPushButton::clicked, this, &CPTester::onResetClicked);
}

// ---- HP --------------------------------------------------------------------

void CPTester::hpPressureChanged()
{
    m_request.hpPressure = uint16_t(ui->hp_pressure_out->value());
}

void CPTester::stepHpBy(int delta)
{
    // The box holds the value within its range.
    ui->hp_pressure_out->setValue(ui->hp_pressure_out->value() + delta);
    m_request.hpPressure = uint16_t(ui->hp_pressure_out->value());
}

void CPTester::on_toolButton_HP_Inc_clicked()
{
    stepHpBy(kHpStep);
}

void CPTester::on_toolButton_HP_Dec_clicked()
{
    stepHpBy(-kHpStep);
}

// ---- LP1 and LP2 -------------------------------------------------------------

void CPTester::showLpCurrentSetPoint(int regulator, int hundredths)
{
    const LpControls lp = lpControls(regulator);
    lp.requestCurrent = uint16_t(hundredths);
    lp.currentLcd->display(hundredths / 100.0);
}

void CPTester::lp1CurrentChanged(int hundredths)
{
    showLpCurrentSetPoint(1, hundredths);
}

void CPTester::lp2CurrentChanged(int hundredths)
{
    showLpCurrentSetPoint(2, hundredths);
}

void CPTester::lp1SkvajChanged(int percent)
{
    m_request.lp1Duty = uint16_t(percent);
}

void CPTester::lp2SkvajChanged(int percent)
{
    m_request.lp2Duty = uint16_t(percent);
}

void CPTester::takeRegulationMode(int regulator)
{
    const LpControls lp = lpControls(regulator);
    lp.requestMode = lp.currentRadio->isChecked() ? 1 : 0;
}

void CPTester::source1Changed()
{
    takeRegulationMode(1);
}

void CPTester::source2Changed()
{
    takeRegulationMode(2);
}

void CPTester::on_edit_freq_editingFinished()
{
    const int hertz = ui->edit_freq->value();
    if (hertz < 0)
        return;
    m_request.lp1Pwm = uint32_t(hertz);
    m_request.lp2Pwm = uint32_t(hertz);
}

// ---- supply and HP0 ------------------------------------------------------------

void CPTester::onPowerChanged()
{
    if (ui->rb_12->isChecked())
        m_request.flags &= uint16_t(~CPTesterRequest::supply24VFlag);
    else
        m_request.flags |= CPTesterRequest::supply24VFlag;
}

void CPTester::on_checkBox_hp0_toggled(bool checked)
{
    // Leaving HP0 also leaves the CR/CP2 test, which runs under it.
    if (checked)
        m_request.flags |= CPTesterRequest::hp0Flag;
    else
        m_request.flags &= uint16_t(~(CPTesterRequest::hp0Flag | CPTesterRequest::crCp2Flag));
}

// ---- the bench and the flow meter ---------------------------------------------

void CPTester::onResetClicked()
{
    if (sender() == ui->fl1_resetButton)
        emit fl1_reset();
    else if (sender() == ui->fl2_resetButton)
        emit fl2_reset();
}

void CPTester::onStartClicked()
{
    emit cpt_start();
}

void CPTester::on_toolButton_Start_clicked()
{
    onStartClicked();
}

void CPTester::on_toolButton_Stop_clicked()
{
    onStopClicked();
}

void CPTester::stepRpmBy(int delta)
{
    ui->rpm->setValue(ui->rpm->value() + delta);
    emit rpmChanged(ui->rpm->value());
}

void CPTester::on_toolButton_RpmInc_clicked()
{
    stepRpmBy(kRpmStep);
}

void CPTester::on_toolButton_RpmDec_clicked()
{
    stepRpmBy(-kRpmStep);
}

void CPTester::on_rpm_editingFinished()
{
    emit rpmChanged(ui->rpm->value());
}

void CPTester::on_toolButton_Direct_clicked()
{
    g_directionLeft = !g_directionLeft;
    emit cpt_dirction_rpm(g_directionLeft);
    ui->label_dir_2->setText(g_directionLeft ? QStringLiteral("L") : QStringLiteral("R"));
}

void CPTester::on_butt_fuel_toggled(bool on)
{
    ui->butt_fuel->setIcon(QIcon(on ? DevicePanel::powerOnIcon : DevicePanel::powerOffIcon));
    emit cpt_pump_on(on);
}

// ---- a picked plan step ----------------------------------------------------------

void CPTester::on_tableWidget_tp_steps_cellClicked(int row, int column)
{
    // A step that did not load shows nothing and sends nothing.
    if (column < 0 || !m_run.pickStep(row))
        return;
    showFlowLimits();
    sendStepToBench();
    pickStepSetPoints(1);
    pickStepSetPoints(2);
    // Shown only: the request takes the set point when the operator
    // finishes editing the box.
    ui->hp_pressure_out->setValue(barFromMpa(m_run.step.hpMpa));
}

void CPTester::pickStepSetPoints(int regulator)
{
    const TestStep& step = m_run.step;
    const bool first = regulator == 1;
    const int pwm = first ? step.lp1Pwm : step.lp2Pwm;
    if (pwm == 0)
        return;
    CPTesterSettingsRecord* record = m_settingsDialog->settingsRecord();
    (first ? record->lp1Pwm : record->lp2Pwm) = uint32_t(pwm);
    // The regulation mode of the request changes only when the operator
    // next clicks a radio button.
    takeStepSetPoint(lpControls(regulator), first ? step.lp1Current : step.lp2Current,
                     first ? step.lp1Duty : step.lp2Duty);
}

// ---- the LP check sweeps ------------------------------------------------------------

void CPTester::on_pushButton_check_lp1_toggled(bool on)
{
    switchSweep(1, on);
}

void CPTester::on_pushButton_check_lp2_toggled(bool on)
{
    switchSweep(2, on);
}

void CPTester::switchSweep(int regulator, bool on)
{
    const LpControls lp = lpControls(regulator);
    if (on) {
        lp.sweep.start();
        lp.plot->show();
        lp.plot->resize(kSweepPlotSize);
        // Over the regulator's set point controls, which it covers, not
        // under them: they would be drawn across the curves.
        lp.plot->raise();
        return;
    }
    // The regulation mode stays as the sweep left it.
    lp.sweep.stop();
    lp.plot->hide();
    lp.requestDuty = 0;
}

void CPTester::switchSweepsOff()
{
    ui->pushButton_check_lp1->setChecked(false);
    ui->pushButton_check_lp2->setChecked(false);
}

void CPTester::takeOutputsOff()
{
    stopRun();
    resetForm(rest::stand);
}

void CPTester::sweepStep(int regulator, double amps)
{
    const LpControls lp = lpControls(regulator);
    if (!lp.sweep.isActive())
        return;
    lp.sweep.refresh(amps, flowReading(regulator), lp.requestDuty, lp.requestMode);
    drawSweep(lp);
}

void CPTester::drawSweep(const LpControls& lp)
{
    QCustomPlot* plot = lp.plot;
    const QVector<double> duty = asVector(lp.sweep.duty());
    plot->clearGraphs();
    QCPGraph* current = plot->addGraph();
    current->setData(duty, asVector(lp.sweep.current()), true);
    current->setPen(sweepPen(Qt::darkGreen));
    plot->xAxis->setLabel(QStringLiteral("pwm"));
    plot->yAxis->setLabel(QStringLiteral("Current"));
    plot->xAxis->setRange(0, LpSweep::kFullDuty);
    const LpSweep::Range range = lp.sweep.currentRange();
    plot->yAxis->setRange(range.lower, range.upper);
    // No flow read yet: no flow curve, rather than one scaled by nothing.
    const std::vector<double> flow = lp.sweep.scaledFlow();
    if (!flow.empty()) {
        QCPGraph* flowGraph = plot->addGraph();
        flowGraph->setData(duty, asVector(flow), true);
        flowGraph->setPen(sweepPen(Qt::darkYellow));
    }
    plot->replot();
}

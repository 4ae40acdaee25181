#pragma once
// The CP TESTER panel: polls the pump tester's board every 100 ms, keeps the
// request it sends and the last status that passed its checks, shows the
// readings (pump speed, rail pressure on the gauge, HP duty, LP currents and
// duties) and what the test bench and the flow meter tell it, fetches the
// pressure curve in pages while the CP graph dialog is open, opens the
// calibration dialog, and tells the other panels its link state. A board
// that stops answering is noticed from the 51st unanswered poll on.

#include "cptester/cptesterblocks.h"
#include "cptester/lpsweep.h"
#include "cptester/outputrest.h"
#include "cptester/testrun.h"
#include "link/devicepanel.h"
#include "tnvd/movingaverage.h"

#include <QElapsedTimer>
#include <QSize>
#include <QTimer>
#include <optional>

class CPGraph;
class CPTesterSettings;
class ManoMeter;
class QKeyEvent;
class QLabel;
class QResizeEvent;
class TestPlan;
struct LanguageText;
struct LpControls;
struct MessageRequest;

namespace Ui {
class CPTester;
}

class CPTester : public DevicePanel {
    Q_OBJECT
public:
    static constexpr uint16_t vendorId = 0x5631;
    static constexpr uint16_t productId = 0x5346;
    static constexpr int linkDeviceIndex = 3;
    static constexpr int exchangePeriodMs = 100;
    // How long the CP tester's disconnect timer repeats code 3.
    static constexpr int disconnectPeriodMs = 1500;
    // Polls without an accepted status before the board counts as gone.
    static constexpr uint32_t silentPollLimit = 50;

    explicit CPTester(QWidget* parent = nullptr);
    ~CPTester() override;

    QString deviceName() override;
    void saveSettingsGroup() override;
    void announceComPorts() override;
    // Shows the held status; the argument is not read.
    void refreshView(bool valid) override;

    // Stores the code and passes it to the settings dialog; 0, 1 and 2 also
    // set the window's texts.
    void setLanguage(int language);
    int languageCode() const { return language; }

    // The flow meter panel's and the bench panel's exchange periods: a run
    // gives each board a few of its exchanges to answer before it counts
    // as lost.
    void setFlowMeterExchangePeriod(int ms) { m_run.meterLink.setExchangePeriod(ms); }
    void setBenchExchangePeriod(int ms) { m_run.benchLink.setExchangePeriod(ms); }

    // What a reading that is not current shows, here and for the partners'
    // readings on this tab.
    static inline const QString noReadingText = QStringLiteral("---");

    void setTnvdButtonVisible(bool visible);
    void setCpFmButtonVisible(bool visible);
    CPTesterSettings* settingsDialog() const { return m_settingsDialog; }
    CPGraph* graphDialog() const { return m_graphDialog; }
    TestPlan* testPlan() const { return m_testPlan; }
    ManoMeter* gauge() const { return m_gauge; }

    // The request as it goes out next (the set points write it), and the
    // last accepted status (all zeros until a block has passed every check).
    CPTesterRequest& request() { return m_request; }
    const CPTesterStatus& status() const { return m_status; }

    // The two halves of a normal exchange. sendRequest gives the link's
    // result (negative on failure); readStatus 1 taken, -1 no data, -2 a
    // serial reply too short, -3 nothing received or a bad CRC-8 on USB.
    int sendRequest();
    int readStatus();

    uint32_t pollCount() const { return m_pollCount; }
    uint32_t lastAnswerPoll() const { return m_lastAnswerPoll; }
    // 0 normal polling; 1..9 polling while the CP graph dialog is open;
    // 10 and 11 the two pages of a curve.
    int graphMode() const { return m_graphMode; }
    // The averaged rail pressure the display shows, in bar.
    int measuredHp() const { return m_measuredHp; }
    int hpEnableThreshold() const { return m_hpEnableThreshold; }
    // The bench speed the curve pages are asked for.
    int graphRpm() const { return m_graphRpm; }
    // The averaged LP currents of the last refresh, in amperes (0 while the
    // regulator has no set point): the values behind the rounded texts.
    double lp1CurrentAmps() const { return m_lp1Amps; }
    double lp2CurrentAmps() const { return m_lp2Amps; }

    // The LP check sweeps; a test may put one with another increment in
    // place before it switches it on.
    LpSweep& lp1Sweep() { return m_lp1Sweep; }
    LpSweep& lp2Sweep() { return m_lp2Sweep; }

    // The direction the Direct button sent last (true left), one for the
    // whole program; a plan step or the run sending a direction leaves it.
    static bool directionLeft();

    // The moving average of `sample` in the ring that `ring` names; `window`
    // samples, the unfilled slots counting as 0.
    enum Ring { RailRing, Lp1Ring, Lp2Ring, Module1Ring, Module2Ring, RingCount };
    double movingAverage(Ring ring, double sample, int window);

    // Lays the groups out for a screen of this size (resizeEvent passes the
    // primary screen's); a language change lays them out again for the same
    // screen while the compact layout is on.
    void layoutForScreen(const QSize& screen);

    // ---- the test-plan run ----------------------------------------------------

    // Shows a plan as the chooser hands it back: in step-number order in
    // the step table, its summary, and the plan's HP0 and CR/CP2 modes.
    void takePlan(const TestPlanSteps& steps, const TestPlanInfo& info);
    // The opened plan, the step being run, the run's state and the results.
    const TestRun& testRun() const { return m_run; }
    // The state the next tick runs; 0 also while no run is on.
    int runState() const { return m_run.runState; }
    // A run is on, also in the short wait before a step's state 0.
    bool isRunOn() const { return m_run.isOn(); }
    // The run's step timer (its interval is the state's wait) and the
    // countdown's one-second timer.
    const QTimer& tpTimer() const { return m_tpTimer; }
    const QTimer& tpBackTimer() const { return m_tpBackTimer; }

    // "Stop test": a run that is on ends and the stand rests as every stop
    // leaves it (see cptester/outputrest.h).
    void stopTest();

    // ---- leaving the stand ------------------------------------------------------

    // A run that is on ends, and the CP tester's outputs, its PWM frequencies
    // and the bench's motor come to rest, for a panel switched off mid-run
    // and for the end of the program.
    void takeOutputsOff();

signals:
    void connectSignal();
    void rpmChanged(int rpm);
    void fl1_reset();
    void fl2_reset();
    void cpt_start();
    void cpt_stop();
    void cpt_temperature(double degrees);
    void cpt_dirction_rpm(bool left);
    void cpt_pump_on(bool on);
    void set_t_press(int value);
    void set_t_press2(int value);

public slots:
    void keyPressEvent(QKeyEvent* event) override;

    // The exchange tick.
    void RxTxHandler();

    // The Configuration menu's CP TESTER command; the argument is not used.
    void openCalibrations(bool checked = false);

    // What the flow meter tells.
    void set_fl1_flow(const QString& flow);
    void set_fl2_flow(const QString& flow);
    void set_fl1_middleflow(const QString& flow);
    void set_fl2_middleflow(const QString& flow);
    // What the test bench tells.
    void setRpm(int rpm);
    void setpoint_rpm(int rpm);
    void setpoint_temp(double degrees);
    void real_temp(int degrees);
    void full_tank(int level);
    void state_hot_cold(unsigned int word);
    void state_t_temp1(unsigned int value);
    void state_t_temp2(unsigned int value);
    void state_t_press1(unsigned int value);
    void state_t_press2(unsigned int value);
    void inv_stop(bool stop);
    void changed_com_cp_tester_nums(const QString& port);
    // Link-state codes of the test bench and of the flow meter.
    void tnvd_con_state(int code);
    void cpfm_con_state(int code);

    // Stops the bench motor and takes every output and set point to 0; a
    // run that is on ends, without a report, and a check sweep stops.
    void onStopClicked();
    // Starts the bench motor.
    void onStartClicked();

    // Starts a run at the selected step: mode 1 from the start button (stops
    // the bench first and asks), 0 from Previous and Next (no question).
    void tp_start(int mode);
    // One tick of the run's state machine.
    void tp_timeout();
    // One second of the countdown beside the run's label.
    void tp_back_timeout();
    // The result report of the opened plan with `text` as its result line.
    void printResult(const QString& text);

private slots:
    // ---- the manual controls (cptestercontrols.cpp) ---------------------------

    void hpPressureChanged();
    void on_toolButton_HP_Inc_clicked();
    void on_toolButton_HP_Dec_clicked();
    // Set points in 0.01 A and in %.
    void lp1CurrentChanged(int hundredths);
    void lp2CurrentChanged(int hundredths);
    void lp1SkvajChanged(int percent);
    void lp2SkvajChanged(int percent);
    // The regulation modes from the radio buttons.
    void source1Changed();
    void source2Changed();
    void onPowerChanged();
    void on_checkBox_hp0_toggled(bool checked);
    void on_edit_freq_editingFinished();
    void onResetClicked();
    void on_toolButton_Start_clicked();
    void on_toolButton_Stop_clicked();
    void on_toolButton_RpmInc_clicked();
    void on_toolButton_RpmDec_clicked();
    void on_rpm_editingFinished();
    void on_toolButton_Direct_clicked();
    void on_butt_fuel_toggled(bool on);
    // A plan step picked in the step table shown in the set point controls.
    void on_tableWidget_tp_steps_cellClicked(int row, int column);
    void on_pushButton_check_lp1_toggled(bool on);
    void on_pushButton_check_lp2_toggled(bool on);
    // Signals of the form that ask for nothing.
    void onRpmChanged() {}
    void on_rpm_valueChanged(int) {}
    void on_hp_pressure_out_editingFinished() {}
    void on_edit_freq_valueChanged(int) {}
    void on_doubleSpinBox_t_temp1_valueChanged(double) {}
    void on_butt_fuel_clicked() {}
    void on_tableWidget_tp_steps_cellActivated(int, int) {}
    void on_tableWidget_tp_steps_currentCellChanged(int, int, int, int) {}

    void on_pushButton_clicked();
    void on_pushButton_data_client_clicked();
    void on_doubleSpinBox_temp_tnvd_valueChanged(double degrees);
    // The pressure modules' set points, 100 above the gauge's zero.
    void on_doubleSpinBox_t_temp1_editingFinished();
    void on_doubleSpinBox_t_temp2_editingFinished();

    void on_pushButton_open_tp_clicked();
    void on_pushButton_close_tp_clicked();
    void on_pushButton_start_tp_clicked();
    void on_pushButton_stop_tp_clicked();
    void on_pushButton_tp_prev_clicked();
    void on_pushButton_tp_next_clicked();
    void on_spinBox_tp_timer_valueChanged(int seconds);
    void on_pushButton_prot_tp_clicked();

protected:
    // F1 in any modal dialog or box of the program stops the stand as it
    // does in the panel: the dialog holds the keys meanwhile.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void onConnected() override;
    void onDisconnected() override;
    void onLinkLost() override;
    void onDisconnectTimeout() override;
    void onConnectionToggled(bool on) override;
    void onPartnerDisconnectRequest() override;
    bool requestDrives() const override;
    bool requestHolds() const override;
    bool exchangeOnce() override;
    bool readOnce() override;

private:
    void exchange();
    void normalExchange();
    void fetchGraphPage();
    bool serialLinkOpen() const;
    int averageWindow() const;
    int moduleAverageWindow() const;
    double showLowPressure(Ring ring, uint16_t setCurrent, uint16_t setDuty, uint16_t current, uint16_t duty,
                           QLabel* currentText, QLabel* dutyText);
    void showModulePressure(Ring ring, unsigned int value, QLabel* label);
    void applyVisibility();
    // Steps 1 to 5 of the layout; true when the screen is too low for them.
    bool placeGroups(const QSize& screen);
    void applyCompactLayout();
    // The form as no run leaves it: the outputs at rest by `rule`, the run's
    // label and the flow bars.
    void resetForm(const OutputRest& rule = rest::runStart);
    void bringToRest(const OutputRest& rule);
    void zeroSetPoints();
    void showCalibrationRefusal();

    // ---- the manual controls (cptestercontrols.cpp) ---------------------------

    // The constructor's connections of the set point widgets.
    void connectManualControls();
    // LP1 (1) or LP2 (2): its widgets, sweep and request fields.
    LpControls lpControls(int regulator);
    void showLpCurrentSetPoint(int regulator, int hundredths);
    void takeRegulationMode(int regulator);
    void stepRpmBy(int delta);
    void stepHpBy(int delta);
    void pickStepSetPoints(int regulator);
    void switchSweep(int regulator, bool on);
    // Switches off a check sweep that runs (its button unchecked).
    void switchSweepsOff();
    // The sweep's step of a refresh, with the LP current just shown.
    void sweepStep(int regulator, double amps);
    void drawSweep(const LpControls& lp);

    // ---- the test-plan run (cptesterrun.cpp) ---------------------------------

    // Where a run begins and ends: every start passes beginRun, every end
    // (stop, error, last step, a step-end Cancel) stopRun.
    void beginRun();
    void stopRun();
    // Ends the run and takes the stand to rest: motor, pump and outputs off.
    void endRunSafely();
    // Stops a run that is on because its plan goes away, and says so.
    void abandonRun(const LanguageText& why);
    // Shows a box of the run with the run's timers held; the answer, or
    // nothing when the run ended (or another began) while it was open.
    std::optional<int> askDuringRun(const MessageRequest& request);
    // Tells the operator a step cannot run and ends the run safely.
    void refuseStep(int row);
    // A failed check: 0 when the operator carries on, 1 when the tick ends.
    int stepError(const QString& text);
    // A board the step reads has gone quiet or shows its link lost: the
    // error box; true when the tick ends.
    bool stepBoardLost();
    bool isStopKeyInModalDialog(QObject* watched, const QKeyEvent& key) const;

    void listPlan();
    void applyPlanModes();
    void markStepRow(int row);
    void showFlowLimits();
    // A flow without a current reading leaves the bar grey.
    void showFlowBar(int channel, std::optional<double> value, double max, double min);
    void greyFlowBars();
    void flowBarStep();
    // The flow the meter last sent for `channel`, or nothing while its
    // label shows no current reading; flowReading gives 0 for nothing.
    std::optional<double> currentFlow(int channel) const;
    double flowReading(int channel) const;
    // The partners' readings shown here are not current: their link is down.
    void showNoFlowReadings();
    void showNoBenchReadings();
    void setStateLabel(int state);
    // The state's wait and countdown, and the state that follows it.
    void finishState(int state);

    void prepareStep();
    // The step's temperature, direction and speed to the bench.
    void sendStepToBench();
    void startBench();
    void setLpOutputs();
    void checkLpSetup();
    void setHp();
    void checkHpSetup();
    void measure();
    void endStep();
    void releaseOutputs();
    void continueAfterStep();

    int language = 0;
    Ui::CPTester* ui;
    CPTesterSettings* m_settingsDialog = nullptr;
    CPGraph* m_graphDialog = nullptr;
    TestPlan* m_testPlan = nullptr;
    ManoMeter* m_gauge = nullptr;

    CPTesterRequest m_request;
    CPTesterStatus m_status;
    // A status has passed its checks since the link was last opened: only
    // then are its calibration words the board's.
    bool m_statusSinceConnect = false;

    uint32_t m_pollCount = 0;
    uint32_t m_lastAnswerPoll = 0;
    int m_graphMode = 0;
    int m_measuredHp = 0;
    int m_hpEnableThreshold = 1;
    int m_graphRpm = 0;
    double m_lp1Amps = 0;
    double m_lp2Amps = 0;
    MovingAverage m_rings[RingCount];
    LpSweep m_lp1Sweep{LpSweep::kLp1Increment};
    LpSweep m_lp2Sweep{LpSweep::kLp2Increment};
    bool m_clientShown = false;
    bool m_compact = false;
    // The screen the groups were last laid out for.
    QSize m_layoutScreen;

    TestRun m_run;
    // When the boards' statuses came, for the run's link checks.
    QElapsedTimer m_linkClock;
    QTimer m_tpTimer;
    QTimer m_tpBackTimer;
    // One of the run's boxes is open: ticks that come meanwhile are not run.
    bool m_runBoxOpen = false;
    // The chooser's part-number filter, kept between openings.
    QString m_rememberedFilter;
};

// The test-plan run of the CP tester panel: opening and closing a plan,
// starting, stopping and moving between its steps, the states each step
// runs through, the checks with their error box, the flow displays and the
// result report. The run's state and decisions live in TestRun; here they
// meet the form, the request block and the partners' signals.

#include "cptester/cptester.h"
#include "ui_cptester.h"

#include "base/log.h"
#include "base/messagebox.h"
#include "cptester/cptesterreadings.h"
#include "cptester/cptestersettings.h"
#include "cptester/lpcontrols.h"
#include "cptester/reportprint.h"
#include "cptester/runtexts.h"
#include "testplan/testplan.h"

#include <QTableWidget>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cmath>

namespace {

// Request flags of the two special pump tests.
constexpr uint16_t kHp0Flag = CPTesterRequest::hp0Flag;
constexpr uint16_t kCrCp2Flag = CPTesterRequest::crCp2Flag;
// The pressure modules take their set points 100 above the gauge's zero.
constexpr double kModuleSetPointOffset = 100;

// What a label shows, without its markup.
QString shownText(const QString& labelText)
{
    if (!Qt::mightBeRichText(labelText))
        return labelText;
    return QTextDocumentFragment::fromHtml(labelText).toPlainText();
}

} // namespace

// ---- the plan ----------------------------------------------------------------

void CPTester::on_pushButton_open_tp_clicked()
{
    // The run of the plan being replaced ends first: nothing may tick under
    // the chooser, nor run the new plan's first step with the old one's set
    // points.
    abandonRun(RunTexts::planOpenedDuringRun);

    m_testPlan->setLanguage(language);
    m_testPlan->setModal(true);
    m_testPlan->setFilterText(m_rememberedFilter);
    m_testPlan->applyFilterText();
    // Closed any way, the chooser hands back the plan it holds.
    m_testPlan->exec();
    m_rememberedFilter = m_testPlan->filterText();

    takePlan(m_testPlan->steps(), m_testPlan->info());
}

void CPTester::takePlan(const TestPlanSteps& steps, const TestPlanInfo& info)
{
    // A run of the plan being replaced ends first (the open button has
    // ended it before the chooser came up).
    abandonRun(RunTexts::planOpenedDuringRun);
    ui->plainTextEdit->clear();
    m_run.openPlan(steps, info);
    listPlan();
    applyPlanModes();
    ui->plainTextEdit_client->clear();
}

void CPTester::listPlan()
{
    QTableWidget* table = ui->tableWidget_tp_steps;
    const TestPlanSteps& steps = m_run.steps();
    table->setColumnCount(1);
    table->setRowCount(steps.size());
    for (int row = 0; row < steps.size(); ++row)
        table->setItem(row, 0, new QTableWidgetItem(stepField(steps.at(row), PlanField::stepName)));
    table->setCurrentCell(0, 0);

    // Label and value pairs; each label begins with a line feed, which the
    // HTML shows as a blank. Texts from a plan file are shown as written.
    const TestPlanInfo& info = m_run.info();
    for (int i = 0; i < info.size(); i += 2) {
        ui->plainTextEdit->appendHtml(QStringLiteral("<B>") + info.at(i).toHtmlEscaped() + QStringLiteral("</B>: <r> ")
                                      + info.value(i + 1).toHtmlEscaped() + QStringLiteral("</r>"));
    }
}

void CPTester::applyPlanModes()
{
    const TestPlanInfo& info = m_run.info();
    const auto selectDutyModes = [this](bool duty) {
        (duty ? ui->lp1_skvaj_radioButt : ui->lp1_current_radioButt)->setChecked(true);
        (duty ? ui->lp2_skvaj_radioButt : ui->lp2_current_radioButt)->setChecked(true);
        (duty ? ui->rb_24 : ui->rb_12)->setChecked(true);
    };
    if (info.size() >= 2) {
        const bool hp0 = isHp0Plan(info);
        m_request.flags = hp0 ? (m_request.flags | kHp0Flag) : (m_request.flags & ~kHp0Flag);
        ui->checkBox_hp0->setChecked(hp0);
        selectDutyModes(hp0);
    }
    if (info.size() >= 4) {
        const bool crCp2 = isCrCp2Plan(info);
        const uint16_t both = kHp0Flag | kCrCp2Flag;
        m_request.flags = crCp2 ? (m_request.flags | both) : (m_request.flags & ~both);
        selectDutyModes(crCp2);
    }
}

void CPTester::on_pushButton_close_tp_clicked()
{
    abandonRun(RunTexts::planClosedDuringRun);
    ui->plainTextEdit->clear();
    m_run.closePlan();
    ui->tableWidget_tp_steps->setRowCount(0);
    ui->tableWidget_tp_steps->setColumnCount(0);
}

void CPTester::markStepRow(int row)
{
    QTableWidget* table = ui->tableWidget_tp_steps;
    if (row < table->rowCount())
        table->setCurrentCell(row, 0);
    for (int r = 0; r < table->rowCount(); ++r) {
        QTableWidgetItem* item = table->item(r, 0);
        if (!item)
            continue;
        QFont font = item->font();
        font.setUnderline(r == row);
        item->setFont(font);
    }
}

// ---- starting, stopping, moving between steps --------------------------------

void CPTester::beginRun()
{
    // A check sweep would drive the LP duty and mode the run sets and
    // checks: none runs, nor can one start, while the run is on.
    switchSweepsOff();
    ui->pushButton_check_lp1->setEnabled(false);
    ui->pushButton_check_lp2->setEnabled(false);
    m_run.begin();
    m_tpTimer.start(TestRun::kFirstTickMs);
}

void CPTester::stopRun()
{
    m_tpTimer.stop();
    m_tpBackTimer.stop();
    m_run.stop();
    // The CP graph waits for the measuring only while a run is on.
    ui->pushButton->setEnabled(true);
    ui->pushButton_check_lp1->setEnabled(true);
    ui->pushButton_check_lp2->setEnabled(true);
}

void CPTester::endRunSafely()
{
    stopRun();
    resetForm(rest::stop);
}

void CPTester::abandonRun(const LanguageText& why)
{
    if (!isRunOn())
        return;
    on_pushButton_stop_tp_clicked();
    msg::information(nullptr, RunTexts::runStoppedTitle.pick(language), why.pick(language));
}

void CPTester::refuseStep(int row)
{
    const QString text = m_run.unloadableText(language, row);
    // The stand rests before the operator reads why.
    endRunSafely();
    msg::warning(nullptr, RunTexts::errorTitle.pick(language), text);
}

void CPTester::on_pushButton_start_tp_clicked()
{
    tp_start(1);
}

void CPTester::on_pushButton_stop_tp_clicked()
{
    stopTest();
}

void CPTester::stopTest()
{
    endRunSafely();
}

void CPTester::on_pushButton_tp_prev_clicked()
{
    QTableWidget* table = ui->tableWidget_tp_steps;
    const int row = table->currentRow();
    if (row <= 0)
        return;
    table->setCurrentCell(row - 1, table->currentColumn());
    tp_start(0);
}

void CPTester::on_pushButton_tp_next_clicked()
{
    QTableWidget* table = ui->tableWidget_tp_steps;
    const int row = table->currentRow();
    if (row >= table->rowCount() - 1)
        return;
    table->setCurrentCell(row + 1, std::max(0, table->currentColumn()));
    tp_start(0);
}

void CPTester::on_spinBox_tp_timer_valueChanged(int seconds)
{
    m_run.step.stepTime = seconds;
}

void CPTester::on_doubleSpinBox_t_temp1_editingFinished()
{
    const int value = int(std::trunc(ui->doubleSpinBox_t_temp1->value() + kModuleSetPointOffset));
    logLine(QStringLiteral("emit set_t_press = ") + QString::number(value));
    emit set_t_press(value);
}

void CPTester::on_doubleSpinBox_t_temp2_editingFinished()
{
    const int value = int(std::trunc(ui->doubleSpinBox_t_temp2->value() + kModuleSetPointOffset));
    logLine(QStringLiteral("emit set_t_press2 = ") + QString::number(value));
    emit set_t_press2(value);
}

void CPTester::tp_start(int mode)
{
    stopRun();
    resetForm();
    if (mode == 1)
        emit cpt_stop();
    else
        logLine(QStringLiteral("--------------  NO PUMP STOP HERE  -----------"));
    if (m_run.stepCount() == 0) {
        msg::information(nullptr, RunTexts::runStoppedTitle.pick(language), RunTexts::noStepsToRun.pick(language));
        return;
    }

    const TestPlanInfo& info = m_run.info();
    if (isHp0Plan(info)) {
        m_request.flags |= kHp0Flag;
        ui->checkBox_hp0->setChecked(true);
    }
    const int row = std::max(0, ui->tableWidget_tp_steps->currentRow());
    markStepRow(row);
    if (isCrCp2Plan(info)) {
        m_request.flags |= kHp0Flag | kCrCp2Flag;
        ui->rb_24->setChecked(true);
    }
    if (!m_run.prepare(row)) {
        refuseStep(row);
        return;
    }
    // The first step's time shows from the start, as each later step's does.
    ui->spinBox_tp_timer->setValue(m_run.step.stepTime);
    ui->doubleSpinBox_t_temp1->setValue(info.value(PlanInfoEntry::swapPressure).toInt());
    ui->doubleSpinBox_t_temp2->setValue(info.value(PlanInfoEntry::reversePressure).toInt());
    showFlowLimits();

    if (mode != 0) {
        MessageRequest question;
        question.icon = QMessageBox::Question;
        question.title = RunTexts::startTitle.pick(language);
        question.text = RunTexts::startText.pick(language);
        question.buttons = QMessageBox::Ok | QMessageBox::Cancel;
        const std::optional<int> answer = askDuringRun(question);
        if (!answer || *answer != QMessageBox::Ok)
            return;
    }
    ui->label_test_plan->setText(RunTexts::started.pick(language));
    beginRun();
}

// ---- the boxes of a run ---------------------------------------------------------

std::optional<int> CPTester::askDuringRun(const MessageRequest& request)
{
    // The run stands still while the operator reads: no tick may open a
    // second box or move the run on before the answer decides. The step's
    // countdown goes on: a check that fails at every tick of the measuring
    // and is passed over each time would otherwise restart its second at
    // each box, and the step would never reach its end.
    const quint64 run = m_run.generation();
    const bool ticking = m_tpTimer.isActive();
    m_tpTimer.stop();
    m_runBoxOpen = true;
    const int answer = messageBoxes().show(nullptr, request);
    m_runBoxOpen = false;
    // A stop while the box was open ended this run for good.
    if (m_run.generation() != run)
        return std::nullopt;
    if (ticking)
        m_tpTimer.start();
    return answer;
}

int CPTester::stepError(const QString& text)
{
    MessageRequest box;
    box.icon = QMessageBox::Warning;
    box.title = RunTexts::errorTitle.pick(language);
    box.text = text;
    box.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    const std::optional<int> answer = askDuringRun(box);
    if (!answer)
        return 1;
    if (*answer == QMessageBox::Cancel)
        return 0;
    // The stand rests before the report asks its questions.
    endRunSafely();
    printResult(text);
    return 1;
}

bool CPTester::stepBoardLost()
{
    // Every panel takes its link-check period from the one shared record,
    // so the flow meter's is this panel's too.
    m_run.testerLink.setLinkShownLost(!isConnected());
    const std::optional<QString> error
        = m_run.linkCheck(language, m_linkClock.elapsed(), linkCheckTimer()->interval());
    return error && stepError(*error);
}

// ---- the ticks -------------------------------------------------------------------

void CPTester::tp_timeout()
{
    // A tick that comes while one of the run's boxes is open, or after the
    // run ended, does nothing: the answer decides what comes next.
    if (m_runBoxOpen || !isRunOn())
        return;
    const quint64 run = m_run.generation();
    switch (m_run.runState) {
    case TestRun::Prepare:
        prepareStep();
        break;
    case TestRun::StartBench:
        startBench();
        break;
    case TestRun::SpeedSettles:
        setStateLabel(TestRun::SpeedSettles);
        finishState(TestRun::SpeedSettles);
        break;
    case TestRun::SetLp:
        setLpOutputs();
        break;
    case TestRun::CheckLp:
        checkLpSetup();
        break;
    case TestRun::SetHp:
        setHp();
        break;
    case TestRun::CheckHp:
        checkHpSetup();
        break;
    case TestRun::Measuring:
        measure();
        break;
    case TestRun::StepEnd:
        endStep();
        break;
    default: {
        MessageRequest box;
        box.icon = QMessageBox::Information;
        box.title = QStringLiteral("error");
        box.text = QStringLiteral("Unexpected error");
        askDuringRun(box);
        break;
    }
    }
    // The bars show the limits all through a run; a tick that ended the run
    // leaves them as it set them.
    if (isRunOn() && m_run.generation() == run)
        flowBarStep();
}

void CPTester::tp_back_timeout()
{
    const std::optional<int> seconds = m_run.countDown();
    ui->label_tp_back_time->setText(seconds ? RunTexts::countdownLabel(*seconds) : QString());
}

void CPTester::finishState(int state)
{
    const StatePace pace = TestRun::paceOf(state);
    m_run.countdown = pace.countdown;
    m_run.runState = state + 1;
    m_tpTimer.start(pace.intervalMs);
}

void CPTester::setStateLabel(int state)
{
    if (const std::optional<QString> text = RunTexts::stateLabel(state, language, m_run.step))
        ui->label_test_plan->setText(*text);
}

void CPTester::prepareStep()
{
    ui->pushButton->setEnabled(false);
    on_doubleSpinBox_t_temp1_editingFinished();
    on_doubleSpinBox_t_temp2_editingFinished();
    m_tpBackTimer.start();
    finishState(TestRun::Prepare);
}

void CPTester::startBench()
{
    setStateLabel(TestRun::StartBench);
    m_run.beginStepResults();
    markStepRow(m_run.runRow);
    greyFlowBars();
    sendStepToBench();
    emit cpt_start();
    m_tpBackTimer.start();
    finishState(TestRun::StartBench);
}

void CPTester::sendStepToBench()
{
    const TestStep& step = m_run.step;
    emit cpt_temperature(step.temperature);
    // The Direct button keeps alternating from what it sent itself.
    emit cpt_dirction_rpm(step.leftRotation);
    ui->label_dir_2->setText(step.leftRotation ? QStringLiteral("L") : QStringLiteral("R"));
    setRpm(step.stepRpm);
    // The speed the box holds: the bench never gets more than it shows.
    emit rpmChanged(ui->rpm->value());
}

void CPTester::setLpOutputs()
{
    setStateLabel(TestRun::SetLp);
    const TestStep& step = m_run.step;
    CPTesterSettingsRecord* record = m_settingsDialog->settingsRecord();

    ui->edit_freq->setValue(0);
    m_request.lp1Pwm = 0;
    if (step.lp1Pwm != 0) {
        record->lp1Pwm = uint32_t(step.lp1Pwm);
        m_request.lp1Pwm = uint32_t(step.lp1Pwm);
        ui->edit_freq->setValue(step.lp1Pwm);
        if (takeStepSetPoint(lpControls(1), step.lp1Current, step.lp1Duty))
            logLine(QStringLiteral("pwm1 (test plan): ") + QString::number(step.lp1Duty));
        takeRegulationMode(1);
    }

    m_request.lp2Pwm = 0;
    if (step.lp2Pwm != 0) {
        record->lp2Pwm = uint32_t(step.lp2Pwm);
        m_request.lp2Pwm = uint32_t(step.lp2Pwm);
        takeStepSetPoint(lpControls(2), step.lp2Current, step.lp2Duty);
        takeRegulationMode(2);
    }
    finishState(TestRun::SetLp);
}

void CPTester::checkLpSetup()
{
    using CPTesterReadings::lpCurrentAmps;
    setStateLabel(TestRun::CheckLp);
    if (stepBoardLost())
        return;
    // Cancel carries on as if the check had passed, so LP2 is still checked.
    if (const auto error = m_run.lp1SetupCheck(language, lpCurrentAmps(m_status.lp1Current)); error && stepError(*error))
        return;
    if (const auto error = m_run.lp2SetupCheck(language, lpCurrentAmps(m_status.lp2Current)); error && stepError(*error))
        return;
    finishState(TestRun::CheckLp);
}

void CPTester::setHp()
{
    setStateLabel(TestRun::SetHp);
    if (stepBoardLost())
        return;
    ui->hp_pressure_out->setValue(barFromMpa(m_run.step.hpMpa));
    // Through the spin box, so the set point stays within its range.
    m_request.hpPressure = uint16_t(ui->hp_pressure_out->value());
    finishState(TestRun::SetHp);
}

void CPTester::checkHpSetup()
{
    setStateLabel(TestRun::CheckHp);
    if (stepBoardLost())
        return;
    if (const auto error = m_run.hpSetupCheck(language, m_measuredHp, ui->hp_pressure_out->value());
        error && stepError(*error))
        return;
    m_run.measuringStarted = false;
    // The flow meter's averages start with the measuring.
    emit fl1_reset();
    emit fl2_reset();
    finishState(TestRun::CheckHp);
}

void CPTester::measure()
{
    // No measuring without the boards the step reads.
    if (stepBoardLost())
        return;
    if (m_run.measuringBegins()) {
        m_run.beginMeasuring();
        ui->pushButton->setEnabled(true);
        setStateLabel(TestRun::Measuring);
    }
    const TestStep& step = m_run.step;
    const std::optional<double> flow1 = currentFlow(1);
    const std::optional<double> flow2 = currentFlow(2);
    m_run.record(m_measuredHp, flow1, flow2);
    if (step.flow1Min != 0 || step.flow1Max != 0)
        showFlowBar(1, flow1, step.flow1Max, step.flow1Min);
    if (step.flow2Min != 0 || step.flow2Max != 0)
        showFlowBar(2, flow2, step.flow2Max, step.flow2Min);

    // While the CP graph dialog collects its curve, only LP2 is watched.
    if (m_graphMode == 0) {
        if (const auto error = m_run.hpMeasuringCheck(language, m_measuredHp, ui->hp_pressure_out->value());
            error && stepError(*error))
            return;
        // The averaged current itself, not its rounded text.
        if (const auto error = m_run.lp1MeasuringCheck(language, m_lp1Amps); error && stepError(*error))
            return;
    }
    if (const auto error = m_run.lp2MeasuringCheck(language, m_lp2Amps); error && stepError(*error))
        return;

    if (m_run.measuringEnds()) {
        m_run.runState = TestRun::StepEnd;
        m_run.measuringStarted = false;
    }
    m_tpTimer.start(TestRun::kMeasuringTickMs);
}

void CPTester::endStep()
{
    ui->pushButton->setEnabled(false);
    setStateLabel(TestRun::StepEnd);
    m_tpBackTimer.stop();
    if (m_run.step.holdOutputs == 0)
        releaseOutputs();
    greyFlowBars();

    if (!ui->checkBox_autotest->isChecked()) {
        MessageRequest question;
        question.text = RunTexts::stepEndText.pick(language);
        question.informativeText = RunTexts::stepEndInformative.pick(language);
        question.buttons = QMessageBox::Ok | QMessageBox::Cancel;
        question.defaultButton = QMessageBox::Ok;
        const std::optional<int> answer = askDuringRun(question);
        if (!answer)
            return;
        if (*answer == QMessageBox::Cancel) {
            endRunSafely();
            return;
        }
    }
    continueAfterStep();
}

void CPTester::releaseOutputs()
{
    bringToRest(rest::stepEnd);
}

void CPTester::continueAfterStep()
{
    switch (m_run.nextStep()) {
    case TestRun::Next::Step:
        ui->spinBox_tp_timer->setValue(m_run.step.stepTime);
        showFlowLimits();
        m_run.runState = TestRun::Prepare;
        m_tpTimer.start(TestRun::kFirstTickMs);
        return;
    case TestRun::Next::Unloadable:
        refuseStep(m_run.runRow);
        return;
    case TestRun::Next::PlanDone:
        endRunSafely();
        msg::information(nullptr, RunTexts::allStepsTitle.pick(language), RunTexts::allStepsText.pick(language));
        printResult(RunTexts::allStepsText.pick(language));
        return;
    }
}

// ---- the flow displays -------------------------------------------------------------

void CPTester::showFlowLimits()
{
    const TestStep& step = m_run.step;
    const runcheck::FlowLimitTexts flow1 = runcheck::flowLimitTexts(1, step.flow1Min, step.flow1Max);
    ui->label_flow1->setText(flow1.label);
    ui->fl1_flow_in_2->setText(flow1.minText);
    ui->fl1_middleflow_in_2->setText(flow1.maxText);
    const runcheck::FlowLimitTexts flow2 = runcheck::flowLimitTexts(2, step.flow2Min, step.flow2Max);
    ui->label_flow2->setText(flow2.label);
    ui->fl2_flow_in_2->setText(flow2.minText);
    ui->fl2_middleflow_in_2->setText(flow2.maxText);
}

void CPTester::showFlowBar(int channel, std::optional<double> value, double max, double min)
{
    QProgressBar* bar = channel == 1 ? ui->progressBar_flow1 : ui->progressBar_flow2;
    // No current flow, no verdict: the bar stays grey.
    if (!value) {
        bar->setStyleSheet(runcheck::greyBarStyle(bar->objectName()));
        return;
    }
    const runcheck::FlowBar look = runcheck::flowBar(bar->objectName(), *value, max, min);
    bar->setStyleSheet(look.styleSheet);
    bar->setMaximum(look.maximum);
    bar->setMinimum(look.minimum);
    bar->setValue(look.value);
}

void CPTester::greyFlowBars()
{
    for (QProgressBar* bar : {ui->progressBar_flow1, ui->progressBar_flow2})
        bar->setStyleSheet(runcheck::greyBarStyle(bar->objectName()));
}

void CPTester::flowBarStep()
{
    const TestStep& step = m_run.step;
    if (step.flow1Min != 0 && step.flow1Max != 0)
        showFlowBar(1, currentFlow(1), step.flow1Max, step.flow1Min);
    if (step.flow2Min != 0 && step.flow2Max != 0)
        showFlowBar(2, currentFlow(2), step.flow2Max, step.flow2Min);
}

double CPTester::flowReading(int channel) const
{
    return currentFlow(channel).value_or(0);
}

std::optional<double> CPTester::currentFlow(int channel) const
{
    bool current = false;
    const double flow = (channel == 1 ? ui->fl1_flow_in : ui->fl2_flow_in)->text().toDouble(&current);
    return current ? std::optional<double>(flow) : std::nullopt;
}

// ---- the report ----------------------------------------------------------------------

void CPTester::printResult(const QString& text)
{
    ReportData data;
    data.summaryText = ui->plainTextEdit->toPlainText();
    data.clientText = ui->plainTextEdit_client->toPlainText();
    data.resultText = text;
    data.steps = m_run.steps();
    data.info = m_run.info();
    data.results = m_run.results;
    data.printGraph = ui->checkBox_print_graph->isChecked();
    data.language = language;
    // The bench's temperature itself, not the unit beside it.
    data.temperatureText = shownText(ui->label_temperat_2->text());
    const ReportOutcome outcome = printReport(data, m_run.step);
    for (const QString& html : outcome.protocolNote)
        ui->plainTextEdit_prot_tp->appendHtml(html);
}

void CPTester::on_pushButton_prot_tp_clicked()
{
    if (m_run.runState != 0 || isRunOn()) {
        tellReportWaitsForRun(language);
        return;
    }
    printResult(QStringLiteral("---"));
}

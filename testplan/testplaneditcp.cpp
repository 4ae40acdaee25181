/*
 * Edits one custom CP-tester plan: the steps live in m_steps, the table lists their names, and the
 * form shows the values of the highlighted step. Two tables of member pointers tie each spin box
 * to one value of EditorStepValues, so shownValues and showValues read and fill the form in one
 * loop each. The spin box and step-name handlers write the whole form back into the highlighted
 * step through rewriteCurrentStep. m_loading is raised while the program fills the form, so those
 * handlers then leave the steps alone. The plan-wide fields go to every complete step at once
 * through setEveryStep, and OK checks names and the first step before the dialog accepts.
 */
#include "testplan/testplaneditcp.h"
#include "ui_testplaneditcp.h"

#include "testplan/planfile.h"
#include "testplan/plantexts.h"

#include <QAbstractButton>
#include <QSignalBlocker>
#include <algorithm>

namespace {

// Which value of a step each spin box shows (EditorStep puts the values
// into their fields).
struct IntWidget {
    // A pointer to a member of the form rather than to a widget, so one static table serves every
    // dialog instance.
    QSpinBox* Ui::TestPlanEditCP::*box;
    int EditorStepValues::*value;
};
struct DecimalWidget {
    QDoubleSpinBox* Ui::TestPlanEditCP::*box;
    double EditorStepValues::*value;
};

using Form = Ui::TestPlanEditCP;
using Values = EditorStepValues;

// A spin box added here is read and filled by the loops below, but its own valueChanged handler
// must still call rewriteCurrentStep for edits to reach the step.
const IntWidget kIntWidgets[] = {
    {&Form::spinBox_hp, &Values::highPressureBar},   // field 48, MPa = bar / 10
    {&Form::spinBox_rpm, &Values::rpm},              // field 7
    {&Form::spinBox_temp, &Values::temperature},     // field 115
    {&Form::spinBox_time, &Values::stepTime},        // field 116
    {&Form::spinBox_press, &Values::swapPressure},   // field 50, every step
};

// The decimal counterpart of kIntWidgets, walked by the same two loops.
const DecimalWidget kDecimalWidgets[] = {
    {&Form::doubleSpinBox_lp1, &Values::lp1Current},           // field 104
    {&Form::doubleSpinBox_lp2, &Values::lp2Current},           // field 15
    {&Form::doubleSpinBox_flow1_avg, &Values::flow1Nominal},   // field 13
    {&Form::doubleSpinBox_flow1_dif, &Values::flow1Tolerance}, // field 14
    {&Form::doubleSpinBox_flow2_avg, &Values::flow2Nominal},   // field 45
    {&Form::doubleSpinBox_flow2_dif, &Values::flow2Tolerance}, // field 46
};

// The captions the language switch sets, by object name.
const CaptionRow kCaptions[] = {
    {"label_16", {"Testplan name", "название тест плана ", "Nome della prova "}},
    {"label_17", {"Pump formula", "формула насоса", "Formula della pompa"}},
    {"label_13", {"Testplan steps", "этапы тест плана", "Fasi di prova"}},
    {"label", {"Step name", "название этапа", "Nome della fase "}},
    {"label_5", {"TestBench params", "параметры стенда", "Parametri del Banco Prova"}},
    {"label_6", {"Rpm", "обороты", "Giri"}},
    {"label_7", {"Rotation", "направление вращения", "Rotazione"}},
    {"label_8", {"Temp", "температура", "Temperatura"}},
    {"label_10", {"Step time", "время этапа", "Tempo di test"}},
    {"label_11", {"CP tester params", "параметры CP tester", "Parametri CP tester"}},
    {"label_2", {"LP1 current (PCV)", "ток LP1 (PCV)", "Corrente LP1 (PCV)"}},
    {"label_3", {"LP2 current (VCV)", "ток LP2 (VCV)", "Corrente LP2 (VCV)"}},
    {"label_4", {"HP pressuare", "Давление HP", "Pressione HP"}},
    {"label_9", {"Flow 1", "измеряемый поток 1", "Flusso 1"}},
    {"label_14", {"Flow 2", "измеряемый поток 2", "Flusso 2"}},
    {"pushButton_delete", {"Delete", "удалить", "Cancellare"}},
    {"pushButton_rewrite", {"Save", "Сохранить", "Salvare"}},
    {"pushButton_add_step", {"Add step", "добавить этап", "Aggiungi test"}},
    {"label_18", {"Swap pressuare", "Давление подкачки", "Cambio pressione"}},
    {"checkBox_smooth", {"Smooth", "Плавный переход", "Cambio graduale"}},
};

} // namespace

TestPlanEditCP::TestPlanEditCP(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::TestPlanEditCP)
{
    ui->setupUi(this);
    // The Save button stays hidden because each change is already written into the highlighted
    // step as it happens.
    ui->pushButton_rewrite->hide();
    // Seeded with the form's starting name, so a refused first edit has a text to fall back to.
    m_acceptedStepName = ui->lineEdit_name->text();
    // Only the new row of currentCellChanged is passed on; the column and previous cell are
    // dropped.
    connect(ui->tableWidget_steps, &QTableWidget::currentCellChanged, this,
            [this](int row) { onCurrentRowChanged(row); });
}

void TestPlanEditCP::onCurrentRowChanged(int row)
{
    // The form always shows the highlighted step, however the row was
    // reached (a click of any button, a drag, the keys, the focus, the
    // program): the value handlers write the shown values into the
    // highlighted step, so a step shown under another's row would be copied
    // over it.
    m_currentEdited = false;
    // Skipped while a row is being removed; the delete handler picks the step to show itself.
    if (!m_removingRow)
        showStep(row);
}

TestPlanEditCP::~TestPlanEditCP()
{
    delete ui;
}

void TestPlanEditCP::setLanguage(int language)
{
    m_language = language;
    // Captions are found by object name, as listed in kCaptions.
    applyCaptions(this, kCaptions, language);
}

EditorStepValues TestPlanEditCP::shownValues() const
{
    // Reads the whole form, plan-wide fields included, so one value set can become a full step
    // row.
    EditorStepValues values;
    for (const IntWidget& w : kIntWidgets)
        values.*w.value = (ui->*w.box)->value();
    for (const DecimalWidget& w : kDecimalWidgets)
        values.*w.value = (ui->*w.box)->value();
    values.stepName = ui->lineEdit_name->text();
    values.rightRotation = ui->pushButton_rotation->isChecked();
    values.smooth = ui->checkBox_smooth->isChecked();
    values.planName = ui->lineEdit_pump_name->text();
    values.pumpFormula = ui->lineEdit_pump_formula->text();
    return values;
}

// Each setValue and setText here fires a value handler; the caller raises m_loading first so those
// handlers change no step.
void TestPlanEditCP::showValues(const EditorStepValues& values)
{
    ui->lineEdit_name->setText(values.stepName);
    for (const IntWidget& w : kIntWidgets)
        (ui->*w.box)->setValue(values.*w.value);
    for (const DecimalWidget& w : kDecimalWidgets)
        (ui->*w.box)->setValue(values.*w.value);
    ui->lineEdit_pump_name->setText(values.planName);
    ui->lineEdit_pump_formula->setText(values.pumpFormula);
    showRotation(values.rightRotation);
    ui->checkBox_smooth->setChecked(values.smooth);
}

void TestPlanEditCP::showRotation(bool right)
{
    ui->pushButton_rotation->setChecked(right);
    // Keeps the button's letter in step with its checked state.
    ui->pushButton_rotation->setText(EditorStep::rotationLetter(right));
}

TestPlanStep TestPlanEditCP::makeStepRow() const
{
    // A new step built from the form alone, with no earlier row to keep unshown fields from.
    return EditorStep::write(shownValues());
}

namespace {

bool isComplete(const TestPlanStep& step)
{
    // A step shorter than PlanField::editorFieldCount counts as cut off: it is skipped by
    // setEveryStep and never supplies the plan's values.
    return step.size() >= PlanField::editorFieldCount;
}

} // namespace

void TestPlanEditCP::showStep(int i)
{
    // An out-of-range row, such as -1 when nothing is highlighted, leaves the form showing what it
    // showed before.
    if (i < 0 || i >= m_steps.size())
        return;
    EditorStepValues values = EditorStep::read(m_steps.at(i));
    // A cut-off step has no plan name, rotation or smooth flag of its own,
    // and what stands at their places is no plan's: shown, its empty name
    // would become the plan's at the next end of editing there, and reach
    // every step. The fields every step shares show the plan's values.
    if (!isComplete(m_steps.at(i)))
        values = EditorStep::withPlanFields(values, planValues());
    m_loading = true;
    showValues(values);
    m_loading = false;
    // The form now matches the stored step, so OK will not write it back.
    m_currentEdited = false;
}

const TestPlanStep* TestPlanEditCP::lastCompleteStep() const
{
    // Searching from the end yields the last complete step; nullptr when there are no steps or all
    // are cut off.
    auto source = std::find_if(m_steps.crbegin(), m_steps.crend(), isComplete);
    return source != m_steps.crend() ? &*source : nullptr;
}

EditorStepValues TestPlanEditCP::planValues() const
{
    const TestPlanStep* source = lastCompleteStep();
    // With no complete step, the form's own values stand for the plan.
    return source ? EditorStep::read(*source) : shownValues();
}

void TestPlanEditCP::fillStepsTable()
{
    listSteps();
    // The warning about cut-off steps comes only here; adding a step calls listSteps alone, so it
    // does not warn again.
    tellDamagedSteps();
}

void TestPlanEditCP::listSteps()
{
    ui->tableWidget_steps->setColumnCount(1);
    ui->tableWidget_steps->setRowCount(m_steps.size());
    for (int row = 0; row < m_steps.size(); ++row)
        setCellText(row, stepField(m_steps.at(row), PlanField::stepName));
    // An empty plan leaves the form's plan fields as they are.
    if (m_steps.isEmpty())
        return;
    // A cut-off last step would show an empty name, no swap pressure and
    // the wrong rotation; the plan's own values stand in its last whole step.
    const TestPlanStep* source = lastCompleteStep();
    // Falls back on the last step when no step is complete.
    const TestPlanStep& last = source ? *source : m_steps.last();
    // Guards the swap-pressure and rotation handlers, which would otherwise spread these loaded
    // values over every step.
    m_loading = true;
    ui->lineEdit_pump_name->setText(stepField(last, PlanField::planName));
    ui->lineEdit_pump_formula->setText(stepField(last, PlanField::pumpFormula));
    ui->spinBox_press->setValue(EditorStep::read(last).swapPressure);
    // Rotation is taken from the pump formula field, which the rotation handler fills with the
    // same letter as the rotation field.
    showRotation(EditorStep::isRight(stepField(last, PlanField::pumpFormula)));
    m_loading = false;
}

void TestPlanEditCP::tellDamagedSteps()
{
    QList<int> damaged;
    for (int i = 0; i < m_steps.size(); ++i)
        if (!isComplete(m_steps.at(i)))
            damaged << i + 1;
    if (!damaged.isEmpty())
        PlanMessages::damagedSteps(this, m_language, damaged);
}

void TestPlanEditCP::setCellText(int row, const QString& text)
{
    QTableWidgetItem* item = ui->tableWidget_steps->item(row, 0);
    if (!item) {
        item = new QTableWidgetItem;
        // Cells are read-only, so a step is renamed only through the name field, which also checks
        // the name.
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        ui->tableWidget_steps->setItem(row, 0, item);
    }
    item->setText(text);
}

int TestPlanEditCP::currentStep() const
{
    const int row = ui->tableWidget_steps->currentRow();
    // Yields -1 both for no highlighted row and for a row with no step behind it.
    return row >= 0 && row < m_steps.size() ? row : -1;
}

void TestPlanEditCP::rewriteCurrentStep()
{
    if (m_loading)
        return;
    const int row = currentStep();
    if (row < 0)
        return;
    // The step keeps the fields this form does not show.
    m_steps[row] = EditorStep::write(shownValues(), m_steps.at(row));
    // Tells on_buttonBox_accepted to write the form into this step once more before the checks.
    m_currentEdited = true;
}

void TestPlanEditCP::setEveryStep(int position, const QString& value)
{
    if (m_loading)
        return;
    // Cut-off steps are left as they are.
    for (TestPlanStep& step : m_steps)
        if (isComplete(step))
            setStepField(step, position, value);
}

bool TestPlanEditCP::acceptStepName(const QString& name)
{
    if (PlanFile::isWritableField(name))
        return true;
    // The caller restores the last accepted name after this message.
    PlanMessages::unusableStepName(this, m_language, name);
    return false;
}

void TestPlanEditCP::on_pushButton_add_step_clicked()
{
    const int current = ui->tableWidget_steps->currentRow();
    // A current row of -1 inserts at the front; otherwise the new step goes in before the
    // highlighted one.
    const int at = qBound(0, current, m_steps.size());
    m_steps.insert(at, makeStepRow());
    ui->tableWidget_steps->setRowCount(m_steps.size());
    setCellText(m_steps.size() - 1, ui->lineEdit_name->text());
    listSteps();
    // With 3 steps and row 2 highlighted, the new step goes in at 2 and the old last step moves to
    // 3; the table has 4 = 2 + 2 rows, so the highlight moves to row 3 and follows that step. In
    // other cases the highlight keeps its row, which now holds the new step.
    if (ui->tableWidget_steps->rowCount() == at + 2)
        ui->tableWidget_steps->setCurrentCell(at + 1, qMax(0, ui->tableWidget_steps->currentColumn()));
}

void TestPlanEditCP::on_tableWidget_steps_cellClicked(int row, int)
{
    showStep(row);
}

void TestPlanEditCP::on_pushButton_delete_clicked()
{
    const int row = currentStep();
    if (row >= 0) {
        m_steps.removeAt(row);
        // The row the table moves to is numbered as before the removal; the
        // step to show is chosen below.
        m_removingRow = true;
        ui->tableWidget_steps->removeRow(row);
        m_removingRow = false;
    }
    if (m_steps.isEmpty())
        return;
    // After a deletion the first step is highlighted and shown, whichever step was removed; with
    // nothing highlighted, a click still moves to the first step.
    ui->tableWidget_steps->setCurrentCell(0, qMax(0, ui->tableWidget_steps->currentColumn()));
    showStep(0);
}

void TestPlanEditCP::on_pushButton_rewrite_clicked()
{
    rewriteCurrentStep();
}

void TestPlanEditCP::on_pushButton_rotation_clicked()
{
    // Only the letter changes here; the toggled handler writes the steps.
    ui->pushButton_rotation->setText(EditorStep::rotationLetter(ui->pushButton_rotation->isChecked()));
}

void TestPlanEditCP::on_buttonBox_accepted()
{
    // Only a step the operator changed is written again.
    if (m_currentEdited)
        rewriteCurrentStep();
    // On a refusal the dialog stays open with the plan as it was.
    if (acceptPlan())
        accept();
}

bool TestPlanEditCP::acceptPlan()
{
    // Stops at the first unusable step name; the message names it.
    for (const TestPlanStep& step : qAsConst(m_steps))
        if (!acceptStepName(stepField(step, PlanField::stepName)))
            return false;
    // An empty plan has no name to check.
    if (m_steps.isEmpty())
        return true;
    // Refused while the operator can still mend it: closed, the plan would
    // not be saved.
    if (!customPlanCounts(m_steps)) {
        PlanMessages::incompleteFirstStep(this, m_language);
        return false;
    }
    // The plan's name becomes its file name.
    const QString name = PlanFile::planName(m_steps);
    // The name limits depend on m_planFolder, and the message gives that folder's byte limit.
    if (!PlanFile::isUsableName(name, m_planFolder)) {
        PlanMessages::unusableName(this, m_language, name, PlanFolder::maxFileNameBytes(m_planFolder));
        return false;
    }
    return true;
}

void TestPlanEditCP::on_pushButton_rotation_toggled(bool checked)
{
    const QString letter = EditorStep::rotationLetter(checked);
    // The letter goes into both the rotation and pump formula fields; listSteps reads rotation
    // back from the formula.
    setEveryStep(PlanField::rotation, letter);
    setEveryStep(PlanField::pumpFormula, letter);
    ui->lineEdit_pump_formula->setText(letter);
}

void TestPlanEditCP::on_lineEdit_pump_name_editingFinished()
{
    // Spread once per finished edit rather than on each keystroke.
    setEveryStep(PlanField::planName, ui->lineEdit_pump_name->text());
}

void TestPlanEditCP::on_lineEdit_pump_formula_editingFinished()
{
    setEveryStep(PlanField::pumpFormula, ui->lineEdit_pump_formula->text());
}

void TestPlanEditCP::on_tableWidget_steps_cellDoubleClicked(int, int) {}

void TestPlanEditCP::on_lineEdit_name_textChanged(const QString& text)
{
    // While loading, any stored name is shown unchecked. A refused typed name is put back with the
    // field's signals blocked, so restoring it does not re-enter this handler.
    if (!m_loading && !acceptStepName(text)) {
        const QSignalBlocker quiet(ui->lineEdit_name);
        ui->lineEdit_name->setText(m_acceptedStepName);
        return;
    }
    m_acceptedStepName = text;
    const int row = ui->tableWidget_steps->currentRow();
    // With no highlighted row the name is remembered but written into no step.
    if (row < 0 || row >= ui->tableWidget_steps->rowCount())
        return;
    setCellText(row, text);
    ui->tableWidget_steps->viewport()->update();
    rewriteCurrentStep();
}

// Each value change writes the whole form into the highlighted step.
void TestPlanEditCP::on_spinBox_rpm_valueChanged(int) { rewriteCurrentStep(); }
void TestPlanEditCP::on_spinBox_temp_valueChanged(int) { rewriteCurrentStep(); }
void TestPlanEditCP::on_spinBox_time_valueChanged(int) { rewriteCurrentStep(); }
void TestPlanEditCP::on_doubleSpinBox_lp1_valueChanged(double) { rewriteCurrentStep(); }
void TestPlanEditCP::on_doubleSpinBox_lp2_valueChanged(double) { rewriteCurrentStep(); }
void TestPlanEditCP::on_spinBox_hp_valueChanged(int) { rewriteCurrentStep(); }
void TestPlanEditCP::on_doubleSpinBox_flow1_avg_valueChanged(double) { rewriteCurrentStep(); }
void TestPlanEditCP::on_doubleSpinBox_flow1_dif_valueChanged(double) { rewriteCurrentStep(); }
void TestPlanEditCP::on_doubleSpinBox_flow2_avg_valueChanged(double) { rewriteCurrentStep(); }
void TestPlanEditCP::on_doubleSpinBox_flow2_dif_valueChanged(double) { rewriteCurrentStep(); }

void TestPlanEditCP::on_spinBox_press_valueChanged(int value)
{
    // Swap pressure goes to every complete step, then the form is written into the highlighted
    // step as well.
    setEveryStep(PlanField::swapPressure, QString::number(value));
    rewriteCurrentStep();
}

void TestPlanEditCP::on_checkBox_smooth_toggled(bool checked)
{
    // The smooth flag is stored as "1" or "0".
    setEveryStep(PlanField::smooth, checked ? QStringLiteral("1") : QStringLiteral("0"));
    rewriteCurrentStep();
}

void TestPlanEditCP::on_checkBox_smooth_stateChanged(int) {}
